#pragma once
// The sight cue of the listening loop: has our bobber left its resting place?
//
// In the game a bite pulls the bobber under and makes it bob hard; at rest it only rocks slowly.
// The cue works on the colour mask of the patch at the bobber box (the mask the bite check
// builds anyway), one mask per listen pass:
//   - the first passes after the bobber was found teach it the bobber's own rest: where its
//     spot sits, how far that wanders and how much of its neighbourhood flickers;
//   - afterwards every pass measures how far the spot has moved from that rest place and how
//     much of the neighbourhood's mask differs from the rest mask, each against a limit that is
//     the larger of a floor and twice what the rest showed.
// Only the spot nearest to the rest place is ours: another angler's bobber that comes into the
// window is a spot of its own and is never measured. A bobber that has gone from the window
// (pulled under) is a cue as well.
// Portable; the listen pass owns one object per run and resets it at every cast.
#include <cstdint>
#include <opencv2/core.hpp>

struct SightReading {
    bool ready = false;    // the rest has been learnt
    bool cue = false;      // the bobber moved away from its rest (false while not ready)
    bool gone = false;     // no spot of ours in the window
    double movePx = 0;     // distance of our spot's centre from the rest place (pixels)
    double changed = 0;    // share of our neighbourhood whose mask differs from the rest mask
};

class SightCue {
public:
    // Rest learning: at least this long and this many passes in which our spot was seen.
    static constexpr uint32_t kLearnMs = 150;
    static constexpr int kLearnPasses = 3;
    // Limits never below these floors: the slow rocking of a bobber at rest moves its spot by up
    // to about 2 pixels, which a short learning time may not have seen whole.
    static constexpr double kMinMovePx = 2.5;
    static constexpr double kMinChanged = 0.3;
    // Spots smaller than this many pixels are flicker of the water, not a bobber.
    static constexpr int kMinSpotPixels = 4;
    // The neighbourhood compared with the rest mask: the spot's radius plus this margin.
    static constexpr double kNeighbourhoodMargin = 3.0;

    // Forget the rest (a new cast).
    void Reset() { *this = SightCue(); }
    // One listen pass. mask: CV_8UC1 colour mask of the patch (255 = bobber colour), the same size
    // on every pass. tickMs: the pass's time.
    SightReading Observe(const cv::Mat& mask, uint32_t tickMs);

    bool Ready() const { return ready_; }
    cv::Point2d RestPlace() const { return rest_; }

private:
    // Our spot: the component nearest to `near`; false when the mask has none big enough.
    static bool FindSpot(const cv::Mat& mask, cv::Point2d near, cv::Point2d* centre, int* pixels,
                         cv::Mat* spotMask);
    double Changed(const cv::Mat& spotMask) const;

    bool started_ = false;
    bool ready_ = false;
    uint32_t firstTick_ = 0;
    int learnt_ = 0;
    cv::Point2d sum_{0, 0};
    double pixelSum_ = 0;
    cv::Point2d rest_{0, 0};
    double radius_ = 0;            // of the neighbourhood
    cv::Mat restMask_;             // our spot alone, from the first pass that saw it
    cv::Point2d restFirst_{0, 0};  // its centre
    double spread_ = 0;            // largest distance of a learning pass from the rest place
    double restChanged_ = 0;       // largest change share during learning
    // Centres of the learning passes, kept until the rest place is known.
    static constexpr int kKeep = 64;
    cv::Point2d seen_[kKeep];
};
