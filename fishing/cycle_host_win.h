#pragma once
// The fishing cycle's Win32 host: what one run's worker does to the game, the panel and the
// system. One host per run, made and used on that run's worker thread.
//
// Every text the worker shows goes to the panel as a synchronous message carrying the run id;
// the panel writes it only while that run is still its live one, so once a run is stopped no
// text of it can appear, even one that was already on its way. The run's own endings (timed
// stop, screen change, capture abort) reach the panel the same way, so the audio stop and the
// buttons follow on the user-interface thread and never touch a newer run.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "audio/level_boxes.h"
#include "common/settings.h"
#include "common/shared_value.h"
#include "fishing/cast_log_win.h"
#include "fishing/cycle.h"
#include "fishing/input.h"
#include "fishing/input_lock_win.h"
#include "fishing/input_win.h"
#include "fishing/worker_win.h"
#include "vision/bobber_finder.h"
#include "vision/capture_set.h"
#include "vision/sight_cue.h"
#include "vision/window_capture_win.h"

// Worker -> panel, sent (never posted) so the worker continues only once the panel has handled
// it. wParam: the run id. The panel ignores all of them unless that run is its live one.
// lParam: const CycleTextUpdate*; the panel sets the control's text.
constexpr UINT WM_FISHING_SET_TEXT = WM_APP + 0x47;
// Posted, not sent: the levels the bite check just used, packed by PackLevels; the panel stores
// them as the shown levels and writes edits 1009 and 1042. The worker does not wait for this
// one: the pass that sees a bite would otherwise wait for the panel to rewrite two edits (and
// read all its controls, as every change of 1009 does) before it could click.
constexpr UINT WM_FISHING_LEVELS = WM_APP + 0x48;
// Posted: what the player is told about the record of casts (lines began to wait, caught up,
// too many waiting), packed by PackLogNote; the panel shows it while the run is its live one.
// The run goes on in every case.
constexpr UINT WM_FISHING_LOG_NOTE = WM_APP + 0x4B;
inline LPARAM PackLogNote(const PendingCastLines::Outcome& o) {
    return static_cast<LPARAM>((static_cast<uint64_t>(o.count) << 16) | (o.busy ? 0x100u : 0u) |
                               static_cast<unsigned>(o.note));
}
inline PendingCastLines::Outcome UnpackLogNote(LPARAM lp) {
    const uint64_t v = static_cast<uint64_t>(lp);
    PendingCastLines::Outcome o;
    o.note = static_cast<PendingCastLines::Note>(v & 0xFF);
    o.busy = (v & 0x100) != 0;
    o.count = static_cast<std::size_t>(v >> 16);
    return o;
}

struct CycleTextUpdate {
    int id;
    const wchar_t* text;
};
struct CycleLevels {
    int32_t left;
    int32_t right;
};
// Both levels in one message parameter (the program is built for 64 bits only).
static_assert(sizeof(LPARAM) >= 8, "PackLevels needs a 64-bit LPARAM");
inline LPARAM PackLevels(CycleLevels l) {
    return static_cast<LPARAM>((static_cast<uint64_t>(static_cast<uint32_t>(l.right)) << 32) |
                               static_cast<uint32_t>(l.left));
}
inline CycleLevels UnpackLevels(LPARAM lp) {
    const uint64_t v = static_cast<uint64_t>(lp);
    return CycleLevels{static_cast<int32_t>(static_cast<uint32_t>(v)), static_cast<int32_t>(static_cast<uint32_t>(v >> 32))};
}

// What one run is given by the panel when it starts. The references are the panel's members;
// the panel ends and waits for its workers before they go.
struct CycleHostSetup {
    HWND panel = nullptr;
    uint32_t runId = 0;
    const FishingSettings* settings = nullptr;
    const SharedWindow* gameWnd = nullptr;        // asked afresh at every use
    std::shared_ptr<CaptureSet> images;           // the set of the last "初始化" (may be null)
    const SharedInt* leftLevel = nullptr;         // the audio engine's levels
    const SharedInt* rightLevel = nullptr;
    int32_t screenW = 0, screenH = 0;             // primary screen, for the absolute moves
    std::shared_ptr<CastLogBook> castLog;         // the record of casts; null: none kept
    uint32_t startTick = 0;                       // the run's m_dwStartTick
    bool endpointLevels = false;                  // the levels come from a Core Audio endpoint
};

class CWin32CycleHost final : public ICycleHost {
public:
    CWin32CycleHost(const CycleHostSetup& setup, const StopToken& stop);
    // A run stopped for a reason of its own (its recording device failed or went away) has the
    // reason as its record's last line, also when no cast was out; then what still waits of the
    // record is written now if it can be.
    ~CWin32CycleHost() override;

    uint32_t TickCount() override { return GetTickCount(); }
    bool Sleep(uint32_t ms) override {
        // Every pass sleeps first: a level held back for the boxes shows once its time has come.
        PostDueLevels();
        return stop_.Sleep(ms);
    }
    bool StopRequested() override { return stop_.Requested(); }

