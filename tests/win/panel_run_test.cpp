// The fishing run of the real Fenwater.exe, driven from outside like a player drives it, with
// pond.exe as the game: the recording devices, the game list, "初始化", the run buttons, the
// crop margins, the safety actions, many quick starts and stops, and one real catch.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "audio/device_choice_win.h"
#include "panel_driver.h"

namespace {

constexpr wchar_t kGameTitle[] = L"\u9b54\u517d\u4e16\u754c";  // 魔兽世界
// Where the pond window sits: clear of the panel, so captures see the water, not the panel.
constexpr wchar_t kPondPlace[] = L"--x 780 --y 380 ";

// The sample settings shipped with the program (assets/config.ini), with the changes a test
// asks for appended as later keys of the same section (later keys are not read: replace).
std::string SampleConfig(const std::vector<std::pair<std::string, std::string>>& changes = {}) {
    std::vector<std::pair<std::string, std::string>> keys = {
        {"m_iMoveDistance3", "8000"}, {"m_iColorH", "12"}, {"m_iColorL", "0"}, {"m_iSH", "255"},
        {"m_iScreenChange", "30"}, {"m_iSL", "120"}, {"m_iVL", "100"}, {"m_iVH", "255"},
        {"m_iFishMove", "0"}, {"m_iWaitTime", "1500"}, {"m_iDE", "0"}, {"m_iDLen", "1"},
        {"m_iELen", "1"}, {"m_iAllFindFloatTimes", "5"}, {"m_iKeepTime", "15000"},
        {"m_iGetKey", "3"}, {"m_xYuPiao", "90"}, {"m_yYuPiao", "320"}, {"m_xQueDing", "190"},
        {"m_yQueDing", "320"}};
    for (auto& c : changes)
        for (auto& k : keys)
            if (k.first == c.first) k.second = c.second;
    std::string s = "[config]\r\n";
    for (auto& k : keys) s += k.first + "=" + k.second + "\r\n";
    return s;
}

bool WaitUntil(const std::function<bool()>& cond, DWORD timeoutMs, DWORD pollMs = 5) {
    const DWORD t0 = GetTickCount();
    for (;;) {
        if (cond()) return true;
        if (GetTickCount() - t0 >= timeoutMs) return false;
        Sleep(pollMs);
    }
}

int ThreadCount(DWORD pid) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 te{};
    te.dwSize = sizeof te;
    int n = 0;
    for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te))
        n += te.th32OwnerProcessID == pid;
    CloseHandle(snap);
    return n;
}

