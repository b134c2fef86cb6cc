// Fishing from end to end, as a player does it: pond.exe (the stand-in game) runs with its
// event log, the real Fenwater.exe gets its settings from the shipped sample file, finds the
// pond, initialises and fishes. What the pond saw (casts, bobbers, splashes, clicks with their
// button and modifiers, catches) is then held against the panel's counters.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/win/e2e_support.h"
#include "tests/win/panel_driver.h"

namespace {

using e2e::WaitUntil;

// The pond sits right of and below the panel, so the panel never covers the water.
constexpr wchar_t kPondPlace[] = L"--x 780 --y 380 ";
// Bites come 3.6 to 5.5 s after the cast: after Fenwater's earliest search (3 s) has had time to
// find the bobber, and soon enough that a scenario of a few casts takes well under a minute.
constexpr wchar_t kQuickBites[] = L"--bite-min-ms 3600 --bite-max-ms 5500 ";

int Number(const std::wstring& s) { return s.empty() ? -1 : _wtoi(s.c_str()); }

class E2eFishing : public ::testing::Test {
protected:
    void SetUp() override {
        sample_ = e2e::ReadAsset("config.ini");
        ASSERT_FALSE(sample_.empty()) << "assets/config.ini not found (set FW_ASSETS to its folder)";
        const std::string chime = e2e::ReadAsset("Round.wav");
        ASSERT_FALSE(chime.empty()) << "assets/Round.wav not found";
        p.WriteFile(L"Round.wav", chime);  // the player keeps it beside the program
    }
    void StartPond(const std::wstring& args) {
        pond = std::make_unique<PondProcess>(kPondPlace + args);
        ASSERT_TRUE(pond->Ok()) << "pond.exe did not start";
    }
    // Clicks and returns once the panel has handled the click.
    void Do(int id) {
        p.Click(id);
        ASSERT_TRUE(p.Sync());
    }
    void FindAndInitialize(const wchar_t* status = L"460*373") {
        Do(1034);
        // Choose the pond's entry (windows of that title left by other tests would be listed too).
        ASSERT_TRUE(p.SelectGame(pond->Hwnd())) << "查找魔兽 lists the pond";
        Do(1000);
        ASSERT_TRUE(WaitUntil([&] { return p.IsEnabled(1001) || p.AnyMessageBox(); }, 10000));
        ASSERT_FALSE(p.AnyMessageBox()) << PanelDriver::MessageBoxText(p.WaitForMessageBox(0));
        ASSERT_EQ(status, p.Text(1032));
    }
    bool Idle(DWORD ms = 5000) {
        return WaitUntil([&] { return p.IsEnabled(1001) && !p.IsEnabled(1002); }, ms);
    }
    int Counter(int id) const { return Number(p.Text(id)); }

    std::string sample_;
    PanelDriver p;
    std::unique_ptr<PondProcess> pond;
};

std::string Describe(const PondProcess::Event& e) {
    const std::string ev = PondProcess::Field(e, "event");
    if (ev == "key") return "key " + PondProcess::Field(e, "key");
    if (ev == "click") return "click " + PondProcess::Field(e, "button");
    if (ev == "bait_click") return "bait_click " + PondProcess::Field(e, "which");
    return ev;
}

}  // namespace

