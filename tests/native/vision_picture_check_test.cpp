#include <gtest/gtest.h>

#include "vision/picture_check.h"

// What "初始化" takes for a picture that shows nothing: one flat colour (uniform), and among
// those, black. The fourth byte (which a window DC may fill with anything) does not count.
TEST(VisionPictureCheck, UniformAndBlackPictures) {
    struct Case {
        const char* what;
        cv::Scalar fill;
        int changedX, changedY;  // one pixel set to `changed` (-1: none)
        cv::Scalar changed;
        bool uniform, black;
    };
    const Case cases[] = {
        {"all zero", {0, 0, 0, 0}, -1, -1, {}, true, true},
        {"black with alpha 255", {0, 0, 0, 255}, -1, -1, {}, true, true},
        {"black, one pixel's alpha differs", {0, 0, 0, 0}, 7, 3, {0, 0, 0, 255}, true, true},
        {"flat water", {110, 90, 60, 0}, -1, -1, {}, true, false},
        {"black with one dark red pixel", {0, 0, 0, 0}, 199, 112, {0, 0, 1, 0}, false, false},
        {"black with one blue pixel first", {0, 0, 0, 0}, 0, 0, {1, 0, 0, 0}, false, false},
        {"water with one green pixel", {110, 90, 60, 0}, 50, 50, {110, 91, 60, 0}, false, false},
    };
    for (const Case& c : cases) {
        cv::Mat m(113, 200, CV_8UC4, c.fill);
        if (c.changedX >= 0) m.at<cv::Vec4b>(c.changedY, c.changedX) = cv::Vec4b(
            uchar(c.changed[0]), uchar(c.changed[1]), uchar(c.changed[2]), uchar(c.changed[3]));
        EXPECT_EQ(c.uniform, IsUniformPicture(m)) << c.what;
        EXPECT_EQ(c.black, IsBlackPicture(m)) << c.what;
    }
    // A picture that is a view into a larger one (rows not continuous) is judged on its own pixels.
    cv::Mat big(50, 50, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    big.at<cv::Vec4b>(0, 49) = cv::Vec4b(9, 9, 9, 0);
    const cv::Mat view = big(cv::Rect(0, 0, 20, 20));
    EXPECT_TRUE(IsBlackPicture(view));
    EXPECT_FALSE(IsUniformPicture(big));
}
