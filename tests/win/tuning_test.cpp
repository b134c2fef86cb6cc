// Tuning without a run, as a player does it against pond.exe: "试听" shows the level of a splash
// at once and falls back after it, "自动门限" proposes a threshold between the pond's background
// sound and its splash, and "取色" with one click on the bobber gives bounds whose mask finds
// the bobber and none of the water, for bobbers of several colours (red across hue 0, blue,
// green).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "tests/win/e2e_support.h"
#include "tests/win/panel_driver.h"
#include "vision/bobber_finder.h"
#include "vision/window_capture_win.h"

namespace {

using e2e::WaitUntil;

constexpr int kListen = 1120, kAutoThreshold = 1121, kPickColour = 1122;
constexpr WPARAM kLanguageCommand = 0x0020;  // the system menu's "English" / "中文"
constexpr wchar_t kPondPlace[] = L"--x 780 --y 380 ";
constexpr int kSplashAmp = 20000;
constexpr int kBackgroundAmp = 3000;

int Number(const std::wstring& s) { return s.empty() ? -1 : _wtoi(s.c_str()); }

// With FW_TUNING_SHOTS naming a Windows folder, a picture of the screen goes there as NAME.bmp
// (to look at the panel's texts).
void Shot(const wchar_t* name) {
    wchar_t dir[MAX_PATH] = L"";
    if (GetEnvironmentVariableW(L"FW_TUNING_SHOTS", dir, MAX_PATH) == 0) return;
    EXPECT_TRUE(e2e::SaveScreen(std::wstring(dir) + L"\\" + name + L".bmp"));
}

class Tuning : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string sample = e2e::ReadAsset("config.ini");
        ASSERT_FALSE(sample.empty()) << "assets/config.ini not found (set FW_ASSETS to its folder)";
        p.WriteFile(L"Config.ini", sample);  // threshold 8000, no opening of the mask
    }
    void StartPond(const std::wstring& args) {
        pond = std::make_unique<PondProcess>(kPondPlace + args);
        ASSERT_TRUE(pond->Ok()) << "pond.exe did not start";
    }
    void Do(int id) {
        p.Click(id);
        Sleep(120);
        ASSERT_TRUE(p.Sync());
    }
    void FindAndInitialize() {
        Do(1034);
        ASSERT_TRUE(p.SelectGame(pond->Hwnd())) << "查找魔兽 lists the pond";
        Do(1000);
        ASSERT_TRUE(WaitUntil([&] { return p.IsEnabled(1001) || p.AnyMessageBox(); }, 10000));
        ASSERT_FALSE(p.AnyMessageBox()) << PanelDriver::MessageBoxText(p.WaitForMessageBox(0));
    }
    // The pond casts as if the player pressed '1' in the game.
    void Cast() { SendMessageW(pond->Hwnd(), WM_KEYDOWN, '1', 0); }
    int Level() const { return Number(p.Text(1009)); }

    PanelDriver p;
    std::unique_ptr<PondProcess> pond;
};

}  // namespace

// "试听": levels without a run. A splash of the pond shows above the threshold in 1009 and 1042,
// the status line holds the peak of the last seconds, and the level falls back under the
// threshold once the splash is over. Unticking closes the recording: "-1" in the level boxes
// and the run buttons as they were (no "初始化" yet: both stay disabled).
TEST_F(Tuning, ListenShowsTheSplashAndFallsBack) {
    StartPond(L"--seed 5 --bite-min-ms 1500 --bite-max-ms 1500 --splash-ms 600");
    ASSERT_TRUE(p.Start());
    const int threshold = Number(p.Text(1043));
    ASSERT_EQ(8000, threshold);

    Do(kListen);
    ASSERT_TRUE(p.IsChecked(kListen));
    ASSERT_FALSE(p.AnyMessageBox());
    ASSERT_TRUE(WaitUntil([&] { return p.Text(1032).find(L"试听") != std::wstring::npos; }, 10000))
        << "status: levels arrive";
    EXPECT_LT(Level(), threshold) << "silence before the splash";

    Cast();
    const auto splash = pond->WaitFor("splash", 20000);
    ASSERT_FALSE(splash.empty()) << "the pond splashed";
    const DWORD splashTick = static_cast<DWORD>(PondProcess::IntField(splash, "tick"));
    DWORD seenTick = 0;
    ASSERT_TRUE(WaitUntil([&] {
        if (Level() > threshold) { seenTick = GetTickCount(); return true; }
        return false;
    }, 10000, 2)) << "the splash's level shows in 1009";
    EXPECT_GT(Number(p.Text(1042)), threshold);
    std::printf("[ tuning  ] 试听: splash to level above the threshold in %lu ms (level %d)\n",
                static_cast<unsigned long>(seenTick - splashTick), Level());
    // The peak of the last seconds stays in the status line after the level has fallen back.
    ASSERT_TRUE(WaitUntil([&] { return Level() >= 0 && Level() < threshold; }, 10000))
        << "the level falls back under the threshold after the splash";
    const std::wstring status = p.Text(1032);
    const size_t digits = status.find_last_of(L' ');
    ASSERT_NE(std::wstring::npos, digits) << "status " << std::string(status.begin(), status.end());
    EXPECT_GT(_wtoi(status.c_str() + digits + 1), threshold) << "peak hold keeps the splash";
    Shot(L"listen");

    Do(kListen);  // untick
    EXPECT_FALSE(p.IsChecked(kListen));
    ASSERT_TRUE(WaitUntil([&] { return p.Text(1009) == L"-1"; }, 10000)) << "recording closed";
    EXPECT_EQ(L"-1", p.Text(1042));
    EXPECT_FALSE(p.IsEnabled(1001)) << "closing the listen recording enables no run button";
    EXPECT_FALSE(p.IsEnabled(1002));
    EXPECT_FALSE(p.AnyMessageBox());
}

