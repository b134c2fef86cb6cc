// The level watch of "试听" and "自动门限": the peak of the last seconds, the background meter
// and the proposed threshold.
#include <gtest/gtest.h>

#include "audio/level_watch.h"

namespace {

TEST(LevelWatch, PeakHoldKeepsTheLoudestOfItsWindow) {
    PeakHold hold(3000);
    EXPECT_EQ(0, hold.Peak(100));
    hold.Add(1000, 500);
    hold.Add(1093, 9000);
    hold.Add(1186, 300);
    EXPECT_EQ(9000, hold.Peak(1200));
    EXPECT_EQ(9000, hold.Peak(4093));  // exactly 3000 ms old: still held
    EXPECT_EQ(300, hold.Peak(4094));
    EXPECT_EQ(0, hold.Peak(4187));
    hold.Add(5000, 42);
    hold.Clear();
    EXPECT_EQ(0, hold.Peak(5001));
}

TEST(LevelWatch, PeakHoldAcrossTheTickCounterWrap) {
    PeakHold hold(3000);
    hold.Add(0xFFFFFF00u, 7000);
    hold.Add(0x00000100u, 200);
    EXPECT_EQ(7000, hold.Peak(0x00000200u));
    EXPECT_EQ(200, hold.Peak(0xFFFFFF00u + 3001));
}

TEST(LevelWatch, BackgroundMeterCountsFromItsFirstUpdate) {
    BackgroundMeter m(4000);
    EXPECT_FALSE(m.Done(123456));  // nothing heard yet: never done
    m.Add(10000, 800);
    m.Add(12000, 3100);
    m.Add(13000, 900);
    EXPECT_FALSE(m.Done(13999));
    EXPECT_TRUE(m.Done(14000));
    EXPECT_EQ(3100, m.peak());
    EXPECT_EQ(3, m.updates());
}

TEST(LevelWatch, ProposedThreshold) {
    struct Case { int32_t background, threshold; };
    const Case cases[] = {
        {3100, 6200},     // twice the background
        {0, 1000},        // silence: never below the floor
        {-5, 1000},
        {400, 1400},      // at least 1000 above the background
        {1000, 2000},
        {12000, 22384},   // doubling would pass (12000 + 32768) / 2
        {20000, 26384},
        {32768, 32768},
        {40000, 32768},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.threshold, ProposeThreshold(c.background)) << "background " << c.background;
        EXPECT_GE(ProposeThreshold(c.background), std::min(c.background, kMaxLevel));
    }
}

}  // namespace
