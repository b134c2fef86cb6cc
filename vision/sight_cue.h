#pragma once
// The sight cue of the listening loop: does our bobber move unlike it moves at rest?
//
// A game shows a bite in its own way (a plunge, a fast jitter, a dip and return, the bobber
// pulled under or sideways, sinking out of sight) at its own zoom, frame rate, in its own water and
// light, so the cue knows no bite animation. It rests on one principle: at a bite the bobber's
// motion departs from its motion at rest, larger or faster or both, or the bobber leaves. So the
// rest is learnt from the bobber itself, and only a clear departure from it counts.
//
// It works on the colour mask of the patch at the bobber box (the mask the bite check builds
// anyway), one mask per listen pass (every 5 ms while listening, so a short jitter is seen whole):
//   - our spot is the spot of the bobber's colour nearest to the rest place, at most twice the
//     bobber's radius outside its rest places: another angler's bobber in the window is a spot of
//     its own and is never measured; a spot much larger than the bobber at rest (ours merged with
//     another) is no clean reading and neither moves nor vanishes;
//   - the first passes after the find (kLearnMs) teach the rest, or the landing watch's pictures
//     of the bobber before the find (TeachRest), when there were any: the bobber's size (its radius and
//     area), the span of places it sits in, and its rhythm: the longest path it travelled within
//     kShortMs. Later passes go on teaching it, each once kConfirmMs have passed without a cue and
//     only when it was calm (its place within kTeachShare of the reach limit): its path widens the
//     rhythm, its displacements and its step from the previous picture widen their envelopes,
//     since a slow swell, a drift and a rocking add up only now and then (once the rest is known,
//     a displacement teaches only after a settling's length without a cue: a bite that moves a
//     pixel at a time must not teach its first pixel before its second comes). A rocking is
//     slow, so the first passes may have seen only part of its places: for a rocking period
//     (kSettleMs from its first picture) calm places widen the span of rest places. After that the span
//     keeps its size: a steady departure from the places learnt is a bite, not a new rest. It may
//     only follow a slow drift of the water, at kFollowR radii a second, far slower than any
//     bobber pulled by a fish;
//   - a path joins the spot's places kStepMs apart (a frame of a slow game), so a fast game's
//     pictures do not add their noise many times over, and counts only steps of at least
//     kStillPx: the centroid of a spot whose rim flickers with noise, glints or rain wanders by a
//     fraction of a pixel without the bobber moving;
//   - each pass measures these against limits drawn from that rest:
//       speed:  the length of the path the spot travelled within the last kShortMs (a slow
//               rocking goes one way for a long while, a jitter back and forth), against the
//               larger of kSpeedFloorR radii and kRestFactor times the rest's rhythm (or its
//               own near misses of the speed: kNearShare);
//       reach:  how far the spot stands outside the span of its rest places, against the larger
//               of kReachFloorR radii and kRestFactor times the rest's rhythm;
//       move:   where the spot went within the last kMoveMs, twice that and three times that
//               (displacements, with their directions), each against the envelope of the displacements the rest
//               itself made in as long: the rest's largest extent along each of kAxes directions
//               (its own axis of rocking, the swell's slant, and the directions it never used),
//               times kMoveFactor, never below kMoveFloorR radii. A rocking goes up and down along
//               its axis, one step at a time; a small lift, a sideways flick or a diagonal nudge
//               leaves that envelope even where its path is no longer than the rocking's and its
//               place is inside the rest's span, and a smooth pull of a few pixels over 150 ms
//               leaves the longer window's envelope though each 80 ms of it stays near the floor;
//               a sideways step of a pixel and another 150 ms later fits whole only in 240 ms;
//       step:   where the spot went from the previous picture of the game to this one (the
//               passes see a new picture at each frame of the game, several passes a frame; a
//               new picture is a new mask of our spot), against the rest's longest such step
//               times kStepFactor, plus the rest's largest step across that one's axis, never
//               below kStepFloorR radii (nor kStepFloorPx). A rest's motion, even one that spans
//               1-2 px, moves a pixel at most between two pictures: a rocking is slow, its pixel
//               steps come one at a time.
//               A drop, a kick or a flick jumps 2 px between two pictures, though within 80 ms
//               it goes no farther than two of the rocking's steps. It is a displacement, not a
//               path, so the noise of a fast game's many pictures does not add up. A rest that
//               steps in more than one direction (a rocking on a swell, a drift) is more than one
//               motion, and two of them may step in the same picture: its step across widens
//               the limit. A single axis is not kept here, since a drift or a swell may take a
//               first pixel step any way at any time;
//       rhythm: how often the spot turned back (a pixel step going back on the one before it)
//               within the last kRhythmMs, against the larger of kRestFactor times the most the
//               rest turned in as long and that most plus kFlickTurns, never below kTurnsFloor. A
//               rocking turns once a half period, and two motions of the rest rounded to whole
//               pixels flick it a pixel and back now and then (two turns more); a tremble of
//               single pixels turns at every step however a game's pictures alias it, though it
//               goes neither farther nor faster than the rocking. A pass teaches the rest's turns
//               only once kRhythmMs passed after it without a cue: the count builds over that
//               long, and a tremble's first turns must not raise the limit ahead of it;
//       loss:   the spot shrank to kLossShare of its largest area of the last kLossMs and of its
//               area at rest (a bobber sinking into the water or pulled under loses its area
//               fast; light that changes over seconds moves only its rim), or by kLossFactor
//               times the most its area dropped within kLossMs at rest, never less than
//               kLossFloor, where the rest's area holds steadier than that;
//       echo:   where the spot stands against where it stood one period of the rest ago, when
//               the rest has a period (kEchoMinLagMs to kEchoMaxLagMs: a rocking or a swell that
//               goes away and comes back), against the farthest the rest itself lay from its
//               echo times kEchoFactor. A pixel or two that goes along a rocking of as much stays
//               inside the rest's span and its paces, but not where the rocking had it.
//     A speed beyond its limit is a cue at once: a path of whole steps over several pictures is
//     not one picture's noise. So are a rhythm beyond its own (many turns over several pictures)
//     and a reach beyond kSureFactor times its limit. A smaller reach, a loss, a step, an echo, or a speed
//     and a reach each short of their limits but together past them (larger and faster at once)
//     can be one picture's noise (a rim cut by a glint or a raindrop):
//     such a departure must last a slow game's frame (kStepMs) in every new picture (a reach of at
//     least kKeepShare of its limit, the area still lost, the spot still kKeepShare of the step's
//     limit away from the picture it jumped from), or kHoldMs when the picture does not change.
//     A picture keeps its verdict for as long as the passes see it, up to kHoldMs (a still game
//     draws the same picture again and again: then it is judged afresh). The floors are in radii, so
//     they scale with the zoom;
//   - where the window cuts the spot on one side (a big bobber near the patch's edge), or the water
//     does (a band of ripples over part of the bobber: a top or bottom row as wide as the spot, where
//     a round rim is short), its place along that axis is the side it shows whole plus that side's
//     distance from the centre, since the centre of a cut spot moves only part of the way; a spot
//     cut on both sides stays where it was last seen, as near as its cut sides allow. A band across
//     the middle leaves pieces one above the other in the same columns: they are one spot, its
//     centre midway between the rims they show. The radius is at least half the span between two
//     rims shown whole, as the water hides area, not span;
//   - a slow departure (a bobber that sinks a pixel at a time and stays lower) is judged in a
//     window as long as a settling (kSettleWindowMs) against the rest's own drift in as long, in
//     any direction, once the rest has been seen long enough to know it, and a pass teaches that
//     window only once as long has passed after it without a cue.
// Light changes move a spot's edges, not its centre, so they stay quiet; waves and glints have
// not the bobber's colour.
//
// The contract the bite judge relies on:
//   - `cue`  : the bobber's motion departs from its rest on this pass (or it is sinking). It is
//              never set merely because the bobber has vanished (a pass without our spot has no
//              motion);
//   - `gone` : our spot was seen in the window and none has been there for kGoneMs (the bobber
//              was pulled under, or the cast is over and the bobber has gone), also while the rest
//              is still being learnt: a bite may come that early. It stays set while the spot
//              stays away.
// Both are levels, one reading per pass; the judge takes their onsets itself.
// Portable; the listen pass owns one object per run and resets it at every cast.
#include <cstdint>
#include <opencv2/core.hpp>

