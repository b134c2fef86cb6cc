#pragma once
// Shared helpers of the vision tests: synthetic BGRA pictures and a recording preview.
#include <vector>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "common/settings.h"
#include "vision/vision_preview.h"

namespace vision_test {

const cv::Scalar kGrey(128, 128, 128, 255);
const cv::Scalar kRed(0, 0, 255, 255);

// A grey BGRA picture (saturation 0, never matches the red filter).
inline cv::Mat Picture(int w = 200, int h = 113) { return cv::Mat(h, w, CV_8UC4, kGrey); }

// A filled red block covering columns x0..x0+w-1 and rows y0..y0+h-1. With the filter below
// its mask is exactly the block, both with and without the extra 3 x 3 smoothing; its contour
// area is (w - 1)(h - 1) and its centroid (x0 + (w - 1) / 2, y0 + (h - 1) / 2).
inline void Block(cv::Mat& img, int x0, int y0, int w, int h) {
    cv::rectangle(img, cv::Rect(x0, y0, w, h), kRed, cv::FILLED);
}
// An odd-sized square block centred on (cx, cy).
inline void Spot(cv::Mat& img, int cx, int cy, int half = 2) {
    Block(img, cx - half, cy - half, 2 * half + 1, 2 * half + 1);
}

// Red: hue 0..10, saturation 135..255 (the blurred fringe outside a block stays
// below, at most about 121; a 2 x 2 block's corners stay above, about 143),
// value 100..255; no opening; one find makes the box.
inline void RedFilter(FishingSettings& s) {
    s.m_iColorL = 0; s.m_iColorH = 10;
    s.m_iSL = 135; s.m_iSH = 255;
    s.m_iVL = 100; s.m_iVH = 255;
    s.m_iDE = 0; s.m_iELen = 0; s.m_iDLen = 0;
    s.m_iAllFindFloatTimes = 1;
}

struct RecordingPreview : IVisionPreview {
    struct Drawn { int frame; cv::Mat image; };
    std::vector<Drawn> drawn;
    std::vector<std::pair<int, int>> levels;
    void DrawImage(int frameId, const cv::Mat& image) override { drawn.push_back({frameId, image.clone()}); }
    void ShowLevels(int32_t left, int32_t right) override { levels.emplace_back(left, right); }
};

}  // namespace vision_test
