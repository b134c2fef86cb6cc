#include "vision/sight_cue.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

bool SightCue::FindSpot(const cv::Mat& mask, cv::Point2d near, cv::Point2d* centre, int* pixels,
                        cv::Mat* spotMask) {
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
    *centre = cv::Point2d(centroids.at<double>(best, 0), centroids.at<double>(best, 1));
    *pixels = stats.at<int>(best, cv::CC_STAT_AREA);
    *spotMask = labels == best;
    return true;
}

double SightCue::Changed(const cv::Mat& spotMask) const {
    // Within the rest neighbourhood only: what happens elsewhere in the window (another bobber,
    // a glint) is none of our bobber's business.
    int inside = 0, differ = 0;
    const double r2 = radius_ * radius_;
    for (int y = 0; y < spotMask.rows; ++y) {
        const uchar* now = spotMask.ptr<uchar>(y);
        const uchar* rest = restMask_.ptr<uchar>(y);
        for (int x = 0; x < spotMask.cols; ++x) {
            const double dx = x - restFirst_.x, dy = y - restFirst_.y;
            if (dx * dx + dy * dy > r2) continue;
            ++inside;
            differ += (now[x] != 0) != (rest[x] != 0);
        }
    }
    return inside > 0 ? double(differ) / inside : 0.0;
}

SightReading SightCue::Observe(const cv::Mat& mask, uint32_t tickMs) {
    SightReading r;
    if (mask.empty() || mask.type() != CV_8UC1) return r;
    if (!restMask_.empty() && restMask_.size() != mask.size()) Reset();  // another patch size
    if (!started_) {
        started_ = true;
        firstTick_ = tickMs;
    }
    // Before the rest is known the box was centred on the bobber: look for it in the middle.
    const cv::Point2d near = ready_ ? rest_ : (restMask_.empty() ? cv::Point2d((mask.cols - 1) / 2.0,
                                                                               (mask.rows - 1) / 2.0)
                                                                 : restFirst_);
    cv::Point2d centre;
    int pixels = 0;
    cv::Mat spot;
    const bool found = FindSpot(mask, near, &centre, &pixels, &spot);

    if (!ready_) {
        if (!found) return r;  // nothing to learn from this pass
        if (restMask_.empty()) {
            restMask_ = spot;
            restFirst_ = centre;
            radius_ = std::sqrt(pixels / 3.14159265358979) + kNeighbourhoodMargin;
        }
        restChanged_ = std::max(restChanged_, Changed(spot));
        if (learnt_ < kKeep) seen_[learnt_] = centre;
        ++learnt_;
        sum_ += centre;
        pixelSum_ += pixels;
        if (learnt_ >= kLearnPasses && tickMs - firstTick_ >= kLearnMs) {
            const int kept = std::min(learnt_, kKeep);
            rest_ = sum_ / double(learnt_);
            for (int i = 0; i < kept; ++i)
                spread_ = std::max(spread_, std::hypot(seen_[i].x - rest_.x, seen_[i].y - rest_.y));
            ready_ = true;
        }
        return r;
    }

    r.ready = true;
    if (!found) {
        r.gone = true;
        r.cue = true;
        r.changed = 1.0;
        r.movePx = -1;
        return r;
    }
    r.movePx = std::hypot(centre.x - rest_.x, centre.y - rest_.y);
    r.changed = Changed(spot);
    const double moveLimit = std::max(kMinMovePx, 2 * spread_);
    const double changedLimit = std::max(kMinChanged, 2 * restChanged_);
    r.cue = r.movePx >= moveLimit || r.changed >= changedLimit;
    return r;
}
