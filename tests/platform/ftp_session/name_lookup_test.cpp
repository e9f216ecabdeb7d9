// lookupAbortably: a literal address needs no lookup; a slow lookup cannot hold the caller
// past its deadline or an abort. The slow lookups here are functions that block until the
// test lets them go, standing in for a name server that does not answer: the machine's
// resolver cannot be made slow on demand.

#include "platform/ftp_session/name_lookup.h"

#include <gtest/gtest.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace lumaro::ftp_session {
namespace {

using namespace std::chrono_literals;

// A lookup that blocks until release(), then answers with `answer`. Shared with the helper
// thread, which may outlive the test's wait.
struct HeldLookup {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
    LookupResult answer;

    void waitUntilStarted() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

NameLookup heldBy(std::shared_ptr<HeldLookup> held) {
    return [held](const std::string&, std::uint16_t) {
        std::unique_lock lock(held->mutex);
        held->started = true;
        held->changed.notify_all();
        held->changed.wait(lock, [&] { return held->released; });
        return held->answer;
    };
}

NameLookup neverCalled(bool& called) {
    return [&called](const std::string&, std::uint16_t) {
        called = true;
        return LookupResult{};
    };
}

TEST(NameLookup, LiteralAddressesNeedNoLookup) {
    for (const char* host : {"127.0.0.1", "::1", "192.0.2.7"}) {
        bool called = false;
        LookupResult result;
        EXPECT_EQ(lookupAbortably(host, 21, deadlineAfter(1000ms), -1, result, neverCalled(called)),
                  WaitResult::Ready)
            << host;
        ASSERT_EQ(result.addresses.size(), 1u) << host;
        EXPECT_EQ(result.addresses[0].hostText(), host);
        EXPECT_EQ(result.addresses[0].port(), 21);
        EXPECT_FALSE(called) << host;
    }
}

TEST(NameLookup, TheSystemResolverFindsLocalhost) {
    LookupResult result;
    ASSERT_EQ(lookupAbortably("localhost", 2121, deadlineAfter(20000ms), -1, result),
              WaitResult::Ready);
    ASSERT_FALSE(result.addresses.empty()) << result.error;
    EXPECT_EQ(result.addresses[0].port(), 2121);
}

TEST(NameLookup, AnAnswerComesBackWithItsError) {
    auto held = std::make_shared<HeldLookup>();
    held->answer.error = "Name or service not known";
    held->release();
    LookupResult result;
    EXPECT_EQ(
        lookupAbortably("nowhere.example", 21, deadlineAfter(20000ms), -1, result, heldBy(held)),
        WaitResult::Ready);
    EXPECT_TRUE(result.addresses.empty());
    EXPECT_EQ(result.error, "Name or service not known");
}

TEST(NameLookup, AHangingLookupEndsAtTheDeadline) {
    auto held = std::make_shared<HeldLookup>();
    LookupResult result;
    EXPECT_EQ(lookupAbortably("slow.example", 21, deadlineAfter(200ms), -1, result, heldBy(held)),
              WaitResult::Timeout);
    EXPECT_TRUE(result.addresses.empty());
    held->release();  // the helper thread ends on its own
}

TEST(NameLookup, AHangingLookupEndsOnAbort) {
    auto held = std::make_shared<HeldLookup>();
    const int abortFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::thread aborter([&] {
        held->waitUntilStarted();
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(abortFd, &one, sizeof one);
    });
    LookupResult result;
    // Only the abort can end this wait in good time.
    EXPECT_EQ(
        lookupAbortably("slow.example", 21, deadlineAfter(600000ms), abortFd, result, heldBy(held)),
        WaitResult::Aborted);
    aborter.join();
    held->release();
    ::close(abortFd);
}

}  // namespace
}  // namespace lumaro::ftp_session
