#pragma once
// How long after the cast key our bobber lands. A player's cast takes about the same time every
// time (in a game a steady figure per player and place; the practice pond draws it from 0.3 to
// 1.2 s), while another angler's bobber lands whenever that angler cast. When two bobbers land
// between our cast and the search, the one whose landing fits our delay is ours, if the other's
// clearly does not.
// Learnt per run from casts in which exactly one bobber landed: the median of the latest ones,
// with a tolerance that covers their spread plus a floor (the watch looks every 50 ms or so,
// and a loaded machine draws late). Until enough are known, nothing fits.
// The kept landings are a sample: now and then ours lands just outside the tolerance, and when the
// other angler's fits then, taking that one would follow their bobber and click at their bite. So
// a landing is taken for ours only when the other lies clearly outside: beyond kClearFactor times
// the tolerance, and beyond the span of the kept landings by that span again (plus the floor). The
// second bound is what keeps a few landings safe: on a wide spread (the pond's 0.3-1.2 s), the
// tolerance alone, taken from five landings, put 7.7 % of our own later landings "clearly"
// outside, while a new landing beyond the span's own width past its ends is far rarer for every
// spread tried (on the pond's 0.7 % at five, 2 % at four; with a stalling machine's long tail 3.5 %
// at five, against 10.8 % before). In between, it might be ours, and the cast is made again.
// Portable; the bobber state owns one for the whole run.
#include <cstdint>

enum class LandingPick { Neither, First, Second };

class LandingDelay {
public:
    static constexpr int kKeep = 15;          // the latest single landings
    static constexpr int kMinLearnt = 4;      // fewer tell too little of the spread
    static constexpr uint32_t kFloorMs = 150; // the tolerance is never smaller
    static constexpr double kClearFactor = 1.5;  // beyond this many tolerances a landing is not ours

    // A cast in which exactly one bobber landed before the search, `ms` after the cast key.
    void Learn(uint32_t ms);
    bool Learnt() const { return count_ >= kMinLearnt; }
    // The median of the kept landings and the tolerance around it (0, 0 until learnt).
    uint32_t TypicalMs() const;
    uint32_t ToleranceMs() const;
    bool Fits(uint32_t ms) const;
    // Learnt, and `ms` lies beyond kClearFactor tolerances from the typical landing and beyond
    // the kept landings' span by that span and the floor.
    bool ClearlyNotOurs(uint32_t ms) const;
    // Two bobbers landed `firstMs` and `secondMs` after the cast key: the one that fits when the
    // other is clearly not ours; Neither otherwise (both fit, none fits, the other might be ours,
    // or nothing is learnt yet).
    LandingPick Choose(uint32_t firstMs, uint32_t secondMs) const;

private:
    uint32_t kept_[kKeep] = {};
    int count_ = 0;  // how many of kept_ hold a landing
    int next_ = 0;   // where the next one goes
};