struct SightReading {
    bool ready = false;    // the rest has been learnt
    bool cue = false;      // the bobber's motion departs from its rest (false while not ready)
    bool gone = false;     // our spot was seen in the window and is not there any more
    double speedPx = 0;    // how far our spot travelled within the last kShortMs (pixels)
    double reachPx = 0;    // how far our spot stands outside its rest places (pixels)
    double speedLimitPx = 0, reachLimitPx = 0;  // the limits of this pass (0 while not ready)
    double areaShare = 1;  // our spot's area against the smaller of its recent and its rest area
    int turns = 0;         // how often our spot turned back within the last kRhythmMs
    double turnsLimit = 0; // their limit (0 while not ready)
    double moveShare = 0;  // the displacements against the rest's envelopes, the larger (1: at its limit)
    double stepShare = 0;  // the step from the previous picture against its limit (1: at it; 0 between pictures)
    double echoShare = 0;  // the place against the rest's own a rhythm ago, against its limit (0: no rhythm known)
    uint32_t echoLagMs = 0;  // the rest's rhythm the echo compares with (0: none known yet)
};

class SightCue {
public:
    // Rest learning: at least this long and this many passes in which our spot was seen (a
    // stretch of rest with several frames of any game in it).
    static constexpr uint32_t kLearnMs = 400;
    static constexpr int kLearnPasses = 3;
    // For this long after the find the span of rest places may still widen (a slow rocking's
    // period); afterwards it keeps its size and only follows a drift at kFollowR radii a second.
    static constexpr uint32_t kSettleMs = 1600;
    static constexpr double kFollowR = 0.5;
    // The speed measure's window: a frame or two of any game, short against a slow rocking.
    static constexpr uint32_t kShortMs = 120;
    // The path joins places this far apart in time: a frame of a slow game.
    static constexpr uint32_t kStepMs = 40;
    // Steps shorter than this are the centroid's noise, not travel (pixels).
    static constexpr double kStillPx = 0.6;
    // A pass teaches the rest once this long has passed after it without a cue.
    static constexpr uint32_t kConfirmMs = 100;
    // ... and only when its reach was below this share of its limit.
    static constexpr double kTeachShare = 0.5;
    // The limits: this many times what the rest showed, never below these floors (in radii).
    static constexpr double kRestFactor = 1.5;
    static constexpr double kSpeedFloorR = 0.55;
    static constexpr double kReachFloorR = 0.8;
    // The displacement window of the move measure (two frames of a slow game), the directions
    // along which the rest's envelope is kept, and its floor (in radii).
    // The rest is often the sum of motions of its own (a rocking, a swell, a drift), each stepping
    // a whole pixel now and then: two such steps may fall in one window, so the limit along an
    // axis is kMoveFactor times the rest's extent there.
    static constexpr uint32_t kMoveMs = 80;
    // ... and a second window twice as long, with an envelope of its own: a bite that pulls the
    // bobber smoothly a few pixels over 150 ms, a direction the rest never takes, goes farther
    // than the rest's envelope in the longer window, while each 80 ms of it stays near the floor.
    // ... and one three times as long: a bobber that steps a pixel, then another 150 ms later, and
    // stays (a sidestep), or rolls a few pixels over half a second, goes two pixels within 240 ms,
    // while the 160-ms window holds both steps only when the game's pictures fall just so; calm
    // water drifts a pixel every few hundred ms at most: one pixel in 240 ms.
    // ... and a last one as long as a settling (a bobber that sinks a pixel at a time and stays
    // lower), against the rest's own displacement in as long: its drift, the swing of its rocking.
    // Over so long a rocking's steps no longer add up (it has turned back by then), so the limit
    // is kSettleFactor times what the rest itself did, never below kSettleFloorR radii: a drift of
    // calm water, a pixel every few hundred ms, stays inside it.
    static constexpr int kMoveScales = 4;
    static constexpr uint32_t kSettleWindowMs = 400;
    static constexpr uint32_t kMoveWindowMs[kMoveScales] = {kMoveMs, 2 * kMoveMs, 3 * kMoveMs, kSettleWindowMs};
    static constexpr int kAxes = 8;
    static constexpr double kMoveFloorR = 0.3;
    static constexpr double kMoveFactor = 2.0;
    static constexpr double kSettleFloorR = 0.5;
    static constexpr double kSettleFactor = 1.5;
    static constexpr int kSettleWindows = 4;
    // The frame step: where the spot went from the previous picture of the game to this one. The
    // rest's pixel steps come one at a time, and two of one motion's never fall in the same
    // picture, so the limit is kStepFactor times the rest's longest step (plus its step across,
    // another motion's), never below kStepFloorR radii, as the move's floor: a bobber that stood
    // still through its rest has no steps to set the limit, and calm water that later drifts or
    // sways takes whole pixels, one at a time, that are no bite; at the pond's zoom a pixel is
    // well inside the floor, while a bite's jump grows with the zoom. Nor below kStepFloorPx, the
    // centroid's noise between two pictures of a bobber that did not move (a small bobber's
    // floor in radii would be less). The factor stays above the square root of two: a drift that
    // begins across a rocking may take its first pixel in the picture the rocking steps in.
    static constexpr double kStepFactor = 1.5;
    static constexpr double kStepFloorR = 0.3;
    static constexpr double kStepFloorPx = 0.8;
    // A loss of area: down to this share of the area kLossMs before and of the area at rest.
    static constexpr double kLossShare = 0.6;
    static constexpr uint32_t kLossMs = 150;
    // ... or, where the rest's own area holds steadier, a drop of kLossFactor times the most the
    // rest's area ever dropped within kLossMs, never less than kLossFloor of it: a bobber that
    // sinks a little way and stays (a third of its area under) is a clear departure on calm water,
    // while rain, glints and flickering light that cut its rim now and then teach a wider margin.
    static constexpr double kLossFactor = 2.0;
    static constexpr double kLossFloor = 0.25;
    // A reach this many times its limit is a cue at once; a smaller one must still show kKeepShare
    // of it in every new picture for kStepMs, or after kHoldMs when the picture does not change.
    static constexpr double kSureFactor = 1.3;
    static constexpr uint32_t kHoldMs = 100;
    static constexpr double kKeepShare = 0.5;
    // A spot farther than this many radii outside the rest places is not ours.
    static constexpr double kOursR = 2.0;
    // A spot of more than this many times the rest area is ours merged with another.
    static constexpr double kMergedArea = 1.8;
    // No spot of ours for this long: gone (one frame without it may be a flicker).
    static constexpr uint32_t kGoneMs = 100;
    // Spots smaller than this many pixels are flicker of the water, not a bobber.
    static constexpr int kMinSpotPixels = 4;
    // A top or bottom row of the spot at least this share of its widest row is the water's level
    // edge, not the bobber's round rim.
    static constexpr double kChordShare = 0.8;
    // At most this many pieces of one bobber cut apart by bands of water.
    static constexpr int kMaxPieces = 4;
    // The rhythm: how often the bobber turned back (a pixel step against the one before it) within
    // the last kRhythmMs. A rocking turns once a half period, a flick near a rounding edge is one
    // back-and-forth; a tremble turns every picture or two. The limit is kRestFactor times the
    // rest's most turns in as long, or that most and kFlickTurns, never below kTurnsFloor.
    static constexpr uint32_t kRhythmMs = 500;
    static constexpr int kTurnsFloor = 3;
    // Two motions of the rest rounded to whole pixels flick the bobber a pixel and back now and
    // then, two turns more than the rest's rhythm: the limit is never below the rest's most turns
    // and one such flick.
    static constexpr int kFlickTurns = 2;
    // Only steps of a pixel count (a rim that rain or a glint cuts for a picture moves the centroid
    // by less), and a turn goes back by more than 120 degrees (two motions of a swell and a drift
    // step across each other, not back).
    static constexpr double kTurnPx = 0.8;
    static constexpr double kTurnCos = -0.5;
    // A cue that only the speed gave, never more than kNearShare of its limit, with the spot
    // calm in its rest places throughout and for kRhythmMs after it, was the rest's own path (two
    // motions of the rest rounded to whole pixels cross a pixel and back in one picture, or sweep
    // a small bobber across its span at once, every few seconds): the speed's limit takes it in.
    // A bite's jitter goes on, a plunge leaves the rest's places, a lift stays: none of them is
    // taught, and a bite that comes and goes has cued by then.
    static constexpr double kNearShare = 1.25;
    // The echo: a rest repeats itself. A rocking or a swell brings the bobber back to where it was
    // one period ago, to within a pixel's rounding, however far it swings in between; still water
    // and a slow drift leave it near where it was any time ago. So the rest's motion is predicted
    // by its own past: the place one period ago. The period is the lag between kEchoMinLagMs and
    // kEchoMaxLagMs at which the rest's places a lag apart lay closest (the shortest of those
    // within kEchoTolerance of the closest: a rocking also repeats after two of its periods), and
    // the limit is kEchoFactor times the farthest the rest lay from its own echo at that lag, never
    // below kEchoFloorR radii nor kEchoFloorPx. A bite of a pixel or two that goes along a rocking
    // of as much stays inside the rest's span and its paces, but not near where the rocking had it
    // a period ago. A lag is known once the rest's places a lag apart have been compared over
    // kEchoSpanMs and over two lags, so that each part of a period has been seen; the rest teaches
    // it as it teaches the settling window, once that long has passed after it without a cue. A
    // rest that does not repeat (two swells, a drift to and fro) lies far from its echo at every
    // lag: its limit is wide, and the echo stays quiet there.
    static constexpr uint32_t kEchoSlotMs = 20;
    static constexpr uint32_t kEchoMinLagMs = 400;
    static constexpr uint32_t kEchoMaxLagMs = 2000;
    static constexpr int kEchoLags = int((kEchoMaxLagMs - kEchoMinLagMs) / kEchoSlotMs) + 1;
    static constexpr uint32_t kEchoSpanMs = 1200;
    static constexpr double kEchoTolerance = 1.25;
    static constexpr double kEchoTolerancePx2 = 0.05;
    // A rhythm: at some shorter lag the rest lay, on the mean, kEchoDepth times as far from
    // itself (squared) and kEchoSwingPx2 more: it went away and came back.
    static constexpr double kEchoDepth = 4.0;
    static constexpr double kEchoSwingPx2 = 0.5;
    static constexpr double kEchoFactor = 1.5;
    static constexpr double kEchoFloorR = 0.35;
    static constexpr double kEchoFloorPx = 1.2;
    // The rest's farthest from its echo is taken over this many lags either side of the chosen.
    static constexpr int kEchoNear = 2;