// Where the next handle of the process would go: a handle duplicated into it takes the lowest
// free slot of its table (then closed again). Handles a run leaves open fill the table, so
// after 200 leaky runs the slot would have moved up by hundreds; the count of handles itself is
// not reported for another process under Wine.
long long NextHandleSlot(DWORD pid) {
    HANDLE proc = OpenProcess(PROCESS_DUP_HANDLE, FALSE, pid);
    if (!proc) return -1;
    HANDLE ev = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE remote = nullptr;
    long long slot = -1;
    if (DuplicateHandle(GetCurrentProcess(), ev, proc, &remote, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        slot = static_cast<long long>(reinterpret_cast<uintptr_t>(remote)) / 4;
        DuplicateHandle(proc, remote, nullptr, nullptr, 0, FALSE, DUPLICATE_CLOSE_SOURCE);
    }
    CloseHandle(ev);
    CloseHandle(proc);
    return slot;
}

bool AnyModifierDown() {
    return (GetAsyncKeyState(VK_SHIFT) & 0x8000) || (GetAsyncKeyState(VK_CONTROL) & 0x8000) ||
           (GetAsyncKeyState(VK_MENU) & 0x8000);
}

// The pond's key and click events whose tick lies in [from, to) (ticks compared unsigned).
std::vector<std::string> InputBetween(const PondProcess& pond, DWORD from, DWORD to) {
    std::vector<std::string> out;
    for (const auto& e : pond.Events()) {
        const std::string ev = PondProcess::Field(e, "event");
        if (ev != "key" && ev != "click") continue;
        const DWORD t = static_cast<DWORD>(PondProcess::IntField(e, "tick"));
        if (t - from < to - from) out.push_back(ev + " at " + std::to_string(t));
    }
    return out;
}

class PanelRun : public ::testing::Test {
protected:
    // True once the panel has handled everything posted to it so far (see PanelDriver::Sync).
    bool Settle() { return p.Sync(); }
    void Do(int id) {
        p.Click(id);
        Settle();
    }
    // "初始化" on a panel that already found the game; true once "开始钓鱼" is enabled.
    bool Initialize() {
        Do(1000);
        return WaitUntil([&] { return p.IsEnabled(1001) && !p.IsEnabled(1002); }, 20000);
    }
    void StartPanel(const std::string& config = SampleConfig()) {
        p.WriteFile(L"Config.ini", config);
        ASSERT_TRUE(p.Start()) << "the panel did not show";
    }
    void StartPond(const std::wstring& args = L"") {
        pond = std::make_unique<PondProcess>(kPondPlace + args);
        ASSERT_TRUE(pond->Ok()) << "pond.exe did not start";
    }
    // "查找魔兽" then "初始化", as a player prepares a run.
    void FindAndInitialize() {
        Do(1034);
        Do(1000);
        ASSERT_TRUE(WaitUntil([&] { return p.IsEnabled(1001) || p.AnyMessageBox(); }, 20000));
        ASSERT_FALSE(p.AnyMessageBox()) << PanelDriver::MessageBoxText(p.WaitForMessageBox(0));
        ASSERT_TRUE(p.IsEnabled(1001));
    }
    std::wstring AnswerMessage(int button = IDOK) {
        HWND box = p.WaitForMessageBox();
        if (!box) return L"(no message box)";
        std::wstring text = PanelDriver::MessageBoxText(box);
        EXPECT_TRUE(p.Answer(box, button));
        p.Sync();
        return text;
    }
    std::pair<bool, bool> Buttons() const { return {p.IsEnabled(1001), p.IsEnabled(1002)}; }
    // After a stop: waits until the program is back to no more threads than `idleThreads` (its
    // count before the run: the worker and the recording's threads have ended), then lets the
    // pond handle what already reached its queue. After that nothing of the run can arrive, so
    // a look at the pond's log is final, however slow the machine.
    bool WaitForRunGone(int idleThreads) {
        const bool gone = WaitUntil([&] { return ThreadCount(p.Pid()) <= idleThreads; }, 20000);
        DWORD_PTR r = 0;
        SendMessageTimeoutW(pond->Hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 20000, &r);
        return gone;
    }
    // Waits until the audio device has closed after a stop: "开始钓鱼" on, "结束钓鱼" off.
    bool WaitForIdle(DWORD ms = 20000) {
        return WaitUntil([&] { return Buttons() == std::make_pair(true, false); }, ms);
    }
    // The run's recording has closed (its level boxes say "-1") and the panel has handled
    // everything that came before.
    bool WaitForRecordingClosed(DWORD ms = 20000) {
        return WaitUntil([&] { return p.Text(1009) == L"-1" && p.Text(1042) == L"-1"; }, ms) && p.Sync();
    }

    PanelDriver p;
    std::unique_ptr<PondProcess> pond;
};

}  // namespace

// Start-up: every wave-in device in index order in 1035, the probed one preselected.
TEST_F(PanelRun, RecordingDevicesListedAndPreselected) {
    StartPanel();
    const UINT n = waveInGetNumDevs();
    // The wave-in devices first, in index order; the Core Audio endpoints follow them.
    ASSERT_LE(static_cast<int>(n), p.ComboCount(1035));
    for (UINT i = 0; i < n; ++i) EXPECT_EQ(GetInputDeviceName(i), p.ComboText(1035, static_cast<int>(i))) << i;
    for (int i = static_cast<int>(n); i < p.ComboCount(1035); ++i) {
        const std::wstring t = p.ComboText(1035, i);
        EXPECT_TRUE(t.rfind(L"录音设备: ", 0) == 0 || t.rfind(L"游戏声音: ", 0) == 0) << i;
    }
    const int probed = FindDefaultInputDevice();
    EXPECT_EQ(n == 0 ? -1 : (probed < 0 ? 0 : probed), p.ComboSelection(1035));
    // Nothing to start or stop yet, and no message about the audio engine.
    EXPECT_EQ(std::make_pair(false, false), Buttons());
    EXPECT_FALSE(p.AnyMessageBox());
}

