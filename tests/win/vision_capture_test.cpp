#include <gtest/gtest.h>
#include <windows.h>

#include <winternl.h>  // PEB, for the GDI handle table under Wine

#include <functional>
#include <memory>
#include <thread>

#include "tests/win/vision_test_window.h"
#include "vision/bobber_finder.h"
#include "vision/picture_check.h"
#include "vision/window_capture_win.h"

namespace {
using vision_test::TestGameWindow;

// Number of pixels of image that differ from the window's colours at window-relative offset
// (ox, oy); the first difference goes to the failure message.
int Mismatches(const cv::Mat& image, const TestGameWindow& w, int ox, int oy, std::string* first) {
    int bad = 0;
    for (int y = 0; y < image.rows; ++y)
        for (int x = 0; x < image.cols; ++x) {
            const cv::Vec4b p = image.at<cv::Vec4b>(y, x);
            const uint32_t got = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
            const uint32_t want = w.ColourAt(ox + x, oy + y);
            if (got != want && bad++ == 0 && first) {
                char buf[128];
                std::snprintf(buf, sizeof buf, "at (%d,%d): got %06X want %06X", x, y, got, want);
                *first = buf;
            }
        }
    return bad;
}

// Retries cond (pumping this thread's messages) until it holds, for up to 10 s.
bool WaitFor(const std::function<bool()>& cond) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (cond()) return true;
        if (GetTickCount() - start > 10000) return false;
        TestGameWindow::Pump();
    }
}

class VisionCapture : public testing::Test {
protected:
    // Marks every picture of the set with one colour, so a copy into any of them shows.
    static void Mark(CaptureSet& set) {
        for (int k = -1; k <= 2; ++k) set.Image(k)->setTo(kMark);
    }
    static bool StillMarked(CaptureSet& set) {
        for (int k = -1; k <= 2; ++k) {
            const cv::Mat marked(set.Image(k)->size(), CV_8UC4, kMark);
            if (cv::norm(*set.Image(k), marked, cv::NORM_INF) != 0) return false;
        }
        return true;
    }
    static inline const cv::Scalar kMark{1, 2, 3, 4};

    FishingSettings s;  // start margins 120, 60, 140, 120
    WindowCapture capture{s};
    BobberState bobber;
};

TEST_F(VisionCapture, InitializeResizesWithoutMovingAndTakesTheReference) {
    TestGameWindow game(100, 80, 500, 400);
    const InitResult r = capture.InitializeCapture(game.hwnd());
    ASSERT_TRUE(r.ok()) << std::string(r.message.begin(), r.message.end());
    EXPECT_EQ(L"460*373", r.statusText);
    EXPECT_EQ(200, r.cropB);
    EXPECT_EQ(200, static_cast<int>(s.m_iCropB));
    RECT rc;
    GetWindowRect(game.hwnd(), &rc);
    EXPECT_EQ(100, rc.left);
    EXPECT_EQ(80, rc.top);
    EXPECT_EQ(460, rc.right - rc.left);
    EXPECT_EQ(373, rc.bottom - rc.top);

    const auto set = capture.CurrentImages();
    ASSERT_TRUE(set);
    EXPECT_EQ((GameRect{100, 80, 560, 453}), set->m_rcGame);
    for (const cv::Mat* m : {&set->m_pImgReference, &set->m_pImgBeforeCast, &set->m_pImgAfterCast}) {
        EXPECT_EQ(CV_8UC4, m->type());
        EXPECT_EQ(cv::Size(200, 113), m->size());
    }
    EXPECT_EQ(cv::Size(20, 20), set->m_pImgPatch.size());
    game.Repaint();  // the resize repainted the window; the reference was taken after it
    std::string first;
    EXPECT_EQ(0, Mismatches(set->m_pImgReference, game, 120, 60, &first)) << first;
}

