#pragma once
// Whether a captured picture shows anything at all: a game drawn by the GPU may leave its
// window's device context black (or one flat colour) while the screen shows the game.
#include <cstdint>
#include <opencv2/core.hpp>

// Every pixel has the same blue, green and red as the first (the fourth byte is ignored).
// An empty picture counts as uniform.
inline bool IsUniformPicture(const cv::Mat& bgra) {
    if (bgra.empty() || bgra.type() != CV_8UC4) return true;
    const cv::Vec4b first = bgra.at<cv::Vec4b>(0, 0);
    for (int y = 0; y < bgra.rows; ++y) {
        const cv::Vec4b* row = bgra.ptr<cv::Vec4b>(y);
        for (int x = 0; x < bgra.cols; ++x)
            if (row[x][0] != first[0] || row[x][1] != first[1] || row[x][2] != first[2]) return false;
    }
    return true;
}

// Uniform and black: nothing was drawn at all.
inline bool IsBlackPicture(const cv::Mat& bgra) {
    if (!IsUniformPicture(bgra)) return false;
    if (bgra.empty() || bgra.type() != CV_8UC4) return true;
    const cv::Vec4b p = bgra.at<cv::Vec4b>(0, 0);
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

// The player's choice of picture source (Config.ini [config] CaptureSource).
namespace CaptureSourceChoice {
enum : int32_t {
    Automatic = 0,  // the window's DC; the screen when that picture is uniform and the screen's is not
    Window = 1,     // always the window's DC
    Screen = 2,     // always the screen at the window's place
};
}