// "查找魔兽" with two game windows and one whose title only looks like it.
TEST_F(PanelRun, FindGameListsExactTitlesNewestOnTop) {
    StartPond();
    PondProcess second(L"--x 100 --y 600");
    ASSERT_TRUE(second.Ok());
    const std::wstring lookalike = std::wstring(kGameTitle) + L" ";
    HWND fake = CreateWindowExW(0, L"STATIC", lookalike.c_str(), WS_OVERLAPPED | WS_VISIBLE, 0, 0, 100, 50,
                                nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, fake);
    StartPanel();
    Do(1034);
    ASSERT_EQ(2, p.ComboCount(1033));
    EXPECT_EQ(L"本地魔兽-2", p.ComboText(1033, 0));
    EXPECT_EQ(L"本地魔兽-1", p.ComboText(1033, 1));
    EXPECT_EQ(0, p.ComboSelection(1033));
    const HWND top = reinterpret_cast<HWND>(SendMessageW(p.Item(1033), CB_GETITEMDATA, 0, 0));
    EXPECT_TRUE(top == pond->Hwnd() || top == second.Hwnd());
    // Choosing the other entry makes it the game: "初始化" then resizes that window.
    p.SelectCombo(1033, 1);
    Do(1000);
    const HWND chosen = top == pond->Hwnd() ? second.Hwnd() : pond->Hwnd();
    RECT rc{};
    WaitUntil([&] { return p.IsEnabled(1001); }, 20000);
    GetWindowRect(chosen, &rc);
    EXPECT_EQ(460, rc.right - rc.left);
    EXPECT_EQ(373, rc.bottom - rc.top);
    DestroyWindow(fake);
}

// "初始化" without and with a game, then the run buttons row by row.
TEST_F(PanelRun, InitializeAndTheButtonTable) {
    StartPond();
    StartPanel();
    EXPECT_EQ(std::make_pair(false, false), Buttons()) << "panel opened";
    p.Click(1000);  // no game chosen yet
    EXPECT_EQ(L"没有找到魔兽世界，请先启动魔兽世界。", AnswerMessage());
    EXPECT_EQ(std::make_pair(false, false), Buttons()) << "初始化 failed";

    Do(1034);
    Do(1000);
    ASSERT_TRUE(WaitUntil([&] { return p.IsEnabled(1001) || p.AnyMessageBox(); }, 20000));
    ASSERT_FALSE(p.AnyMessageBox()) << PanelDriver::MessageBoxText(p.WaitForMessageBox(0));
    EXPECT_EQ(L"460*373", p.Text(1032));
    EXPECT_EQ(L"200", p.Text(1014));
    EXPECT_EQ(std::make_pair(true, false), Buttons()) << "初始化 succeeded";

    Do(1001);
    EXPECT_EQ(std::make_pair(false, true), Buttons()) << "开始钓鱼";
    for (int id : {1022, 1023, 1024, 1025}) EXPECT_EQ(L"0", p.Text(id)) << id;
    EXPECT_TRUE(pond->WaitFor("cast", 40000).size()) << "the run casts";

    // "结束钓鱼" twice: the second finds no worker and only repeats the audio stop.
    p.Click(1002);
    Do(1002);
    ASSERT_TRUE(WaitForIdle()) << "audio closed: 开始钓鱼 on, 结束钓鱼 off";
    EXPECT_EQ(L"-1", p.Text(1009));
    EXPECT_EQ(L"-1", p.Text(1042));
    EXPECT_FALSE(p.AnyMessageBox());

    // A run repeated after the stop starts with fresh counters; "初始化" during it ends it and
    // enables "开始钓鱼" at once.
    Do(1001);
    EXPECT_EQ(std::make_pair(false, true), Buttons());
    Sleep(300);
    EXPECT_TRUE(Initialize()) << "初始化 during a run";
    EXPECT_TRUE(WaitForIdle());
    EXPECT_FALSE(p.AnyMessageBox());
}

