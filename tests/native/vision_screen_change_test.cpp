#include <gtest/gtest.h>

#include <cmath>

#include "tests/native/vision_test_util.h"
#include "vision/screen_change.h"

namespace {

cv::Mat GreyPicture(int grey) { return cv::Mat(113, 200, CV_8UC4, cv::Scalar(grey, grey, grey, 255)); }

TEST(VisionScreenChange, IdenticalPicturesMatchPerfectly) {
    cv::Mat ref = vision_test::Picture();
    cv::randu(ref, cv::Scalar::all(0), cv::Scalar::all(256));
    const cv::Mat cur = ref.clone();
    double c, chi, in, b;
    CompareWithReference(cur, ref, c, chi, in, b);
    EXPECT_NEAR(1.0, c, 1e-6);  // float histograms
    EXPECT_NEAR(0.0, chi, 1e-6);
    EXPECT_NEAR(1.0, in, 1e-6);
    EXPECT_NEAR(0.0, b, 1e-3);  // sqrt of a rounding error
    // Neither picture was touched.
    EXPECT_EQ(0, cv::norm(ref, cur, cv::NORM_INF));
}

TEST(VisionScreenChange, MeasuresComeInOrderWithTheReferenceFirst) {
    // Reference: half grey 0, half grey 100; current: all 0. Histograms (0.5, 0.5) and (1, 0).
    cv::Mat ref = GreyPicture(0);
    ref(cv::Rect(0, 0, 100, 113)).setTo(cv::Scalar(100, 100, 100, 255));
    const cv::Mat cur = GreyPicture(0);
    double c, chi, in, b;
    CompareWithReference(cur, ref, c, chi, in, b);
    EXPECT_NEAR(1.0, chi, 1e-6);  // sum (ref - cur)^2 / ref: 0.25 / 0.5 + 0.25 / 0.5
    EXPECT_NEAR(0.5, in, 1e-6);
    EXPECT_NEAR(std::sqrt(1.0 - std::sqrt(0.5)), b, 1e-6);
    EXPECT_GT(1.0, c);
    double c2, chi2, in2, b2;
    CompareWithReference(ref, cur, c2, chi2, in2, b2);  // roles swapped: chi-square is not symmetric
    EXPECT_NEAR(0.25, chi2, 1e-6);
}

TEST(VisionScreenChange, Grey255IsNotCounted) {
    // Half white, half black against all black: once white is left out both are all black.
    cv::Mat ref = GreyPicture(0);
    ref(cv::Rect(0, 0, 100, 113)).setTo(cv::Scalar(255, 255, 255, 255));
    double c, chi, in, b;
    CompareWithReference(GreyPicture(0), ref, c, chi, in, b);
    EXPECT_NEAR(1.0, in, 1e-6);
    EXPECT_NEAR(0.0, b, 1e-3);  // sqrt of a rounding error
    // Grey 254 is counted, in the last bin.
    ref.setTo(cv::Scalar(254, 254, 254, 255));
    CompareWithReference(GreyPicture(0), ref, c, chi, in, b);
    EXPECT_NEAR(0.0, in, 1e-6);
    EXPECT_NEAR(1.0, b, 1e-6);
}

}  // namespace
