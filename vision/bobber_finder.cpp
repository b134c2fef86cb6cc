#include "vision/bobber_finder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include <opencv2/imgproc/imgproc_c.h>  // the contour search with a storage of our own; CV_LINK_RUNS

#include "vision/capture_geometry.h"
#include "vision/colour_pick.h"
#include "vision/sight_cue.h"
#include "vision/vision_preview.h"

namespace {

// Spot-size limits (contour areas, strictly inside).
constexpr double kMinSpotArea = 1.0;
constexpr double kMaxPreCastSpotArea = 100.0;
constexpr double kMaxFindArea = 900.0;
// A spot after the cast within this many pixels (on both axes) of a recorded one is old.
constexpr int kSameSpotDistance = 2;
// Half the side of the box one find adds (pixels).
constexpr int kFindHalfBox = 10;
// A new spot this close (pixels, on both axes) to our bobber's first find is our bobber again,
// rocking on the water; anything further is another angler's.
constexpr int kOwnBobberReach = 8;
// Between two pictures of the landing watch a bobber moves by less than this (a bite pulls it by
// about its radius); a spot of before the cast that seems to have moved further was taken out and
// another one landed there. In pixels at least, and in units of the spot's radius.
constexpr double kStepFloor = 5.0;
constexpr double kStepRadii = 1.2;
// After such a jump: a spot within this many pixels (on both axes) of where it was before the jump,
// or of its place before the cast, is the same bobber come back (a bite tosses it about its
// place); one that stays away for this many more pictures was taken out and another landed.
constexpr int kBackDistance = 3;
constexpr int kJumpLooks = 2;
// Another angler's bobber at its bite (WatchOtherAnglers): within this long it goes farther than
// this many of its radii and these many pixels (a bite pulls a bobber by about its radius; a rest
// moves it a pixel or two in that time, and a centroid of whole pixels adds one).
constexpr uint32_t kBitingWindowMs = 200;
constexpr double kBitingRadii = 0.8;
constexpr double kBitingFloorPx = 3.0;

// The landing watch keeps the mask around our bobber from this long after it landed (a bobber
// that has just landed may still bounce and splash: no rest yet), with this margin around the
// patch the box will most likely have (the box is the mean of the first finds, a pixel or two
// from the landing place as the bobber rocks), and at most this many pictures (the latest).
constexpr uint32_t kOwnSettleMs = 300;
constexpr int kOwnLookMargin = 4;
constexpr size_t kOwnLooksKept = 64;

// Whether b lies within d pixels of a on both axes (the box in which spots count as one place).
bool Within(cv::Point a, cv::Point b, int d) { return std::abs(a.x - b.x) <= d && std::abs(a.y - b.y) <= d; }

// An element radius outside the panel's range must not reach OpenCV as a negative size.
// An element radius from the settings. Beyond rows + cols an ellipse already covers the whole
// mask from any pixel, so a larger one (only a hand-edited file can give it) changes nothing
// but would ask for an element of absurd size.
int ElementRadius(int32_t r, const cv::Mat& mask) {
    return static_cast<int>(std::min<int64_t>(std::max<int32_t>(r, 0), int64_t{mask.rows} + mask.cols));
}

// Runs the contour search on the mask (which it alters) and hands every contour's absolute
// area to visit. Runs are linked as whole horizontal segments, and every contour, outer or
// hole, is listed on one level: small holes inside a blob count as spots of their own.
// This is what cv::findContours does for CV_LINK_RUNS, in the same order, but in a storage
// that outlives the call instead of one made and freed for every search.
template <class Visit>
void ForEachContour(cv::Mat& mask, ContourStorage& keep, Visit visit) {
    CvMemStorage* storage = keep.Fresh();
    if (!storage) return;
    CvMat image = cvMat(mask);
    CvSeq* first = nullptr;
    cvFindContours(&image, storage, &first, sizeof(CvContour), CV_RETR_LIST, CV_LINK_RUNS, cvPoint(0, 0));
    if (!first) return;
    CvSeq* all = cvTreeToNodeSeq(first, sizeof(CvSeq), storage);
    std::vector<cv::Point> points;
    for (int i = 0; i < all->total; ++i) {
        const CvSeq* c = *reinterpret_cast<CvSeq**>(cvGetSeqElem(all, i));
        points.resize(static_cast<size_t>(c->total));
        if (c->total > 0) cvCvtSeqToArray(c, points.data(), CV_WHOLE_SEQ);
        visit(points, std::fabs(cv::contourArea(points)));
    }
}

// The centroids of the spots of a mask that could be a bobber (as the landing watch and the
// search see spots).
std::vector<cv::Point> WaterSpots(cv::Mat& mask, ContourStorage& storage) {
    std::vector<cv::Point> spots;
    ForEachContour(mask, storage, [&](const std::vector<cv::Point>& c, double area) {
        if (!(area > kMinSpotArea && area < kMaxFindArea)) return;
        int x, y;
        if (ContourCentroid(c, x, y)) spots.emplace_back(x, y);
    });
    return spots;
}

bool NearAny(cv::Point p, const std::vector<cv::Point>& spots, int d) {
    for (const cv::Point& q : spots)
        if (Within(p, q, d)) return true;
    return false;
}

}  // namespace

