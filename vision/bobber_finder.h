#pragma once
// Finding the bobber by its colour: an HSV threshold of the captured picture, then the
// centroids of the small colour spots that were not there before the cast.
#include <cstdint>
#include <vector>
#include <opencv2/core.hpp>

#include "common/settings.h"
#include "common/shared_value.h"
#include "vision/landing_delay.h"

class IVisionPreview;
class SightCue;
struct CvMemStorage;

// The contour search's working memory (OpenCV's block storage, 64 KB and more), emptied before
// every search and kept for the owner's life: the bobber search runs on many passes of a cast,
// and a storage made and freed per search is a large block taken from the allocator and given
// back every time. Owned by the bobber state, so a run keeps one for all its searches and
// frees it with its host, on the worker's own stack (not per thread: a per-thread storage is
// freed at thread exit, which the mingw runtime does not survive for this object).
class ContourStorage {
public:
    ContourStorage() = default;
    ~ContourStorage();
    ContourStorage(const ContourStorage&) = delete;
    ContourStorage& operator=(const ContourStorage&) = delete;
    // The storage, emptied; made on first use. Null only when the allocation failed.
    CvMemStorage* Fresh();

private:
    CvMemStorage* storage_ = nullptr;
};

// Bobber box in capture-area coordinates. While finds are counted it holds running sums;
// once enough finds were made, their mean. The worker writes it, the panel may read it.
struct BobberBox {
    SharedInt left{0}, top{0}, right{0}, bottom{0};
};

struct BobberState {
    BobberBox m_rcBobber;
    SharedInt m_iFindCount{0};
    // Centroids of the colour spots seen before the cast (worker thread only). Kept as points,
    // not packed x * 10000 + y, so no image size limits the comparison.
    std::vector<cv::Point> m_arrPreCastSpots;
    // The same spots as the landing watch follows them through the cast (worker thread only):
    // where each was last seen, its size, and whether it has left the water since. Another
    // angler's bobber can be taken out just before ours lands at that very place; kept as it
    // was before the cast, it would hide our landing for the whole watch.
    struct PreCastTrack {
        cv::Point place;  // where it was before the cast
        cv::Point last;
        double radius = 0;
        int missed = 0;  // pictures in a row without it
        bool gone = false;
        int seen = 0;    // watch pictures that showed it where it was (a glint shows in one picture only)
        uint32_t lastMs = 0;  // when a watch picture last showed it (ms after the cast key)
        uint32_t leftMs = 0;  // the first picture of the current run without it
        bool ours = false;  // our bobber of the last cast, which our cast itself takes out
        // Its spot appeared farther off than a bobber moves between two pictures, at `jumpTo`,
        // `jumpMs` after the cast key: taken out with another landing there, or its bite tossing
        // it about. Told apart by the next pictures (`jumpLooks` of them so far).
        bool jumped = false;
        cv::Point jumpTo;
        uint32_t jumpMs = 0;
        int jumpLooks = 0;
        // Another angler's bobber that the watch followed: seen in a picture of the watch (not a
        // glint of the picture before the cast), not our own last one, not tossed about.
        bool OthersFollowed() const { return seen > 0 && !ours && !jumped; }
    };
    std::vector<PreCastTrack> m_arrPreCastTracks;
    // Where the first new spot after the cast was (worker thread only). That one is our bobber:
    // a spot of the same colour that turns up anywhere else later is another angler's bobber
    // and is never averaged into our box.
    bool m_bOwnKnown = false;
    cv::Point m_ptOwn;
    // A spot that has just landed and waits for the next picture to confirm it (WatchLanding),
    // with the time after the cast key it first showed.
    bool m_bLandingSeen = false;
    cv::Point m_ptLanding;
    uint32_t m_msLanding = 0;
    // When our bobber landed (ms after the cast key), and how many bobbers landed before the
    // search; spots that landed then and were told apart as another angler's by their time.
    uint32_t m_msOwn = 0;
    int m_iLandings = 0;
    std::vector<cv::Point> m_arrOthers;
    // A second bobber landed before the search as well, and its landing time did not tell which
    // of the two is ours: this cast's bobber is never found (the cycle casts again when its search
    // would begin).
    bool m_bAmbiguous = false;
    bool m_bSecondSeen = false;
    cv::Point m_ptSecond;
    uint32_t m_msSecond = 0;
    // Another angler's bobber landed during this cast's watch, at the earliest `ms` after our cast
    // key: the other of two landings told apart, or the earlier of two that were not (whichever was
    // theirs, it landed no earlier). Tells the cycle how long an angler it waited for stayed away.
    bool m_bOtherLanded = false;
    uint32_t m_msOtherLanded = 0;
    // The other bobbers out in the water while our search looked (spots in the landing watch's
    // last picture and in every search picture of the cast, none of them ours), known once our
    // bobber was found (worker thread only). Before the next cast they tell whether another angler
    // has taken theirs out since and not cast again yet (AnglerBetweenCasts). Cleared by ResetBox,
    // after that look.
    std::vector<cv::Point> m_arrOutAtSearch;
    bool m_bOutListed = false;      // a picture of this cast has listed them
    bool m_bOutAtSearchKnown = false;
    // After our loot, the spots of the water as WatchOtherAnglers saw them (worker thread only):
    // each look's spots (none of them ours) with its time, and whether a bobber moved as a bobber
    // does at its bite. AnglerBetweenCasts counts from the last looks. Cleared by ResetBox.
    struct OtherLook {
        uint32_t ms;
        std::vector<cv::Point> spots;
    };
    std::vector<OtherLook> m_arrOtherLooks;
    bool m_bOtherBiting = false;
    // Our bobber as the landing watch saw it once it had settled after landing: the mask around it
    // in each picture, `ms` after the cast key (worker thread only). A fish may bite in the first
    // moments of listening, before the sight cue could learn the bobber's rest from the passes
    // alone; these pictures have shown that rest for a second or two already (TeachRestFromLanding).
    struct OwnLook {
        uint32_t ms = 0;
        cv::Point origin;  // of `mask`, in the picture
        cv::Mat mask;
    };
    std::vector<OwnLook> m_arrOwnLooks;
    // The water before the run's first cast (BobberLandedBeforeFirstCast; never reset by
    // ResetBox): the spots of its first look, and the spots new since then in the latest look.
    bool m_bFirstLookTaken = false;
    std::vector<cv::Point> m_arrFirstLook;
    std::vector<cv::Point> m_arrNewSinceFirstLook;
    // How long after the cast key our bobber lands, learnt over the run's casts (never reset by
    // ResetBox), and whether this cast has taught it already.
    LandingDelay m_landingDelay;
    bool m_bDelayLearnt = false;
    // Working memory of the contour searches of ScanBeforeCast and FindBobber (worker thread
    // only); holds nothing between two searches.
    ContourStorage m_contours;

