#include <gtest/gtest.h>

#include "tests/native/vision_test_util.h"
#include "vision/bite_check.h"

namespace {
using namespace vision_test;

class VisionBiteCheck : public testing::Test {
protected:
    void SetUp() override { RedFilter(s); }
    FishingSettings s;
    SharedInt left{0}, right{0};
    RecordingPreview preview;
};

TEST_F(VisionBiteCheck, EitherLevelStrictlyAboveTheThresholdIsABite) {
    struct Case { int l, r, threshold; bool bite; };
    const Case cases[] = {{1000, 0, 1000, false}, {1001, 0, 1000, true},  {0, 1000, 1000, false},
                          {0, 1001, 1000, true},  {0, 0, 1000, false},    {32768, 32768, 32768, false},
                          {0, 0, -1, true} /* signed comparison */,      {-3, -3, -2, false}};
    for (const Case& k : cases) {
        left = k.l; right = k.r; s.m_iMoveDistance3 = k.threshold;
        cv::Mat patch(20, 20, CV_8UC4, kGrey);
        EXPECT_EQ(k.bite, CheckBite(patch, s, left, right, preview)) << k.l << "/" << k.r << " vs " << k.threshold;
        ASSERT_FALSE(preview.levels.empty());
        EXPECT_EQ(std::make_pair(k.l, k.r), preview.levels.back());
    }
    EXPECT_TRUE(preview.drawn.empty());  // previews off: nothing drawn, levels still shown
}

TEST_F(VisionBiteCheck, PreviewsShowThePatchAndItsMaskWhiteOrBlack) {
    s.m_bShowFloat = 1;
    s.m_iMoveDistance3 = 1000;
    for (bool matches : {true, false}) {
        preview.drawn.clear();
        cv::Mat patch(20, 20, CV_8UC4, matches ? kRed : kGrey);
        EXPECT_FALSE(CheckBite(patch, s, left, right, preview));  // decision: levels only
        ASSERT_EQ(2u, preview.drawn.size());
        EXPECT_EQ(IDC_PREVIEW_PATCH, preview.drawn[0].frame);
        EXPECT_EQ(CV_8UC4, preview.drawn[0].image.type());
        EXPECT_EQ(0, cv::norm(patch, preview.drawn[0].image, cv::NORM_INF));
        EXPECT_EQ(IDC_PREVIEW_MASK, preview.drawn[1].frame);
        ASSERT_EQ(CV_8UC1, preview.drawn[1].image.type());
        EXPECT_EQ(matches ? 400 : 0, cv::countNonZero(preview.drawn[1].image));
    }
    left = 1001;
    cv::Mat patch(20, 20, CV_8UC4, kGrey);
    EXPECT_TRUE(CheckBite(patch, s, left, right, preview));
}

}  // namespace
