#pragma once
// Timing helpers of the benchmarks.

#include <algorithm>
#include <ctime>
#include <vector>

// This process's CPU time in ms: on a shared machine the wall time also holds the waits
// for a core.
inline double CpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
