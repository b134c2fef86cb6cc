#include "vision/sight_cue.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

bool SightCue::FindSpot(const cv::Mat& mask, cv::Point2d near, Spot* spot) {
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
    int best = -1;
    double bestDist = 0;
    for (int i = 1; i < n; ++i) {  // 0 is the background
        if (stats.at<int>(i, cv::CC_STAT_AREA) < kMinSpotPixels) continue;
        const cv::Point2d c(centroids.at<double>(i, 0), centroids.at<double>(i, 1));
        const double d = std::hypot(c.x - near.x, c.y - near.y);
        if (best < 0 || d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    if (best < 0) return false;
    auto left = [&](int i) { return stats.at<int>(i, cv::CC_STAT_LEFT); };
    auto top = [&](int i) { return stats.at<int>(i, cv::CC_STAT_TOP); };
    auto width = [&](int i) { return stats.at<int>(i, cv::CC_STAT_WIDTH); };
    auto height = [&](int i) { return stats.at<int>(i, cv::CC_STAT_HEIGHT); };
    int l = left(best), t = top(best);
    int r = l + width(best) - 1, b = t + height(best) - 1;
    double pixels = stats.at<int>(best, cv::CC_STAT_AREA);
    cv::Point2d sum = pixels * cv::Point2d(centroids.at<double>(best, 0), centroids.at<double>(best, 1));
    int joined[kMaxPieces];
    int nJoined = 0;
    bool several = false;
    // A band of water across the bobber (a ripple, a wave's crest) cuts it into pieces that lie one
    // above the other: the pieces of one bobber span the same columns, and the water between them
    // is narrower than the bobber is wide. Another angler's bobber lies beside ours, not in its
    // columns; one that did would make a spot much larger than ours at rest, no clean reading.
    for (int i = 1; i < n; ++i) {
        if (i == best || stats.at<int>(i, cv::CC_STAT_AREA) < kMinSpotPixels || nJoined == kMaxPieces) continue;
        const int il = left(i), ir = il + width(i) - 1, it = top(i), ib = it + height(i) - 1;
        const int shared = std::min(r, ir) - std::max(l, il) + 1;
        if (2 * shared < std::min(r - l + 1, width(i))) continue;
        const int gap = std::max(it - b, t - ib) - 1;
        if (gap > std::max(r - l + 1, width(i))) continue;
        const double a = stats.at<int>(i, cv::CC_STAT_AREA);
        joined[nJoined++] = i;
        several = true;
        pixels += a;
        sum += a * cv::Point2d(centroids.at<double>(i, 0), centroids.at<double>(i, 1));
        l = std::min(l, il);
        r = std::max(r, ir);
        t = std::min(t, it);
        b = std::max(b, ib);
    }
    spot->centre = sum / pixels;
    // Pieces have lost the bobber's middle to the water, so their centre of mass leans to the larger
    // piece; the rims they show span the bobber.
    if (several) spot->centre = cv::Point2d((l + r) / 2.0, (t + b) / 2.0);
    spot->pixels = int(pixels);
    spot->edge[0] = l;
    spot->edge[1] = t;
    spot->edge[2] = r;
    spot->edge[3] = b;
    // A side is cut where the window ends, or where the water hides the rest of the bobber. The
    // water's surface lies level, so it cuts the bobber along a row: a rim is round, its top and
    // bottom rows short against the spot's widest, while the water leaves a straight edge as wide
    // there as the spot is. (The left and right sides are the window's alone.)
    int rows[64] = {};
    int widestRow = 0;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x) {
            const int lab = labels.at<int>(y, x);
            if (lab != best && std::find(joined, joined + nJoined, lab) == joined + nJoined) continue;
            widestRow = std::max(widestRow, ++rows[std::min(63, y - t)]);
        }
    // A round bobber the water cuts is less tall than wide by more than a rim's row: a rim that a
    // raindrop shaved is not.
    // A water line low on the bobber cuts it where it narrows: that row is still much wider than
    // the round rim it shows at the other end.
    const bool shorter = b - t + 1 <= widestRow - 2;
    const int topRow = rows[0], bottomRow = rows[std::min(63, b - t)];
    auto straight = [&](int row, int other) { return row >= kChordShare * widestRow || row >= 2 * other; };
    spot->chord[1] = shorter && straight(topRow, bottomRow);
    spot->chord[3] = shorter && straight(bottomRow, topRow);
    spot->cut[0] = l == 0;
    spot->cut[1] = t == 0 || spot->chord[1];
    spot->cut[2] = r == mask.cols - 1;
    spot->cut[3] = b == mask.rows - 1 || spot->chord[3];
    return true;
}

// Where the bobber is: its spot's centre, or, along an axis where the window or the water cuts the
// spot on one side, the side it shows whole plus that side's distance from the centre (a cut spot's
// centre moves only part of the way the bobber does). A spot the water cuts on both sides along an
// axis (a sliver between a band and the window's edge) shows no rim there: along that axis the
// bobber is taken to stand where it was last seen, as near as the cut sides allow.
cv::Point2d SightCue::Place(const Spot& s) const {
    cv::Point2d p = s.centre;
    for (int axis = 0; axis < 2; ++axis) {
        const int lo = axis, hi = axis + 2;  // left/top, right/bottom
        double& v = axis == 0 ? p.x : p.y;
        if (s.cut[lo] && s.cut[hi] && (s.chord[lo] || s.chord[hi]) && hasPlace_) {
            v = axis == 0 ? lastPlace_.x : lastPlace_.y;
            // ... unless what it shows rules that out: a rim hidden beyond a cut side lies beyond
            // it, so the bobber is at least that side's distance short of the cut.
            if (sideN_[lo] > 0 && sideN_[hi] > 0) {
                const double most = s.edge[lo] + sideSum_[lo] / sideN_[lo];
                const double least = s.edge[hi] - sideSum_[hi] / sideN_[hi];
                v = least <= most ? std::clamp(v, least, most) : (least + most) / 2;
            }
            continue;
        }
        if (s.cut[lo] == s.cut[hi]) continue;
        const int whole = s.cut[lo] ? hi : lo;
        double d = 0;
        if (sideN_[whole] > 0) {
            d = sideSum_[whole] / sideN_[whole];
        } else {
            // Not yet seen whole along this axis: a bobber is round, as far from its rim as half
            // the widest it has shown across the other way.
            const int across = 1 - axis;
            if (widest_[across] <= 0) continue;
            d = widest_[across] / 2.0;
        }
        v = s.edge[whole] + (whole == lo ? 1 : -1) * d;
    }
    return p;
}

// How far each side shown whole lies from the spot's centre: when the water hides the other side
// as well, the centre is no measure of it. The bobber's size is no motion, so every clean pass
// teaches it.
void SightCue::LearnSides(const Spot& spot) {
    for (int axis = 0; axis < 2; ++axis)
        if (!spot.cut[axis] && !spot.cut[axis + 2])
            widest_[axis] = std::max(widest_[axis], spot.edge[axis + 2] - spot.edge[axis]);
    for (int k = 0; k < 4; ++k) {
        if (spot.cut[k] || spot.chord[(k + 2) % 4]) continue;
        const double c = k % 2 == 0 ? spot.centre.x : spot.centre.y;
        sideSum_[k] += k < 2 ? c - spot.edge[k] : spot.edge[k] - c;
        ++sideN_[k];
    }
}

double SightCue::Outside(cv::Point2d p) const {
    const double dx = std::max({restMin_.x - p.x, 0.0, p.x - restMax_.x});
    const double dy = std::max({restMin_.y - p.y, 0.0, p.y - restMax_.y});
    return std::hypot(dx, dy);
}

// The path our spot travelled within the last windowMs, this pass included: its length, and how
// often it turned back (a step whose cosine with the one before it is below kTurnCos). The path
// joins the spot's places kStepMs apart (a frame of a slow game), so a fast game's pictures do not
// add their noise many times over, and a step counts once the spot stands minStep from where the
// path last counted it, so a centroid that only wanders with the noise of its rim travels nowhere.
SightCue::Path SightCue::Travel(uint32_t tickMs, cv::Point2d now, uint32_t windowMs, double minStep,
                                bool skipLone) const {
    Path path;
    cv::Point2d anchor = now, last(0, 0);
    bool hasLast = false;
    auto join = [&](cv::Point2d p) {
        const cv::Point2d step = anchor - p;  // going back in time: the step from p to the anchor
        const double length = std::hypot(step.x, step.y);
        if (length < minStep) return;
        if (hasLast && step.dot(last) < kTurnCos * length * std::hypot(last.x, last.y)) ++path.turns;
        path.length += length;
        last = step;
        hasLast = true;
        anchor = p;
    };
    uint32_t due = tickMs - kStepMs;  // the next place to join, going back in time
    int oldest = -1;                  // the oldest place within the window, joined last
    for (int i = 0; i < count_; ++i) {
        const Sample& s = ring_[(head_ - 1 - i + kRing) % kRing];
        if (tickMs - s.tick > windowMs) break;
        if (skipLone && s.lone) continue;
        oldest = i;
        if (int32_t(s.tick - due) > 0) continue;  // newer than the next place due
        join(s.at);
        due = s.tick - kStepMs;
        oldest = -1;
    }
    if (oldest >= 0) join(ring_[(head_ - 1 - oldest + kRing) % kRing].at);
    return path;
}

// How often the spot turned back within the last kRhythmMs, counting only steps of kTurnPx: a
// rocking's pixel steps go one way for a half period, a tremble of single pixels turns at every
// step however a game's pictures alias it, and a rim that rain or a glint cuts for a picture
// moves the centroid by less than a pixel.
int SightCue::Turns(uint32_t tickMs, cv::Point2d now) const {
    return Travel(tickMs, now, kRhythmMs, kTurnPx, false).turns;
}

// A new picture that puts the spot back among the rest's places, where it held for kStepMs before
// an excursion past them that lasted less than kStepMs: that excursion was one picture's (a rim
// cut by a glint, or a rest whose rounding reaches its outermost pixel only when a picture falls
// on the very moment of its crest). One within the rest's places is the rest's own pace, which the
// speed must see: a bob's deepest picture among a rocking's places is out and back as fast.
// Its passes are marked so the speed's path leaves them out (out and back in one picture is no
// path of whole steps), and so a later window does not measure a displacement from them. The
// rhythm still counts them: a quiver is such excursions, repeated.
void SightCue::MarkLone(uint32_t tickMs, Sample* pass) {
    // Back among the rest's places: a bite that has stepped out of them and flickers there (a
    // bob's deepest picture between its shallower ones) has undone nothing.
    if (!any_ || Outside(pass->at) >= kStillPx) return;
    auto near = [&](cv::Point2d p) { return std::hypot(p.x - pass->at.x, p.y - pass->at.y) < kStillPx; };
    int away = 0;  // passes of the excursion, newest first
    uint32_t awaySince = tickMs;
    bool beyond = false;  // it went past every place of the rest
    int i = 0;
    for (; i < count_; ++i) {
        const Sample& s = ring_[(head_ - 1 - i + kRing) % kRing];
        if (near(s.at)) break;
        if (tickMs - s.tick >= kStepMs) return;  // it lasted: not one picture's
        awaySince = s.tick;
        beyond |= Outside(s.at) >= kStillPx;
        ++away;
    }
    if (away == 0 || i == count_ || !beyond) return;
    // Before it, the spot held this place for kStepMs.
    for (int k = i; k < count_; ++k) {
        const Sample& s = ring_[(head_ - 1 - k + kRing) % kRing];
        if (!near(s.at) || s.lone) return;
        if (awaySince - s.tick >= kStepMs) break;
        if (k == count_ - 1) return;  // the ring does not reach back that far
    }
    for (int k = 0; k < away; ++k) ring_[(head_ - 1 - k + kRing) % kRing].lone = true;
    pass->step = cv::Point2d(0, 0);  // back where it held: no jump
    // A departure that the excursion began is over with it.
    if (pending_ && int32_t(pendingSince_ - awaySince) >= 0) pending_ = false;
}

// The largest area our spot had within the last kLossMs.
int SightCue::RecentPixels(uint32_t tickMs) const {
    int most = 0;
    for (int i = 0; i < count_; ++i) {
        const Sample& s = ring_[(head_ - 1 - i + kRing) % kRing];
        if (tickMs - s.tick > kLossMs) break;
        most = std::max(most, s.pixels);
    }
    return most;
}

// Where our spot went within the window of that scale: from the newest place at least that old
// (and not much older, so a gap in the passes does not pass for travel) to now.
bool SightCue::Move(uint32_t tickMs, cv::Point2d now, int scale, cv::Point2d* d) const {
    const uint32_t window = kMoveWindowMs[scale];
    for (int i = 0; i < count_; ++i) {
        const Sample& s = ring_[(head_ - 1 - i + kRing) % kRing];
        const uint32_t age = tickMs - s.tick;
        if (age < window) continue;
        if (age > window + kStepMs) return false;
        if (s.lone) continue;  // undone by the next picture: no place to measure from
        *d = now - s.at;
        return true;
    }
    return false;
}

void SightCue::Moves(uint32_t tickMs, Sample* s) const {
    for (int k = 0; k < kMoveScales; ++k) s->hasMove[k] = Move(tickMs, s->at, k, &s->move[k]);
}

namespace {
// The axes of the envelope: kAxes directions over half a turn (a displacement and its opposite
// count alike: a rocking goes both ways).
const cv::Point2d& Axis(int k) {
    static const struct Axes {
        cv::Point2d a[SightCue::kAxes];
        Axes() {
            for (int i = 0; i < SightCue::kAxes; ++i) {
                const double t = i * 3.14159265358979 / SightCue::kAxes;
                a[i] = cv::Point2d(std::cos(t), std::sin(t));
            }
        }
    } axes;
    return axes.a[k];
}
}  // namespace

// How far a displacement leaves the rest's envelope of its window: its largest extent along any
// axis against that axis' limit (kMoveFactor times the rest's own extent, at least kMoveFloorR
// radii).
double SightCue::MoveShare(cv::Point2d d, int scale) const {
    double most = 0;
    if (kMoveWindowMs[scale] == kSettleWindowMs) {
        // Over a settling's length the rest's displacement is its drift (a rocking has turned
        // back by then), and water drifts any way: the limit is its rate in any direction.
        const double rate = *std::max_element(envelope_[scale], envelope_[scale] + kAxes);
        return std::hypot(d.x, d.y) / std::max(kSettleFloorR * radius_, kSettleFactor * rate);
    }
    for (int k = 0; k < kAxes; ++k) {
        const double along = std::fabs(d.dot(Axis(k)));
        // A rest that went so far in the shorter window may go as far again in the next one: the
        // longer window's envelope is at least that, so it need not have seen the rest's every
        // swing to know its pace.
        double extent = envelope_[scale][k];
        if (scale > 0)
            extent = std::max(extent, double(kMoveWindowMs[scale]) / kMoveWindowMs[scale - 1] *
                                          envelope_[scale - 1][k]);
        const double limit = std::max(kMoveFloorR * radius_, kMoveFactor * extent);
        most = std::max(most, along / limit);
    }
    return most;
}

void SightCue::TeachMove(cv::Point2d d, int scale) {
    for (int k = 0; k < kAxes; ++k)
        envelope_[scale][k] = std::max(envelope_[scale][k], std::fabs(d.dot(Axis(k))));
}

// How far a frame step goes against the rest's: its length (a drift or a swell may step a pixel
// any way at any time) against kStepFactor times the rest's longest frame step, plus the rest's
// largest step across that one's axis (a rest that steps in more than one direction is more than
// one motion, and two of them may step in the same picture), at least kStepFloorR radii and
// kStepFloorPx.
double SightCue::StepShare(cv::Point2d d) const {
    int main = 0;
    for (int k = 1; k < kAxes; ++k)
        if (stepEnvelope_[k] > stepEnvelope_[main]) main = k;
    const double across = stepEnvelope_[(main + kAxes / 2) % kAxes];
    return std::hypot(d.x, d.y) / std::max({kStepFloorPx, kStepFloorR * radius_, kStepFactor * stepEnvelope_[main] + across});
}

void SightCue::TeachStep(cv::Point2d d) {
    for (int k = 0; k < kAxes; ++k) stepEnvelope_[k] = std::max(stepEnvelope_[k], std::fabs(d.dot(Axis(k))));
}

// A pass often sees the picture the pass before saw (the game draws more slowly than the passes
// come). The first pass of a new picture carries the step from the previous picture, when our
// spot was seen on every pass between them (across a gap the two places are no frame apart).
bool SightCue::Picture(const Spot& spot, Sample* s) {
    const bool fresh = !hasPicture_ || !(spot.centre == lastAt_ && spot.pixels == lastPixels_);
    lastAt_ = spot.centre;
    lastPixels_ = spot.pixels;
    s->hasStep = false;
    if (!fresh) return false;
    if (hasPicture_) {
        s->step = s->at - pictureAt_;
        s->hasStep = true;
    }
    pictureAt_ = s->at;
    pictureTick_ = s->tick;
    hasPicture_ = true;
    return true;
}

// A place at rest joins the span while the rest is settling; afterwards the span keeps its size
// and moves towards a place outside it by at most kFollowR radii a second.
void SightCue::Teach(const Sample& s) {
    const cv::Point2d at = s.at;
    if (!any_) {
        restMin_ = restMax_ = at;
        any_ = true;
        lastTaught_ = s.tick;
    }
    if (s.tick - firstTick_ < kSettleMs) {
        restMin_.x = std::min(restMin_.x, at.x);
        restMin_.y = std::min(restMin_.y, at.y);
        restMax_.x = std::max(restMax_.x, at.x);
        restMax_.y = std::max(restMax_.y, at.y);
    } else {
        const double most = kFollowR * radius_ * double(s.tick - lastTaught_) / 1000.0;
        auto follow = [most](double v, double lo, double hi) {
            const double off = v < lo ? v - lo : v > hi ? v - hi : 0.0;
            return std::clamp(off, -most, most);
        };
        const cv::Point2d shift(follow(at.x, restMin_.x, restMax_.x), follow(at.y, restMin_.y, restMax_.y));
        restMin_ += shift;
        restMax_ += shift;
    }
    lastTaught_ = s.tick;
}

bool SightCue::Away(uint32_t tickMs) {
    if (!missing_) {
        missing_ = true;
        missingSince_ = tickMs;
    }
    return tickMs - missingSince_ >= kGoneMs;
}

void SightCue::Push(const Sample& s) {
    ring_[head_] = s;
    head_ = (head_ + 1) % kRing;
    count_ = std::min(count_ + 1, kRing);
}

void SightCue::TeachRest(const cv::Mat& mask, uint32_t tickMs) {
    Observe(mask, tickMs);
    // Learnt from, never judged: the passes start with no cue on and nothing pending.
    cueOn_ = pending_ = false;
    cued_ = false;
}

void SightCue::RecordSlot(uint32_t tickMs, cv::Point2d at, bool calm) {
    const uint32_t index = tickMs / kEchoSlotMs;
    Slot& slot = slots_[index % kEchoSlots];
    if (!slot.filled || slot.index != index) {
        slot = Slot{};
        slot.index = index;
        slot.filled = true;
        slot.calm = calm;
    } else {
        slot.calm = slot.calm && calm;
    }
    slot.at = at;
    if (!echoStarted_) {
        echoStarted_ = true;
        echoNext_ = index;
    }
}

// The landing watch's pictures come every 50 ms, so a slot of 20 ms may hold none: its
// neighbour is as near in time as a game's frame.
const SightCue::Slot* SightCue::FindSlot(uint32_t index, bool rest) const {
    for (const uint32_t i : {index, index - 1, index + 1}) {
        const Slot& slot = slots_[i % kEchoSlots];
        if (slot.filled && slot.index == i && slot.calm && (!rest || slot.rest)) return &slot;
    }
    return nullptr;
}

void SightCue::TeachEcho(uint32_t tickMs) {
    if (!echoStarted_) return;
    const uint32_t now = tickMs / kEchoSlotMs;
    // After a long gap in the passes only the slots the ring still holds are left to teach.
    if (int32_t(now - echoNext_) > kEchoSlots) echoNext_ = now - kEchoSlots;
    bool taught = false;
    for (; int32_t(now - echoNext_) >= 0; ++echoNext_) {
        // A slot teaches once a settling's window has passed after its end without a cue.
        const uint32_t end = (echoNext_ + 1) * kEchoSlotMs;
        if (int32_t(tickMs - end) < int32_t(kSettleWindowMs)) break;
        Slot& slot = slots_[echoNext_ % kEchoSlots];
        if (!slot.filled || slot.index != echoNext_ || !slot.calm) continue;
        if (cued_ && int32_t(lastCue_ - echoNext_ * kEchoSlotMs) >= 0) continue;
        slot.rest = true;
        taught = true;
        for (int l = 0; l < kEchoLags; ++l) {
            const Slot* then = FindSlot(echoNext_ - (kEchoMinLagMs / kEchoSlotMs + l), true);
            if (!then || then == &slot) continue;
            const double d = std::hypot(slot.at.x - then->at.x, slot.at.y - then->at.y);
            echoSq_[l] += d * d;
            echoMost_[l] = std::max(echoMost_[l], d);
            ++echoN_[l];
        }
    }
    if (!taught) return;
    // A lag's mean squared distance, once it is known (-1 before).
    const auto mean = [this](int l) {
        const uint32_t lagMs = kEchoMinLagMs + l * kEchoSlotMs;
        return echoN_[l] * kEchoSlotMs < std::max(kEchoSpanMs, 2 * lagMs) ? -1.0 : echoSq_[l] / echoN_[l];
    };
    double best = -1;
    for (int l = 0; l < kEchoLags; ++l)
        if (mean(l) >= 0 && (best < 0 || mean(l) < best)) best = mean(l);
    echoLag_ = -1;
    if (best < 0) return;
    double swing = 0;  // the farthest the rest lay, on the mean, from itself at a shorter lag
    for (int l = 0; l < kEchoLags; ++l) {
        const double m = mean(l);
        if (m < 0) continue;
        if (m <= kEchoTolerance * best + kEchoTolerancePx2) {
            // A rhythm only where the rest went away in between and came back: still water and a
            // drift lie nearest themselves at the shortest lag, and for them the echo is no more
            // than the settling window's displacement, whose floor already knows a drift's pixels.
            if (swing >= kEchoDepth * m && swing >= m + kEchoSwingPx2) echoLag_ = l;
            return;
        }
        swing = std::max(swing, m);
    }
}

// The farthest the rest lay from its echo at the lag chosen or a neighbour of it: a game's
// pictures and the passes do not keep time to a slot, so a lag a slot or two away is as near.
double SightCue::EchoMost() const {
    double most = 0;
    for (int l = std::max(0, echoLag_ - kEchoNear); l <= std::min(kEchoLags - 1, echoLag_ + kEchoNear); ++l)
        most = std::max(most, echoMost_[l]);
    return most;
}

double SightCue::EchoLimit(double most) const {
    return std::max({kEchoFloorPx, kEchoFloorR * radius_, kEchoFactor * most});
}

template <class Teacher>
void SightCue::TeachQuiet(uint32_t tickMs, uint32_t afterMs, bool Sample::*done, Teacher teach) {
    // Oldest first; a pass is taken once, when afterMs have passed after it. A pass a cue
    // followed, or one that came near the limits, is dropped rather than taught.
    for (int i = count_ - 1; i >= 0; --i) {
        Sample& s = ring_[(head_ - 1 - i + kRing) % kRing];
        if (s.*done) continue;
        if (tickMs - s.tick < afterMs) break;
        s.*done = true;
        if (cued_ && int32_t(lastCue_ - s.tick) >= 0) continue;
        if (s.calm) teach(s);
    }
}

SightReading SightCue::Observe(const cv::Mat& mask, uint32_t tickMs) {
    SightReading r;
    if (mask.empty() || mask.type() != CV_8UC1) return r;
    if (started_ && mask.size() != size_) Reset();  // another patch size: another bobber box
    if (!started_) {
        size_ = mask.size();
        started_ = true;
        firstTick_ = tickMs;
    }
    // Before anything is known the box was centred on the bobber: look for it in the middle.
    const cv::Point2d near = any_ ? RestPlace() : cv::Point2d((mask.cols - 1) / 2.0, (mask.rows - 1) / 2.0);
    Spot spot;
    bool found = FindSpot(mask, near, &spot);
    const int pixels = spot.pixels;

    if (!ready_) {
        if (!found) {
            hasPicture_ = false;
            // Nothing to learn from this pass. A bobber seen here and then away for kGoneMs went
            // before its rest was known (pulled under by an early bite, or the cast is over): that
            // needs no rest to tell.
            r.gone = any_ && Away(tickMs);
            return r;
        }
        missing_ = false;
        LearnSides(spot);
        for (int axis = 0; axis < 2; ++axis) {
            if (spot.cut[axis] || spot.cut[axis + 2]) continue;
            spanSum_[axis] += spot.edge[axis + 2] - spot.edge[axis];
            ++spanN_[axis];
        }
        const cv::Point2d at = Place(spot);
        lastPlace_ = at;
        hasPlace_ = true;
        // The first passes are the rest: every place and every stretch of travel in them.
        const double speed = Travel(tickMs, at, kShortMs, kStillPx, true).length;
        restSpeed_ = std::max(restSpeed_, speed);
        const int turns = Turns(tickMs, at);
        restTurns_ = std::max(restTurns_, turns);
        const int recent = RecentPixels(tickMs);
        if (recent > 0) restDrop_ = std::max(restDrop_, 1 - double(pixels) / recent);
        Sample s{tickMs, at, pixels, speed, turns, {}, {}, {}, false, true, true, true, true, false, 0.0};
        Moves(tickMs, &s);
        Picture(spot, &s);
        for (int k = 0; k < kMoveScales; ++k)
            if (s.hasMove[k]) TeachMove(s.move[k], k);
        if (s.hasStep) TeachStep(s.step);
        Teach(s);
        Push(s);
        RecordSlot(tickMs, at, true);
        TeachEcho(tickMs);
        ++learnt_;
        areaSum_ += pixels;
        if (learnt_ >= kLearnPasses && tickMs - firstTick_ >= kLearnMs) {
            restArea_ = areaSum_ / learnt_;
            radius_ = std::max(1.0, std::sqrt(restArea_ / 3.14159265358979));
            // Water that hides part of the bobber at rest takes from its area, not from its span
            // between two rims it shows whole.
            for (int axis = 0; axis < 2; ++axis)
                if (spanN_[axis] > 0) radius_ = std::max(radius_, spanSum_[axis] / spanN_[axis] / 2);
            ready_ = true;
        }
        return r;
    }

    r.ready = true;
    const cv::Point2d at = found ? Place(spot) : cv::Point2d();
    if (found && Outside(at) > kOursR * radius_) found = false;  // another bobber, not ours
    if (!found) {
        r.gone = Away(tickMs);
        cueOn_ = pending_ = hasPicture_ = nearWait_ = nearMiss_ = false;
        return r;
    }
    missing_ = false;
    if (pixels > kMergedArea * restArea_) {  // ours touching another spot: no clean reading
        cueOn_ = pending_ = hasPicture_ = nearWait_ = nearMiss_ = false;
        return r;
    }
    LearnSides(spot);
    lastPlace_ = at;
    hasPlace_ = true;

    const double speedLimit = std::max(kSpeedFloorR * radius_, kRestFactor * std::max(restSpeed_, repeatSpeed_));
    const double reachLimit = std::max(kReachFloorR * radius_, kRestFactor * restSpeed_);
    r.speedLimitPx = speedLimit;
    r.reachLimitPx = reachLimit;
    // This pass as the ring will keep it (whether it was calm is known further down).
    Sample pass{tickMs, at, pixels, 0, 0, {}, {}, {}, false, false, false, false, false, false, 0.0};
    const bool newPicture = Picture(spot, &pass);
    if (newPicture && pass.hasStep) MarkLone(tickMs, &pass);
    r.speedPx = pass.speed = Travel(tickMs, at, kShortMs, kStillPx, true).length;
    r.reachPx = Outside(at);
    const int recent = RecentPixels(tickMs);
    const double before = std::min(double(recent), restArea_);
    r.areaShare = before > 0 ? pixels / before : 1;
    pass.drop = recent > 0 ? 1 - double(pixels) / recent : 0;
    const double lossShare = 1 - std::min(1 - kLossShare, std::max(kLossFloor, kLossFactor * restDrop_));
    const bool loss = pixels <= lossShare * recent && pixels <= lossShare * restArea_;
    r.turns = pass.turns = Turns(tickMs, at);
    r.turnsLimit = std::max({double(kTurnsFloor), kRestFactor * restTurns_, double(restTurns_ + kFlickTurns)});
    Moves(tickMs, &pass);
    int moveScale = 0;  // the window whose displacement leaves its envelope farthest
    // The settling's window holds few of the rest's own in the first seconds (a slow swell turns
    // back only after a second or two): it is judged once the rest has been seen for kSettleMs and
    // kSettleWindows of it more; until then the rest's displacements in it teach it.
    const bool settleKnown = tickMs - firstTick_ >= kSettleMs + kSettleWindows * kSettleWindowMs;
    for (int k = 0; k < kMoveScales; ++k) {
        if (kMoveWindowMs[k] == kSettleWindowMs && !settleKnown) continue;
        const double share = pass.hasMove[k] ? MoveShare(pass.move[k], k) : 0;
        if (share > r.moveShare) {
            r.moveShare = share;
            moveScale = k;
        }
    }
    // A displacement outside the rest's envelope: a direction it never went, or farther than it
    // went. For a rocking period from the find the envelope is still being learnt (the first
    // passes may have seen only part of a rocking): its own departures teach it instead.
    const bool settled = tickMs - firstTick_ >= kSettleMs;
    const bool moved = settled && r.moveShare > 1;
    // A jump between two pictures larger than the rest's own: judged on the picture's first pass
    // only, and never a cue at once (one picture's rim may be cut by a glint or a raindrop).
    r.stepShare = pass.hasStep ? StepShare(pass.step) : 0;
    const bool stepped = settled && r.stepShare > 1;
    // Away from where the rest's own rhythm had the spot a period ago.
    bool echoStays = false;
    if (echoLag_ >= 0) {
        const uint32_t lagMs = kEchoMinLagMs + echoLag_ * kEchoSlotMs;
        if (const Slot* then = FindSlot((tickMs - lagMs) / kEchoSlotMs, false)) {
            const double off = std::hypot(at.x - then->at.x, at.y - then->at.y);
            const double most = EchoMost(), limit = EchoLimit(most);
            r.echoShare = off / limit;
            r.echoLagMs = lagMs;
            // Still away in a later picture only when farther than the rest itself ever lay from
            // its echo: a rocking's whole pixels come a picture early or late now and then.
            echoStays = off > std::max(kKeepShare * limit, most);
        }
    }
    const bool echoed = r.echoShare > 1;
    // Past the limits, not at them: the rest itself may come up to them.
    const bool fast = r.speedPx > speedLimit;
    // Turning back more often than the rest ever did: a rhythm of its own.
    const bool restless = r.turns > r.turnsLimit;
    // Larger and faster at once: each short of its limit, together past them.
    const bool far = r.reachPx > reachLimit || std::hypot(r.speedPx / speedLimit, r.reachPx / reachLimit) > 1;
    // A speed past its limit is a path of whole steps over several pictures, not one picture's
    // noise; a place outside the rest or a lost area can be (a rim cut by a glint or a raindrop),
    // so unless it is far past its limit it waits: every new picture must still show it (a place
    // at least kKeepShare of its limit outside the rest, or the area still lost) for kStepMs.
    const bool sure = fast || restless || r.reachPx >= kSureFactor * reachLimit || (settled && r.moveShare >= kSureFactor);
    // A displacement stays while the spot has not gone back to where it set out from (a lift that
    // holds at its height keeps its departure though its last kMoveMs show no travel), a jump
    // while the spot stands away from the picture it jumped from.
    const bool awayFromOrigin =
        pending_ && ((pendingMoved_ && MoveShare(at - pendingFrom_, pendingScale_) >= kKeepShare) ||
                     (pendingStepped_ && StepShare(at - pendingFrom_) >= kKeepShare));
    const bool stays = r.reachPx >= kKeepShare * reachLimit || loss || fast || restless ||
                       echoStays || (settled && (r.moveShare >= kKeepShare || awayFromOrigin));
    const bool departs = far || loss || fast || restless || moved || stepped || echoed;
    // A picture keeps the verdict it had while the passes see it.
    if (sure || (departs && cueOn_)) {
        r.cue = true;
    } else if (cueOn_ && !newPicture && tickMs - pictureTick_ < kHoldMs) {
        // ... but a picture that stays the same for kHoldMs is the water as it is now (a still
        // game draws the same picture again and again): judged afresh, or a cue that ended would
        // stay on while nothing moves, and a bite that came then would bring no onset.
        r.cue = true;
    } else if (pending_ && (newPicture || tickMs - pendingSince_ >= kHoldMs)) {
        // A fast game's next picture is not yet another look at the water: wait a slow game's frame.
        if (!stays) pending_ = false;
        else if (tickMs - pendingSince_ >= kStepMs) r.cue = true;
    } else if (!pending_ && departs) {
        pending_ = true;
        pendingSince_ = tickMs;
        pendingMoved_ = moved;
        pendingStepped_ = stepped && !moved;
        pendingScale_ = moveScale;
        pendingFrom_ = pendingStepped_ ? at - pass.step : at - pass.move[moveScale];
    }
    if (r.cue) {
        cued_ = true;
        lastCue_ = tickMs;
        pending_ = false;
    }
    // The rest's own near misses of the speed (kNearShare).
    const bool calmPlace = r.reachPx < kTeachShare * reachLimit;
    if (r.cue) {
        // Every pass of it: no measure but the speed past its limit, and that only a little.
        const bool onlySpeed = !restless && !loss && !stepped && !echoed && !(settled && r.moveShare > 1) && calmPlace &&
                               r.speedPx <= kNearShare * speedLimit;
        if (!cueOn_) {
            nearMiss_ = fast;
            nearSpeed_ = 0;
        }
        nearMiss_ = nearMiss_ && onlySpeed;
        nearSpeed_ = std::max(nearSpeed_, r.speedPx);
        nearWait_ = false;
    } else {
        if (cueOn_ && nearMiss_) {
            nearWait_ = true;
            nearEnd_ = tickMs;
        }
        if (nearWait_ && (departs || !calmPlace)) nearWait_ = false;
        if (nearWait_ && tickMs - nearEnd_ >= kRhythmMs) {
            repeatSpeed_ = std::max(repeatSpeed_, nearSpeed_);
            nearWait_ = false;
        }
    }
    cueOn_ = r.cue;
    pass.calm = !departs && calmPlace;
    Push(pass);
    RecordSlot(tickMs, at, pass.calm);
    TeachEcho(tickMs);

    // Passes that have stayed quiet for kConfirmMs teach the rest; those a cue followed do not.
    TeachQuiet(tickMs, kConfirmMs, &Sample::taught, [this, settleKnown](const Sample& s) {
        // The first passes show only part of the rest's rhythm: a slow swell, a drift and a
        // rocking may add up only now and then. Every calm pass shows what the rest can do.
        restSpeed_ = std::max(restSpeed_, s.speed);
        restDrop_ = std::max(restDrop_, s.drop);
        for (int k = 0; k < kMoveScales; ++k)
            if (s.hasMove[k] && kMoveWindowMs[k] != kSettleWindowMs && !settleKnown) TeachMove(s.move[k], k);
        if (s.hasStep) TeachStep(s.step);
        Teach(s);
    });
    // A slow departure is still building for as long as the settling's window: a pass teaches
    // the displacement envelopes only once that long has passed after it without a cue, or a
    // bobber that sinks or leans a pixel at a time would teach the rest each pixel before the next
    // (a lean's first pixel, calm in itself, set the limit its second pixel then stayed inside).
    // While the rest is still young (the settling not yet known) its shorter windows learn after
    // kConfirmMs, as the rest's other measures do: its first seconds must learn fast.
    TeachQuiet(tickMs, kSettleWindowMs, &Sample::settleTaught, [this, settleKnown](const Sample& s) {
        for (int k = 0; k < kMoveScales; ++k)
            if (s.hasMove[k] && (kMoveWindowMs[k] == kSettleWindowMs || settleKnown)) TeachMove(s.move[k], k);
    });
    // The count of turns builds over its whole window: a tremble's first turns, taught as rest
    // before the count passed its limit, would raise the limit as fast as the tremble turns.
    TeachQuiet(tickMs, kRhythmMs, &Sample::rhythmTaught,
               [this](const Sample& s) { restTurns_ = std::max(restTurns_, s.turns); });
    return r;
}