ContourStorage::~ContourStorage() {
    if (storage_) cvReleaseMemStorage(&storage_);
}

CvMemStorage* ContourStorage::Fresh() {
    if (!storage_) storage_ = cvCreateMemStorage(0);
    else cvClearMemStorage(storage_);
    return storage_;
}

cv::Mat BuildColourMask(cv::Mat& source, int firstAperture, const FishingSettings& s) {
    if (source.empty() || source.depth() != CV_8U ||
        (source.channels() != 3 && source.channels() != 4))
        return cv::Mat();
    // Borders are replicated in both smoothings: the picture's edge pixels stand for what lies
    // just outside the capture area better than a mirrored row would.
    if (firstAperture > 1)
        cv::GaussianBlur(source, source, cv::Size(firstAperture, firstAperture), 0, 0,
                         cv::BORDER_REPLICATE);
    // The two colour planes are kept from one call to the next on the same thread: the worker
    // builds a mask of a picture of the same size every few milliseconds, and a fresh pair of
    // buffers each time makes the allocator give that memory back to the system and take it
    // again on every pass (under Wine, a few system calls per pass). Their contents never
    // outlive the call; only the mask is returned.
    thread_local cv::Mat bgr, hsv;
    MaskHsvInto(source, bgr, hsv);

    // Each bound is read once here, at this use: a slider move takes effect at the next mask.
    // Bounds beyond 0..255 saturate, so an upper hue above 179 passes every hue from the
    // lower bound up, and a lower bound above 255 passes nothing. A lower hue above the upper
    // one is a band that wraps around red (colour_pick.h).
    cv::Mat mask = ColourRangeMask(hsv, s.m_iColorL, s.m_iColorH, s.m_iSL, s.m_iSH, s.m_iVL, s.m_iVH);

    // A hand-edited settings file can hold any count. Each pass with an element of radius 1 or
    // more moves the mask's edges by at least one pixel (a 3 x 3 ellipse is a cross, so one pixel
    // of city-block distance), so after rows + cols passes erosion and dilation have reached
    // their fixed points: more passes change nothing and would only hold the worker.
    const int32_t iterations =
        std::min<int64_t>(s.m_iDE, int64_t{mask.rows} + mask.cols);
    if (iterations >= 1) {
        const int e = ElementRadius(s.m_iELen, mask);
        const int d = ElementRadius(s.m_iDLen, mask);
        const cv::Mat erodeEl =
            cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * e + 1, 2 * e + 1), cv::Point(e, e));
        const cv::Mat dilateEl =
            cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * d + 1, 2 * d + 1), cv::Point(d, d));
        // Opening: first erosion (drops specks), then dilation (restores the survivors).
        cv::erode(mask, mask, erodeEl, cv::Point(e, e), iterations);
        cv::dilate(mask, mask, dilateEl, cv::Point(d, d), iterations);
    }
    return mask;
}