// A refused "初始化" (margins that leave no capture area once the bottom margin is set for the
// 373-pixel window) shows its message and changes nothing else: not the status line, not the
// bottom margin, not the run buttons, and the game window gets its size back.
TEST_F(PanelRun, RefusedInitializeChangesNothingButItsMessage) {
    StartPond();
    StartPanel();
    Do(1034);
    ASSERT_TRUE(p.SetText(1014, L"60"));
    ASSERT_TRUE(p.SetText(1012, L"300"));  // 300 + 60 < 373: accepted; with B 200 it is not
    ASSERT_TRUE(p.Sync());
    RECT before{};
    GetWindowRect(pond->Hwnd(), &before);
    const std::wstring status = p.Text(1032);
    p.Click(1000);
    const std::wstring message = AnswerMessage();
    EXPECT_NE(std::wstring::npos, message.find(L"边缘裁剪")) << testing::PrintToString(message);
    EXPECT_EQ(status, p.Text(1032));
    EXPECT_EQ(L"60", p.Text(1014));
    EXPECT_EQ(L"300", p.Text(1012));
    EXPECT_EQ(std::make_pair(false, false), Buttons());
    RECT after{};
    ASSERT_TRUE(WaitUntil([&] {
        GetWindowRect(pond->Hwnd(), &after);
        return EqualRect(&before, &after) != FALSE;
    }, 5000)) << "the game window keeps its size: " << after.right - after.left << "x" << after.bottom - after.top;

    // With a margin that fits, the same "初始化" succeeds and a run starts.
    ASSERT_TRUE(p.SetText(1012, L"60"));
    FindAndInitialize();
    EXPECT_EQ(L"460*373", p.Text(1032));
    EXPECT_EQ(L"200", p.Text(1014));
    Do(1001);
    EXPECT_TRUE(pond->WaitFor("cast", 40000).size()) << "the run casts";
    Do(1002);
    EXPECT_TRUE(WaitForIdle());
}

// While the run listens, the worker rewrites the level boxes many times a second. A bound edit
// the player has just emptied gets its one "请输入一个整数。" from the player's own change, and
// the level writes never read it again (no message storm, the worker never waits on a box).
TEST_F(PanelRun, LevelUpdatesLeaveAHalfTypedEditAlone) {
    StartPond(L"--bg-amp 3000 ");
    // No level ever passes the threshold: the run listens until the keep time is over, and casts again.
    StartPanel(SampleConfig({{"m_iMoveDistance3", "40000"}}));
    p.SetChecked(1028, false);
    FindAndInitialize();
    Do(1001);
    const std::wstring start = p.Text(1009);
    ASSERT_TRUE(WaitUntil([&] { return p.Text(1009) != start; }, 20000)) << "the run never listened";

    ASSERT_FALSE(p.SetText(1008, L""));  // the player's change: one message
    EXPECT_EQ(L"请输入一个整数。", AnswerMessage());
    int changes = 0;
    std::wstring last = p.Text(1009);
    const bool listened = WaitUntil([&] {
        if (p.AnyMessageBox()) return true;
        const std::wstring t = p.Text(1009);
        if (t != last) {
            last = t;
            ++changes;
        }
        return changes >= 10;
    }, 20000);
    EXPECT_TRUE(listened) << "only " << changes << " level changes";
    EXPECT_FALSE(p.AnyMessageBox()) << PanelDriver::MessageBoxText(p.WaitForMessageBox(0));
    EXPECT_GE(changes, 10);
    EXPECT_EQ(L"", p.Text(1008));  // left as the player left it

    // The "-1" of the closed recording is a level write too.
    Do(1002);
    EXPECT_TRUE(WaitForIdle());
    EXPECT_EQ(L"-1", p.Text(1009));
    EXPECT_FALSE(p.AnyMessageBox());
}

