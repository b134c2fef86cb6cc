#include "fishing/cycle_host_win.h"

#include <mmsystem.h>

#include <algorithm>

#include "common/fonted_message_box_win.h"
#include "common/panel_texts.h"
#include "fishing/game_rights.h"
#include "common/latency_marks_win.h"

#include "vision/bite_check.h"
#include "vision/preview_win.h"
#include "vision/screen_change.h"
#include "vision/vision_preview.h"

// The frames and level edits as the vision code sees them, for one run.
class CWin32CycleHost::Preview final : public IVisionPreview {
public:
    explicit Preview(CWin32CycleHost& host) : host_(host) {}
    void DrawImage(int frameId, const cv::Mat& image) override { host_.DrawFrame(frameId, image); }
    void ShowLevels(int32_t left, int32_t right) override { host_.ShowLevels(left, right); }

private:
    CWin32CycleHost& host_;
};

CWin32CycleHost::CWin32CycleHost(const CycleHostSetup& setup, const StopToken& stop)
    : setup_(setup),
      stop_(stop),
      capture_(setup.images,
               [gw = setup.gameWnd]() { return ToHwnd(*gw); },
               *setup.settings, bobber_.m_rcBobber),
      sink_(stop.Event()),
      input_(sink_, random_, setup.screenW, setup.screenH),
      lock_(MakeInputLock(stop.Event())) {}

bool CWin32CycleHost::Capture(int kind) {
    // A failed GDI call keeps the previous picture and the run goes on; only a window that
    // moved or went away (or margins that no longer fit the pictures) ends it.
    return !NeedsCaptureAbort(capture_.CaptureGameWindow(kind));
}

bool CWin32CycleHost::CheckCapture(int kind) { return !NeedsCaptureAbort(capture_.CheckGameWindow(kind)); }

std::array<double, 4> CWin32CycleHost::CompareWithReference() {
    std::array<double, 4> v{0, 0, 0, 0};
    if (!capture_.Ready()) return v;
    CaptureSet& set = capture_.Images();
    ::CompareWithReference(set.m_pImgBeforeCast, set.m_pImgReference, v[0], v[1], v[2], v[3]);
    return v;
}

void CWin32CycleHost::ScanBeforeCast() {
    if (capture_.Ready()) ::ScanBeforeCast(capture_.Images().m_pImgBeforeCast, *setup_.settings, bobber_);
}

bool CWin32CycleHost::BobberLandedBeforeFirstCast() {
    return !capture_.Ready() ||
           ::BobberLandedBeforeFirstCast(capture_.Images().m_pImgBeforeCast, *setup_.settings, bobber_);
}

bool CWin32CycleHost::AnglerBetweenCasts() {
    return capture_.Ready() && ::AnglerBetweenCasts(capture_.Images().m_pImgBeforeCast, *setup_.settings, bobber_);
}

void CWin32CycleHost::WatchOtherAnglers(uint32_t sinceLootMs) {
    if (capture_.Ready())
        ::WatchOtherAnglers(capture_.Images().m_pImgBeforeCast, *setup_.settings, bobber_, sinceLootMs);
}

bool CWin32CycleHost::FindBobber() {
    if (!capture_.Ready()) return false;
    Preview preview(*this);
    return ::FindBobber(capture_.Images().m_pImgAfterCast, *setup_.settings, bobber_, &preview);
}

void CWin32CycleHost::WatchLanding(uint32_t sinceCastMs) {
    castTick_ = GetTickCount() - sinceCastMs;
    if (capture_.Ready()) ::WatchLanding(capture_.Images().m_pImgAfterCast, *setup_.settings, bobber_, sinceCastMs);
}

CycleRect CWin32CycleHost::BobberBox() {
    const ::BobberBox& b = bobber_.m_rcBobber;
    return CycleRect{b.left, b.top, b.right, b.bottom};
}

bool CWin32CycleHost::CheckBite(bool watchSight) {
    if (!capture_.Ready()) return false;
    Preview preview(*this);
    // One reading of the levels serves the bite check and the record's loudest level: the
    // recording updates them from another thread, and two readings could disagree (a catch
    // recorded with the level from before the splash).
    const SharedInt left{setup_.leftLevel->get()}, right{setup_.rightLevel->get()};
    lastLevel_ = std::max<int32_t>(left, right);
    // The sight cue is learnt only under a rule that uses it: with the sound alone the patch is
    // not even copied unless shown.
    cv::Mat mask;
    const bool bite = ::CheckBite(capture_.Images().m_pImgPatch, *setup_.settings, left, right, preview,
                                  watchSight ? &mask : nullptr);
    if (watchSight && !restTaught_) {
        // The first pass that watches the sight: the bobber's rest as the landing watch saw it
        // comes first, on the patch this cast's passes watch.
        restTaught_ = true;
        TeachRestFromLanding(bobber_, cv::Point(bobber_.m_rcBobber.left, bobber_.m_rcBobber.top), castTick_, sight_);
    }
    const SightReading reading = watchSight ? sight_.Observe(mask, GetTickCount()) : SightReading{};
    // A bobber that has gone shows no motion: its going is a cue of its own, which the bite rule
    // pairs with a splash or takes for the end of the cast.
    sightGone_ = reading.gone;
    sightCue_ = reading.cue && !reading.gone;
    if (bite && latency_marks::Enabled()) latency_marks::Mark("bite");
    return bite;
}

