// The "game runs as administrator" check under Wine, which has no isolation between integrity
// levels: the probe must find the pond at our own level (or at least never refused), "初始化"
// must never show the explanation, and the key messages of a run are never taken for refused
// ones, not even those to a window that has gone.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "fishing/game_rights_win.h"
#include "fishing/input_win.h"
#include "tests/win/e2e_support.h"
#include "tests/win/panel_driver.h"

namespace {

std::string Describe(const GameRightsProbe& p) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "own %s 0x%x, game %s 0x%x, message %s delivered %d error %u",
                  p.ownLevelKnown ? "known" : "unknown", p.ownLevel, p.gameLevelKnown ? "known" : "unknown",
                  p.gameLevel, p.messageSent ? "sent" : "not sent", p.messageDelivered, p.messageError);
    return buf;
}

}  // namespace

TEST(GameRightsWine, PondRunsAtOurOwnRights) {
    PondProcess pond(L"--x 700 --y 300");
    ASSERT_TRUE(pond.Ok());
    const GameRightsProbe probe = ProbeGameRights(pond.Hwnd());
    std::printf("[ rights   ] %s\n", Describe(probe).c_str());
    EXPECT_FALSE(GameRunsElevated(probe)) << Describe(probe);
    // Our own process at least must be readable; a refusal of the harmless message would mean
    // the probe misreads an ordinary failure.
    EXPECT_TRUE(probe.ownLevelKnown);
    if (probe.messageSent) {
        EXPECT_TRUE(probe.messageDelivered) << Describe(probe);
    }
    EXPECT_FALSE(ProbeGameRights(nullptr).messageSent) << "no window, no message";
}

// Delivered, and undeliverable because the window is gone: neither is a refusal for rights.
TEST(GameRightsWine, KeyMessagesAreNeverTakenForRefused) {
    CWin32InputSink sink;
    HWND w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, w);
    sink.SendWindowMessage(FromHwnd(w), WM_KEYDOWN, '1', 0);
    EXPECT_FALSE(sink.LastMessageRefusedForRights());
    DestroyWindow(w);
    sink.SendWindowMessage(FromHwnd(w), WM_KEYUP, '1', 0);
    EXPECT_FALSE(sink.LastMessageRefusedForRights());
}

// The player's road: find the pond, "初始化", and a short run; no explanation appears at any
// point, and the run's key messages reach the pond.
TEST(GameRightsWine, InitializeAndRunShowNoRightsMessage) {
    PondProcess pond(L"--x 780 --y 380 --bite-min-ms 3600 --bite-max-ms 5500");
    ASSERT_TRUE(pond.Ok());
    PanelDriver p;
    // The shipped sample settings, so the pond's picture passes the screen-change test.
    const std::string sample = e2e::ReadAsset("config.ini");
    ASSERT_FALSE(sample.empty()) << "assets/config.ini not found";
    p.WriteFile(L"Config.ini", sample);
    ASSERT_TRUE(p.Start());
    p.Click(1034);
    ASSERT_TRUE(p.Sync());
    ASSERT_TRUE(p.SelectGame(pond.Hwnd())) << "查找魔兽 lists the pond";
    p.Click(1000);
    ASSERT_TRUE(e2e::WaitUntil([&] { return p.IsEnabled(1001) || p.AnyMessageBox(); }, 10000));
    ASSERT_FALSE(p.AnyMessageBox()) << PanelDriver::MessageBoxText(p.WaitForMessageBox(0));

    p.Click(1001);
    // The first key of the run (a bait key with the sample settings) reaching the pond.
    ASSERT_TRUE(e2e::WaitUntil([&] { return pond.Count("key") >= 1 || p.AnyMessageBox(); }, 20000));
    EXPECT_FALSE(p.AnyMessageBox()) << PanelDriver::MessageBoxText(p.WaitForMessageBox(0));
    EXPECT_TRUE(p.IsEnabled(1002)) << "the run goes on";
    p.Click(1002);
    EXPECT_TRUE(e2e::WaitUntil([&] { return p.IsEnabled(1001); }, 10000));
    EXPECT_FALSE(p.AnyMessageBox());
}
