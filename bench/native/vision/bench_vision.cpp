// Cost of one pass of analysis on the 200 x 113 capture area, next to a plain copy of the same
// frame measured in the same run (the ratio travels between machines better than the time).
#include <chrono>
#include <cstdio>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "common/settings.h"
#include "bench/bench_timing.h"
#include "vision/bite_check.h"
#include "vision/bobber_finder.h"
#include "vision/screen_change.h"
#include "vision/vision_preview.h"

namespace {

struct NullPreview : IVisionPreview {
    void DrawImage(int, const cv::Mat&) override {}
    void ShowLevels(int32_t, int32_t) override {}
};

double MicrosPerCall(const std::function<void()>& f, int n = 2000, int rounds = 7) {
    return BestMicrosPerCall(f, n, rounds, 200);
}

// A water-like frame: noisy blue-grey with a few reddish specks and one bobber.
cv::Mat Frame() {
    cv::Mat f(113, 200, CV_8UC4);
    cv::RNG rng(7);
    rng.fill(f, cv::RNG::NORMAL, cv::Scalar(110, 90, 60, 255), cv::Scalar(18, 18, 18, 0));
    for (int i = 0; i < 6; ++i)
        cv::circle(f, {rng.uniform(5, 195), rng.uniform(5, 108)}, 2, cv::Scalar(30, 30, 200, 255), cv::FILLED);
    cv::circle(f, {120, 60}, 4, cv::Scalar(20, 20, 230, 255), cv::FILLED);
    return f;
}

}  // namespace

int main() {
    FishingSettings s;
    s.m_iColorL = 0; s.m_iColorH = 10; s.m_iSL = 120; s.m_iSH = 255; s.m_iVL = 100; s.m_iVH = 255;
    s.m_iDE = 1; s.m_iELen = 1; s.m_iDLen = 1; s.m_iAllFindFloatTimes = 3;
    const cv::Mat frame = Frame();
    const cv::Mat reference = Frame();
    cv::Mat work = frame.clone(), copyDst(frame.size(), frame.type());
    BobberState st;
    NullPreview preview;
    SharedInt left{0}, right{0};
    cv::Mat patch = frame(cv::Rect(110, 50, 20, 20)).clone();

    const double copy = MicrosPerCall([&] { frame.copyTo(copyDst); });
    const double find = MicrosPerCall([&] {
        frame.copyTo(work);  // the capture refills the picture before every search
        st.ResetBox();
        FindBobber(work, s, st, &preview);
    }) - copy;
    const double scan = MicrosPerCall([&] { frame.copyTo(work); ScanBeforeCast(work, s, st); }) - copy;
    double c, chi, in, b;
    const double compare = MicrosPerCall([&] { CompareWithReference(frame, reference, c, chi, in, b); });
    const double bite = MicrosPerCall([&] { CheckBite(patch, s, left, right, preview); });

    std::printf("capture area 200 x 113 BGRA (%zu bytes), OpenCV threads: %d\n",
                frame.total() * frame.elemSize(), cv::getNumThreads());
    std::printf("%-34s %9.2f us\n", "plain copy of the frame", copy);
    std::printf("%-34s %9.2f us  %7.1f x copy\n", "FindBobber (after-cast pass)", find, find / copy);
    std::printf("%-34s %9.2f us  %7.1f x copy\n", "ScanBeforeCast", scan, scan / copy);
    std::printf("%-34s %9.2f us  %7.1f x copy\n", "CompareWithReference", compare, compare / copy);
    std::printf("%-34s %9.2f us  %7.1f x copy\n", "CheckBite (20 x 20 patch)", bite, bite / copy);
    std::printf("one seek pass (FindBobber) %.3f ms, target < 0.3 ms: %s\n", find / 1000.0,
                find < 300.0 ? "met" : "NOT met");
    return 0;
}