// The crop margins against the recorded 460 x 373 window.
TEST_F(PanelRun, CropMarginsAcceptedStopTheRunRefusedRestore) {
    StartPond();
    StartPanel();
    FindAndInitialize();
    const int idleThreads = ThreadCount(p.Pid());
    Do(1001);
    ASSERT_TRUE(pond->WaitFor("cast", 40000).size());

    // "0" over T with B at 200: 0 + 200 < 373, accepted; the run stops.
    ASSERT_TRUE(p.SetText(1012, L"0"));
    ASSERT_TRUE(p.Sync());
    EXPECT_FALSE(p.IsEnabled(1002));
    const DWORD stopped = GetTickCount();
    EXPECT_EQ(L"0", p.Text(1012));
    EXPECT_TRUE(WaitForRunGone(idleThreads));
    // At most the one action that was already under way when the stop came.
    EXPECT_LE(InputBetween(*pond, stopped, GetTickCount()).size(), 1u) << "no input after the stop";
    // The recording's close does not bring "开始钓鱼" back: a new "初始化" is needed first.
    EXPECT_TRUE(WaitForRecordingClosed());
    EXPECT_EQ(std::make_pair(false, false), Buttons()) << "the margin still needs 初始化";

    // "330" typed over L with R at 140: "3" and "33" accepted, "330" (470 >= 460) refused.
    ASSERT_TRUE(Initialize());
    ASSERT_TRUE(p.SetText(1011, L"3"));
    EXPECT_EQ(std::make_pair(false, false), Buttons()) << "an accepted margin disables both";
    ASSERT_TRUE(p.SetText(1011, L"33"));
    ASSERT_TRUE(p.SetText(1011, L"330"));
    ASSERT_TRUE(p.Sync());
    EXPECT_EQ(L"33", p.Text(1011));

    // Retyping the same value on an idle, initialised panel stops it just the same.
    ASSERT_TRUE(Initialize());
    ASSERT_TRUE(p.SetText(1013, p.Text(1013)));
    ASSERT_TRUE(p.Sync());
    EXPECT_EQ(std::make_pair(false, false), Buttons());
    EXPECT_FALSE(p.AnyMessageBox());
}

// Clearing the wait time: the message at once; the members after it in the exchange are not
// read until it holds a number again (the threshold typed meanwhile is not saved).
TEST_F(PanelRun, ClearedWaitTimeLeavesLaterMembersUntouched) {
    StartPanel();
    ASSERT_FALSE(p.SetText(1008, L""));
    EXPECT_EQ(L"请输入一个整数。", AnswerMessage());
    EXPECT_EQ(p.Item(1008), p.Focus());
    EXPECT_FALSE(p.SetText(1043, L"1234"));
    EXPECT_EQ(L"请输入一个整数。", AnswerMessage());
    p.Click(1040);
    HWND dlg = p.WaitForFileDialog();
    ASSERT_NE(nullptr, dlg);
    ASSERT_TRUE(p.ChooseFile(dlg, L"check.ini"));
    EXPECT_EQ(L"保存成功", AnswerMessage());
    const std::string saved = p.ReadFile(L"check.ini");
    EXPECT_NE(std::string::npos, saved.find("m_iMoveDistance3=8000\r\n")) << saved;
    EXPECT_NE(std::string::npos, saved.find("m_iWaitTime=1500\r\n")) << saved;
}

// "异常关WOW" ticked as the very last change, with no other handler after it, takes effect:
// at the screen change the game gets WM_CLOSE, then the message shows and the run ends.
TEST_F(PanelRun, CloseGameTickAloneTakesEffectAtScreenChange) {
    StartPond(L"--change-at-ms 5000 ");
    StartPanel(SampleConfig({{"m_iKeepTime", "500"}}));
    p.SetChecked(1028, false);  // no bait: casts come quickly
    ASSERT_FALSE(p.IsChecked(1045));
    Do(1045);
    FindAndInitialize();  // writes the members into the controls: the tick must survive it
    EXPECT_TRUE(p.IsChecked(1045));
    Do(1001);
    EXPECT_FALSE(pond->WaitFor("close", 30000).empty()) << "the game got WM_CLOSE";
    HWND box = p.WaitForMessageBox(5000);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"Screen change!", PanelDriver::MessageBoxText(box));
    EXPECT_TRUE(p.Answer(box));
    EXPECT_TRUE(WaitForIdle()) << "the run ended and the recording closed";
}

