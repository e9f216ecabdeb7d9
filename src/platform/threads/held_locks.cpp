/*
 * Each HeldLockMark raises its own thread's thread_local count when built and lowers it when
 * destroyed.
 */
#include "platform/threads/held_locks.h"

namespace lumaro::platform {
namespace {

thread_local int t_heldLocks = 0;

}  // namespace

int heldLockCount() {
    return t_heldLocks;
}

HeldLockMark::HeldLockMark() {
    ++t_heldLocks;
}

HeldLockMark::~HeldLockMark() {
    --t_heldLocks;
}

}  // namespace lumaro::platform