bool ContourCentroid(const std::vector<cv::Point>& contour, int& x, int& y) {
    const cv::Moments m = cv::moments(contour);
    if (m.m00 == 0.0) {
        x = y = 0;
        return false;
    }
    // cvRound rounds halfway cases to the even integer (10.5 -> 10, 11.5 -> 12).
    x = cvRound(m.m10 / m.m00);
    y = cvRound(m.m01 / m.m00);
    return true;
}

bool ScanBeforeCast(cv::Mat& beforeCast, const FishingSettings& s, BobberState& state) {
    state.m_arrPreCastSpots.clear();
    state.m_arrPreCastTracks.clear();
    cv::Mat mask = BuildColourMask(beforeCast, 3, s);
    if (mask.empty()) return false;
    bool found = false;
    ForEachContour(mask, state.m_contours, [&](const std::vector<cv::Point>& c, double area) {
        if (!(area > kMinSpotArea && area < kMaxPreCastSpotArea)) return;
        int x, y;
        if (!ContourCentroid(c, x, y)) return;
        state.m_arrPreCastSpots.emplace_back(x, y);
        BobberState::PreCastTrack t;
        t.place = t.last = cv::Point(x, y);
        t.radius = std::sqrt(area / CV_PI);
        // Still the last cast's: our own bobber, which the cast about to go out takes away.
        t.ours = state.m_bOwnKnown && Within(t.place, state.m_ptOwn, kOwnBobberReach);
        state.m_arrPreCastTracks.push_back(t);
        found = true;
    });
    return found;
}

