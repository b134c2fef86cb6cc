#include "vision/landing_delay.h"

#include <algorithm>
#include <vector>

namespace {

uint32_t Apart(uint32_t a, uint32_t b) { return a > b ? a - b : b - a; }

uint32_t Median(std::vector<uint32_t> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

void LandingDelay::Learn(uint32_t ms) {
    kept_[next_] = ms;
    next_ = (next_ + 1) % kKeep;
    count_ = std::min(count_ + 1, kKeep);
}

uint32_t LandingDelay::TypicalMs() const {
    if (!Learnt()) return 0;
    return Median(std::vector<uint32_t>(kept_, kept_ + count_));
}

uint32_t LandingDelay::ToleranceMs() const {
    if (!Learnt()) return 0;
    // Wide rather than narrow: a tolerance too narrow would take another angler's bobber for ours
    // when ours lands at the edge of its spread, one too wide only casts again. So it covers every
    // kept landing but the one furthest out (a single stray one, a stall of the machine).
    const uint32_t typical = TypicalMs();
    std::vector<uint32_t> dev;
    for (int i = 0; i < count_; ++i) dev.push_back(Apart(kept_[i], typical));
    std::sort(dev.begin(), dev.end());
    return kFloorMs + dev[dev.size() - 2];
}

bool LandingDelay::Fits(uint32_t ms) const {
    return Learnt() && Apart(ms, TypicalMs()) <= ToleranceMs();
}

bool LandingDelay::ClearlyNotOurs(uint32_t ms) const {
    if (!Learnt() || double(Apart(ms, TypicalMs())) <= kClearFactor * ToleranceMs()) return false;
    const auto [lo, hi] = std::minmax_element(kept_, kept_ + count_);
    const uint64_t reach = uint64_t{*hi - *lo} + kFloorMs;
    return ms + reach < *lo || ms > *hi + reach;
}

LandingPick LandingDelay::Choose(uint32_t firstMs, uint32_t secondMs) const {
    if (Fits(firstMs) && ClearlyNotOurs(secondMs)) return LandingPick::First;
    if (Fits(secondMs) && ClearlyNotOurs(firstMs)) return LandingPick::Second;
    return LandingPick::Neither;
}