    // What the fishing cycle does before every cast.
    void ResetBox() {
        m_rcBobber.left = 0; m_rcBobber.top = 0; m_rcBobber.right = 0; m_rcBobber.bottom = 0;
        m_iFindCount = 0;
        m_bOwnKnown = false;
        m_bLandingSeen = false;
        m_iLandings = 0;
        m_arrOthers.clear();
        m_bAmbiguous = false;
        m_bSecondSeen = false;
        m_bOtherLanded = false;
        m_msOtherLanded = 0;
        m_bDelayLearnt = false;
        m_arrOutAtSearch.clear();
        m_bOutListed = false;
        m_bOutAtSearchKnown = false;
        m_arrOtherLooks.clear();
        m_bOtherBiting = false;
        m_arrOwnLooks.clear();
    }
};

// Mask (CV_8UC1, 255 where the colour matches, source size) of the pixels whose hue,
// saturation and value lie within the settings' bounds, both ends included. The source
// (BGRA or BGR, 8-bit) is smoothed in place with a firstAperture x firstAperture Gaussian
// first (1 leaves it unchanged); with m_iDE >= 1 the mask is then eroded and dilated.
// Returns an empty Mat for a source that is not 3- or 4-channel 8-bit.
cv::Mat BuildColourMask(cv::Mat& source, int firstAperture, const FishingSettings& s);

// Centroid of one contour, each coordinate rounded to the nearest integer, ties to even.
// Returns false (and 0, 0) for a contour without area.
bool ContourCentroid(const std::vector<cv::Point>& contour, int& x, int& y);

// Records the colour spots (1 < area < 100) present in the before-cast picture, which is left
// smoothed. True when at least one was recorded.
bool ScanBeforeCast(cv::Mat& beforeCast, const FishingSettings& s, BobberState& state);

