/*
 * Detached starts go straight to startDetachedWorker. Tracked threads are stored and counted under
 * one mutex; each thread lowers the running count itself when its work ends, and the last one
 * wakes waitAll.
 */
#include "platform/threads/workers.h"

#include <system_error>

#include "platform/threads/detached_worker.h"

namespace lumaro::platform {

bool DetachedWorkers::start(std::function<void()> work) {
    return startDetachedWorker(std::move(work));
}

TrackedWorkers::~TrackedWorkers() {
    waitAll();
}

bool TrackedWorkers::start(std::function<void()> work) {
    std::lock_guard lock(m_mutex);
    try {
        m_threads.emplace_back([this, work = std::move(work)] {
            try {
                work();
            } catch (...) {
                // As in the program: a failing worker ends alone.
            }
            std::lock_guard done(m_mutex);
            if (--m_running == 0) {
                m_idle.notify_all();
            }
        });
    } catch (const std::system_error&) {
        return false;
    }
    // Counted only after the thread exists; the held mutex keeps the new thread from decrementing
    // before this increment.
    ++m_running;
    ++m_started;
    return true;
}

void TrackedWorkers::waitAll() {
    std::vector<std::thread> threads;
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_running == 0; });
        threads.swap(m_threads);
    }
    // Joined outside the lock, so other threads can still call start meanwhile.
    for (auto& t : threads) {
        t.join();
    }
}

int TrackedWorkers::startedCount() const {
    std::lock_guard lock(m_mutex);
    return m_started;
}

int TrackedWorkers::runningCount() const {
    std::lock_guard lock(m_mutex);
    return m_running;
}

}  // namespace lumaro::platform
