/*
 * Drives the download progress bar from a timer. A Shared block holds references to the bar and
 * the timer, together with the current download's target path, expected size and optional byte
 * counter. start() replaces that triple under the block's mutex and starts the timer. Each tick
 * copies the triple under the lock, measures the bytes written so far outside the lock, and turns
 * them into a percentage. The timer's subscription holds only a weak pointer to the block, so a
 * tick that arrives after the block has been released is skipped.
 */
#include "app/download_progress.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/filesystem/file_operations.h"
#include "platform/text/number_format.h"
#include "platform/threads/held_locks.h"

namespace lumaro::app {

namespace {

// 2^32 bytes: below this size the expected size is rounded to single precision.
constexpr double kFourGiB = 4294967296.0;

// What the download has written so far: the engine's byte count when it gives one; else the
// size as the directory entry reports it while the file is written, -1 when the file does not
// exist yet. 64-bit, so files over 4 GiB get right percentages.
std::int64_t sizeSoFar(const std::string& path, const std::atomic<std::uint64_t>* received) {
    if (received != nullptr) {
        const std::uint64_t bytes = received->load(std::memory_order_relaxed);
        // min() clamps a counter above the int64 range to the int64 maximum, so the cast cannot
        // wrap around to a negative size.
        return static_cast<std::int64_t>(
            std::min<std::uint64_t>(bytes, std::numeric_limits<std::int64_t>::max()));
    }
    return filesystem::fileSize(path);
}

}  // namespace

struct DownloadProgress::Shared {
    Shared(ui::ProgressBar& progressBar, ui::Timer& pollTimer)
        : bar(progressBar), timer(pollTimer) {}

    ui::ProgressBar& bar;
    ui::Timer& timer;
    // The bar and the timer are not under this lock.
    mutable std::mutex mutex;  // guards the two download variables only
    std::string targetPath;
    double expectedBytes = 0;
    std::shared_ptr<const std::atomic<std::uint64_t>> received;  // null: watch the file

    void tick() {
        std::string path;
        double expected = 0;
        // This shared_ptr copy keeps the counter alive for the whole tick, even if start() swaps
        // in a new download meanwhile.
        std::shared_ptr<const std::atomic<std::uint64_t>> counter;
        {
            platform::MarkedLock lock(mutex);
            path = targetPath;
            expected = expectedBytes;
            counter = received;
        }
        // The lock is already released, so it is not held during the file-size query or the bar
        // updates.
        const std::int64_t size = sizeSoFar(path, counter.get());
        bar.setPosition(progressPercent(size, expected));
        // Reaching 100 ends the poll and resets the bar; for example, 2048 bytes written of 2048
        // expected gives 100.
        if (bar.position() >= 100) {
            timer.setPeriod(0);
            bar.setPosition(0);
        }
    }
};

double expectedBytesFromSizeText(std::string_view kilobytesText) {
    // For example, the text "1500" gives 1,536,000 bytes, which is under 4 GiB and so goes through
    // the float round trip.
    const double bytes = text::leadingNumber(kilobytesText) * 1024.0;
    if (std::fabs(bytes) < kFourGiB) {
        return static_cast<double>(static_cast<float>(bytes));
    }
    return bytes;
}

int progressPercent(std::int64_t sizeBytes, double expectedBytes) {
    // For example, 512 of 2048 bytes gives 25. An expected size of 0 gives NaN or infinity, which
    // becomes 0. A missing file (-1) gives a small negative quotient, which truncates to 0.
    const double quotient = static_cast<double>(sizeBytes) / expectedBytes * 100.0;
    if (!std::isfinite(quotient)) {
        return 0;
    }
    const double truncated = std::trunc(quotient);
    if (truncated >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (truncated <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(truncated);
}

DownloadProgress::DownloadProgress(ui::ProgressBar& bar, ui::Timer& timer)
    : m_shared(std::make_shared<Shared>(bar, timer)) {
    // The subscription does not keep the block alive: once m_shared is released, lock() yields
    // null and the tick is skipped.
    std::weak_ptr<Shared> weak = m_shared;
    timer.tick.subscribe([weak] {
        if (const auto shared = weak.lock()) {
            shared->tick();
        }
    });
}

DownloadProgress::~DownloadProgress() = default;

void DownloadProgress::start(std::string targetPath, double expectedBytes,
                             std::shared_ptr<const std::atomic<std::uint64_t>> received) {
    {
        platform::MarkedLock lock(m_shared->mutex);
        m_shared->targetPath = std::move(targetPath);
        m_shared->expectedBytes = expectedBytes;
        m_shared->received = std::move(received);
    }
    // The bar and the timer are set after the lock is released.
    m_shared->bar.setPosition(0);
    m_shared->timer.setPeriod(kProgressPollPeriod);
}

// The target and expected size are left in place, so downloadTargetPath() still returns the last
// download's path after stop().
void DownloadProgress::stop() {
    m_shared->timer.setPeriod(0);
    m_shared->bar.setPosition(0);
}

void DownloadProgress::tick() {
    m_shared->tick();
}

std::string DownloadProgress::downloadTargetPath() const {
    // The caller gets a copy taken under the lock, never a reference into the block.
    platform::MarkedLock lock(m_shared->mutex);
    return m_shared->targetPath;
}

double DownloadProgress::downloadExpectedBytes() const {
    platform::MarkedLock lock(m_shared->mutex);
    return m_shared->expectedBytes;
}

}  // namespace lumaro::app
