/*
 * Tests the per-thread count of held locks: each HeldLockMark raises heldLockCount for its own
 * scope on the thread that made it, and MarkedLock raises it only while it owns its mutex. The
 * cases check nesting, that marks on one thread are not seen by another, and that lock, unlock,
 * try_lock, a failed try_to_lock and defer_lock each leave the count matching ownership.
 */
#include "platform/threads/held_locks.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace lumaro::platform {
namespace {

TEST(HeldLocksTest, MarksNestAndEndWithTheirScope) {
    EXPECT_EQ(heldLockCount(), 0);
    {
        HeldLockMark outer;
        EXPECT_EQ(heldLockCount(), 1);
        {
            HeldLockMark inner;
            EXPECT_EQ(heldLockCount(), 2);
        }
        EXPECT_EQ(heldLockCount(), 1);
    }
    EXPECT_EQ(heldLockCount(), 0);
}

TEST(HeldLocksTest, EachThreadCountsOnlyItsOwnLocks) {
    // The mark is held in an optional so that reset() can end it at a chosen point, after the
    // other thread has joined.
    std::optional<HeldLockMark> mark;
    mark.emplace();
    int seenElsewhere = -1;
    int heldElsewhere = -1;
    std::thread other([&] {
        seenElsewhere = heldLockCount();
        HeldLockMark own;
        heldElsewhere = heldLockCount();
    });
    other.join();
    EXPECT_EQ(seenElsewhere, 0);
    EXPECT_EQ(heldElsewhere, 1);
    EXPECT_EQ(heldLockCount(), 1);
    mark.reset();
    EXPECT_EQ(heldLockCount(), 0);
}

TEST(HeldLocksTest, MarkedLockCountsOnlyWhileItOwnsTheMutex) {
    std::mutex mutex;
    {
        MarkedLock lock(mutex);
        EXPECT_EQ(heldLockCount(), 1);
        int triedElsewhere = -1;
        std::thread other([&] {
            MarkedLock attempt(mutex, std::try_to_lock);
            // Reports 1 if the try took the mutex after all, otherwise the other thread's own
            // count, which must be 0 because the failed attempt marked nothing.
            triedElsewhere = attempt.owns_lock() ? 1 : heldLockCount();
        });
        other.join();
        EXPECT_EQ(triedElsewhere, 0);  // a failed attempt raises nothing
        lock.unlock();
        EXPECT_EQ(heldLockCount(), 0);
        EXPECT_TRUE(lock.try_lock());
        EXPECT_EQ(heldLockCount(), 1);
    }
    EXPECT_EQ(heldLockCount(), 0);
    // With defer_lock the mutex is not taken, so the count stays 0.
    MarkedLock deferred(mutex, std::defer_lock);
    EXPECT_FALSE(deferred.owns_lock());
    EXPECT_EQ(heldLockCount(), 0);
}

}  // namespace
}  // namespace lumaro::platform
