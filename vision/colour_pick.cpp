#include "vision/colour_pick.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

// The picture as the mask sees it before the HSV step.
cv::Mat BlurredBgr(const cv::Mat& source) {
    if (source.empty() || source.depth() != CV_8U ||
        (source.channels() != 3 && source.channels() != 4))
        return cv::Mat();
    cv::Mat bgr;
    if (source.channels() == 4) cv::cvtColor(source, bgr, cv::COLOR_BGRA2BGR);
    else bgr = source.clone();
    // Borders replicated: the picture's edge pixels stand for what lies just outside the capture
    // area better than a mirrored row would.
    cv::GaussianBlur(bgr, bgr, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
    return bgr;
}

double Distance(const cv::Vec3b& a, const cv::Vec3b& b) {
    const double d0 = double(a[0]) - b[0], d1 = double(a[1]) - b[1], d2 = double(a[2]) - b[2];
    return std::sqrt(d0 * d0 + d1 * d1 + d2 * d2);
}

int Median(std::vector<int> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

}  // namespace

bool HueInBand(int hue, int32_t lower, int32_t upper) {
    if (lower <= upper) return hue >= lower && hue <= upper;
    return hue >= lower || hue <= upper;
}

cv::Mat ColourRangeMask(const cv::Mat& hsv, int32_t hueL, int32_t hueH, int32_t satL,
                        int32_t satH, int32_t valL, int32_t valH) {
    cv::Mat mask;
    if (hueL <= hueH) {
        cv::inRange(hsv, cv::Scalar(hueL, satL, valL), cv::Scalar(hueH, satH, valH), mask);
        return mask;
    }
    // Wrapped band: from the lower bound up to the top of the hue scale, and from 0 up to the
    // upper bound.
    cv::Mat low;
    cv::inRange(hsv, cv::Scalar(hueL, satL, valL), cv::Scalar(255, satH, valH), mask);
    cv::inRange(hsv, cv::Scalar(0, satL, valL), cv::Scalar(hueH, satH, valH), low);
    cv::bitwise_or(mask, low, mask);
    return mask;
}

bool ShortestHueArc(const std::vector<int>& hues, int& first, int& last) {
    std::vector<int> h;
    for (int v : hues) h.push_back(std::clamp(v, 0, kHueCount - 1));
    if (h.empty()) return false;
    std::sort(h.begin(), h.end());
    h.erase(std::unique(h.begin(), h.end()), h.end());
    // The arc is the circle less its largest gap between neighbouring hues. The gap across
    // 179 -> 0 is looked at first, so of equal gaps the arc that does not wrap wins.
    int bestGap = h.front() + kHueCount - h.back();
    first = h.front();
    last = h.back();
    for (size_t i = 0; i + 1 < h.size(); ++i) {
        const int gap = h[i + 1] - h[i];
        if (gap > bestGap) {
            bestGap = gap;
            first = h[i + 1];
            last = h[i];
        }
    }
    return true;
}

bool BoundsOfSamples(const std::vector<cv::Vec3b>& hsvSamples, const PickMargins& m,
                     ColourBounds& out) {
    if (hsvSamples.empty()) return false;
    std::vector<int> hues, sats, vals;
    for (const cv::Vec3b& p : hsvSamples) {
        hues.push_back(p[0]);
        sats.push_back(p[1]);
        vals.push_back(p[2]);
    }
    ColourBounds b;
    int first = 0, last = kHueCount - 1;
    ShortestHueArc(hues, first, last);
    const int arcLength = (last - first + kHueCount) % kHueCount + 1;
    const int hueMargin = std::max(0, m.hue);
    if (Median(sats) < kGreySaturation || arcLength + 2 * hueMargin >= kHueCount) {
        b.hueL = 0;
        b.hueH = kHueCount - 1;
    } else {
        b.hueL = (first - hueMargin + kHueCount) % kHueCount;
        b.hueH = (last + hueMargin) % kHueCount;
    }
    b.satL = std::clamp(*std::min_element(sats.begin(), sats.end()) - m.sat, 0, 255);
    b.satH = std::clamp(*std::max_element(sats.begin(), sats.end()) + m.sat, 0, 255);
    b.valL = std::clamp(*std::min_element(vals.begin(), vals.end()) - m.val, 0, 255);
    b.valH = std::clamp(*std::max_element(vals.begin(), vals.end()) + m.val, 0, 255);
    out = b;
    return true;
}

void MaskHsvInto(const cv::Mat& source, cv::Mat& bgr, cv::Mat& hsv) {
    if (source.empty() || source.depth() != CV_8U ||
        (source.channels() != 3 && source.channels() != 4)) {
        hsv.release();
        return;
    }
    if (source.channels() == 4) cv::cvtColor(source, bgr, cv::COLOR_BGRA2BGR);
    else source.copyTo(bgr);
    // Borders replicated, as in BlurredBgr.
    cv::GaussianBlur(bgr, bgr, cv::Size(3, 3), 0, 0, cv::BORDER_REPLICATE);
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);  // 8-bit hue is degrees halved: 0..179
}

