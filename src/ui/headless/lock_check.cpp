/*
 * Counts, process-wide and atomically, every control access made while the calling thread holds
 * any lock; tests read and reset the total.
 */
#include "ui/headless/lock_check.h"

#include <atomic>

#include "platform/threads/held_locks.h"

namespace lumaro::ui::headless {

namespace {
std::atomic<int> g_underLock{0};
}

void noteControlAccess() {
    if (platform::heldLockCount() > 0) {
        ++g_underLock;
    }
}

int accessesUnderLock() {
    return g_underLock.load();
}

void resetAccessesUnderLock() {
    g_underLock = 0;
}

}  // namespace lumaro::ui::headless
