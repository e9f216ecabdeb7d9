/*
 * Keeps captions in a set under a mutex, folded to ASCII lower case. Folding is done before the
 * lock is taken, so the lock covers only the set itself.
 */
#include "local/shown_names.h"

#include "platform/text/gb_text.h"
#include "platform/threads/held_locks.h"

namespace lumaro::local {

void ShownNames::clear() {
    platform::MarkedLock lock(m_mutex);
    m_folded.clear();
}

void ShownNames::add(std::string_view caption) {
    std::string folded = text::asciiLower(caption);
    platform::MarkedLock lock(m_mutex);
    m_folded.insert(std::move(folded));
}

bool ShownNames::mayBeShown(std::string_view caption) const {
    const std::string folded = text::asciiLower(caption);
    platform::MarkedLock lock(m_mutex);
    return m_folded.count(folded) != 0;
}

}  // namespace lumaro::local
