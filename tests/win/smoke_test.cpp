#include <gtest/gtest.h>
#include <windows.h>
// The harness itself: the test program runs under Wine and sees a display.
TEST(Harness, HasDesktop) { EXPECT_NE(nullptr, GetDesktopWindow()); EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0); }