TEST_F(VisionCapture, EveryKindCapturesItsPicture) {
    TestGameWindow game(40, 30, 460, 373);
    ASSERT_TRUE(capture.InitializeCapture(game.hwnd()).ok());
    game.Repaint();
    auto set = capture.CurrentImages();
    CaptureRun run = capture.BeginRun([&] { return game.hwnd(); }, bobber.m_rcBobber);
    ASSERT_TRUE(run.Ready());
    std::string first;
    for (int kind : {CaptureKind::BeforeCast, CaptureKind::AfterCast, CaptureKind::Reference}) {
        set->Image(kind)->setTo(cv::Scalar::all(0));
        ASSERT_EQ(CaptureStatus::Ok, run.CaptureGameWindow(kind));
        EXPECT_EQ(0, Mismatches(*set->Image(kind), game, 120, 60, &first)) << "kind " << kind << " " << first;
    }
    // The patch at the box (90, 40, 110, 60) is the block at (m_iCropL + 90, m_iCropT + 40).
    bobber.m_rcBobber.left = 90; bobber.m_rcBobber.top = 40;
    bobber.m_rcBobber.right = 110; bobber.m_rcBobber.bottom = 60;
    ASSERT_EQ(CaptureStatus::Ok, run.CaptureGameWindow(CaptureKind::Patch));
    EXPECT_EQ(0, Mismatches(set->m_pImgPatch, game, 210, 100, &first)) << first;

    // A kind outside -1..2 changes no picture.
    std::vector<cv::Mat> before;
    for (int k = -1; k <= 2; ++k) before.push_back(set->Image(k)->clone());
    game.SetDisc({150, 100, 30});
    EXPECT_EQ(CaptureStatus::Ok, run.CaptureGameWindow(3));
    EXPECT_EQ(CaptureStatus::Ok, run.CaptureGameWindow(-2));
    for (int k = -1; k <= 2; ++k) EXPECT_EQ(0, cv::norm(before[k + 1], *set->Image(k), cv::NORM_INF)) << k;
}

TEST_F(VisionCapture, NoWindowAndTooSmallWindowAreRefusedAndChangeNoPicture) {
    s.m_iCropB = 120;
    InitResult r = capture.InitializeCapture(nullptr);
    EXPECT_EQ(InitStatus::NoWindow, r.status);
    EXPECT_EQ(std::wstring(L"没有找到魔兽世界，请先启动魔兽世界。"), r.message);
    EXPECT_EQ(120, static_cast<int>(s.m_iCropB));
    EXPECT_FALSE(capture.CurrentImages());

    TestGameWindow game(10, 10, 460, 373);
    ASSERT_TRUE(capture.InitializeCapture(game.hwnd()).ok());
    const auto good = capture.CurrentImages();

    // The player resized the game meanwhile; the refused initialisation gives it that size back
    // and leaves the settings alone.
    SetWindowPos(game.hwnd(), nullptr, 30, 40, 600, 450, SWP_NOZORDER | SWP_NOACTIVATE);
    s.m_iCropL = 320;  // 460 - 320 - 140 = 0 pixels wide
    s.m_iCropB = 77;
    r = capture.InitializeCapture(game.hwnd());
    EXPECT_EQ(InitStatus::TooSmall, r.status);
    EXPECT_NE(std::wstring::npos, r.message.find(L"边缘裁剪")) << "the message names the margins";
    EXPECT_EQ(L"460*373", r.statusText);
    EXPECT_EQ(good, capture.CurrentImages());
    EXPECT_EQ(77, static_cast<int>(s.m_iCropB));
    RECT rc{};
    GetWindowRect(game.hwnd(), &rc);
    EXPECT_EQ(30, rc.left);
    EXPECT_EQ(40, rc.top);
    EXPECT_EQ(600, rc.right - rc.left);
    EXPECT_EQ(450, rc.bottom - rc.top);

    HWND gone = game.hwnd();
    game.Destroy();
    s.m_iCropL = 120;
    EXPECT_EQ(InitStatus::NoWindow, capture.InitializeCapture(gone).status);
    EXPECT_EQ(good, capture.CurrentImages());
}

