// "试听" unticked, then "开始钓鱼" and "结束钓鱼" in quick succession, as a player does it on the
// real panel beside the pond: the recording "试听" held is still closing when the run starts and
// ends. The panel must come back to rest (start on, stop off), the next run must fish, and the
// pond must see that run's casts.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "tests/win/e2e_support.h"
#include "tests/win/panel_driver.h"

namespace {

using e2e::WaitUntil;

constexpr int kStart = 1001, kStop = 1002, kLeftLevel = 1009, kRightLevel = 1042, kListen = 1120;

class PanelListenHandover : public ::testing::Test {
protected:
    void SetUp() override {
        sample_ = e2e::ReadAsset("config.ini");
        ASSERT_FALSE(sample_.empty()) << "assets/config.ini not found (set FW_ASSETS to its folder)";
        p.WriteFile(L"Config.ini", sample_);
        pond = std::make_unique<PondProcess>(L"--x 780 --y 380 --seed 31 --bg-amp 3000 ");
        ASSERT_TRUE(pond->Ok()) << "pond.exe did not start";
        ASSERT_TRUE(p.Start()) << "the panel did not show";
        p.SetChecked(1028, false);  // no bait: the first cast comes once the water has been watched (3 s at most)
        Do(1034);
        ASSERT_TRUE(p.SelectGame(pond->Hwnd())) << "查找魔兽 lists the pond";
        Do(1000);
        ASSERT_TRUE(WaitUntil([&] { return p.IsEnabled(kStart) || p.AnyMessageBox(); }, 10000));
        ASSERT_FALSE(p.AnyMessageBox()) << e2e::Utf8(PanelDriver::MessageBoxText(p.WaitForMessageBox(0)));
    }
    void Do(int id) {
        p.Click(id);
        ASSERT_TRUE(p.Sync());
    }
    bool Idle(DWORD ms = 10000) {
        return WaitUntil([&] { return p.IsEnabled(kStart) && !p.IsEnabled(kStop); }, ms);
    }
    static bool IsLevel(const std::wstring& t) { return !t.empty() && t != L"-1"; }

    std::string sample_;
    PanelDriver p;
    std::unique_ptr<PondProcess> pond;
};

}  // namespace

TEST_F(PanelListenHandover, StartAndStopWhileListenClosesLeaveThePanelReady) {
    p.SetChecked(kListen, true);
    ASSERT_TRUE(WaitUntil([&] { return IsLevel(p.Text(kLeftLevel)); }, 20000))
        << "试听 shows the levels; 1009 shows " << e2e::Utf8(p.Text(kLeftLevel));

    // Untick, start, stop: posted one after the other, so the panel takes all three well within
    // 100 ms, while the device "试听" held is still closing.
    p.Click(kListen);
    p.Click(kStart);
    p.Click(kStop);
    ASSERT_TRUE(p.Sync());
    EXPECT_FALSE(p.IsChecked(kListen));
    EXPECT_FALSE(p.AnyMessageBox()) << e2e::Utf8(PanelDriver::MessageBoxText(p.WaitForMessageBox(0)));
    ASSERT_TRUE(Idle()) << "开始钓鱼 " << p.IsEnabled(kStart) << ", 结束钓鱼 " << p.IsEnabled(kStop);
    // Once the device has closed the level boxes say so.
    EXPECT_TRUE(WaitUntil([&] { return p.Text(kLeftLevel) == L"-1" && p.Text(kRightLevel) == L"-1"; }, 10000))
        << "1009 shows " << e2e::Utf8(p.Text(kLeftLevel));

    // The next run fishes: the pond sees its cast and "结束钓鱼" ends it.
    const int castsBefore = pond->Count("cast");
    Do(kStart);
    EXPECT_FALSE(p.IsEnabled(kStart));
    EXPECT_TRUE(p.IsEnabled(kStop));
    EXPECT_TRUE(WaitUntil([&] { return pond->Count("cast") > castsBefore; }, 30000))
        << "no cast reached the pond after 开始钓鱼";
    Do(kStop);
    EXPECT_TRUE(Idle()) << "开始钓鱼 " << p.IsEnabled(kStart) << ", 结束钓鱼 " << p.IsEnabled(kStop);
    EXPECT_FALSE(p.AnyMessageBox());
}

TEST_F(PanelListenHandover, StartPressedTwiceRunsOneWorker) {
    // Two presses of "开始钓鱼" posted back to back, as a hurried double click: the panel takes the
    // second before it has drawn the first's result.
    p.Click(kStart);
    p.Click(kStart);
    ASSERT_TRUE(p.Sync());
    EXPECT_FALSE(p.AnyMessageBox()) << e2e::Utf8(PanelDriver::MessageBoxText(p.WaitForMessageBox(0)));
    EXPECT_FALSE(p.IsEnabled(kStart));
    EXPECT_TRUE(p.IsEnabled(kStop));

    // One worker casts again only once its cast is over; a second worker would cast while the
    // first one's bobber is still on its way ("prev=waiting" in the pond's log).
    ASSERT_TRUE(WaitUntil([&] { return pond->Count("cast") >= 2; }, 60000))
        << "casts seen by the pond: " << pond->Count("cast");
    Do(kStop);
    ASSERT_TRUE(Idle()) << "开始钓鱼 " << p.IsEnabled(kStart) << ", 结束钓鱼 " << p.IsEnabled(kStop);
    for (const auto& e : pond->Events()) {
        if (PondProcess::Field(e, "event") != "cast") continue;
        EXPECT_NE("waiting", PondProcess::Field(e, "prev")) << "a cast came before the last one's bobber landed";
    }

    // And the next start fishes as usual.
    const int castsBefore = pond->Count("cast");
    Do(kStart);
    EXPECT_TRUE(WaitUntil([&] { return pond->Count("cast") > castsBefore; }, 30000))
        << "no cast reached the pond after 开始钓鱼";
    Do(kStop);
    EXPECT_TRUE(Idle()) << "开始钓鱼 " << p.IsEnabled(kStart) << ", 结束钓鱼 " << p.IsEnabled(kStop);
    EXPECT_FALSE(p.AnyMessageBox());
}
