#pragma once
// The sight cue of the listening loop: does our bobber move unlike it moves at rest?
//
// A game shows a bite in its own way (a plunge, a fast jitter, a dip and return, the bobber
// pulled under) at its own zoom, in its own water and light, so the cue knows no bite animation.
// It rests on one principle: at a bite the bobber's motion departs from its motion at rest,
// larger or faster or both. So the rest is learnt from the bobber itself, and only a clear
// departure from it counts.
//
// It works on the colour mask of the patch at the bobber box (the mask the bite check builds
// anyway), one mask per listen pass (every 5 ms while listening, so a short jitter is seen whole):
//   - our spot is the spot of the bobber's colour nearest to the rest place, at most twice the
//     bobber's radius outside its rest places: another angler's bobber in the window is a spot of its own
//     and is never measured; a spot much larger than the bobber at rest (ours merged with
//     another) is no clean reading and neither moves nor vanishes;
//   - the first passes after the find (kLearnMs) teach the rest: the bobber's size (its radius,
//     from the spot's area), the span of places it sits in, and its rhythm: the longest path it
//     travelled within kShortMs. Later passes keep widening the span of rest places, each once
//     kConfirmMs have passed without a cue and only when it stayed within kTeachShare of the
//     limits, so a slow rocking that the first passes saw only in part widens the rest while the
//     first pixels of a bite are never learnt as rest (and the limits cannot creep up);
//   - afterwards each pass measures two things against limits drawn from that rest:
//       speed:  the length of the path the spot travelled within the last kShortMs (a slow
//               rocking goes one way for a long while, a jitter back and forth), against the
//               larger of kSpeedFloorR radii and kRestFactor times the rest's rhythm;
//       reach:  how far the spot stands outside the span of its rest places, against the larger
//               of kReachFloorR radii and kRestFactor times the rest's rhythm.
//     Either over its limit is a cue. The floors are in radii, so they scale with the zoom; they
//     keep a rest that the first passes saw only still from calling a later rocking a bite;
//   - where the window cuts the spot on one side (a big bobber near the patch's edge), its place
//     along that axis is the side it shows whole plus that side's distance from the centre at
//     rest, since the centre of a cut spot moves only part of the way.
// Light changes move a spot's edges, not its centre, so they stay quiet; waves and glints have
// not the bobber's colour.
//
// The contract the bite judge relies on:
//   - `cue`  : the bobber's motion departs from its rest on this pass. It is never set merely
//              because the bobber has vanished (a pass without our spot has no motion);
//   - `gone` : the rest was learnt and no spot of ours has been in the window for kGoneMs (the
//              bobber was pulled under, or the cast is over and the bobber has gone). It stays
//              set while the spot stays away.
// Both are levels, one reading per pass; the judge takes their onsets itself.
// Portable; the listen pass owns one object per run and resets it at every cast.
#include <cstdint>
#include <opencv2/core.hpp>

struct SightReading {
    bool ready = false;    // the rest has been learnt
    bool cue = false;      // the bobber's motion departs from its rest (false while not ready)
    bool gone = false;     // the rest was learnt and no spot of ours is in the window any more
    double speedPx = 0;    // how far our spot travelled within the last kShortMs (pixels)
    double reachPx = 0;    // how far our spot stands outside its rest places (pixels)
    double speedLimitPx = 0, reachLimitPx = 0;  // the limits of this pass (0 while not ready)
};

class SightCue {
public:
    // Rest learning: at least this long and this many passes in which our spot was seen.
    static constexpr uint32_t kLearnMs = 200;
    static constexpr int kLearnPasses = 3;
    // The speed measure's window: a frame or two of any game, short against a slow rocking.
    static constexpr uint32_t kShortMs = 120;
    // A pass teaches the rest once this long has passed after it without a cue.
    static constexpr uint32_t kConfirmMs = 100;
    // ... and only when its speed and reach were below this share of their limits.
    static constexpr double kTeachShare = 0.5;
    // The limits: this many times what the rest showed, never below these floors (in radii).
    static constexpr double kRestFactor = 1.5;
    static constexpr double kSpeedFloorR = 0.55;
    static constexpr double kReachFloorR = 0.8;
    // A spot farther than this many radii outside the rest places is not ours.
    static constexpr double kOursR = 2.0;
    // A spot of more than this many times the rest area is ours merged with another.
    static constexpr double kMergedArea = 1.8;
    // No spot of ours for this long: gone (one frame without it may be a flicker).
    static constexpr uint32_t kGoneMs = 100;
    // Spots smaller than this many pixels are flicker of the water, not a bobber.
    static constexpr int kMinSpotPixels = 4;

    // Forget the rest (a new cast).
    void Reset() { *this = SightCue(); }
    // One listen pass. mask: CV_8UC1 colour mask of the patch (255 = bobber colour), the same size
    // on every pass (a mask of another size starts the learning again). tickMs: the pass's time.
    SightReading Observe(const cv::Mat& mask, uint32_t tickMs);

    bool Ready() const { return ready_; }
    cv::Point2d RestPlace() const { return (restMin_ + restMax_) * 0.5; }
    double Radius() const { return radius_; }

private:
    struct Sample {
        uint32_t tick;
        cv::Point2d at;
        double speed;
        bool calm;     // well inside the limits
        bool taught;   // folded into the rest (or dropped)
    };
    static constexpr int kRing = 64;
    struct Spot {
        cv::Point2d centre;
        int pixels = 0;
        int edge[4] = {0, 0, 0, 0};          // left, top, right, bottom (pixels)
        bool cut[4] = {false, false, false, false};  // that side lies on the window's edge
    };

    // Our spot: the component nearest to `near`; false when the mask has none big enough.
    static bool FindSpot(const cv::Mat& mask, cv::Point2d near, Spot* spot);
    cv::Point2d Place(const Spot& s) const;
    double Outside(cv::Point2d p) const;
    double Speed(uint32_t tickMs, cv::Point2d now) const;
    void Teach(cv::Point2d at);
    void Push(const Sample& s);

    bool started_ = false;
    cv::Size size_;
    bool ready_ = false;
    bool any_ = false;             // a rest place has been seen
    uint32_t firstTick_ = 0;
    int learnt_ = 0;
    double areaSum_ = 0;
    double restArea_ = 0;
    double radius_ = 0;
    cv::Point2d restMin_{0, 0}, restMax_{0, 0};  // the span of the rest places
    double restSpeed_ = 0;         // the most the spot travelled within kShortMs at rest
    double sideSum_[4] = {0, 0, 0, 0};  // distances of the spot's sides from its centre at rest
    int sideN_[4] = {0, 0, 0, 0};
    bool missing_ = false;
    uint32_t missingSince_ = 0;
    bool cued_ = false;
    uint32_t lastCue_ = 0;
    Sample ring_[kRing];
    int head_ = 0, count_ = 0;
};