namespace {

// The game is in front and its thread has the keyboard: a key event of the desktop (the loot's
// modifier) goes to it. GetForegroundWindow alone can name the game before its thread has taken
// the focus over, and a key sent then still reaches the window that had it.
bool GameHasKeyboard(HWND game) {
    if (::GetForegroundWindow() != game) return false;
    GUITHREADINFO gi{};
    gi.cbSize = sizeof gi;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(game, nullptr), &gi)) return true;  // cannot tell
    if (gi.hwndFocus) return gi.hwndFocus == game || ::IsChild(game, gi.hwndFocus);
    return gi.hwndActive == game;
}

}  // namespace

void CWin32CycleHost::PressLootKey(int modifier, int button) {
    // The modifier is a key event of the desktop: it goes wherever the keyboard is. The pause
    // before the click gave time for that to change, so the game is made sure of once more.
    if (modifier != 0 && !GameHasKeyboard(ToHwnd(*setup_.gameWnd))) BringGameToFront();
    input_.PressLootKey(modifier, button);
    if (latency_marks::Enabled()) latency_marks::Mark("click");
}

bool CWin32CycleHost::BringGameToFront() {
    const WindowHandle game = *setup_.gameWnd;
    // The keys and clicks of this gesture carry the window they are meant for (see
    // CWin32InputSink::SetAim), so a game stand-in can tell one that reached the wrong window.
    sink_.SetAim(game);
    if (GameHasKeyboard(ToHwnd(game))) return true;
    input_.ActivateGameWindow(game);
    for (uint32_t waited = 0;; waited += 5) {
        if (GameHasKeyboard(ToHwnd(game))) return true;
        if (waited >= kFrontWaitMs || !stop_.Sleep(5)) break;
        // Asked again now and then: a request made while another window was being activated
        // can be overtaken by it.
        if (waited % 50 == 45) input_.ActivateGameWindow(game);
    }
    if (latency_marks::Enabled()) latency_marks::Mark("front", "in_front=0");
    return false;
}

void CWin32CycleHost::NoteLockWait(const LockWait& w) {
    if (!latency_marks::Enabled()) return;
    static const char* const names[] = {"taken", "taken_over", "timed_out", "stopped", "unusable"};
    latency_marks::Mark("lock", "wait_ms=%u how=%s", static_cast<unsigned>(w.waitedMs),
                        names[static_cast<int>(w.how)]);
}

HWND CWin32CycleHost::Control(int id) {
    for (KnownControl& c : controls_) {
        if (c.id == id) return c.hwnd;
        if (c.id == 0) {
            c.id = id;
            c.hwnd = GetDlgItem(setup_.panel, id);
            return c.hwnd;
        }
    }
    return GetDlgItem(setup_.panel, id);
}

CycleRect CWin32CycleHost::GameRect() {
    if (!capture_.Ready()) return CycleRect{};
    const ::GameRect& r = capture_.Images().m_rcGame;
    return CycleRect{r.left, r.top, r.right, r.bottom};
}

CyclePoint CWin32CycleHost::GetCursorPos() {
    CyclePoint p;
    input_.GetCursorPos(p.x, p.y);
    return p;
}

void CWin32CycleHost::GiveForegroundTo(uintptr_t wnd) {
    sink_.SetActiveWindow(wnd);
    sink_.SetForegroundWindow(wnd);
}

