#pragma once
// transferFlag: the one stop flag that uploads and selection downloads share, read by the two
// engines with opposite senses. An upload runs while it is 1 and its worker stops after the
// current entry once it is 0; a selection download runs while it is 0 and stops after the
// current entry once it is 1. So starting either kind of run also ends a running one of the
// other kind after its current entry.
//
// Threads: written by the user-interface thread, read by the workers between entries.

#include <atomic>

namespace lumaro::transfer {

class TransferFlag {
public:
    int value() const { return m_value.load(); }
    void set(int value) { m_value.store(value); }

private:
    std::atomic<int> m_value{0};
};

}  // namespace lumaro::transfer