// Watches the water between the cast and the search (`sinceCastMs` after the cast key), so that
// "first" means first to land: the first new spot (as FindBobber sees spots, and further than
// kOwnBobberReach from every spot seen before the cast that is still out, which another angler's
// bobber rocking or biting there would be) that is still there in the next picture becomes our
// bobber's place. A spot of before the cast has left once two pictures in a row show nothing
// within that reach (one may miss a flickering spot), or when what is there lies further from
// where it was last seen than a bobber moves between two pictures (one taken out, another landed
// in the same moment); from then on only a spot at its very place (within 2 px: the same bobber
// surfacing again) is old. Such a jump is told from a bite that tosses the bobber about by the next
// two pictures: a bobber biting comes back near where it was before the jump, one that landed stays
// away from there; the landing then counts from the jump. A second one that lands (and stays)
// before the search means another angler cast at about the same moment, and the order in which the
// two showed does not tell whose is whose; their landing times may (m_landingDelay): the one that
// fits our delay while the other clearly does not stays ours, the other is another angler's from
// then on. So may a leaving: an angler casts again only after their bobber left, so when a bobber
// of before the cast was still seen after the first landing showed and had left before the second
// showed, the first is ours. Otherwise the cast is ambiguous and FindBobber finds nothing. From kOwnSettleMs after our
// bobber landed, each picture keeps the mask around it (m_arrOwnLooks) for the sight cue's rest.
void WatchLanding(cv::Mat& afterCast, const FishingSettings& s, BobberState& state, uint32_t sinceCastMs);

// Teaches `cue` our bobber's rest from the landing watch's pictures of it (m_arrOwnLooks), each cut
// to the patch at `patchOrigin` (capture-area pixels, the bobber box's corner) as the listening
// passes will see it, on their clock (`castTick`: the cast key's tick). A look whose patch would
// reach beyond the mask kept of it is left out. The cue must be fresh (reset at the cast).
void TeachRestFromLanding(const BobberState& state, cv::Point patchOrigin, uint32_t castTick, SightCue& cue);

// How many of the bobbers that were out at our last search (`outAtSearch`) have left the water
// and not come back: those with no spot of `now` within reach, less the spots of `now` that are
// new since (each of them one of those anglers cast again, wherever it landed). Above 0: another
// angler is between two casts.
int AnglersAway(const std::vector<cv::Point>& outAtSearch, const std::vector<cv::Point>& now);

// Before our cast, on the picture of the water as it is now: is another angler between two casts?
// One who has just taken their bobber out casts again within seconds, and if ours goes out now the
// two land together and their landing times may not tell whose is whose; once theirs is back in
// the water it is a spot of before the cast and no trouble. The anglers out are those out at our
// last search and those whose bobber of before our cast the watch saw and that had left by the
// search without a bobber landing after its leaving (a bobber pulled under at its bite is away
// until its angler casts again). When the pause after our loot looked at the water
// (WatchOtherAnglers), its last looks count instead: who of those was away then (less the
// bobbers new there), and who was out then and has left since. False when our last search did not
// find our bobber (nothing is known of who was out then).
bool AnglerBetweenCasts(cv::Mat& beforeCast, const FishingSettings& s, BobberState& state);
// Before the run's first cast, one look at the water: has a bobber landed since the first look?
// Nothing is known yet of the other anglers, and one between two casts casts again within
// seconds: their bobber would land in our first cast's watch together with ours, before our
// landing time is learnt, and the cast would be made again. So the first cast waits for a landing
// (the cycle bounds the wait): a spot of the bobber's size that the first look did not show, in
// two looks running (a glint shows in one). The first call takes the first look and says no.
bool BobberLandedBeforeFirstCast(cv::Mat& beforeCast, const FishingSettings& s, BobberState& state);
// After our loot, one look (`ms` after it) at the water: is another angler's bobber biting?
// Another angler whose fish bites a moment before or after ours takes their bobber out within
// seconds and casts again, often just after our next cast key, and then the two bobbers land
// together. Nothing in the water says so before they leave, except that their bobber moves as any
// bobber does at its bite: farther within kBitingWindowMs than a bobber at rest goes (a rocking or
// a swell moves it a pixel or two in that time), by kBitingRadii of its radius and at least
// kBitingFloorPx. Every spot of the bobber's colour is watched (one that landed after our search
// bites as well), each against the nearest spot of the earlier looks within the reach a bite
// tosses a bobber; our own looted bobber is none of them. Sets m_bOtherBiting; the looks also tell
// AnglerBetweenCasts who was out and who away after our loot.
void WatchOtherAnglers(cv::Mat& picture, const FishingSettings& s, BobberState& state, uint32_t ms);

// Adds every new spot (1 < area < 900, more than 2 px from every recorded spot on some axis)
// of the after-cast picture into the bobber box, as long as it lies within kOwnBobberReach px
// (on both axes) of the first new spot since the reset (our bobber; when one picture brings
// several at once, the first the contour search lists); true when during this call the count reached
// m_iAllFindFloatTimes and the box was averaged. A cast whose bobber is found that way after
// exactly one bobber landed teaches m_landingDelay its landing time. Every search picture also
// notes the other bobbers out (m_arrOutAtSearch). With m_bTestFloat set the mask is shown in
// frame 1006 through the preview (which may be null).
bool FindBobber(cv::Mat& afterCast, const FishingSettings& s, BobberState& state,
                IVisionPreview* preview);
