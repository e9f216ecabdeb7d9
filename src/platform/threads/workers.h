#pragma once
// Workers: how the system starts its worker threads. The program starts them detached and never
// waits for them; tests start them tracked, so a test can wait until every worker has ended
// before it looks at the result or tears the state down.
//
// Threads: start() may be called from any thread, also from a worker.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumaro::platform {

class Workers {
public:
    virtual ~Workers() = default;
    // Runs `work` on a new thread. False when no thread could be started (the work does not
    // run). An exception escaping `work` ends that worker only.
    virtual bool start(std::function<void()> work) = 0;
};

// Detached threads that nobody joins: the program's workers.
class DetachedWorkers : public Workers {
public:
    bool start(std::function<void()> work) override;
};

// Threads that are counted while they run. waitAll() returns once none runs, also counting
// workers started by workers. The destructor waits too, so no worker outlives what it uses.
class TrackedWorkers : public Workers {
public:
    TrackedWorkers() = default;
    ~TrackedWorkers() override;
    TrackedWorkers(const TrackedWorkers&) = delete;
    TrackedWorkers& operator=(const TrackedWorkers&) = delete;

    bool start(std::function<void()> work) override;
    void waitAll();
    // How many workers were started so far, and how many still run.
    int startedCount() const;
    int runningCount() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<std::thread> m_threads;
    int m_running = 0;
    int m_started = 0;
};

}  // namespace lumaro::platform