// "开始钓鱼" while "试听" is ticked takes the recording over (no second device, no message);
// "结束钓鱼" then stops it as always: both boxes "-1" and "开始钓鱼" enabled again.
TEST_F(Tuning, StartTakesTheListenRecordingOverAndStopEndsIt) {
    StartPond(L"--seed 6 --bite-min-ms 60000 --bite-max-ms 60000");
    ASSERT_TRUE(p.Start());
    FindAndInitialize();
    Do(kListen);
    ASSERT_TRUE(WaitUntil([&] { return p.Text(1032).find(L"试听") != std::wstring::npos; }, 10000));
    Do(1001);
    EXPECT_FALSE(p.IsChecked(kListen)) << "the run holds the recording now";
    EXPECT_TRUE(p.IsEnabled(1002));
    EXPECT_FALSE(p.AnyMessageBox()) << "no second start of the device";
    Do(1002);
    ASSERT_TRUE(WaitUntil([&] { return p.IsEnabled(1001) && !p.IsEnabled(1002); }, 10000));
    EXPECT_EQ(L"-1", p.Text(1009));
    EXPECT_FALSE(p.AnyMessageBox());
}

// "自动门限" over the pond's background water sound: a threshold above the background's peak
// and below the splash, written into 1043 and explained in the status line.
TEST_F(Tuning, AutoThresholdLiesBetweenBackgroundAndSplash) {
    StartPond(L"--seed 7 --bg-amp " + std::to_wstring(kBackgroundAmp) +
              L" --splash-amp " + std::to_wstring(kSplashAmp));
    ASSERT_TRUE(p.Start());
    Do(kAutoThreshold);
    EXPECT_FALSE(p.IsEnabled(kAutoThreshold)) << "one measurement at a time";
    ASSERT_TRUE(WaitUntil([&] { return p.Text(1032).find(L"→") != std::wstring::npos; }, 20000))
        << "the measurement ends";
    const std::wstring status = p.Text(1032);
    const int proposed = Number(p.Text(1043));
    int background = -1, shown = -1;
    ASSERT_EQ(2, swscanf(status.c_str(), L"背景 %d → 门限 %d", &background, &shown));
    std::printf("[ tuning  ] 自动门限: background %d -> threshold %d (pond background %d, splash %d)\n",
                background, proposed, kBackgroundAmp, kSplashAmp);
    EXPECT_EQ(shown, proposed);
    Shot(L"auto-threshold");

    // The system menu's "English": the tuning captions and the text still in the status line
    // change at once, with the same numbers; "中文" brings back exactly the Chinese.
    p.SysCommand(kLanguageCommand);
    ASSERT_TRUE(p.Sync());
    EXPECT_EQ(L"Listen", p.Text(kListen));
    EXPECT_EQ(L"Auto level", p.Text(kAutoThreshold));
    EXPECT_EQ(L"Pick", p.Text(kPickColour));
    EXPECT_EQ(L"Noise " + std::to_wstring(background) + L" → limit " + std::to_wstring(shown), p.Text(1032));
    Shot(L"auto-threshold-english");
    p.SysCommand(kLanguageCommand);
    ASSERT_TRUE(p.Sync());
    EXPECT_EQ(L"试听", p.Text(kListen));
    EXPECT_EQ(L"自动门限", p.Text(kAutoThreshold));
    EXPECT_EQ(L"取色", p.Text(kPickColour));
    EXPECT_EQ(status, p.Text(1032));
    EXPECT_GT(background, 0) << "the background was heard";
    EXPECT_GT(proposed, kBackgroundAmp);
    EXPECT_GT(proposed, background);
    EXPECT_LT(proposed, kSplashAmp);
    EXPECT_TRUE(p.IsEnabled(kAutoThreshold));
    // The recording it opened for itself closes again.
    ASSERT_TRUE(WaitUntil([&] { return p.Text(1009) == L"-1"; }, 10000));
    EXPECT_FALSE(p.IsEnabled(1001));
    EXPECT_FALSE(p.AnyMessageBox());
}