// The whole road: LoadConfig of the sample settings through the open dialog, "Auto鱼饵" on,
// bait keys in their order before the first cast, then several casts in which every splash is
// looted on the bobber with SHIFT + right click, counters that match the pond's log, and
// "结束钓鱼" bringing "-1" into the level boxes; "显示鱼漂" shows the bobber patch meanwhile.
// Quiet water sound under the threshold plays all the time, and three lily-pad flowers of the
// bobber's colour float in the fishing area.
TEST_F(E2eFishing, SampleSettingsBaitThenEverySplashLooted) {
    constexpr int kCatches = 3;
    p.WriteFile(L"pond.ini", sample_);
    StartPond(std::wstring(L"--seed 11 --bg-amp 3000 ") + kQuickBites);
    ASSERT_TRUE(p.Start()) << "the panel did not show";

    // No Config.ini beside the program yet: the player loads the sample through the dialog.
    p.Click(1007);
    HWND dlg = p.WaitForFileDialog();
    ASSERT_NE(nullptr, dlg) << "LoadConfig opens the file dialog";
    ASSERT_TRUE(p.ChooseFile(dlg, L"pond.ini"));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dlg) || !IsWindowVisible(dlg); }, 10000));
    ASSERT_TRUE(p.Sync());
    EXPECT_FALSE(p.AnyMessageBox());
    EXPECT_EQ(12, p.SliderPos(1016)) << "colour high";
    EXPECT_EQ(120, p.SliderPos(1020)) << "saturation low";
    EXPECT_EQ(L"8000", p.Text(1043));
    EXPECT_EQ(3, p.ComboSelection(1047)) << "loot key SHIFT + right";
    ASSERT_TRUE(p.IsChecked(1028)) << "Auto鱼饵 is on by default";
    p.SetChecked(1029, true);  // "显示鱼漂": the patch and its mask shown while listening

    FindAndInitialize();
    const DWORD started = GetTickCount();
    Do(1001);
    ASSERT_FALSE(p.IsEnabled(1001));
    ASSERT_TRUE(p.IsEnabled(1002));

    // Several casts; a picture of panel and pond once the counters are above zero (only when
    // asked: FW_E2E_SHOT names a BMP file).
    wchar_t shot[MAX_PATH] = L"";
    const bool wantShot = GetEnvironmentVariableW(L"FW_E2E_SHOT", shot, MAX_PATH) > 0;
    bool shotTaken = false;
    ASSERT_TRUE(WaitUntil([&] {
        if (wantShot && !shotTaken && Counter(1023) >= 2) {
            // In the listen state of the next cast: the bobber is out.
            const int n = pond->Count("cast");
            if (!pond->WaitFor("bobber", 6000, n - 1).empty()) Sleep(3300);
            shotTaken = e2e::SaveScreen(shot);
        }
        return Counter(1023) >= kCatches;
    }, 120000, 100)) << "成功 reached " << kCatches << "; it shows " << Counter(1023);
    // The next splash comes 3.6 s after the next cast at the earliest; stop well before it.
    Do(1002);
    const DWORD stopped = GetTickCount();
    ASSERT_TRUE(Idle()) << "the recording closed";
    EXPECT_EQ(L"-1", p.Text(1009));
    EXPECT_EQ(L"-1", p.Text(1042));
    EXPECT_FALSE(p.AnyMessageBox());

    const auto events = pond->Events();
    // Bait before the first cast: '2', '0', click on the bait, click on the confirm button, '0',
    // '3', and only then the cast key.
    std::vector<std::string> before;
    for (const auto& e : events) {
        const std::string ev = PondProcess::Field(e, "event");
        if (ev != "key" && ev != "click" && ev != "bait_click") continue;
        if (static_cast<DWORD>(PondProcess::IntField(e, "tick")) - started > 0x7FFFFFFFu) continue;  // before the run
        before.push_back(Describe(e));
        if (before.back() == "key 1") break;
    }
    const std::vector<std::string> expected = {"key 2",      "key 0",         "click left", "bait_click bait",
                                               "click left", "bait_click confirm", "key 0", "key 3", "key 1"};
    EXPECT_EQ(expected, before);

    // Every splash the pond played during the run was looted on the bobber with the configured
    // key and modifier; no click went anywhere else.
    const auto casts = e2e::CastsOf(events);
    ASSERT_GE(static_cast<int>(casts.size()), kCatches);
    int caught = 0, splashes = 0, escaped = 0, noBobber = 0;
    for (const auto& [n, c] : casts) {
        EXPECT_EQ(0, c.misses) << "cast " << n;
        if (c.splash && c.splashTick - stopped > 0x7FFFFFFFu) {  // splash before the stop
            ++splashes;
            EXPECT_TRUE(c.caught) << "the splash of cast " << n << " was not looted";
        }
        if (c.caught) {
            ++caught;
            EXPECT_EQ("right", c.lootButton) << n;
            EXPECT_EQ("SHIFT", c.lootMods) << n;
            EXPECT_GE(c.catchTick - c.splashTick, 100u) << "the loot click waits 100 ms after hearing";
            std::printf("[ cast %d   ] splash -> loot click %lu ms, %.1f px from the bobber's centre\n", n,
                        static_cast<unsigned long>(c.catchTick - c.splashTick), c.catchDist);
        }
        escaped += c.escaped && !c.caught;
        noBobber += !c.bobber && n != casts.rbegin()->first;
    }
    EXPECT_EQ(splashes, caught);
    // The counters agree with the pond: one cast each time it saw '1', a success per catch, and
    // with every bite looted neither failures nor anomalies.
    EXPECT_EQ(static_cast<int>(casts.size()), pond->Count("cast"));
    EXPECT_EQ(pond->Count("cast"), Counter(1022));
    EXPECT_EQ(caught, Counter(1023));
    EXPECT_EQ(escaped, Counter(1024));
    EXPECT_EQ(noBobber, Counter(1025));
    EXPECT_EQ(0, Counter(1024));
    EXPECT_EQ(0, Counter(1025));
    if (wantShot) {
        EXPECT_TRUE(shotTaken) << "screenshot";
    }
}

