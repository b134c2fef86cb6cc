#pragma once
// Timing shared by the benchmarks: warm up, then the best of several rounds of n calls, in
// microseconds per call. The best round is the figure least disturbed by the other work on a
// shared machine.
#include <algorithm>
#include <chrono>
#include <functional>

inline double BestMicrosPerCall(const std::function<void()>& f, int n, int rounds, int warmup) {
    for (int i = 0; i < warmup; ++i) f();
    double best = 1e30;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) f();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::micro>(t1 - t0).count() / n);
    }
    return best;
}