    // Forget the rest (a new cast).
    void Reset() { *this = SightCue(); }
    // A picture of our bobber at rest from before the listening began (the landing watch's, cut
    // to the patch the passes will watch), older than every pass to come: taught as the first
    // passes after the find are, so a bite in the first moments of listening departs from a rest
    // already known. Whatever such a picture showed is no cue of the passes.
    void TeachRest(const cv::Mat& mask, uint32_t tickMs);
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
        int pixels;
        double speed;
        int turns;     // the times the spot turned back within kRhythmMs
        cv::Point2d move[kMoveScales];  // the displacement within each window (valid when hasMove)
        bool hasMove[kMoveScales];
        cv::Point2d step;  // from the previous picture to this one (valid when hasStep)
        bool hasStep;
        bool calm;     // well inside the limits
        bool taught;   // folded into the rest (or dropped)
        bool settleTaught;  // ... and into the displacement envelopes, later
        bool rhythmTaught;  // ... and into the rest's rhythm, later still
        bool lone;          // one picture's excursion, undone by the next: no part of the speed's path
        double drop;        // the share of its area lost against the largest of the last kLossMs
    };
    static constexpr int kRing = 128;
    struct Slot {
        uint32_t index = 0;   // tick / kEchoSlotMs
        bool filled = false;
        bool calm = false;    // every pass in it was
        bool rest = false;    // taught as rest
        cv::Point2d at;
    };
    struct Spot {
        cv::Point2d centre;
        int pixels = 0;
        int edge[4] = {0, 0, 0, 0};          // left, top, right, bottom (pixels)
        bool cut[4] = {false, false, false, false};  // that side lies on the window's edge or is a chord
        bool chord[4] = {false, false, false, false};  // that side is the water's level edge (top, bottom)
    };

    // Our spot: the component nearest to `near`; false when the mask has none big enough.
    static bool FindSpot(const cv::Mat& mask, cv::Point2d near, Spot* spot);
    cv::Point2d Place(const Spot& s) const;
    void LearnSides(const Spot& spot);
    double Outside(cv::Point2d p) const;
    struct Path {
        double length = 0;   // pixels
        int turns = 0;       // the times it turned back
    };
    // skipLone: leave out the passes of one picture's excursion (MarkLone).
    Path Travel(uint32_t tickMs, cv::Point2d now, uint32_t windowMs, double minStep, bool skipLone) const;
    int Turns(uint32_t tickMs, cv::Point2d now) const;
    int RecentPixels(uint32_t tickMs) const;
    void MarkLone(uint32_t tickMs, Sample* pass);
    bool Move(uint32_t tickMs, cv::Point2d now, int scale, cv::Point2d* d) const;
    // The displacements of a pass in every window, from its place (s->at) to move / hasMove.
    void Moves(uint32_t tickMs, Sample* s) const;
    double MoveShare(cv::Point2d d, int scale) const;
    double StepShare(cv::Point2d d) const;
    void TeachStep(cv::Point2d d);
    // Whether this pass shows a new picture, and then the step from the previous one to s->step.
    bool Picture(const Spot& spot, Sample* s);
    void TeachMove(cv::Point2d d, int scale);
    void Teach(const Sample& s);
    void Push(const Sample& s);
    // Hands each calm pass that afterMs passed without a cue to teach, once (its flag: done).
    template <class Teacher>
    void TeachQuiet(uint32_t tickMs, uint32_t afterMs, bool Sample::*done, Teacher teach);
    // A pass without our spot: true once it has been away for kGoneMs.
    bool Away(uint32_t tickMs);
    // The echo: the places of the last kEchoSlots slots of kEchoSlotMs (the last pass of each).
    void RecordSlot(uint32_t tickMs, cv::Point2d at, bool calm);
    // The slot `index`, or a neighbour, when it holds a calm place (and, with rest, a taught one).
    const Slot* FindSlot(uint32_t index, bool rest) const;
    // Teaches the slots that have passed kSettleWindowMs without a cue, and chooses the lag.
    void TeachEcho(uint32_t tickMs);
    double EchoMost() const;
    double EchoLimit(double most) const;  // most: EchoMost()

    bool started_ = false;
    cv::Size size_;
    bool ready_ = false;
    bool any_ = false;             // a rest place has been seen
    uint32_t firstTick_ = 0;
    int learnt_ = 0;
    double areaSum_ = 0;
    double restArea_ = 0;
    double restDrop_ = 0;          // the most the area dropped within kLossMs at rest (a share)
    double radius_ = 0;
    cv::Point2d restMin_{0, 0}, restMax_{0, 0};  // the span of the rest places
    uint32_t lastTaught_ = 0;      // the pass the rest last followed a drift
    double restSpeed_ = 0;         // the most the spot travelled within kShortMs at rest
    double repeatSpeed_ = 0;       // the fastest of the rest's own near misses (kNearShare), speed only
    bool nearMiss_ = false;        // the cue on now has been such a near miss so far
    double nearSpeed_ = 0;         // ... its fastest pass
    bool nearWait_ = false;        // one ended; it is taught if the rest stays quiet for kRhythmMs
    uint32_t nearEnd_ = 0;
    int restTurns_ = 0;            // the most it turned back within kRhythmMs at rest
    // The rest's largest displacement within each window along each axis.
    double envelope_[kMoveScales][kAxes] = {};
    // The rest's largest frame step along each axis.
    double stepEnvelope_[kAxes] = {};
    double sideSum_[4] = {0, 0, 0, 0};  // distances of the spot's sides from its centre at rest
    int sideN_[4] = {0, 0, 0, 0};
    int widest_[2] = {0, 0};             // the widest span between two rims shown whole, per axis
    double spanSum_[2] = {0, 0};         // the spot's span between two rims shown whole, while learning
    int spanN_[2] = {0, 0};
    bool missing_ = false;
    uint32_t missingSince_ = 0;
    bool cued_ = false;
    uint32_t lastCue_ = 0;
    bool cueOn_ = false;           // the previous pass was a cue
    bool pending_ = false;         // a small departure waits for the next picture
    uint32_t pendingSince_ = 0;
    bool pendingMoved_ = false;    // ... by a displacement, from this place, in this window
    bool pendingStepped_ = false;  // ... or by a frame step
    int pendingScale_ = 0;
    cv::Point2d pendingFrom_;
    cv::Point2d lastAt_;           // the spot of the previous pass, to tell a new picture
    int lastPixels_ = 0;
    bool hasPlace_ = false;        // where our bobber was last seen, for a spot that shows no rim
    cv::Point2d lastPlace_;
    bool hasPicture_ = false;      // the place of the picture the last passes saw, while our spot
    cv::Point2d pictureAt_;        // was seen on every pass since
    uint32_t pictureTick_ = 0;     // ... and the pass that first saw it
    Sample ring_[kRing];
    int head_ = 0, count_ = 0;
    static constexpr int kEchoSlots = int((kEchoMaxLagMs + kSettleWindowMs) / kEchoSlotMs) + 8;
    Slot slots_[kEchoSlots];
    bool echoStarted_ = false;
    uint32_t echoNext_ = 0;             // the next slot to teach
    double echoSq_[kEchoLags] = {};     // per lag: the squared distances of rest places a lag apart
    double echoMost_[kEchoLags] = {};   // ... the largest
    int echoN_[kEchoLags] = {};         // ... how many
    int echoLag_ = -1;                  // the lag chosen (-1: none known yet)
};
