#include <gtest/gtest.h>
#include "common/settings.h"

// The start values a fresh panel holds before the settings file is read.
TEST(FishingSettings, StartValues) {
    FishingSettings s;
    EXPECT_EQ(120, s.m_iCropL); EXPECT_EQ(60, s.m_iCropT);
    EXPECT_EQ(140, s.m_iCropR); EXPECT_EQ(120, s.m_iCropB);
    EXPECT_EQ(1, s.m_bAutoBait); EXPECT_EQ(1, s.m_bMV);
    EXPECT_EQ(3000, s.m_iWaitTime); EXPECT_EQ(1000, s.m_iMoveDistance3);
    EXPECT_EQ(0, s.m_bCloseGameOnError); EXPECT_EQ(0, s.m_iTimerHours);
}