// The "Screen change!" box waits for the player, but it does not hold a stopped run: "结束钓鱼"
// (the panel stays usable while the box shows) closes it, and nothing of the run follows.
TEST_F(PanelRun, ScreenChangeBoxClosesWhenTheRunIsStopped) {
    StartPond(L"--change-at-ms 5000 ");
    StartPanel(SampleConfig({{"m_iKeepTime", "500"}}));
    p.SetChecked(1028, false);
    FindAndInitialize();
    const int idleThreads = ThreadCount(p.Pid());
    Do(1001);
    HWND box = p.WaitForMessageBox(30000);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"Screen change!", PanelDriver::MessageBoxText(box));
    EXPECT_TRUE(p.IsEnabled(1002));
    Do(1002);
    const DWORD stopped = GetTickCount();
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }, 20000)) << "the box closed itself";
    EXPECT_TRUE(WaitForIdle());
    EXPECT_TRUE(WaitForRunGone(idleThreads));
    EXPECT_TRUE(InputBetween(*pond, stopped, GetTickCount()).empty());
    EXPECT_EQ(0, pond->Count("close")) << "异常关WOW was not ticked";
}

// Moving the game window during a run: the next capture stops everything.
TEST_F(PanelRun, MovingTheGameWindowStopsTheRun) {
    StartPond();
    StartPanel();
    p.SetChecked(1028, false);
    FindAndInitialize();
    const int idleThreads = ThreadCount(p.Pid());
    Do(1001);
    ASSERT_FALSE(pond->WaitFor("cast", 40000).empty());
    RECT rc{};
    GetWindowRect(pond->Hwnd(), &rc);
    SetWindowPos(pond->Hwnd(), nullptr, rc.left + 1, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    bool bothOff = false;
    ASSERT_TRUE(WaitUntil([&] {
        const auto b = Buttons();
        bothOff = bothOff || b == std::make_pair(false, false);
        return !b.second;
    }, 20000, 1));
    const DWORD stopped = GetTickCount();
    // The capture abort disables both, and they stay so after the recording's close: only a new
    // "初始化" makes a run possible again.
    EXPECT_TRUE(bothOff);
    EXPECT_TRUE(WaitForRunGone(idleThreads));
    EXPECT_LE(InputBetween(*pond, stopped, GetTickCount()).size(), 1u);
    EXPECT_TRUE(WaitForRecordingClosed());
    EXPECT_EQ(std::make_pair(false, false), Buttons()) << "the moved window still needs 初始化";
    // The hot key's way of pressing it (a click) does nothing either.
    const int castsBefore = pond->Count("cast");
    Do(1001);
    EXPECT_EQ(std::make_pair(false, false), Buttons());
    EXPECT_EQ(castsBefore, pond->Count("cast"));
    // A new "初始化" brings "开始钓鱼" back.
    ASSERT_TRUE(Initialize());
    EXPECT_EQ(std::make_pair(true, false), Buttons());
}

// Many quick starts and stops, stopping in the bait pauses and moves: no crash, no thread or
// handle left behind, no modifier held, and nothing reaches the game after a stop.
TEST_F(PanelRun, TwoHundredStartsAndStops) {
    StartPond();
    StartPanel();
    FindAndInitialize();  // "Auto鱼饵" is on: every run begins with the bait keys and pauses
    const int threads0 = ThreadCount(p.Pid());
    long long handles0 = -1;  // taken after 20 runs, once the sound system's own handles exist

    std::srand(12345);
    std::vector<std::pair<DWORD, DWORD>> quiet;  // (stop handled, next start)
    DWORD lastStop = 0;
    for (int i = 0; i < 200; ++i) {
        if (i == 20) handles0 = NextHandleSlot(p.Pid());
        const DWORD start = GetTickCount();
        if (lastStop) quiet.emplace_back(lastStop, start);
        const int keys = pond->Count("key");
        Do(1001);
        // Mostly within the first bait pause; every tenth run waits for the run's first bait
        // key and then goes deeper into the bait sequence (the second pause, the cursor moves,
        // the bait clicks), so the keys are reached on any machine.
        if (i % 10 == 9) {
            ASSERT_FALSE(pond->WaitFor("key", 20000, keys).empty()) << "run " << i << " sent no bait key";
            Sleep(std::rand() % 1600);
        } else {
            Sleep(std::rand() % 40);
        }
        Do(1002);
        lastStop = GetTickCount();  // the stop has been signalled once the click was handled
        ASSERT_TRUE(WaitForIdle()) << "run " << i;
        ASSERT_FALSE(p.AnyMessageBox()) << i << ": " << PanelDriver::MessageBoxText(p.WaitForMessageBox(0));
    }
    EXPECT_TRUE(WaitForRunGone(threads0));
    quiet.emplace_back(lastStop, GetTickCount());
    // Between a stop and the next start, at most the one action already under way at the stop.
    for (const auto& q : quiet) {
        const auto input = InputBetween(*pond, q.first, q.second);
        EXPECT_LE(input.size(), 1u) << input.front() << ", " << input.back();
    }
    EXPECT_GT(pond->Count("key"), 0) << "the runs did send their bait keys";
    EXPECT_FALSE(AnyModifierDown());
    const int threads1 = ThreadCount(p.Pid());
    const long long handles1 = NextHandleSlot(p.Pid());
    std::printf("[ figures  ] threads %d -> %d, next free handle slot %lld -> %lld over runs 20..200\n",
                threads0, threads1, handles0, handles1);
    EXPECT_EQ(threads0, threads1);
    ASSERT_GT(handles0, 0);
    EXPECT_LE(handles1, handles0 + 10);
    // And the panel still closes cleanly.
    p.Cancel();
    DWORD code = 1;
    EXPECT_TRUE(p.WaitForExit(10000, &code));
    EXPECT_EQ(0u, code);
}

// Stops in the middle of loot sequences (a bite on every listening pass): the loot's modifier
// (SHIFT) is never left held, and no move, click or key follows the stop.
TEST_F(PanelRun, StopsDuringLootLeaveNothingBehind) {
    StartPond(L"--bg-amp 3000 ");
    StartPanel(SampleConfig({{"m_iMoveDistance3", "500"}, {"m_iWaitTime", "800"}}));
    p.SetChecked(1028, false);
    FindAndInitialize();
    const int idleThreads = ThreadCount(p.Pid());
    std::srand(777);
    for (int i = 0; i < 4; ++i) {
        const int clicks = pond->Count("click");
        Do(1001);
        // The loot click lands about 3 s after the cast; stop somewhere around it.
        ASSERT_FALSE(pond->WaitFor("click", 20000, clicks).empty()) << "a loot click in run " << i;
        Sleep(std::rand() % 1500);
        Do(1002);
        const DWORD stopped = GetTickCount();  // see TwoHundredStartsAndStops
        ASSERT_TRUE(WaitForIdle());
        ASSERT_TRUE(WaitForRunGone(idleThreads));
        const auto input = InputBetween(*pond, stopped, GetTickCount());
        EXPECT_LE(input.size(), 1u) << input.front();
        EXPECT_FALSE(AnyModifierDown()) << i;
    }
}

// One real run against the pond with the shipped settings: cast, bobber, splash, catch.
TEST_F(PanelRun, RealRunCatchesAFish) {
    StartPond(L"--seed 7 ");
    StartPanel();
    p.SetChecked(1028, false);  // the bait sequence would add 12 s before the first cast
    FindAndInitialize();
    Do(1001);
    const auto c = pond->WaitFor("catch", 60000);
    std::printf("[ events   ] casts %d, bobbers %d, splashes %d, clicks %d, catches %d, misses %d\n",
                pond->Count("cast"), pond->Count("bobber"), pond->Count("splash"), pond->Count("click"),
                pond->Count("catch"), pond->Count("miss"));
    EXPECT_FALSE(c.empty()) << "the pond logged a catch";
    EXPECT_GE(pond->Count("cast"), 1);
    EXPECT_GE(pond->Count("bobber"), 1);
    EXPECT_GE(pond->Count("splash"), 1);
    EXPECT_TRUE(WaitUntil([&] { return p.Text(1023) != L"0"; }, 20000)) << "成功 counted";
    std::printf("[ panel    ] run time %ls, casts %ls, success %ls, fail %ls, anomalies %ls, status %ls\n",
                p.Text(1026).c_str(), p.Text(1022).c_str(), p.Text(1023).c_str(), p.Text(1024).c_str(),
                p.Text(1025).c_str(), p.Text(1032).c_str());
    Do(1002);
    EXPECT_TRUE(WaitForIdle());
    EXPECT_FALSE(AnyModifierDown());
}
