#pragma once
// A count of the locks the calling thread holds, for the rule that nothing calls into the
// window layer while holding a lock of a shared service such as FtpClient. Lock holders
// raise the count while they hold a lock; the headless window binding reads it on every
// control access and fails the test that touches a control while it is above zero.

#include <mutex>
#include <optional>

namespace lumaro::platform {

// The calling thread's count of marked locks it holds now.
int heldLockCount();

// Raises the calling thread's count for its lifetime. Create it right after taking a lock
// and let it end with the lock; it must stay on the thread that created it.
class HeldLockMark {
public:
    HeldLockMark();
    ~HeldLockMark();
    HeldLockMark(const HeldLockMark&) = delete;
    HeldLockMark& operator=(const HeldLockMark&) = delete;
};

// A std::unique_lock on a std::mutex that raises the count exactly while it owns the mutex.
// Like the mark, it stays on the thread that created it.
class MarkedLock {
public:
    explicit MarkedLock(std::mutex& mutex) : m_lock(mutex, std::defer_lock) { lock(); }
    MarkedLock(std::mutex& mutex, std::defer_lock_t) : m_lock(mutex, std::defer_lock) {}
    MarkedLock(std::mutex& mutex, std::try_to_lock_t) : m_lock(mutex, std::defer_lock) {
        try_lock();
    }
    MarkedLock(const MarkedLock&) = delete;
    MarkedLock& operator=(const MarkedLock&) = delete;
    ~MarkedLock() = default;  // the mark ends before the lock: members go in reverse order

    void lock() {
        m_lock.lock();
        m_mark.emplace();
    }
    bool try_lock() {
        if (!m_lock.try_lock()) {
            return false;
        }
        m_mark.emplace();
        return true;
    }
    void unlock() {
        m_mark.reset();
        m_lock.unlock();
    }
    bool owns_lock() const { return m_lock.owns_lock(); }

private:
    std::unique_lock<std::mutex> m_lock;
    std::optional<HeldLockMark> m_mark;
};

}  // namespace lumaro::platform