// "取色" before "初始化" says what to do first.
TEST_F(Tuning, PickColourNeedsTheInitialisedGameWindow) {
    ASSERT_TRUE(p.Start());
    p.Click(kPickColour);
    HWND box = p.WaitForMessageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_NE(std::wstring::npos, PanelDriver::MessageBoxText(box).find(L"初始化"));
    ASSERT_TRUE(p.Answer(box));
}

struct BobberColour { const wchar_t* name; const wchar_t* rgb; bool wraps; };
class PickColour : public Tuning, public ::testing::WithParamInterface<BobberColour> {};

namespace {

HWND PickWindow() { return FindWindowW(L"FenwaterPickColour", nullptr); }

// White pixels the screen shows inside a frame control (its one-pixel border left out).
int WhitePixelsIn(HWND frame) {
    RECT r;
    GetWindowRect(frame, &r);
    const int w = r.right - r.left - 2, h = r.bottom - r.top - 2;
    if (w <= 0 || h <= 0) return -1;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left + 1, r.top + 1, SRCCOPY);
    int white = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = GetPixel(mem, x, y);
            if (GetRValue(c) > 200 && GetGValue(c) > 200 && GetBValue(c) > 200) ++white;
        }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return white;
}

void ClickAt(int sx, int sy) {
    SetCursorPos(sx, sy);
    Sleep(50);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

// A click on the open pick picture at the screen point (sx, sy); back once the picture has
// closed and the status line shows the bounds, with the cursor out of the way.
void PickAt(const PanelDriver& p, int sx, int sy) {
    ClickAt(sx, sy);
    ASSERT_TRUE(WaitUntil([&] { return PickWindow() == nullptr; }, 10000)) << "the overlay closes after the pick";
    ASSERT_TRUE(WaitUntil([&] { return p.Text(1032).rfind(L"取色 H", 0) == 0; }, 10000));
    SetCursorPos(5, 5);
}

// The six colour bounds and the four margins as the panel shows them (no opening of the mask,
// as in the sample settings).
void ReadPanelBounds(const PanelDriver& p, FishingSettings& s) {
    s.m_iColorL = p.SliderPos(1015); s.m_iColorH = p.SliderPos(1016);
    s.m_iSL = p.SliderPos(1020); s.m_iSH = p.SliderPos(1021);
    s.m_iVL = p.SliderPos(1018); s.m_iVH = p.SliderPos(1019);
    s.m_iDE = 0;
    s.m_iCropL = Number(p.Text(1011)); s.m_iCropT = Number(p.Text(1012));
    s.m_iCropR = Number(p.Text(1013)); s.m_iCropB = Number(p.Text(1014));
}

// The colour mask of `s` on a fresh picture of the game's capture area, taken from `source` as
// Fenwater takes it, and where the screen point (sx, sy) lies in that picture.
void MaskOfCaptureArea(HWND game, const FishingSettings& s, PictureSource source, int sx, int sy, cv::Mat* mask,
                       cv::Point* at) {
    RECT wr;
    ASSERT_TRUE(GetWindowRect(game, &wr));
    const GameRect rc{wr.left, wr.top, wr.right, wr.bottom};
    const CaptureArea area = ComputeCaptureArea(rc, s.m_iCropL, s.m_iCropT, s.m_iCropR, s.m_iCropB);
    CaptureSet images(rc, area.width, area.height, source);
    ASSERT_EQ(CaptureStatus::Ok, CaptureGameWindow(images, game, CaptureKind::AfterCast, s, BobberBox{}));
    *mask = BuildColourMask(images.m_pImgAfterCast, 1, s);
    *at = cv::Point(sx - wr.left - s.m_iCropL, sy - wr.top - s.m_iCropT);
}

}  // namespace