TEST_F(VisionCapture, MovedResizedOrGoneWindowAbortsWithoutTouchingAPicture) {
    TestGameWindow game(50, 50, 460, 373);
    ASSERT_TRUE(capture.InitializeCapture(game.hwnd()).ok());
    auto set = capture.CurrentImages();
    HWND selected = game.hwnd();
    CaptureRun run = capture.BeginRun([&] { return selected; }, bobber.m_rcBobber);
    Mark(*set);
    auto untouched = [&] { return StillMarked(*set); };

    SetWindowPos(game.hwnd(), nullptr, 51, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // one pixel right
    for (int k = -1; k <= 3; ++k) EXPECT_EQ(CaptureStatus::WindowMovedOrGone, run.CaptureGameWindow(k)) << k;
    EXPECT_TRUE(NeedsCaptureAbort(CaptureStatus::WindowMovedOrGone));
    SetWindowPos(game.hwnd(), nullptr, 50, 50, 460, 374, SWP_NOZORDER);  // back, one pixel taller
    EXPECT_EQ(CaptureStatus::WindowMovedOrGone, run.CaptureGameWindow(CaptureKind::AfterCast));
    SetWindowPos(game.hwnd(), nullptr, 50, 50, 460, 373, SWP_NOZORDER);
    EXPECT_EQ(CaptureStatus::Ok, run.CaptureGameWindow(CaptureKind::Patch));  // same rectangle again
    set->m_pImgPatch.setTo(cv::Scalar(1, 2, 3, 4));

    selected = nullptr;  // no window selected any more
    EXPECT_EQ(CaptureStatus::WindowMovedOrGone, run.CaptureGameWindow(CaptureKind::AfterCast));
    selected = game.hwnd();
    game.Destroy();
    EXPECT_EQ(CaptureStatus::WindowMovedOrGone, run.CaptureGameWindow(CaptureKind::AfterCast));
    EXPECT_TRUE(untouched());

    // A run begun before any initialisation cannot capture.
    FishingSettings fresh;
    WindowCapture never(fresh);
    CaptureRun early = never.BeginRun([&] { return selected; }, bobber.m_rcBobber);
    EXPECT_FALSE(early.Ready());
    EXPECT_EQ(CaptureStatus::WindowMovedOrGone, early.CaptureGameWindow(CaptureKind::BeforeCast));
}

TEST_F(VisionCapture, ChangedMarginsRefuseTheAreaButNotThePatch) {
    TestGameWindow game(60, 40, 460, 373);
    ASSERT_TRUE(capture.InitializeCapture(game.hwnd()).ok());
    CaptureRun run = capture.BeginRun([&] { return game.hwnd(); }, bobber.m_rcBobber);
    s.m_iCropR = 139;
    EXPECT_EQ(CaptureStatus::AreaSizeChanged, run.CaptureGameWindow(CaptureKind::BeforeCast));
    EXPECT_TRUE(NeedsCaptureAbort(CaptureStatus::AreaSizeChanged));
    EXPECT_EQ(CaptureStatus::Ok, run.CaptureGameWindow(CaptureKind::Patch));
    s.m_iCropR = 140;
    EXPECT_EQ(CaptureStatus::Ok, run.CaptureGameWindow(CaptureKind::BeforeCast));
}

// The check a pass makes when it reads no picture: the same answer as the capture of that kind
// (window moved or gone, margins changed), and never a pixel copied.
TEST_F(VisionCapture, CheckAnswersAsTheCaptureWouldAndCopiesNothing) {
    TestGameWindow game(80, 50, 460, 373);
    ASSERT_TRUE(capture.InitializeCapture(game.hwnd()).ok());
    auto set = capture.CurrentImages();
    CaptureRun run = capture.BeginRun([&] { return game.hwnd(); }, bobber.m_rcBobber);
    Mark(*set);
    auto untouched = [&] { return StillMarked(*set); };
    for (int k = -1; k <= 3; ++k) EXPECT_EQ(CaptureStatus::Ok, run.CheckGameWindow(k)) << k;
    s.m_iCropR = 139;
    EXPECT_EQ(CaptureStatus::AreaSizeChanged, run.CheckGameWindow(CaptureKind::AfterCast));
    EXPECT_EQ(CaptureStatus::Ok, run.CheckGameWindow(CaptureKind::Patch));
    s.m_iCropR = 140;
    SetWindowPos(game.hwnd(), nullptr, 80, 51, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // one pixel down
    for (int k = -1; k <= 3; ++k) EXPECT_EQ(CaptureStatus::WindowMovedOrGone, run.CheckGameWindow(k)) << k;
    SetWindowPos(game.hwnd(), nullptr, 80, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(CaptureStatus::Ok, run.CheckGameWindow(CaptureKind::AfterCast));
    game.Destroy();
    EXPECT_EQ(CaptureStatus::WindowMovedOrGone, run.CheckGameWindow(CaptureKind::Patch));
    EXPECT_TRUE(untouched());
}

TEST_F(VisionCapture, ReinitialisationReplacesTheSetButAnOlderRunKeepsItsOwn) {
    TestGameWindow game(70, 60, 460, 373);
    ASSERT_TRUE(capture.InitializeCapture(game.hwnd()).ok());
    CaptureRun oldRun = capture.BeginRun([&] { return game.hwnd(); }, bobber.m_rcBobber);
    std::weak_ptr<CaptureSet> oldSet = capture.CurrentImages();
    std::vector<std::weak_ptr<CaptureSet>> replaced;
    for (int i = 0; i < 20; ++i) {
        replaced.push_back(capture.CurrentImages());
        ASSERT_TRUE(capture.InitializeCapture(game.hwnd()).ok());
    }
    const auto current = capture.CurrentImages();
    // Only the current set (four pictures) and the set the old run still holds are alive.
    int alive = 0;
    for (auto& w : replaced) alive += !w.expired();
    EXPECT_EQ(1, alive);
    EXPECT_FALSE(oldSet.expired());
    EXPECT_NE(oldSet.lock(), current);

    // The old worker, still finishing, writes into its own set, never into the new one.
    current->m_pImgAfterCast.setTo(cv::Scalar::all(0));
    EXPECT_EQ(CaptureStatus::Ok, oldRun.CaptureGameWindow(CaptureKind::AfterCast));
    EXPECT_EQ(0, cv::countNonZero(current->m_pImgAfterCast.reshape(1)));
    EXPECT_NE(0, cv::countNonZero(oldSet.lock()->m_pImgAfterCast.reshape(1)));
    oldRun = capture.BeginRun([&] { return game.hwnd(); }, bobber.m_rcBobber);
    EXPECT_TRUE(oldSet.expired());
}

// GDI objects alive in this process. GetGuiResources counts them on Windows; Wine answers 0,
// so there the entries in use of the process's GDI handle table (PEB GdiSharedHandleTable,
// 24-byte entries whose type byte is non-zero while the object lives) are counted instead.

// The screen at the window's place gives the window's own pixels, kind by kind and for the patch,
// so a run that takes its pictures from the screen finds and clicks the bobber at the same points.
TEST_F(VisionCapture, ScreenPathMatchesTheWindowPathPixelForPixel) {
    TestGameWindow game(130, 110, 460, 373);
    ASSERT_TRUE(capture.InitializeCapture(game.hwnd()).ok());
    game.Repaint();
    const auto windowSet = capture.CurrentImages();
    EXPECT_EQ(PictureSource::Window, windowSet->m_source) << "an ordinary window keeps its own DC";

    s.m_iCaptureSource = CaptureSourceChoice::Screen;
    const InitResult r = capture.InitializeCapture(game.hwnd());
    ASSERT_TRUE(r.ok()) << std::string(r.message.begin(), r.message.end());
    EXPECT_EQ(PictureSource::Screen, r.source);
    EXPECT_EQ(L"460*373 屏幕截图", r.statusText);
    const auto screenSet = capture.CurrentImages();
    ASSERT_NE(windowSet, screenSet);
    EXPECT_EQ(PictureSource::Screen, screenSet->m_source);
    game.Repaint();

    bobber.m_rcBobber.left = 90; bobber.m_rcBobber.top = 40;
    bobber.m_rcBobber.right = 110; bobber.m_rcBobber.bottom = 60;
    CaptureRun fromWindow(windowSet, [&] { return game.hwnd(); }, s, bobber.m_rcBobber);
    CaptureRun fromScreen = capture.BeginRun([&] { return game.hwnd(); }, bobber.m_rcBobber);
    for (int kind = CaptureKind::Reference; kind <= CaptureKind::Patch; ++kind) {
        const int ox = kind == CaptureKind::Patch ? 120 + 90 : 120, oy = kind == CaptureKind::Patch ? 60 + 40 : 60;
        std::string first;
        // The screen shows what the window drew once the window system has put it there.
        const bool same = WaitFor([&] {
            windowSet->Image(kind)->setTo(cv::Scalar::all(1));
            screenSet->Image(kind)->setTo(cv::Scalar::all(2));
            if (fromWindow.CaptureGameWindow(kind) != CaptureStatus::Ok) return false;
            if (fromScreen.CaptureGameWindow(kind) != CaptureStatus::Ok) return false;
            first.clear();
            return Mismatches(*screenSet->Image(kind), game, ox, oy, &first) == 0;
        });
        EXPECT_TRUE(same) << "kind " << kind << ": screen " << first;
        EXPECT_EQ(0, Mismatches(*windowSet->Image(kind), game, ox, oy, &first)) << "kind " << kind << ": window " << first;
        cv::Mat a, b;
        cv::extractChannel(*windowSet->Image(kind), a, 0);
        cv::extractChannel(*screenSet->Image(kind), b, 0);
        EXPECT_EQ(0, cv::norm(a, b, cv::NORM_INF)) << "kind " << kind;
    }
    // Moving the window still ends a screen run: the rectangle is checked the same way.
    SetWindowPos(game.hwnd(), nullptr, 131, 110, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(CaptureStatus::WindowMovedOrGone, fromScreen.CaptureGameWindow(CaptureKind::AfterCast));
}

// A picture that shows nothing is never fished in blind: automatic tries the screen and, with both
// black, says so; a forced window source says to try the screen; a flat but coloured picture on
// both is a game that shows one colour and is taken as before.
TEST_F(VisionCapture, BlackPicturesAreRefusedWithAMessage) {
    struct Case {
        const char* what;
        TestGameWindow::Look look;
        int32_t choice;
        InitStatus status;
        const wchar_t* inMessage;
    };
    const Case cases[] = {
        {"automatic, black window and screen", TestGameWindow::Look::Black, CaptureSourceChoice::Automatic,
         InitStatus::Blank, L"都是一片黑色"},
        {"window forced, black", TestGameWindow::Look::Black, CaptureSourceChoice::Window, InitStatus::Blank,
         L"截图来源"},
        {"screen forced, black", TestGameWindow::Look::Black, CaptureSourceChoice::Screen, InitStatus::Blank,
         L"屏幕上游戏窗口所在处"},
        {"automatic, flat water", TestGameWindow::Look::Water, CaptureSourceChoice::Automatic, InitStatus::Ok, L""},
        {"out-of-range choice reads as automatic", TestGameWindow::Look::Water, 9, InitStatus::Ok, L""},
    };
    for (const Case& c : cases) {
        TestGameWindow game(150, 120, 460, 373, c.look);
        s.m_iCaptureSource = c.choice;
        // The screen shows the new window only once the window system has drawn it there;
        // until then it may still show an earlier window at that place.
        InitResult r;
        std::shared_ptr<CaptureSet> before;
        WaitFor([&] {
            before = capture.CurrentImages();
            r = capture.InitializeCapture(game.hwnd());
            return r.status == c.status && (!r.ok() || r.source == PictureSource::Window);
        });
        EXPECT_EQ(c.status, r.status) << c.what;
        EXPECT_NE(std::wstring::npos, r.message.find(c.inMessage)) << c.what;
        if (c.status == InitStatus::Ok) {
            EXPECT_EQ(L"460*373", r.statusText) << c.what;
            EXPECT_EQ(PictureSource::Window, capture.CurrentImages()->m_source) << c.what;
        } else {
            EXPECT_EQ(before, capture.CurrentImages()) << c.what << ": the last good set stays";
        }
    }
}

long GdiObjectCount(const char** how) {
    const DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (n != 0) { *how = "GetGuiResources"; return static_cast<long>(n); }
    *how = "GDI handle table";
    using QueryFn = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION info{};
    if (!query || query(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info, nullptr) != 0)
        return -1;
    const auto* peb = reinterpret_cast<const unsigned char*>(info.PebBaseAddress);
    const unsigned char* table = *reinterpret_cast<const unsigned char* const*>(peb + 0xF8);
    if (!table) return -1;
    long live = 0;
    for (size_t i = 0; i < 65536; ++i) live += table[i * 24 + 14] != 0;
    return live;
}

TEST_F(VisionCapture, GdiUsageStaysFlatOver1000CapturesOnAWorkerThread) {
    TestGameWindow game(80, 70, 460, 373);
    ASSERT_TRUE(capture.InitializeCapture(game.hwnd()).ok());
    bobber.m_rcBobber.left = 90; bobber.m_rcBobber.top = 40;
    {   // A run keeps its DCs and bitmaps until it ends; this one warms the system's caches.
        CaptureRun warm = capture.BeginRun([&] { return game.hwnd(); }, bobber.m_rcBobber);
        for (int k = -1; k <= 2; ++k) warm.CaptureGameWindow(k);
    }
    const char* how = "";
    const long before = GdiObjectCount(&how);
    {   // the count sees a leak: five brushes alive show as five more objects
        HBRUSH b[5];
        for (HBRUSH& x : b) x = CreateSolidBrush(RGB(1, 2, 3));
        EXPECT_EQ(before + 5, GdiObjectCount(&how)) << how;
        for (HBRUSH x : b) DeleteObject(x);
    }
    std::thread worker([&] {
        CaptureRun run = capture.BeginRun([&] { return game.hwnd(); }, bobber.m_rcBobber);
        for (int i = 0; i < 1000; ++i) run.CaptureGameWindow(i % 3);
    });
    worker.join();
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(capture.InitializeCapture(game.hwnd()).ok());
    const long after = GdiObjectCount(&how);
    std::printf("      GDI objects before %ld, after %ld (%s)\n", before, after, how);
    EXPECT_EQ(before, after);
}

TEST_F(VisionCapture, PlantedBobberIsFoundAtItsTrueCentre) {
    TestGameWindow game(90, 90, 460, 373, TestGameWindow::Look::Water);
    s.m_iColorL = 0; s.m_iColorH = 10; s.m_iSL = 150; s.m_iSH = 255; s.m_iVL = 100; s.m_iVH = 255;
    s.m_iDE = 1; s.m_iELen = 1; s.m_iDLen = 1;
    ASSERT_TRUE(capture.InitializeCapture(game.hwnd()).ok());
    auto set = capture.CurrentImages();
    struct Case { int x, y, radius, finds; };
    const Case cases[] = {{137, 71, 4, 1}, {23, 15, 3, 3}, {180, 95, 5, 2}};
    for (const Case& k : cases) {
        s.m_iAllFindFloatTimes = k.finds;
        game.SetDisc({});
        // Run the worker's part on its own thread, as the fishing cycle does.
        bool found = false;
        std::thread worker([&] {
            CaptureRun run = capture.BeginRun([&] { return game.hwnd(); }, bobber.m_rcBobber);
            ASSERT_EQ(CaptureStatus::Ok, run.CaptureGameWindow(CaptureKind::BeforeCast));
            EXPECT_FALSE(ScanBeforeCast(run.Images().m_pImgBeforeCast, s, bobber));
            bobber.ResetBox();
        });
        worker.join();
        game.SetDisc({120 + k.x, 60 + k.y, k.radius});  // capture-area (x, y) in window terms
        std::thread seek([&] {
            CaptureRun run = capture.BeginRun([&] { return game.hwnd(); }, bobber.m_rcBobber);
            for (int pass = 0; pass < k.finds && !found; ++pass) {
                ASSERT_EQ(CaptureStatus::Ok, run.CaptureGameWindow(CaptureKind::AfterCast));
                found = FindBobber(run.Images().m_pImgAfterCast, s, bobber, nullptr);
            }
        });
        seek.join();
        ASSERT_TRUE(found) << k.x << "," << k.y;
        const int l = bobber.m_rcBobber.left, t = bobber.m_rcBobber.top;
        const int r = bobber.m_rcBobber.right, b = bobber.m_rcBobber.bottom;
        EXPECT_EQ(20, r - l);
        EXPECT_EQ(20, b - t);
        // The cycle's click point, in screen pixels, against the disc's true centre.
        const int sx = set->m_rcGame.left + s.m_iCropL + l + (r - l) / 2;
        const int sy = set->m_rcGame.top + s.m_iCropT + t + (b - t) / 2;
        EXPECT_LE(std::abs(sx - (90 + 120 + k.x)), 1) << "x " << k.x;
        EXPECT_LE(std::abs(sy - (90 + 60 + k.y)), 1) << "y " << k.y;
    }
}

}  // namespace