namespace {

// Two bobbers landed, m_msOwn and m_msSecond after the cast key, and their times did not tell.
// An angler casts again only after their bobber has left the water: when a bobber that was out
// before our cast was still seen after the first landing showed, and had left by the time the
// second showed, the first cannot be its angler casting again, and the second can. Unless our
// landing time says the first is clearly not ours, the first is ours then.
bool SecondCastAgainAfterALeaving(const BobberState& state) {
    if (state.m_landingDelay.ClearlyNotOurs(state.m_msOwn)) return false;
    for (const BobberState::PreCastTrack& t : state.m_arrPreCastTracks)
        if (t.gone && t.OthersFollowed() && t.lastMs >= state.m_msOwn && t.leftMs <= state.m_msSecond)
            return true;
    return false;
}

void FollowLandings(cv::Mat& mask, BobberState& state, uint32_t sinceCastMs) {
    auto near = [](cv::Point a, cv::Point b) { return Within(a, b, kOwnBobberReach); };
    const std::vector<cv::Point> spots = WaterSpots(mask, state.m_contours);
    // The water as the watch last saw it: the search keeps the bobbers still out in its pictures.
    state.m_arrOutAtSearch = spots;
    state.m_bOutListed = true;
    // Follow the spots of before the cast: each is the nearest spot within reach of its place, or
    // has left the water. One picture without it leaves it where it was last seen.
    struct Landed { cv::Point at; uint32_t ms; };
    std::vector<Landed> jumpedIn;  // spots that landed where a bobber of before the cast was taken out
    for (BobberState::PreCastTrack& t : state.m_arrPreCastTracks) {
        if (t.gone) continue;
        const cv::Point* seen = nullptr;
        double best = 0;
        bool back = false;
        for (const cv::Point& p : spots) {
            if (!near(p, t.place)) continue;
            back = back || Within(p, t.last, kBackDistance) || Within(p, t.place, kBackDistance);
            const double d = cv::norm(p - t.last);
            if (!seen || d < best) { seen = &p; best = d; }
        }
        if (!seen) {
            if (t.missed == 0) t.leftMs = sinceCastMs;
            t.gone = ++t.missed >= 2;
        } else if (t.jumped) {
            if (back) {  // tossed about by its bite, and here again
                t.jumped = false;
                t.last = *seen;
                t.missed = 0;
            } else if (++t.jumpLooks >= kJumpLooks) {
                t.gone = true;
                jumpedIn.push_back({t.jumpTo, t.jumpMs});
            }
        } else if (best > std::max(kStepFloor, kStepRadii * t.radius)) {
            t.jumped = true;
            t.jumpTo = *seen;
            t.jumpMs = sinceCastMs;
            t.jumpLooks = 0;
        } else {
            t.last = *seen;
            t.missed = 0;
            ++t.seen;
            t.lastMs = sinceCastMs;
        }
    }
    // The new spots of this picture: not near a spot of before the cast that is still out (nor at
    // the very place of one that left), nor near a bobber that landed in this cast and was told
    // apart as another angler's.
    std::vector<cv::Point> fresh;
    for (const cv::Point& at : spots) {
        bool old = false;
        for (const BobberState::PreCastTrack& t : state.m_arrPreCastTracks)
            if (Within(at, t.place, t.gone ? kSameSpotDistance : kOwnBobberReach)) old = true;
        for (const cv::Point& other : state.m_arrOthers)
            if (near(at, other)) old = true;
        if (!old) fresh.push_back(at);
    }
    // One candidate place at a time, kept while it shows in picture after picture; known once it
    // showed twice. `ignore`: the place already known, which is no candidate. `ms`: when the
    // candidate first showed.
    auto follow = [&](bool& seen, cv::Point& at, uint32_t& ms, const cv::Point* ignore) -> bool {
        const cv::Point* next = nullptr;
        for (const cv::Point& f : fresh) {
            if (ignore && near(f, *ignore)) continue;
            if (seen && near(f, at)) {
                at = f;
                return true;
            }
            if (!next) next = &f;
        }
        seen = next != nullptr;  // gone again (or nothing yet): the next spot to show is the candidate
        if (next) {
            at = *next;
            ms = sinceCastMs;
        }
        return false;
    };
    // A spot that stayed where one of before the cast jumped to has been there since the jump: it is
    // the candidate from then (or the candidate waiting at that place, from then if that is earlier).
    auto handOver = [&](bool& seen, cv::Point& at, uint32_t& ms, const cv::Point* ignore) {
        for (const Landed& l : jumpedIn) {
            if (ignore && near(l.at, *ignore)) continue;
            if (!seen) {
                seen = true;
                at = l.at;
                ms = l.ms;
                return;
            }
            if (near(l.at, at)) {
                ms = std::min(ms, l.ms);
                return;
            }
        }
    };
    if (!state.m_bOwnKnown) {
        handOver(state.m_bLandingSeen, state.m_ptLanding, state.m_msLanding, nullptr);
        if (follow(state.m_bLandingSeen, state.m_ptLanding, state.m_msLanding, nullptr)) {
            state.m_bOwnKnown = true;
            state.m_ptOwn = state.m_ptLanding;
            state.m_msOwn = state.m_msLanding;
            state.m_iLandings = 1;
        }
        return;
    }
    handOver(state.m_bSecondSeen, state.m_ptSecond, state.m_msSecond, &state.m_ptOwn);
    if (!follow(state.m_bSecondSeen, state.m_ptSecond, state.m_msSecond, &state.m_ptOwn)) return;
    ++state.m_iLandings;
    state.m_bSecondSeen = false;
    LandingPick pick = state.m_landingDelay.Choose(state.m_msOwn, state.m_msSecond);
    if (pick == LandingPick::Neither && SecondCastAgainAfterALeaving(state)) pick = LandingPick::First;
    const uint32_t otherMs = pick == LandingPick::First    ? state.m_msSecond
                             : pick == LandingPick::Second ? state.m_msOwn
                                                           : std::min(state.m_msOwn, state.m_msSecond);
    if (!state.m_bOtherLanded || otherMs < state.m_msOtherLanded) state.m_msOtherLanded = otherMs;
    state.m_bOtherLanded = true;
    switch (pick) {
        case LandingPick::First:
            state.m_arrOthers.push_back(state.m_ptSecond);
            break;
        case LandingPick::Second:
            state.m_arrOthers.push_back(state.m_ptOwn);
            state.m_ptOwn = state.m_ptSecond;
            state.m_msOwn = state.m_msSecond;
            state.m_arrOwnLooks.clear();  // those were the other angler's bobber
            break;
        case LandingPick::Neither:
            state.m_bAmbiguous = true;
            break;
    }
}

}  // namespace

