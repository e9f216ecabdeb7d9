// Tracked workers: a test can wait until every worker has ended, also workers started by
// workers, and a worker that throws ends alone.
#include "platform/threads/workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace lumaro::platform {
namespace {

TEST(TrackedWorkersTest, WaitAllCoversWorkersStartedByWorkers) {
    std::atomic<int> done{0};
    TrackedWorkers workers;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(workers.start([&] {
            workers.start([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                ++done;
            });
            ++done;
        }));
    }
    workers.waitAll();
    EXPECT_EQ(done.load(), 8);
    EXPECT_EQ(workers.startedCount(), 8);
}

TEST(TrackedWorkersTest, AThrowingWorkerEndsAlone) {
    std::atomic<bool> other{false};
    TrackedWorkers workers;
    workers.start([] { throw std::runtime_error("fails"); });
    workers.start([&] { other = true; });
    workers.waitAll();
    EXPECT_TRUE(other.load());
}

TEST(DetachedWorkersTest, RunsTheWork) {
    std::atomic<bool> ran{false};
    DetachedWorkers workers;
    ASSERT_TRUE(workers.start([&] { ran = true; }));
    for (int i = 0; i < 500 && !ran; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ran.load());
}

}  // namespace
}  // namespace lumaro::platform