cv::Mat MaskHsv(const cv::Mat& source) {
    cv::Mat bgr, hsv;
    MaskHsvInto(source, bgr, hsv);
    return hsv;
}

PickResult PickColourAt(const cv::Mat& picture, cv::Point click, const PickMargins& m) {
    PickResult r;
    const cv::Mat bgr = BlurredBgr(picture);
    if (bgr.empty() || !cv::Rect(0, 0, bgr.cols, bgr.rows).contains(click)) return r;

    const cv::Rect window = cv::Rect(click.x - kPickWindowRadius, click.y - kPickWindowRadius,
                                     2 * kPickWindowRadius + 1, 2 * kPickWindowRadius + 1) &
                            cv::Rect(0, 0, bgr.cols, bgr.rows);
    // Background: the median colour of the window's outer ring.
    std::vector<int> ring[3];
    for (int y = window.y; y < window.br().y; ++y)
        for (int x = window.x; x < window.br().x; ++x) {
            if (y != window.y && y != window.br().y - 1 && x != window.x && x != window.br().x - 1)
                continue;
            const cv::Vec3b& p = bgr.at<cv::Vec3b>(y, x);
            for (int c = 0; c < 3; ++c) ring[c].push_back(p[c]);
        }
    const cv::Vec3b background(static_cast<uchar>(Median(ring[0])), static_cast<uchar>(Median(ring[1])),
                               static_cast<uchar>(Median(ring[2])));

    // Seed: of the pixels near the click that stand out from the background, the one whose
    // colour the most pixels of the window share: the bobber's body rather than its highlight,
    // its rim or a speck of noise.
    int bestSupport = -1;
    double bestContrast = 0;
    for (int y = std::max(0, click.y - kPickSeekRadius); y <= std::min(bgr.rows - 1, click.y + kPickSeekRadius); ++y)
        for (int x = std::max(0, click.x - kPickSeekRadius); x <= std::min(bgr.cols - 1, click.x + kPickSeekRadius); ++x) {
            const cv::Vec3b& c = bgr.at<cv::Vec3b>(y, x);
            const double contrast = Distance(c, background);
            if (contrast < kPickMinContrast) continue;
            int support = 0;
            for (int wy = window.y; wy < window.br().y; ++wy)
                for (int wx = window.x; wx < window.br().x; ++wx)
                    if (Distance(bgr.at<cv::Vec3b>(wy, wx), c) <= contrast / 3) ++support;
            if (support > bestSupport || (support == bestSupport && contrast > bestContrast)) {
                bestSupport = support;
                bestContrast = contrast;
                r.seed = cv::Point(x, y);
            }
        }
    if (bestSupport < 0) return r;  // nothing near the click stands out

    // The region connected to the seed (4-neighbours, inside the window) whose colour lies
    // within a third of the seed's contrast of the seed's colour.
    const cv::Vec3b seedColour = bgr.at<cv::Vec3b>(r.seed);
    const double reach = bestContrast / 3;
    const cv::Mat hsv = [&] { cv::Mat h; cv::cvtColor(bgr, h, cv::COLOR_BGR2HSV); return h; }();
    cv::Mat seen(window.size(), CV_8U, cv::Scalar(0));
    std::vector<cv::Point> todo{r.seed};
    seen.at<uchar>(r.seed - window.tl()) = 1;
    std::vector<cv::Vec3b> samples;
    while (!todo.empty()) {
        const cv::Point p = todo.back();
        todo.pop_back();
        samples.push_back(hsv.at<cv::Vec3b>(p));
        const cv::Point next[4] = {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x, p.y - 1}};
        for (const cv::Point& q : next) {
            if (!window.contains(q) || seen.at<uchar>(q - window.tl())) continue;
            seen.at<uchar>(q - window.tl()) = 1;
            if (Distance(bgr.at<cv::Vec3b>(q), seedColour) <= reach) todo.push_back(q);
        }
    }
    r.samples = static_cast<int>(samples.size());
    r.ok = BoundsOfSamples(samples, m, r.bounds);
    return r;
}