// The pond changes its whole picture once its second cast has ended. The next before-cast
// picture differs from the reference: "异常关WOW" is ticked, so the pond gets WM_CLOSE, the
// panel says "Screen change!", and the run ends with the counters as they stood. This time the
// player copied the sample beside the program as Config.ini, read at start-up.
TEST_F(E2eFishing, ScenerySwapEndsTheRunAndClosesThePond) {
    p.WriteFile(L"Config.ini", sample_);
    StartPond(std::wstring(L"--seed 5 --change-after-casts 2 ") + kQuickBites);
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(L"8000", p.Text(1043)) << "the sample was read at start-up";
    p.SetChecked(1028, false);  // no bait: the first cast comes once the water has been watched (3 s at most)
    p.SetChecked(1045, true);
    FindAndInitialize();
    Do(1001);

    EXPECT_FALSE(pond->WaitFor("close", 60000).empty()) << "the pond got WM_CLOSE";
    HWND box = p.WaitForMessageBox(10000);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"Screen change!", PanelDriver::MessageBoxText(box));
    const std::wstring values = p.Text(1032);
    EXPECT_EQ(L'[', values.empty() ? L' ' : values[0]) << "the comparison values of the changed picture";
    EXPECT_TRUE(p.Answer(box));
    EXPECT_TRUE(Idle()) << "the run ended and the recording closed";
    EXPECT_FALSE(pond->WaitFor("exit", 10000).empty()) << "the pond closed";

    const auto events = pond->Events();
    bool changed = false;
    for (const auto& e : events) {
        const std::string ev = PondProcess::Field(e, "event");
        if (ev == "scene_change") changed = true;
        else if (changed) {
            EXPECT_TRUE(ev == "close" || ev == "exit") << "after the change: " << Describe(e);
        }
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(2, pond->Count("cast"));
    EXPECT_EQ(2, pond->Count("catch"));
    EXPECT_EQ(2, Counter(1022));
    EXPECT_EQ(2, Counter(1023));
    EXPECT_EQ(0, Counter(1024));
    EXPECT_EQ(0, Counter(1025));
    // The status line held the four comparison values of the changed picture while the message
    // was up (checked above); once the run has ended it sums the run up.
    const std::wstring status = p.Text(1032);
    EXPECT_EQ(0u, status.find(L"翻页2 成功2 100% ")) << "the run sums up in the status line";
}