// One click on the pond's bobber: the six colour sliders get bounds whose mask, on a fresh
// picture of the pond's capture area, finds the bobber and nothing of the water.
TEST_P(PickColour, ClickOnTheBobberGivesAMaskOfTheBobberAlone) {
    const BobberColour c = GetParam();
    StartPond(std::wstring(L"--seed 9 --distractors 0 --bite-min-ms 120000 --bite-max-ms 120000 --colour ") + c.rgb);
    ASSERT_TRUE(p.Start());
    FindAndInitialize();
    Cast();
    const auto bobber = pond->WaitFor("bobber", 10000);
    ASSERT_FALSE(bobber.empty());
    const int sx = static_cast<int>(PondProcess::IntField(bobber, "sx"));
    const int sy = static_cast<int>(PondProcess::IntField(bobber, "sy"));

    p.Click(kPickColour);
    ASSERT_TRUE(WaitUntil([&] { return PickWindow() && IsWindowVisible(PickWindow()); }, 10000))
        << "the overlay over the capture area opens";
    ASSERT_NE(std::wstring::npos, p.Text(1032).find(L"点击鱼漂"));
    ASSERT_NO_FATAL_FAILURE(PickAt(p, sx, sy));

    FishingSettings s;
    ReadPanelBounds(p, s);
    std::printf("[ tuning  ] 取色 %ls: H %d-%d S %d-%d V %d-%d\n", c.name, int(s.m_iColorL), int(s.m_iColorH),
                int(s.m_iSL), int(s.m_iSH), int(s.m_iVL), int(s.m_iVH));
    EXPECT_EQ(c.wraps, s.m_iColorL > s.m_iColorH);

    // A picture of the capture area as Fenwater takes it, with the panel's margins.
    cv::Mat mask;
    cv::Point at;
    ASSERT_NO_FATAL_FAILURE(MaskOfCaptureArea(pond->Hwnd(), s, PictureSource::Window, sx, sy, &mask, &at));
    int onBobber = 0, onWater = 0;
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x) {
            if (!mask.at<uchar>(y, x)) continue;
            if (std::abs(x - at.x) <= 10 && std::abs(y - at.y) <= 10) ++onBobber;  // body, bobbing, quill
            else ++onWater;
        }
    EXPECT_GE(onBobber, 30) << "the bobber (radius 5) stands out";
    EXPECT_EQ(0, onWater) << "nothing of the water";
    EXPECT_FALSE(p.AnyMessageBox());

    // "测试鱼漂" between runs: the mask frame follows the picture and the sliders live. The bobber
    // shows white; a brightness ceiling of 0 leaves the frame black.
    p.SetChecked(1030, true);
    const HWND frame = p.Item(1006);
    EXPECT_TRUE(WaitUntil([&] { return WhitePixelsIn(frame) > 0; }, 10000)) << "the live mask shows the bobber";
    // A picture of the panel after the pick, for the read-me (FW_TUNING_SHOT names a BMP file).
    wchar_t shot[MAX_PATH] = L"";
    if (c.wraps && GetEnvironmentVariableW(L"FW_TUNING_SHOT", shot, MAX_PATH) > 0) {
        EXPECT_TRUE(e2e::SaveScreen(shot));
    }
    p.DragSlider(1019, 0);
    EXPECT_TRUE(WaitUntil([&] { return WhitePixelsIn(frame) == 0; }, 10000)) << "a slider move shows at once";
    p.DragSlider(1019, 255);
    EXPECT_TRUE(WaitUntil([&] { return WhitePixelsIn(frame) > 0; }, 10000));
    EXPECT_FALSE(p.AnyMessageBox());
}

INSTANTIATE_TEST_SUITE_P(
    Colours, PickColour,
    ::testing::Values(BobberColour{L"crimson", L"230,30,38", true}, BobberColour{L"blue", L"40,80,230", false},
                      BobberColour{L"green", L"40,200,60", false}),
    [](const ::testing::TestParamInfo<BobberColour>& i) {
        const std::wstring n = i.param.name;
        return std::string(n.begin(), n.end());
    });