std::wstring CWin32CycleHost::GetControlText(int id) {
    // The text the window system keeps for the control: reading it sends nothing to the
    // user-interface thread (GetWindowText would, within one process), so it never waits.
    HWND h = Control(id);
    wchar_t buf[64] = L"";
    const int n = InternalGetWindowText(h, buf, 64);
    return std::wstring(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

void CWin32CycleHost::SetControlText(int id, const std::wstring& text) {
    if (stop_.Requested()) return;
    const CycleTextUpdate u{id, text.c_str()};
    SendMessageW(setup_.panel, WM_FISHING_SET_TEXT, setup_.runId, reinterpret_cast<LPARAM>(&u));
}

void CWin32CycleHost::ShowLevels(int32_t left, int32_t right) {
    if (stop_.Requested()) return;
    PostLevels(levelBoxes_.Offer(left, right, GetTickCount()));
}

void CWin32CycleHost::PostDueLevels() {
    if (stop_.Requested()) return;
    PostLevels(levelBoxes_.Due(GetTickCount()));
}

void CWin32CycleHost::PostLevels(const LevelBoxes::Write& w) {
    if (w.due) PostMessageW(setup_.panel, WM_FISHING_LEVELS, setup_.runId, PackLevels(CycleLevels{w.left, w.right}));
}

void CWin32CycleHost::DrawFrame(int frameId, const cv::Mat& image) {
    if (stop_.Requested()) return;
    DrawImageToControl(Control(frameId), image);
}

void CWin32CycleHost::PostCloseToGame() { PostMessageW(ToHwnd(*setup_.gameWnd), WM_CLOSE, 0, 0); }

void CWin32CycleHost::PlayEndSound() {
    // Relative to the current directory; without SND_NODEFAULT a missing file plays the
    // system's default sound instead.
    sndPlaySoundW(L"Round.wav", SND_ASYNC);
}

void CWin32CycleHost::ShowScreenChangeMessage() { ShowMessageUntilStopped(PanelTextOf(TXT_SCREEN_CHANGE), stop_); }

void CWin32CycleHost::ShowGameElevatedMessage() { ShowMessageUntilStopped(GameElevatedMessage(), stop_); }

int CWin32CycleHost::ShutdownComputer() { return ::ShutdownComputer(); }

// FinishRun: a timed stop and a screen change end alike (the audio stop), so both go as TimedStop.
void CWin32CycleHost::FinishRun() {
    SendMessageW(setup_.panel, WM_FISHING_RUN_ENDED, setup_.runId, static_cast<LPARAM>(CycleEnd::TimedStop));
}

void CWin32CycleHost::CaptureAbort() {
    SendMessageW(setup_.panel, WM_FISHING_RUN_ENDED, setup_.runId, static_cast<LPARAM>(CycleEnd::CaptureAbort));
}

CWin32CycleHost::~CWin32CycleHost() {
    if (!reasonWritten_ && stop_.Requested() && stop_.Reason() != 0) {
        CastRecord rec;
        rec.elapsedMs = GetTickCount() - setup_.startTick;
        rec.result = static_cast<CastResult>(stop_.Reason());
        RecordCast(rec);
    }
    if (!setup_.castLog) return;
    const PendingCastLines::Outcome o = setup_.castLog->Flush();
    if (o.note != PendingCastLines::Note::None)
        PostMessageW(setup_.panel, WM_FISHING_LOG_NOTE, setup_.runId, PackLogNote(o));
}

void CWin32CycleHost::RecordCast(const CastRecord& given) {
    if (!setup_.castLog) return;
    CastRecord rec = given;
    // The cast a stop caught says why the run was stopped, when the stop said.
    if (rec.result == CastResult::Stopped && stop_.Requested() && stop_.Reason() != 0) {
        rec.result = static_cast<CastResult>(stop_.Reason());
        reasonWritten_ = true;
    }
    const PendingCastLines::Outcome o = setup_.castLog->Record(rec);
    // Posted, never sent: the cast goes on at once.
    if (o.note != PendingCastLines::Note::None)
        PostMessageW(setup_.panel, WM_FISHING_LOG_NOTE, setup_.runId, PackLogNote(o));
}

int ShutdownComputer() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return 0;
    TOKEN_PRIVILEGES tp{};
    if (!LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &tp.Privileges[0].Luid)) {
        CloseHandle(token);
        return 0;
    }
    tp.PrivilegeCount = 1;
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr);  // result not examined
    CloseHandle(token);
    return ExitWindowsEx(EWX_SHUTDOWN, 0);
}

namespace {

thread_local HANDLE t_boxStop = nullptr;

BOOL CALLBACK CloseOwnDialog(HWND hwnd, LPARAM) {
    wchar_t cls[16] = L"";
    GetClassNameW(hwnd, cls, 16);
    if (lstrcmpW(cls, L"#32770") == 0) PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
    return TRUE;
}

// Runs inside the box's own message loop on the worker thread.
void CALLBACK CheckStopWhileBoxShows(HWND, UINT, UINT_PTR, DWORD) {
    if (t_boxStop && WaitForSingleObject(t_boxStop, 0) != WAIT_TIMEOUT)
        EnumThreadWindows(GetCurrentThreadId(), CloseOwnDialog, 0);
}

}  // namespace

void ShowMessageUntilStopped(const wchar_t* text, const StopToken& stop) {
    t_boxStop = stop.Event();
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, CheckStopWhileBoxShows);
    // No owner: the panel stays usable while the box waits, so the player can still stop the
    // run (which closes the box) or close the panel.
    FontedMessageBox(nullptr, text, L"Fenwater", MB_OK | MB_SETFOREGROUND);
    if (timer) KillTimer(nullptr, timer);
    t_boxStop = nullptr;
}
