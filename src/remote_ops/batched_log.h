#pragma once
// Log lines of one long run, handed to the message log in batches: every line still goes to
// the log whole and in order, but a run of thousands of deletions makes one window access per
// batch instead of one per line (each access waits for the user-interface thread). A batch
// goes when it holds kMaxLines lines, when kMaxAge has passed since the last one went, and at
// flush() (the destructor flushes too).
//
// Threads: one run, on its worker thread.

#include <chrono>
#include <string>
#include <string_view>

#include "app/activity_log.h"

namespace lumaro::remote_ops {

class BatchedLog {
public:
    static constexpr int kMaxLines = 256;
    static constexpr std::chrono::milliseconds kMaxAge{100};

    explicit BatchedLog(app::ActivityLog& log) : m_log(log) {}
    ~BatchedLog() { flush(); }
    BatchedLog(const BatchedLog&) = delete;
    BatchedLog& operator=(const BatchedLog&) = delete;

    void appendLine(std::string_view line);
    void flush();

private:
    app::ActivityLog& m_log;
    std::string m_pending;  // whole lines, each with its CR LF but the last
    int m_lines = 0;
    std::chrono::steady_clock::time_point m_lastFlush = std::chrono::steady_clock::now();
};

}  // namespace lumaro::remote_ops