void WatchLanding(cv::Mat& afterCast, const FishingSettings& s, BobberState& state, uint32_t sinceCastMs) {
    if (state.m_bAmbiguous) return;
    cv::Mat mask = BuildColourMask(afterCast, 1, s);
    if (mask.empty()) return;
    // The contour search alters the mask; the part around our bobber is kept as it was.
    const cv::Mat whole = mask.clone();
    FollowLandings(mask, state, sinceCastMs);
    if (!state.m_bOwnKnown || state.m_bAmbiguous || sinceCastMs - state.m_msOwn < kOwnSettleMs) return;
    const int side = kPatchSize + 2 * kOwnLookMargin;
    const cv::Rect around(state.m_ptOwn.x - kFindHalfBox - kOwnLookMargin,
                          state.m_ptOwn.y - kFindHalfBox - kOwnLookMargin, side, side);
    const cv::Rect inside = around & cv::Rect(0, 0, whole.cols, whole.rows);
    if (inside.empty()) return;
    auto& looks = state.m_arrOwnLooks;
    if (looks.size() >= kOwnLooksKept) looks.erase(looks.begin());
    looks.push_back({sinceCastMs, inside.tl(), whole(inside).clone()});
}

void TeachRestFromLanding(const BobberState& state, cv::Point patchOrigin, uint32_t castTick, SightCue& cue) {
    for (const BobberState::OwnLook& l : state.m_arrOwnLooks) {
        const cv::Rect patch(patchOrigin - l.origin, cv::Size(kPatchSize, kPatchSize));
        if ((patch & cv::Rect(0, 0, l.mask.cols, l.mask.rows)) != patch) continue;
        cue.TeachRest(l.mask(patch), castTick + l.ms);
    }
}

