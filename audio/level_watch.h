#pragma once
// Watching the recording level without a run: the peak of the last few seconds for the status
// line, and a bite threshold proposed from a few seconds of background sound.
#include <cstdint>
#include <deque>
#include <utility>

// The highest level of the last windowMs milliseconds (32-bit tick counter, wrap-safe).
class PeakHold {
public:
    explicit PeakHold(uint32_t windowMs) : windowMs_(windowMs) {}
    void Add(uint32_t tick, int32_t level);
    // 0 when nothing was added within the window.
    int32_t Peak(uint32_t now);
    void Clear() { levels_.clear(); }

private:
    void Drop(uint32_t now);
    uint32_t windowMs_;
    std::deque<std::pair<uint32_t, int32_t>> levels_;  // in the order added
};

// How long "自动门限" listens, and how many level updates it needs at least: fewer means the
// device delivered (almost) nothing and the measurement says nothing about the background.
constexpr uint32_t kBackgroundListenMs = 4000;
constexpr int kBackgroundMinUpdates = 10;

// The loudest level over a measuring time that starts with the first update it is given.
class BackgroundMeter {
public:
    explicit BackgroundMeter(uint32_t durationMs = kBackgroundListenMs) : durationMs_(durationMs) {}
    void Add(uint32_t tick, int32_t level);
    // The measuring time is over (counted from the first update).
    bool Done(uint32_t now) const { return updates_ > 0 && now - start_ >= durationMs_; }
    int updates() const { return updates_; }
    int32_t peak() const { return peak_; }

private:
    uint32_t durationMs_;
    uint32_t start_ = 0;
    int updates_ = 0;
    int32_t peak_ = 0;
};

// Quietest threshold ever proposed, and the least distance above the background's peak.
constexpr int32_t kMinProposedThreshold = 1000;
constexpr int32_t kMinThresholdMargin = 1000;
constexpr int32_t kMaxLevel = 32768;

// A bite threshold for a background whose loudest level was backgroundPeak: twice that peak, at
// least kMinThresholdMargin above it and never below kMinProposedThreshold, so the background
// alone never reaches it. Above a very loud background the doubling would pass the largest
// level a splash can have; the proposal then stays halfway between the background and 32768.
int32_t ProposeThreshold(int32_t backgroundPeak);
