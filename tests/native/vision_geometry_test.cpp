#include <gtest/gtest.h>

#include "vision/capture_geometry.h"

namespace {

TEST(VisionGeometry, CropBottomAndAreaFollowTheWindowHeight) {
    struct Case { int width, height, cropB, areaW, areaH; };
    const Case cases[] = {
        {460, 373, 200, 200, 113},  // the size "初始化" asks for
        {460, 401, 214, 200, 127},  // (401 - 32) / 2 = 184.5 truncates to 184
        {261, 149, 88, 1, 1},       // smallest window the start margins leave a pixel in
        {260, 149, 88, 0, 1},
        {261, 148, 88, 1, 0},       // (148 - 32) / 2 + 30 = 88 as well
        {460, 20, 24, 200, -64},    // negative numerator truncates toward zero: -6 + 30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const int cropB = CropBottomForHeight(c.height);
        EXPECT_EQ(c.cropB, cropB);
        const GameRect rc{300, 200, 300 + c.width, 200 + c.height};
        const CaptureArea a = ComputeCaptureArea(rc, 120, 60, 140, cropB);
        EXPECT_EQ(120, a.x);
        EXPECT_EQ(60, a.y);
        EXPECT_EQ(c.areaW, a.width);
        EXPECT_EQ(c.areaH, a.height);
        EXPECT_EQ(c.areaW >= 1 && c.areaH >= 1, MarginsValid(rc, 120, 60, 140, cropB));
    }
}

TEST(VisionGeometry, NegativeOrHugeMarginsAreInvalid) {
    const GameRect rc{0, 0, 460, 373};
    EXPECT_FALSE(MarginsValid(rc, -1, 60, 140, 200));
    EXPECT_FALSE(MarginsValid(rc, 2147483647, 60, 2147483647, 200));  // no overflow into "valid"
    EXPECT_TRUE(MarginsValid(rc, 0, 0, 0, 0));
}

}  // namespace