    bool Capture(int kind) override;
    bool CheckCapture(int kind) override;
    std::array<double, 4> CompareWithReference() override;
    void ScanBeforeCast() override;
    void ResetBobber() override {
        bobber_.ResetBox();
        sight_.Reset();
        restTaught_ = false;
        sightCue_ = false;
        sightGone_ = false;
    }
    bool FindBobber() override;
    void WatchLanding(uint32_t sinceCastMs) override;
    bool LandingAmbiguous() override { return bobber_.m_bAmbiguous; }
    bool OtherAnglerLanded(uint32_t* msAfterKey) override {
        if (bobber_.m_bOtherLanded) *msAfterKey = bobber_.m_msOtherLanded;
        return bobber_.m_bOtherLanded;
    }
    bool BobberLandedBeforeFirstCast() override;
    bool AnglerBetweenCasts() override;
    void WatchOtherAnglers(uint32_t sinceLootMs) override;
    bool OtherAnglerBiting() override { return bobber_.m_bOtherBiting; }
    CycleRect BobberBox() override;
    bool CheckBite(bool watchSight) override;
    bool SightCue() override { return sightCue_; }
    bool SightGone() override { return sightGone_; }
    int32_t LastBiteLevel() override { return lastLevel_; }
    bool LevelsFromEndpoint() override { return setup_.endpointLevels; }
    CycleRect GameRect() override;

    void SendGameKey(int vk) override { input_.SendGameKey(*setup_.gameWnd, static_cast<uint32_t>(vk)); }
    bool KeyRefusedForRights() override { return sink_.LastMessageRefusedForRights(); }
    void ActivateGameWindow() override { input_.ActivateGameWindow(*setup_.gameWnd); }
    CyclePoint GetCursorPos() override;
    void MoveCursorTo(CyclePoint from, CyclePoint to, bool direct) override {
        input_.MoveCursorTo(from.x, from.y, to.x, to.y, direct ? 1 : 0);
    }
    void LeftClick() override { input_.ClickLeftButton(); }
    void PressLootKey(int modifier, int button) override;
    uintptr_t GetForegroundWindow() override { return input_.GetForegroundWindow(); }
    uintptr_t GameWindow() override { return *setup_.gameWnd; }
    void GiveForegroundTo(uintptr_t wnd) override;
    void SetCursorPos(CyclePoint p) override { input_.SetCursorPos(p.x, p.y); }
    IInputLock& InputLock() override { return *lock_; }
    bool BringGameToFront() override;
    void NoteLockWait(const LockWait& w) override;

    std::wstring GetControlText(int id) override;
    void SetControlText(int id, const std::wstring& text) override;

    void PostCloseToGame() override;
    void PlayEndSound() override;
    void ShowScreenChangeMessage() override;
    void ShowGameElevatedMessage() override;
    int ShutdownComputer() override;
    void FinishRun() override;
    void CaptureAbort() override;
    void RecordCast(const CastRecord& rec) override;

private:
    class Preview;
    void ShowLevels(int32_t left, int32_t right);
    void PostDueLevels();
    void PostLevels(const LevelBoxes::Write& w);
    void DrawFrame(int frameId, const cv::Mat& image);
    HWND Control(int id);

    CycleHostSetup setup_;
    StopToken stop_;
    BobberState bobber_;
    CaptureRun capture_;
    CWin32InputSink sink_;
    CRandSource random_;
    InputSynth input_;
    std::unique_ptr<IInputLock> lock_;  // the desktop's input lock, taken by this run's worker
    // What 1009 and 1042 show. The cycle checks for a bite every few milliseconds and the device
    // delivers 11 to 200 new levels a second; the boxes get at most ten writes a second, each
    // the loudest level since the last, and none that would show the same numbers again.
    LevelBoxes levelBoxes_;
    int32_t lastLevel_ = -1;         // the louder level of the last bite check
    ::SightCue sight_;               // our bobber's movement, learnt anew for every cast
    bool restTaught_ = false;        // ... from the landing watch's pictures too (once per cast)
    uint32_t castTick_ = 0;          // the cast key's tick, as the landing watch gave it
    bool sightCue_ = false;          // what it said of the last bite check's patch: moved ...
    bool sightGone_ = false;         // ... or gone
    bool reasonWritten_ = false;     // a line with the stop's reason has been written
    // The panel's controls the worker reads or draws into, looked up once per run: the run time
    // is compared on nearly every pass, and every lookup asks the system for the dialog's list
    // of children.
    struct KnownControl { int id; HWND hwnd; };
    KnownControl controls_[4] = {};
};

// Asks the system to shut the computer down: enables the shutdown privilege of this process's
// token, then an ordinary shutdown request (neither forced nor power-off). The result of the
// request; 0 when it could not be made.
int ShutdownComputer();

// A "Screen change!" message box on the calling thread that closes by itself once `stop` is
// set, so a stopped run (or a closing panel) is never held by a box nobody answers.
void ShowMessageUntilStopped(const wchar_t* text, const StopToken& stop);
