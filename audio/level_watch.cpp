/*
 * PeakHold keeps tick-stamped levels in arrival order and drops the old ones; BackgroundMeter
 * tracks a start tick and running maximum.
 */
#include "audio/level_watch.h"

#include <algorithm>

void PeakHold::Drop(uint32_t now) {
    while (!levels_.empty() && now - levels_.front().first > windowMs_) levels_.pop_front();
}

void PeakHold::Add(uint32_t tick, int32_t level) {
    levels_.emplace_back(tick, level);
    Drop(tick);
}

int32_t PeakHold::Peak(uint32_t now) {
    Drop(now);
    int32_t peak = 0;
    for (const auto& l : levels_) peak = std::max(peak, l.second);
    return peak;
}

void BackgroundMeter::Add(uint32_t tick, int32_t level) {
    if (updates_ == 0) start_ = tick;
    ++updates_;
    peak_ = std::max(peak_, level);
}

// Examples: a peak of 500 gives 1500, and a peak of 30000 gives min(60000, 31384) = 31384.
int32_t ProposeThreshold(int32_t backgroundPeak) {
    const int64_t b = std::clamp<int64_t>(backgroundPeak, 0, kMaxLevel);
    int64_t t = std::max({2 * b, b + kMinThresholdMargin, int64_t{kMinProposedThreshold}});
    t = std::min(t, (b + kMaxLevel) / 2);
    return static_cast<int32_t>(std::max(t, b));
}