bool FindBobber(cv::Mat& afterCast, const FishingSettings& s, BobberState& state,
                IVisionPreview* preview) {
    cv::Mat mask = BuildColourMask(afterCast, 1, s);
    if (mask.empty()) return false;
    if (preview && s.m_bTestFloat) preview->DrawImage(IDC_PREVIEW_TEST, mask);
    if (state.m_bAmbiguous) return false;  // two bobbers landed at once: neither is clicked

    bool averaged = false;
    BobberBox& box = state.m_rcBobber;
    const std::vector<cv::Point> spots = WaterSpots(mask, state.m_contours);
    for (const cv::Point& at : spots) {
        bool old = false;  // there before the cast: not the bobber
        for (const cv::Point& before : state.m_arrPreCastSpots)
            if (Within(at, before, kSameSpotDistance)) old = true;
        if (old) continue;
        if (!state.m_bOwnKnown) {
            state.m_bOwnKnown = true;
            state.m_ptOwn = at;
        } else if (!Within(at, state.m_ptOwn, kOwnBobberReach)) {
            continue;  // a bobber that is not ours
        }
        const int32_t count = ++state.m_iFindCount;
        box.left += at.x - kFindHalfBox;
        box.top += at.y - kFindHalfBox;
        box.right += at.x + kFindHalfBox;
        box.bottom += at.y + kFindHalfBox;
        if (count >= s.m_iAllFindFloatTimes) {
            // Mean of the finds so far, truncated toward zero. Later finds add to the mean
            // and divide again, as the running sums did before.
            auto mean = [count](SharedInt& v) {
                v = static_cast<int32_t>(static_cast<double>(v.get()) / count);
            };
            mean(box.left); mean(box.top); mean(box.right); mean(box.bottom);
            averaged = true;
        }
    }
    // The other bobbers out: in the watch's last picture and every search picture of this cast (a
    // spot in only one of them may be a glint), and not ours.
    if (state.m_bOwnKnown) {
        std::vector<cv::Point> others;
        for (const cv::Point& p : spots)
            if (!Within(p, state.m_ptOwn, kOwnBobberReach)) others.push_back(p);
        if (!state.m_bOutListed) {
            state.m_arrOutAtSearch = others;
            state.m_bOutListed = true;
        } else {
            auto& out = state.m_arrOutAtSearch;
            out.erase(std::remove_if(out.begin(), out.end(),
                                     [&](cv::Point p) { return !NearAny(p, others, kOwnBobberReach); }),
                      out.end());
        }
        if (averaged) state.m_bOutAtSearchKnown = true;
    }
    // Our bobber found, and it was the only one to land: its landing time is ours for sure.
    if (averaged && !state.m_bDelayLearnt && state.m_iLandings == 1) {
        state.m_landingDelay.Learn(state.m_msOwn);
        state.m_bDelayLearnt = true;
    }
    return averaged;
}

int AnglersAway(const std::vector<cv::Point>& outAtSearch, const std::vector<cv::Point>& now) {
    int left = 0, back = 0;
    for (const cv::Point& p : outAtSearch) left += !NearAny(p, now, kOwnBobberReach);
    for (const cv::Point& p : now) back += !NearAny(p, outAtSearch, kOwnBobberReach);
    return left - back;
}

namespace {

// The anglers out during our cast: those out at the search, and those whose bobber the watch
// followed and that was no longer there at the search (pulled under at its bite, or taken out).
// Not a spot of one picture (a glint), nor our own last bobber (our cast took it out), nor one
// replaced by a landing in the same moment, nor one whose angler cast again in the watch after it
// left (that bobber is theirs now).
std::vector<cv::Point> OutDuringCast(const BobberState& state) {
    std::vector<cv::Point> seenOut = state.m_arrOutAtSearch;
    for (const BobberState::PreCastTrack& t : state.m_arrPreCastTracks) {
        if (!t.OthersFollowed() || NearAny(t.last, seenOut, kOwnBobberReach)) continue;
        if (t.gone && state.m_bOtherLanded && state.m_msOtherLanded >= t.leftMs) continue;
        seenOut.push_back(t.last);
    }
    return seenOut;
}

}  // namespace

