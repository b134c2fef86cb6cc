// Erode/dilate settings from a hand-edited file cannot hold the fishing worker: counts and
// element radii beyond what can still change the mask give the same mask at once.
#include <gtest/gtest.h>

#include <climits>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "common/settings.h"
#include "vision/bobber_finder.h"

TEST(RunMaskLimits, HugeCountsAndRadiiEndAtOnceWithTheSameMask) {
    cv::Mat picture(113, 200, CV_8UC4, cv::Scalar(40, 90, 20, 0));
    cv::RNG rng(5);
    for (int i = 0; i < 40; ++i) {
        const cv::Point c(rng.uniform(0, 200), rng.uniform(0, 113));
        cv::circle(picture, c, rng.uniform(1, 12), cv::Scalar(25, 50, 230, 0), cv::FILLED);
    }
    FishingSettings s;
    s.m_iColorL = 0; s.m_iColorH = 12; s.m_iSL = 120; s.m_iSH = 255; s.m_iVL = 100; s.m_iVH = 255;
    s.m_iELen = 1; s.m_iDLen = 1;
    struct Case { int32_t de, eLen, dLen; int32_t sameDe, sameE, sameD; };
    const Case cases[] = {
        {INT32_MAX, 1, 1, 313, 1, 1},           // count: rows + cols is the fixed point
        {2, INT32_MAX, 1, 2, 313, 1},           // erosion radius
        {3, 1, INT32_MAX, 3, 1, 313},           // dilation radius
    };
    for (const Case& c : cases) {
        cv::Mat a = picture.clone(), b = picture.clone();
        s.m_iDE = c.de; s.m_iELen = c.eLen; s.m_iDLen = c.dLen;
        const cv::Mat huge = BuildColourMask(a, 1, s);
        s.m_iDE = c.sameDe; s.m_iELen = c.sameE; s.m_iDLen = c.sameD;
        const cv::Mat bounded = BuildColourMask(b, 1, s);
        ASSERT_FALSE(huge.empty());
        EXPECT_EQ(0, cv::countNonZero(huge != bounded)) << c.de << " " << c.eLen << " " << c.dLen;
    }
}