// Moving the pond's window while Fenwater listens for the bite: the next capture stops the run
// and disables both run buttons, which stay off after the recording's close (a new "初始化" is
// needed); the bite that comes later is not looted and no input reaches the pond after the move.
TEST_F(E2eFishing, MovingThePondWhileListeningStopsTheRun) {
    p.WriteFile(L"Config.ini", sample_);
    StartPond(L"--seed 3 --bite-min-ms 8000 --bite-max-ms 8000 ");
    ASSERT_TRUE(p.Start());
    p.SetChecked(1028, false);
    FindAndInitialize();
    Do(1001);
    const auto cast = pond->WaitFor("cast", 20000);
    ASSERT_FALSE(cast.empty());
    ASSERT_FALSE(pond->WaitFor("bobber", 5000).empty());
    // Fenwater looks for the bobber from 3 s after the cast: at 4.5 s it listens.
    const DWORD castTick = static_cast<DWORD>(PondProcess::IntField(cast, "tick"));
    while (GetTickCount() - castTick < 4500) Sleep(20);
    ASSERT_TRUE(p.IsEnabled(1002)) << "still fishing";

    RECT rc{};
    GetWindowRect(pond->Hwnd(), &rc);
    const DWORD moved = GetTickCount();
    SetWindowPos(pond->Hwnd(), nullptr, rc.left + 6, rc.top + 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    bool bothOff = false;
    ASSERT_TRUE(WaitUntil([&] {
        const bool start = p.IsEnabled(1001), stop = p.IsEnabled(1002);
        bothOff = bothOff || (!start && !stop);
        return !stop;
    }, 20000, 1)) << "the run stopped";
    EXPECT_TRUE(bothOff) << "both run buttons were disabled";
    EXPECT_TRUE(WaitUntil([&] { return p.Text(1009) == L"-1" && p.Text(1042) == L"-1"; }, 20000) && p.Sync())
        << "the recording closed";
    EXPECT_FALSE(p.IsEnabled(1001)) << "开始钓鱼 waits for a new 初始化";
    EXPECT_FALSE(p.IsEnabled(1002));

    // The splash comes at 8 s; its bite window ends 2 s later without a catch.
    EXPECT_FALSE(pond->WaitFor("escape", 15000).empty());
    for (const auto& e : pond->Events()) {
        const std::string ev = PondProcess::Field(e, "event");
        const DWORD t = static_cast<DWORD>(PondProcess::IntField(e, "tick"));
        if ((ev == "key" || ev == "click") && t - moved < 0x7FFFFFFFu)
            ADD_FAILURE() << Describe(e) << " at +" << (t - moved) << " ms after the move";
    }
    EXPECT_EQ(1, pond->Count("cast"));
    EXPECT_EQ(0, pond->Count("catch"));
    EXPECT_EQ(1, Counter(1022));
    EXPECT_EQ(0, Counter(1023));
    EXPECT_EQ(0, Counter(1024));
    EXPECT_EQ(0, Counter(1025));
}

// A game whose window DC shows nothing (pond --black-dc 1: the window titled 魔兽世界 stays
// hidden, so copying its DC gives nothing, while an untitled window shows the water exactly at
// its place). Forced to the window, "初始化" refuses with a message naming the picture source and
// leaves 开始钓鱼 off; on automatic it takes the screen, says so in the status line, and fishing
// from the screen catches the splashes on the bobber.
TEST_F(E2eFishing, BlackWindowDcFishesFromTheScreen) {
    p.WriteFile(L"Config.ini", e2e::WithKey(e2e::WithKey(sample_, "m_iWaitTime", "500"), "CaptureSource", "1"));
    StartPond(std::wstring(L"--seed 21 --bg-amp 3000 --black-dc 1 ") + kQuickBites);
    ASSERT_TRUE(p.Start()) << "the panel did not show";
    p.SetChecked(1028, false);  // no bait: straight to the casts
    ASSERT_EQ(3, p.ComboCount(1161));
    EXPECT_EQ(L"自动", p.ComboText(1161, 0));
    EXPECT_EQ(L"窗口", p.ComboText(1161, 1));
    EXPECT_EQ(L"屏幕", p.ComboText(1161, 2));
    EXPECT_EQ(1, p.ComboSelection(1161)) << "CaptureSource=1 from Config.ini";

    Do(1034);
    Do(1000);
    HWND box = p.WaitForMessageBox();
    ASSERT_NE(nullptr, box) << "a black window picture is reported";
    EXPECT_NE(std::wstring::npos, PanelDriver::MessageBoxText(box).find(L"截图来源")) << PanelDriver::MessageBoxText(box).size();
    ASSERT_TRUE(p.Answer(box));
    EXPECT_FALSE(p.IsEnabled(1001)) << "no fishing blind";

    p.SelectCombo(1161, 0);  // automatic
    ASSERT_TRUE(p.Sync());
    FindAndInitialize(L"460*373 屏幕截图");
    Do(1001);
    ASSERT_TRUE(WaitUntil([&] { return Counter(1023) >= 2; }, 90000, 100))
        << "成功 reached 2; it shows " << Counter(1023) << ", 异常 " << Counter(1025);
    Do(1002);
    ASSERT_TRUE(Idle()) << "the recording closed";
    EXPECT_FALSE(p.AnyMessageBox());

    int caught = 0;
    for (const auto& [n, c] : e2e::CastsOf(pond->Events())) {
        if (!c.caught) continue;
        ++caught;
        EXPECT_EQ("right", c.lootButton) << "cast " << n;
        EXPECT_EQ("SHIFT", c.lootMods) << "cast " << n;
        EXPECT_LE(c.catchDist, 9.0) << "cast " << n << " clicked on the bobber";
    }
    EXPECT_GE(caught, 2);
    EXPECT_EQ(caught, Counter(1023));
}
