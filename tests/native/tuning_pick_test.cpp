// Picking the bobber's colour with one click and the hue band that wraps around red: the band
// test, the shortest hue arc, the margins, the mask with a wrapped band, and clicks on the
// pond's own frames for bobbers of several colours (the mask of the picked bounds must find the
// bobber and none of the water).
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

#include "common/settings.h"
#include "tools/pond/pond_scene.h"
#include "vision/bobber_finder.h"
#include "vision/colour_pick.h"

namespace {

TEST(HueBand, PlainAndWrappedBands) {
    struct Case { int lower, upper, hue; bool in; };
    const Case cases[] = {
        {0, 12, 0, true},     {0, 12, 12, true},    {0, 12, 13, false},  {0, 12, 179, false},
        {10, 10, 10, true},   {10, 10, 9, false},
        // Wrapped: from the lower bound up through 179, then from 0 up to the upper bound.
        {174, 4, 174, true},  {174, 4, 179, true},  {174, 4, 0, true},   {174, 4, 4, true},
        {174, 4, 5, false},   {174, 4, 173, false}, {174, 4, 90, false},
        // A lower bound past the scale's end leaves only the part from 0.
        {200, 100, 100, true}, {200, 100, 101, false},
        // An upper bound past 179 (the slider reaches 360) passes everything from the lower up.
        {170, 360, 179, true}, {170, 360, 169, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.in, HueInBand(c.hue, c.lower, c.upper))
            << "band " << c.lower << ".." << c.upper << " hue " << c.hue;
}

TEST(HueBand, MaskAgreesWithTheBandTestForEveryHue) {
    // One row holding every hue 0..179 at full saturation and value.
    cv::Mat hsv(1, kHueCount, CV_8UC3);
    for (int h = 0; h < kHueCount; ++h) hsv.at<cv::Vec3b>(0, h) = cv::Vec3b(uchar(h), 200, 200);
    const std::pair<int, int> bands[] = {{0, 12}, {174, 4}, {179, 0}, {90, 90}, {100, 50}, {0, 179},
                                         {170, 360}, {200, 100}, {-5, 3}};
    for (auto [lo, hi] : bands) {
        const cv::Mat m = ColourRangeMask(hsv, lo, hi, 0, 255, 0, 255);
        for (int h = 0; h < kHueCount; ++h)
            EXPECT_EQ(HueInBand(h, lo, hi) ? 255 : 0, m.at<uchar>(0, h)) << lo << ".." << hi << " hue " << h;
    }
    // Saturation and value bounds still apply to both halves of a wrapped band.
    cv::Mat two(1, 2, CV_8UC3);
    two.at<cv::Vec3b>(0, 0) = cv::Vec3b(178, 100, 200);
    two.at<cv::Vec3b>(0, 1) = cv::Vec3b(2, 200, 100);
    const cv::Mat m = ColourRangeMask(two, 174, 4, 150, 255, 150, 255);
    EXPECT_EQ(0, m.at<uchar>(0, 0));
    EXPECT_EQ(0, m.at<uchar>(0, 1));
}

TEST(HueBand, ColourMaskOfAWrappedBandFindsRedOnBothSidesOfZero) {
    // Two red blocks, one just below 360 degrees (hue 178) and one just above 0 (hue 2), on grey.
    cv::Mat img(40, 80, CV_8UC4, cv::Scalar(128, 128, 128, 255));
    cv::Mat hsvBlock(1, 1, CV_8UC3, cv::Scalar(178, 220, 220)), bgr;
    cv::cvtColor(hsvBlock, bgr, cv::COLOR_HSV2BGR);
    const cv::Vec3b a = bgr.at<cv::Vec3b>(0, 0);
    hsvBlock.setTo(cv::Scalar(2, 220, 220));
    cv::cvtColor(hsvBlock, bgr, cv::COLOR_HSV2BGR);
    const cv::Vec3b b = bgr.at<cv::Vec3b>(0, 0);
    cv::rectangle(img, cv::Rect(10, 10, 12, 12), cv::Scalar(a[0], a[1], a[2], 255), cv::FILLED);
    cv::rectangle(img, cv::Rect(50, 10, 12, 12), cv::Scalar(b[0], b[1], b[2], 255), cv::FILLED);

    FishingSettings s;
    s.m_iSL = 150; s.m_iSH = 255; s.m_iVL = 150; s.m_iVH = 255;
    s.m_iColorL = 174; s.m_iColorH = 4;  // wrapped
    cv::Mat pic = img.clone();
    cv::Mat mask = BuildColourMask(pic, 1, s);
    EXPECT_EQ(255, mask.at<uchar>(16, 16));
    EXPECT_EQ(255, mask.at<uchar>(16, 56));
    EXPECT_EQ(0, mask.at<uchar>(35, 40));
    // The same band written the old way (lower <= upper) holds only one side.
    s.m_iColorL = 0; s.m_iColorH = 4;
    pic = img.clone();
    mask = BuildColourMask(pic, 1, s);
    EXPECT_EQ(0, mask.at<uchar>(16, 16));
    EXPECT_EQ(255, mask.at<uchar>(16, 56));
}

TEST(HueBand, ShortestArc) {
    struct Case { std::vector<int> hues; int first, last; };
    const Case cases[] = {
        {{5}, 5, 5},
        {{3, 9, 7}, 3, 9},
        {{178, 179, 0, 1}, 178, 1},          // across 179 -> 0
        {{170, 2}, 170, 2},                  // 12 apart across zero, 168 apart the other way
        {{0, 90}, 0, 90},                    // equal ways round: the arc that does not wrap
        {{10, 100, 150}, 100, 10},          // 91 hues round through zero beat 141 without
        {{0, 60, 120}, 0, 120},
        {{-3, 200}, 179, 0},                 // out-of-scale values are clamped first: 0 and 179
    };
    for (const Case& c : cases) {
        int f = -1, l = -1;
        ASSERT_TRUE(ShortestHueArc(c.hues, f, l));
        EXPECT_EQ(c.first, f) << ::testing::PrintToString(c.hues);
        EXPECT_EQ(c.last, l) << ::testing::PrintToString(c.hues);
    }
    int f, l;
    EXPECT_FALSE(ShortestHueArc({}, f, l));
}

TEST(ColourPick, BoundsOfSamplesWithMargins) {
    using V = cv::Vec3b;
    struct Case {
        const char* what;
        std::vector<V> samples;
        PickMargins m;
        ColourBounds expected;
    };
    const Case cases[] = {
        {"one red pixel", {V(3, 200, 180)}, {5, 40, 40}, {178, 8, 160, 240, 140, 220}},
        {"orange spread", {V(10, 150, 100), V(14, 220, 230)}, {5, 40, 40}, {5, 19, 110, 255, 60, 255}},
        {"red across zero", {V(178, 200, 200), V(1, 210, 190)}, {5, 40, 40}, {173, 6, 160, 250, 150, 240}},
        {"margin zero keeps the samples' own range", {V(60, 90, 90), V(62, 95, 120)}, {0, 0, 0},
         {60, 62, 90, 95, 90, 120}},
        {"blue", {V(113, 210, 230), V(112, 150, 236)}, {5, 40, 40}, {107, 118, 110, 250, 190, 255}},
        {"wide hue spread, margins still short of the circle", {V(0, 200, 200), V(60, 200, 200), V(120, 200, 200)},
         {5, 40, 40}, {175, 125, 160, 240, 160, 240}},
        {"wide hue spread with wide margins goes all the way round", {V(0, 200, 200), V(60, 200, 200), V(120, 200, 200)},
         {30, 40, 40}, {0, 179, 160, 240, 160, 240}},
        {"arc plus margins exactly fills the circle", {V(10, 200, 200), V(179, 200, 200), V(90, 200, 200)},
         {50, 0, 0}, {0, 179, 200, 200, 200, 200}},
        {"arc plus margins one short of the circle", {V(20, 200, 200), V(80, 200, 200), V(140, 200, 200)},
         {29, 0, 0}, {171, 169, 200, 200, 200, 200}},
        {"grey: hue is noise, every hue passes", {V(20, 10, 200), V(150, 30, 210)}, {5, 40, 40},
         {0, 179, 0, 70, 160, 250}},
        {"clamped at both ends", {V(90, 5, 250), V(90, 250, 3)}, {5, 40, 40}, {85, 95, 0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        ColourBounds b;
        ASSERT_TRUE(BoundsOfSamples(c.samples, c.m, b)) << c.what;
        EXPECT_EQ(c.expected.hueL, b.hueL) << c.what;
        EXPECT_EQ(c.expected.hueH, b.hueH) << c.what;
        EXPECT_EQ(c.expected.satL, b.satL) << c.what;
        EXPECT_EQ(c.expected.satH, b.satH) << c.what;
        EXPECT_EQ(c.expected.valL, b.valL) << c.what;
        EXPECT_EQ(c.expected.valH, b.valH) << c.what;
        for (const V& s : c.samples) EXPECT_TRUE(HueInBand(s[0], b.hueL, b.hueH) || s[1] < kGreySaturation) << c.what;
    }
    ColourBounds b;
    EXPECT_FALSE(BoundsOfSamples({}, PickMargins{}, b));
}

// ---------------------------------------------------------------- clicks on the pond

// The capture band of a 460 x 373 window whose client area starts at (4, 23): what Fenwater
// captures of the pond with its default margins.
struct PondShot {
    cv::Mat picture;          // BGRA, capture-area coordinates
    cv::Point bobber;         // centre, capture-area coordinates
    std::vector<cv::Point> pads;
};

PondShot RenderPond(pond::Rgb colour, uint32_t seed, int noise = 8) {
    const int ox = 4, oy = 23, cw = 460 - 2 * ox, ch = 373 - oy - ox;
    const pond::Rect a0 = pond::FishingArea(460, 373);
    const pond::Rect area{a0.l - ox, a0.t - oy, a0.r - ox, a0.b - oy};
    pond::Frame f;
    f.w = cw; f.h = ch;
    f.noiseAmp = noise;
    f.colour = colour;
    f.radius = 5;
    f.distractors = pond::PlaceDistractors(area, 3, seed);
    pond::Rng rng(seed);
    f.bobber = true;
    f.bobberAt = pond::PlaceBobber(area, f.radius, f.distractors, rng);
    f.tMs = seed * 7919;
    f.ringMs = f.tMs % 1600;
    f.frameNo = seed;
    std::vector<uint32_t> px(size_t(cw) * ch);
    pond::RenderFrame(px.data(), f);
    PondShot s;
    s.picture = cv::Mat(ch, cw, CV_8UC4, px.data())(cv::Rect(area.l, area.t, area.r - area.l, area.b - area.t)).clone();
    s.bobber = cv::Point(f.bobberAt.x - area.l, f.bobberAt.y - area.t);
    for (auto& d : f.distractors) s.pads.emplace_back(d.x - area.l, d.y - area.t);
    return s;
}

void ApplyBounds(const ColourBounds& b, FishingSettings& s) {
    s.m_iColorL = b.hueL; s.m_iColorH = b.hueH;
    s.m_iSL = b.satL; s.m_iSH = b.satH;
    s.m_iVL = b.valL; s.m_iVH = b.valH;
    s.m_iDE = 0;
}

struct PondColour { const char* name; pond::Rgb rgb; bool wraps; };
const PondColour kPondColours[] = {
    {"pond red (hue 3: the margin reaches past 0)", {230, 50, 25}, true},
    {"crimson (hue 179, wraps)", {230, 30, 38}, true},
    {"blue", {40, 80, 230}, false},
    {"green", {40, 200, 60}, false},
    {"yellow", {235, 215, 40}, false},
};

TEST(ColourPick, ClickOnThePondsBobberGivesAMaskOfTheBobberAndNoWater) {
    for (const PondColour& c : kPondColours)
        for (uint32_t seed = 1; seed <= 6; ++seed)
            for (cv::Point off : {cv::Point(0, 0), cv::Point(3, -2), cv::Point(-2, 3)}) {
                SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed) + " click offset " +
                             std::to_string(off.x) + "," + std::to_string(off.y));
                PondShot shot = RenderPond(c.rgb, seed);
                const PickResult r = PickColourAt(shot.picture, shot.bobber + off);
                ASSERT_TRUE(r.ok);
                EXPECT_GE(r.samples, 20);
                EXPECT_EQ(c.wraps, r.bounds.HueWraps())
                    << "hue " << r.bounds.hueL << ".." << r.bounds.hueH;

                FishingSettings s;
                ApplyBounds(r.bounds, s);
                cv::Mat pic = shot.picture.clone();
                const cv::Mat mask = BuildColourMask(pic, 1, s);
                // The bobber's body stands out ...
                int onBobber = 0;
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -3; dx <= 3; ++dx)
                        onBobber += mask.at<uchar>(shot.bobber + cv::Point(dx, dy)) ? 1 : 0;
                EXPECT_GE(onBobber, 30) << "of 49 pixels in the bobber's middle";
                // ... and nothing of the water does: every mask pixel is on the bobber (with its
                // quill) or on a lily pad, whose flower has the bobber's colour by design.
                int onWater = 0;
                for (int y = 0; y < mask.rows; ++y)
                    for (int x = 0; x < mask.cols; ++x) {
                        if (!mask.at<uchar>(y, x)) continue;
                        const cv::Point p(x, y);
                        if (cv::norm(p - shot.bobber) <= 9) continue;
                        bool pad = false;
                        for (const cv::Point& d : shot.pads) pad = pad || cv::norm(p - d) <= 12;
                        if (!pad) ++onWater;
                    }
                EXPECT_EQ(0, onWater);
            }
}

TEST(ColourPick, NothingToPickOnPlainWaterOrOutsideThePicture) {
    PondShot shot = RenderPond({230, 50, 25}, 3);
    // A point on open water far from the bobber and the pads.
    cv::Point water(-1, -1);
    for (int y = 10; y < shot.picture.rows - 10 && water.x < 0; y += 5)
        for (int x = 10; x < shot.picture.cols - 10; x += 5) {
            const cv::Point p(x, y);
            bool clear = cv::norm(p - shot.bobber) > 30;
            for (const cv::Point& d : shot.pads) clear = clear && cv::norm(p - d) > 30;
            if (clear) { water = p; break; }
        }
    ASSERT_GE(water.x, 0);
    EXPECT_FALSE(PickColourAt(shot.picture, water).ok);
    EXPECT_FALSE(PickColourAt(shot.picture, {-1, 5}).ok);
    EXPECT_FALSE(PickColourAt(shot.picture, {shot.picture.cols, 5}).ok);
    EXPECT_FALSE(PickColourAt(cv::Mat(), {0, 0}).ok);
    // A bobber at the picture's very corner is still picked (the window is cut to the picture).
    cv::Mat corner(60, 60, CV_8UC4, cv::Scalar(90, 70, 30, 255));
    cv::circle(corner, {2, 2}, 4, cv::Scalar(25, 50, 230, 255), cv::FILLED);
    const PickResult r = PickColourAt(corner, {1, 1});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(HueInBand(0, r.bounds.hueL, r.bounds.hueH));
}

}  // namespace