// "取色" and the live mask take their pictures where "初始化" did. A game that only the screen
// shows (pond --black-dc 1: its window's own picture is black): the automatic "初始化" chooses the
// screen, the pick picture shows the pond, a click on the bobber gives bounds whose mask finds
// it, and "测试鱼漂" shows it live. A run's start closes an open pick picture (its loot clicks
// would land on it), and during the run "取色" is refused with a word in the status line.
TEST_F(Tuning, PickColourFollowsTheScreenSourceAndWaitsForTheRunToEnd) {
    StartPond(L"--seed 9 --distractors 0 --bite-min-ms 120000 --bite-max-ms 120000 --black-dc 1");
    ASSERT_TRUE(p.Start());
    FindAndInitialize();
    ASSERT_NE(std::wstring::npos, p.Text(1032).find(L"屏幕截图")) << "the automatic 初始化 chose the screen";
    Cast();
    const auto bobber = pond->WaitFor("bobber", 10000);
    ASSERT_FALSE(bobber.empty());
    const int sx = static_cast<int>(PondProcess::IntField(bobber, "sx"));
    const int sy = static_cast<int>(PondProcess::IntField(bobber, "sy"));

    p.Click(kPickColour);
    ASSERT_TRUE(WaitUntil([&] { return PickWindow() && IsWindowVisible(PickWindow()); }, 10000));
    ASSERT_TRUE(p.Sync());
    // What the picture shows, read from the screen where it lies: the pond's water, not black.
    RECT pr;
    ASSERT_TRUE(GetWindowRect(PickWindow(), &pr));
    CaptureSet onScreen(GameRect{pr.left, pr.top, pr.right, pr.bottom}, pr.right - pr.left, pr.bottom - pr.top,
                        PictureSource::Screen);
    FishingSettings none;  // the whole window: no margins
    none.m_iCropL = 0; none.m_iCropT = 0; none.m_iCropR = 0; none.m_iCropB = 0;
    ASSERT_TRUE(WaitUntil([&] {
        if (CaptureGameWindow(onScreen, PickWindow(), CaptureKind::AfterCast, none, BobberBox{}) != CaptureStatus::Ok)
            return false;
        const cv::Scalar m = cv::mean(onScreen.m_pImgAfterCast);
        return m[0] + m[1] + m[2] > 60;  // black is 0; the pond's water is far brighter
    }, 10000)) << "the pick picture shows the pond";
    ASSERT_NO_FATAL_FAILURE(PickAt(p, sx, sy));

    // The bounds find the bobber on the screen picture of the capture area.
    FishingSettings s;
    ReadPanelBounds(p, s);
    cv::Mat mask;
    cv::Point at;
    ASSERT_NO_FATAL_FAILURE(MaskOfCaptureArea(pond->Hwnd(), s, PictureSource::Screen, sx, sy, &mask, &at));
    int onBobber = 0;
    for (int y = std::max(0, at.y - 10); y <= std::min(mask.rows - 1, at.y + 10); ++y)
        for (int x = std::max(0, at.x - 10); x <= std::min(mask.cols - 1, at.x + 10); ++x)
            if (mask.at<uchar>(y, x)) ++onBobber;
    EXPECT_GE(onBobber, 30) << "the bounds of the click find the bobber";

    // The live mask of "测试鱼漂" from the screen too.
    p.SetChecked(1030, true);
    EXPECT_TRUE(WaitUntil([&] { return WhitePixelsIn(p.Item(1006)) > 0; }, 10000)) << "the live mask shows the bobber";
    p.SetChecked(1030, false);

    // An open pick picture closes when a run starts; during the run "取色" is refused.
    p.Click(kPickColour);
    ASSERT_TRUE(WaitUntil([&] { return PickWindow() && IsWindowVisible(PickWindow()); }, 10000));
    p.Click(1001);
    ASSERT_TRUE(WaitUntil([&] { return PickWindow() == nullptr; }, 10000)) << "the run's start closes the picture";
    ASSERT_TRUE(WaitUntil([&] { return p.IsEnabled(1002); }, 10000)) << "the run started";
    p.Click(kPickColour);
    ASSERT_TRUE(p.Sync());
    EXPECT_EQ(L"取色：钓鱼时不能取色，请先结束钓鱼", p.Text(1032));
    EXPECT_EQ(nullptr, PickWindow());
    p.Click(1002);
    EXPECT_TRUE(WaitUntil([&] { return p.IsEnabled(1001) && !p.IsEnabled(1002); }, 10000)) << "the run stopped";
    EXPECT_FALSE(p.AnyMessageBox());
}
