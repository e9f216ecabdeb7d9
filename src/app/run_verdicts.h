#pragma once
// A count of the failed verdicts that transfer runs wrote to status part 1 ("下载失败",
// "上传失败", ...). A listing that began before such a verdict, or at the start of the connect it
// ends, does not write its "文件数:" over it: the user is left to read why the run failed
// rather than a file count that came a moment later.
//
// Threads: any.

#include <atomic>
#include <cstdint>

namespace lumaro::app {

class RunVerdicts {
public:
    // Called by a run right after it wrote its failed verdict.
    void failedVerdictWritten() { ++m_failed; }
    std::uint64_t failedSoFar() const { return m_failed.load(); }

private:
    std::atomic<std::uint64_t> m_failed{0};
};

}  // namespace lumaro::app