void WatchOtherAnglers(cv::Mat& picture, const FishingSettings& s, BobberState& state, uint32_t ms) {
    cv::Mat mask = BuildColourMask(picture, 1, s);
    if (mask.empty()) return;
    BobberState::OtherLook look{ms, {}};
    std::vector<double> radii;
    ForEachContour(mask, state.m_contours, [&](const std::vector<cv::Point>& c, double area) {
        if (!(area > kMinSpotArea && area < kMaxFindArea)) return;
        int x, y;
        if (!ContourCentroid(c, x, y)) return;
        // Our own bobber, looted just now, may still show for a moment where it floated.
        if (state.m_bOwnKnown && Within(cv::Point(x, y), state.m_ptOwn, kOwnBobberReach)) return;
        look.spots.emplace_back(x, y);
        radii.push_back(std::sqrt(area / CV_PI));
    });
    // The spot of `spots` nearest to `p` within reach; -1 when none is.
    auto nearest = [](cv::Point p, const std::vector<cv::Point>& spots) {
        int best = -1;
        for (size_t i = 0; i < spots.size(); ++i)
            if (Within(p, spots[i], kOwnBobberReach) && (best < 0 || cv::norm(p - spots[i]) < cv::norm(p - spots[best])))
                best = static_cast<int>(i);
        return best;
    };
    for (size_t i = 0; i < look.spots.size(); ++i) {
        const cv::Point at = look.spots[i];
        const double limit = std::max(kBitingFloorPx, kBitingRadii * radii[i]);
        for (const BobberState::OtherLook& l : state.m_arrOtherLooks) {
            if (ms - l.ms > kBitingWindowMs) continue;
            // Where this bobber was then: the spot nearest to it, when it is nearest to that spot
            // in turn (a bobber that was away then is not the one beside it, nor a glint).
            const int was = nearest(at, l.spots);
            if (was < 0 || nearest(l.spots[was], look.spots) != static_cast<int>(i)) continue;
            if (cv::norm(at - l.spots[was]) < limit) continue;
            state.m_bOtherBiting = true;
            break;
        }
    }
    state.m_arrOtherLooks.push_back(std::move(look));
}

bool BobberLandedBeforeFirstCast(cv::Mat& beforeCast, const FishingSettings& s, BobberState& state) {
    cv::Mat mask = BuildColourMask(beforeCast, 1, s);
    if (mask.empty()) return false;
    const std::vector<cv::Point> spots = WaterSpots(mask, state.m_contours);
    if (!state.m_bFirstLookTaken) {
        state.m_bFirstLookTaken = true;
        state.m_arrFirstLook = spots;
        return false;
    }
    std::vector<cv::Point> fresh;
    for (const cv::Point& p : spots)
        if (!NearAny(p, state.m_arrFirstLook, kOwnBobberReach)) fresh.push_back(p);
    bool twice = false;
    for (const cv::Point& p : fresh) twice = twice || NearAny(p, state.m_arrNewSinceFirstLook, kOwnBobberReach);
    state.m_arrNewSinceFirstLook = std::move(fresh);
    return twice;
}

bool AnglerBetweenCasts(cv::Mat& beforeCast, const FishingSettings& s, BobberState& state) {
    if (!state.m_bOutAtSearchKnown) return false;
    const std::vector<cv::Point> seenOut = OutDuringCast(state);
    // The looks after our loot saw the water later than our search: the anglers away then (those
    // out during our cast with no bobber there, less the bobbers new there: each is one of them
    // cast again, wherever it landed), and the bobbers out then, whose leaving counts from there.
    // An angler who cast again during our listening is counted once, not at both places.
    int awayBefore = 0;
    std::vector<cv::Point> outBefore = seenOut;
    const auto& looks = state.m_arrOtherLooks;
    if (looks.size() >= 2) {
        // Spots of the last look that the look before showed as well (a glint shows in one only).
        outBefore.clear();
        for (const cv::Point& p : looks.back().spots)
            if (NearAny(p, looks[looks.size() - 2].spots, kOwnBobberReach)) outBefore.push_back(p);
        awayBefore = std::max(0, AnglersAway(seenOut, outBefore));
    }
    if (outBefore.empty() && awayBefore == 0) return false;
    // The search's own smoothing, so a spot shows here as it showed there; the picture is left as
    // it was (the screen comparison and the scan of before the cast read it next).
    cv::Mat mask = BuildColourMask(beforeCast, 1, s);
    if (mask.empty()) return false;
    std::vector<cv::Point> now = WaterSpots(mask, state.m_contours);
    // Our own bobber, if it still floats where the search found it, is no other angler's back.
    now.erase(std::remove_if(now.begin(), now.end(), [&](cv::Point p) { return Within(p, state.m_ptOwn, kOwnBobberReach); }),
              now.end());
    return awayBefore + AnglersAway(outBefore, now) > 0;
}
