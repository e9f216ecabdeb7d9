#pragma once
// What every benchmark measures with: wall-clock milliseconds, the median of runs, the
// process's peak memory.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace lumaro::bench {

using Clock = std::chrono::steady_clock;

inline double millisSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Peak resident memory of this process so far, in KB.
inline long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace lumaro::bench
