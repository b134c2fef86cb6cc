// Input synthesis as a player sees it: real key messages, cursor moves and clicks arriving at
// small logging windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <thread>
#include <vector>

#include "fishing/input_win.h"
#include "input_test_window.h"

namespace {

// The real sink, noting where the cursor really is after each move event.
class CursorTrackingSink : public CWin32InputSink {
public:
    using CWin32InputSink::CWin32InputSink;
    std::vector<POINT> after;  // cursor position after each move event
    int pauses = 0;

    void MouseEvent(uint32_t flags, int32_t dx, int32_t dy) override {
        CWin32InputSink::MouseEvent(flags, dx, dy);
        if (flags & input_code::kMouseMove) {
            POINT p{};
            ::GetCursorPos(&p);
            after.push_back(p);
        }
    }
    bool PauseOneMs() override {
        ++pauses;
        return CWin32InputSink::PauseOneMs();
    }
};

int PrimaryW() { return GetSystemMetrics(SM_CXSCREEN); }
int PrimaryH() { return GetSystemMetrics(SM_CYSCREEN); }

// The system moves the cursor after our events, not always by the time they return (under load
// a click sent at once has landed on a point of the path); the fishing cycle waits for the
// cursor on its target before the click, and so do these tests.
bool CursorReaches(POINT target) {
    for (int waited = 0; waited < 10000; waited += 5) {
        POINT p{};
        if (::GetCursorPos(&p) && std::abs(p.x - target.x) <= 1 && std::abs(p.y - target.y) <= 1) return true;
        ::Sleep(5);
    }
    return false;
}

int LootIndexOf(const wchar_t* text) {
    for (int i = 0; i < kLootKeyCount; ++i)
        if (std::wcscmp(kLootKeyTexts[i], text) == 0) return i;
    return -1;
}

TEST(InputWin, SendGameKeyDeliversKeyDownAndKeyUp) {
    LoggingWindow game(L"魔兽世界", {40, 40, 240, 200});
    CWin32InputSink sink;
    CRandSource random;
    InputSynth synth(sink, random, PrimaryW(), PrimaryH());

    synth.SendGameKey(FromHwnd(game.hwnd()), '1');
    // Synchronous: both messages were handled by the window's own thread before the return.
    const auto log = game.Messages();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ(static_cast<UINT>(WM_KEYDOWN), log[0].msg);
    EXPECT_EQ(static_cast<UINT>(WM_KEYUP), log[1].msg);
    for (const auto& m : log) {
        EXPECT_EQ(static_cast<WPARAM>('1'), m.wParam);
        EXPECT_EQ(0, m.lParam);
    }
}

TEST(InputWin, ShiftRightLootClickLandsOnTheTargetAndReleasesShift) {
    LoggingWindow game(L"魔兽世界", {300, 200, 700, 500});
    CWin32InputSink sink;
    CRandSource random;
    InputSynth synth(sink, random, PrimaryW(), PrimaryH());
    const POINT target{517, 343};
    const int index = LootIndexOf(L"SHIFT+右键");
    ASSERT_EQ(3, index);

    synth.ActivateGameWindow(FromHwnd(game.hwnd()));
    int32_t x = 0, y = 0;
    ASSERT_TRUE(synth.GetCursorPos(x, y));
    ASSERT_TRUE(synth.MoveCursorTo(x, y, target.x, target.y, 0));
    ASSERT_TRUE(CursorReaches(target)) << "the cursor never reached the target";
    synth.PressLootKeyIndex(index);

    ASSERT_TRUE(game.Received(WM_RBUTTONUP)) << "the click never arrived";
    const LoggedMessage* down = nullptr;
    const LoggedMessage* up = nullptr;
    const auto log = game.Messages();
    for (const auto& m : log) {
        if (m.msg == WM_RBUTTONDOWN && !down) down = &m;
        if (m.msg == WM_RBUTTONUP && !up) up = &m;
        EXPECT_NE(static_cast<UINT>(WM_LBUTTONDOWN), m.msg) << "right click only";
    }
    ASSERT_NE(nullptr, down);
    ASSERT_NE(nullptr, up);
    EXPECT_LE(std::abs(down->screen.x - target.x), 1) << down->screen.x;
    EXPECT_LE(std::abs(down->screen.y - target.y), 1) << down->screen.y;
    EXPECT_TRUE(down->wParam & MK_SHIFT) << "SHIFT held during the click";
    EXPECT_TRUE(down->wParam & MK_RBUTTON);
    EXPECT_TRUE(up->wParam & MK_SHIFT);
    EXPECT_EQ(down->screen.x, up->screen.x);
    EXPECT_EQ(down->screen.y, up->screen.y);
    EXPECT_EQ(0, GetAsyncKeyState(VK_SHIFT) & 0x8000) << "SHIFT left held";
}

TEST(InputWin, SteppedMoveCrossesIntermediatePointsAndEndsOnTheTarget) {
    LoggingWindow pond(L"pond", {0, 0, PrimaryW(), PrimaryH()});
    CursorTrackingSink sink;
    CRandSource random;
    InputSynth synth(sink, random, PrimaryW(), PrimaryH());
    const POINT start{150, 150};
    const POINT target{PrimaryW() - 200, PrimaryH() - 150};
    ASSERT_TRUE(SetCursorPos(start.x, start.y));
    ASSERT_TRUE(pond.Received(WM_MOUSEMOVE));
    pond.Clear();

    ASSERT_TRUE(synth.MoveCursorTo(start.x, start.y, target.x, target.y, 0));

    // The path: n >= 22 steps for this distance (at most 2999 units per step). The cursor
    // read back after each event may lag behind the events (by more than one on a loaded
    // machine, and a late reading can even show an earlier step), so each reading is checked
    // against the straight line (jitter 0..99 units is under 2 pixels), and the path as a whole
    // for passing through the middle; the order of the steps is the native tests' business.
    ASSERT_GE(sink.pauses, 22);
    ASSERT_EQ(static_cast<size_t>(sink.pauses) + 1, sink.after.size());
    const double dx = target.x - start.x, dy = target.y - start.y, len = std::hypot(dx, dy);
    int inside = 0;
    for (int i = 0; i < sink.pauses; ++i) {
        const POINT p = sink.after[i];
        const double off = std::fabs((p.x - start.x) * dy - (p.y - start.y) * dx) / len;
        EXPECT_LE(off, 4.0) << "step " << i + 1 << " at " << p.x << "," << p.y << " is off the line";
        if (p.x > start.x + 20 && p.x < target.x - 20) ++inside;
    }
    EXPECT_GE(inside, 10) << "the cursor did not travel through the path";
    const POINT end = sink.after.back();
    EXPECT_LE(std::abs(end.x - target.x), 1);
    EXPECT_LE(std::abs(end.y - target.y), 1);

    // The window under the path saw the cursor pass through, not just arrive.
    ASSERT_TRUE(pond.WaitFor([&](const std::vector<LoggedMessage>& log) {
        return !log.empty() && std::abs(log.back().screen.x - target.x) <= 1 &&
               std::abs(log.back().screen.y - target.y) <= 1;
    })) << "the last mouse message is not at the target";
    int between = 0;
    for (const auto& m : pond.Messages())
        if (m.msg == WM_MOUSEMOVE && m.screen.x > start.x + 20 && m.screen.x < target.x - 20) ++between;
    EXPECT_GE(between, 3) << "the window saw no path, only a jump";
}

TEST(InputWin, DirectMoveIsOneJump) {
    CursorTrackingSink sink;
    CRandSource random;
    InputSynth synth(sink, random, PrimaryW(), PrimaryH());
    ASSERT_TRUE(synth.MoveCursorTo(100, 100, PrimaryW() - 100, PrimaryH() - 100, 1));
    EXPECT_EQ(0, sink.pauses);
    ASSERT_EQ(1u, sink.after.size());
    EXPECT_LE(std::abs(sink.after[0].x - (PrimaryW() - 100)), 1);
}

TEST(InputWin, StopEventEndsAPathAtOnce) {
    HANDLE stop = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // manual reset, already set
    ASSERT_NE(nullptr, stop);
    CursorTrackingSink sink(stop);
    CRandSource random;
    InputSynth synth(sink, random, PrimaryW(), PrimaryH());
    ASSERT_TRUE(SetCursorPos(100, 100));
    EXPECT_FALSE(synth.MoveCursorTo(100, 100, PrimaryW() - 100, PrimaryH() - 100, 0));
    EXPECT_EQ(1u, sink.after.size()) << "one step, then the stop";
    EXPECT_LT(sink.after.back().x, PrimaryW() / 2) << "the cursor must not reach the target";
    ResetEvent(stop);
    EXPECT_TRUE(sink.PauseOneMs());
    CloseHandle(stop);
}

// Only where the display has a second monitor (for example Xvfb with Xinerama and two screens).
TEST(InputWin, TargetOnASecondMonitorIsHitExactly) {
    if (GetSystemMetrics(SM_CMONITORS) < 2)
        GTEST_SKIP() << "one monitor only (virtual screen " << GetSystemMetrics(SM_CXVIRTUALSCREEN) << "x"
                     << GetSystemMetrics(SM_CYVIRTUALSCREEN) << ")";
    struct Found { RECT rc{}; bool any = false; } found;
    EnumDisplayMonitors(nullptr, nullptr, [](HMONITOR m, HDC, LPRECT, LPARAM lp) -> BOOL {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        auto* f = reinterpret_cast<Found*>(lp);
        if (GetMonitorInfoW(m, &mi) && !(mi.dwFlags & MONITORINFOF_PRIMARY) && !f->any) {
            f->rc = mi.rcMonitor;
            f->any = true;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&found));
    ASSERT_TRUE(found.any);
    CursorTrackingSink sink;
    CRandSource random;
    InputSynth synth(sink, random, PrimaryW(), PrimaryH());
    const POINT targets[] = {{found.rc.left + 1, found.rc.top + 1},
                             {(found.rc.left + found.rc.right) / 2 + 7, (found.rc.top + found.rc.bottom) / 2 - 3},
                             {found.rc.right - 1, found.rc.bottom - 1}};
    for (const POINT t : targets) {
        for (int direct : {1, 0}) {
            ASSERT_TRUE(SetCursorPos(100, 100));
            sink.after.clear();
            ASSERT_TRUE(synth.MoveCursorTo(100, 100, t.x, t.y, direct));
            POINT p{};
            GetCursorPos(&p);
            EXPECT_EQ(t.x, p.x) << "direct " << direct;
            EXPECT_EQ(t.y, p.y) << "direct " << direct;
        }
    }
}

TEST(InputWin, EachThreadDrawsItsOwnSeededSequence) {
    // The C runtime keeps rand()'s state per thread, starting every new thread at seed 1; a
    // worker that relied on the panel's srand would repeat the same moves every run.
    auto draw = [](bool viaSource) {
        std::vector<int> v;
        std::thread t([&] {
            CRandSource r;
            for (int i = 0; i < 8; ++i) v.push_back(viaSource ? r.Next() : std::rand());
        });
        t.join();
        return v;
    };
    const std::vector<int> unseeded = draw(false);
    EXPECT_NE(unseeded, draw(true));
}

}  // namespace
