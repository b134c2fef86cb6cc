#pragma once
// The fishing cycle: cast, look for the bobber, listen for the splash, loot, again.
// Portable: everything it does to the game, the panel and the system goes through ICycleHost,
// so the same loop runs on the Win32 worker thread and against a fake clock in the tests.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/settings.h"
#include "vision/capture_geometry.h"
#include "common/shared_value.h"
#include "common/resource.h"
#include "fishing/bite_rule.h"
#include "fishing/input_lock.h"

enum { STATE_CAST = 1, STATE_SEEK = 2, STATE_LISTEN = 3 };

struct CycleRect { int32_t left = 0, top = 0, right = 0, bottom = 0; };
struct CastRecord;           // fishing/cast_log.h
enum class CastResult : int;  // fishing/cast_log.h
struct CyclePoint { int32_t x = 0, y = 0; };
inline bool operator==(CyclePoint a, CyclePoint b) { return a.x == b.x && a.y == b.y; }

// Run state and counters of one run. "开始钓鱼" makes a fresh object for every run and the
// worker of that run writes only into its own object, so a worker that was stopped a moment
// ago can never touch the counters or the schedule of the run that replaced it.
struct FishingRunState {
    SharedInt m_iState{STATE_CAST};
    SharedInt m_iCastCount{0};
    SharedInt m_iSuccessCount{0};
    SharedInt m_iFailCount{0};
    SharedInt m_iAbnormalCount{0};
    SharedTick m_dwStartTick{0};   // tick count when the run started
    SharedTick m_dwElapsed{0};     // run time last computed (tick - start)
    SharedTick m_dwCastTick{0};    // tick count right after the last cast key
    SharedTick m_dwNextBait10{0};  // run time at which the 10-minute bait is due
    SharedTick m_dwNextBait5{0};   // run time at which the 5-minute bait is due
    // Casts in a row that listened to the end without a level above "门限" (m_iDeafCasts ends
    // the run at this many); a catch or a heard level starts it again at 0.
    SharedInt m_iQuietCasts{0};

    explicit FishingRunState(uint32_t startTick = 0) { m_dwStartTick = startTick; }
};


// How a call of FishingCycle::Run ended.
enum class CycleEnd {
    Stopped,       // a stop was requested from outside; nothing was done after it
    TimedStop,     // m_iTimerHours reached; FinishRun was called
    ScreenChange,  // the picture changed, "异常关机" clear; FinishRun was called
    Shutdown,      // the picture changed, "异常关机" set; shutdown requested, nothing else
    CaptureAbort,  // a capture found the game window moved, resized or gone; CaptureAbort called
    GameElevated,  // the game refused a key message (it runs with higher rights); FinishRun called
    Deaf,          // m_iDeafCasts casts in a row heard nothing; the end sound played, nothing else:
                   // the panel ends the run and says why
};

// Everything the cycle needs from the outside world. One object per run; every call comes
// from the worker thread. Window handles are opaque numbers here.
class ICycleHost {
public:
    virtual ~ICycleHost() = default;

    // Clock and stop.
    virtual uint32_t TickCount() = 0;               // the system's 32-bit millisecond counter
    virtual bool Sleep(uint32_t ms) = 0;            // false (at once) when a stop was requested
    virtual bool StopRequested() = 0;

    // Vision. Capture returns false when the game window is gone or no longer at m_rcGame;
    // the cycle then calls CaptureAbort and ends. The host must not abort by itself.
    virtual bool Capture(int kind) = 0;  // a CaptureKind value
    // For a pass whose picture nothing reads: everything Capture(kind) checks (and the same
    // answer), without copying the pixels. The default copies them all the same.
    virtual bool CheckCapture(int kind) { return Capture(kind); }
    virtual std::array<double, 4> CompareWithReference() = 0;
    virtual void ScanBeforeCast() = 0;
    virtual void ResetBobber() = 0;                 // m_rcBobber and m_iFindCount to 0
    virtual bool FindBobber() = 0;
    // Between the cast and the search (`sinceCastMs` after the cast key): notes where and when new
    // spots land (vision/bobber_finder.h).
    virtual void WatchLanding(uint32_t /*sinceCastMs*/) {}
    // Before the run's first cast, on the picture the last Capture(BeforeCast) took: a bobber has
    // landed since the first such look (vision/bobber_finder.h). Without a picture to look at
    // there is nothing to wait for.
    virtual bool BobberLandedBeforeFirstCast() { return true; }
    // Before the cast, on the picture the last Capture(BeforeCast) took: another angler whose
    // bobber was out at our last search has taken it out and not cast again yet
    // (vision/bobber_finder.h).
    virtual bool AnglerBetweenCasts() { return false; }
    // After our loot, on the picture the last Capture(BeforeCast) took (`sinceLootMs` after the
    // click): notes where the other anglers' bobbers are; OtherAnglerBiting then tells whether one
    // of them moved as at its bite in these looks (vision/bobber_finder.h).
    virtual void WatchOtherAnglers(uint32_t /*sinceLootMs*/) {}
    virtual bool OtherAnglerBiting() { return false; }
    // Two bobbers landed before the search and their landing times did not tell which one is ours
    // (the cycle then casts again at once rather than risk clicking another angler's bobber).
    virtual bool LandingAmbiguous() { return false; }
    // Another angler's bobber landed during the last cast's landing watch, `*msAfterKey` after our
    // cast key at the earliest (vision/bobber_finder.h). Read before the next cast resets the watch.
    virtual bool OtherAnglerLanded(uint32_t* /*msAfterKey*/) { return false; }
    virtual CycleRect BobberBox() = 0;              // m_rcBobber, capture-area pixels
    // Also shows the levels in 1009/1042. `watchSight`: the bite rule looks at the picture, so
    // the host learns the sight cue from this pass's patch (the cycle reads the rule once per
    // pass and hands it here, so the copy and the cue always follow the same reading).
    virtual bool CheckBite(bool watchSight) = 0;
    // The sight cue of the patch the last CheckBite looked at (vision/sight_cue.h): true when our
    // bobber has left its rest; false when that pass did not watch the sight. The host learns the
    // rest anew after every ResetBobber.
    virtual bool SightCue() { return false; }
    // Our bobber has gone from the patch the last CheckBite looked at, after its rest was learnt
    // (pulled under, or the cast is over); false when that pass did not watch the sight.
    virtual bool SightGone() { return false; }
    // The louder of the two levels the last CheckBite compared; -1 when unknown.
    virtual int32_t LastBiteLevel() { return -1; }
    // True when the levels come from a Core Audio endpoint (a capture device or loopback). One
    // that receives nothing at all (a device gone quiet, an output nothing plays into, which
    // delivers no packets) shows exactly 0, and that is worth telling the player.
    virtual bool LevelsFromEndpoint() { return false; }

    // Geometry recorded by "初始化".
    virtual CycleRect GameRect() = 0;               // m_rcGame, screen pixels

    // Game and input.
    virtual void SendGameKey(int vk) = 0;
    // True when the last SendGameKey was refused because the game runs with higher rights
    // than this program: the system then drops every key and click we send, so the run
    // cannot do anything but count anomalies.
    virtual bool KeyRefusedForRights() { return false; }
    virtual void ActivateGameWindow() = 0;
    virtual CyclePoint GetCursorPos() = 0;
    virtual void MoveCursorTo(CyclePoint from, CyclePoint to, bool direct) = 0;
    virtual void LeftClick() = 0;                   // left down, left up
    // One click with the modifier held; the host presses and releases the modifier inside this
    // one call, so a stop (which never kills the thread) cannot leave it held.
    virtual void PressLootKey(int modifier, int button) = 0;
    virtual uintptr_t GetForegroundWindow() = 0;
    virtual uintptr_t GameWindow() = 0;             // m_hGameWnd
    virtual void GiveForegroundTo(uintptr_t wnd) = 0; // SetActiveWindow + SetForegroundWindow
    virtual void SetCursorPos(CyclePoint p) = 0;
    // Gestures (fishing/input_lock.h): the cycle holds the desktop's input lock around every
    // gesture and, once it holds it, brings the game to the front. The default lock is always
    // free. BringGameToFront returns whether the game is in front (after a short wait for it);
    // the gesture is made either way, as keys go to the game window by message and clicks land
    // on the window under the cursor, which the held lock keeps where the gesture puts it.
    virtual IInputLock& InputLock() { return freeLock_; }
    virtual bool BringGameToFront() { return true; }
    // Every wait for the lock, as taken (for the benchmark's figures).
    virtual void NoteLockWait(const LockWait&) {}

    // Panel texts (UTF-16 on Windows).
    virtual std::wstring GetControlText(int id) = 0;
    virtual void SetControlText(int id, const std::wstring& text) = 0;

    // Safety actions and endings.
    virtual void PostCloseToGame() = 0;             // WM_CLOSE (0, 0) to m_hGameWnd, no wait
    virtual void PlayEndSound() = 0;                // "Round.wav", asynchronous
    virtual void ShowScreenChangeMessage() = 0;     // "Screen change!", blocks until dismissed
    // The game-runs-as-administrator explanation, blocks until dismissed (or the run stopped).
    virtual void ShowGameElevatedMessage() {}
    virtual int ShutdownComputer() = 0;
    // The worker's own ending: stop the audio capture and forget this run's worker. Runs at
    // most once per run and never after a stop was requested.
    virtual void FinishRun() = 0;
    // A capture found the window moved or gone: FinishRun plus disabling both run buttons.
    virtual void CaptureAbort() = 0;

    // The player's record: one call per cast once its outcome is known (fishing/cast_log.h).
    // Also called once after a stop, for the cast that was out; it touches nothing but the
    // record, never the game or the panel's counters.
    virtual void RecordCast(const CastRecord&) {}

private:
    FreeInputLock freeLock_;
};

// The four counters formatted "%d", in the order of their controls 1022..1025.
std::array<std::wstring, 4> FormatCounters(const FishingRunState& run);
// Sets the texts of 1022..1025 through `set` (id, text).
void ShowCounters(const FishingRunState& run,
                  const std::function<void(int, const std::wstring&)>& set);

// The worker's loop. Reads the settings afresh at every use, so panel changes take effect at
// once; writes only its own run state.
class FishingCycle {
public:
    // Pauses and limits of the cycle, in ms of the tick counter.
    static constexpr uint32_t kPassPause = 5;
    // The pause of a seek pass while the first search is still far off: nothing is read then,
    // and the pass only checks the window and keeps the clock. Those passes end in time for
    // the first search to come on the same 5 ms passes as ever.
    static constexpr uint32_t kWaitingPassPause = 50;
    static constexpr uint32_t kBait10Interval = 600000;
    static constexpr uint32_t kBait5Interval = 300000;
    static constexpr uint32_t kBaitStepPause = 1000;   // after '2', after '0', after click 1
    static constexpr uint32_t kBaitConfirmPause = 6000;// after the second click
    static constexpr uint32_t kBait5Pause = 3000;
    static constexpr uint32_t kEarliestSearch = 3000;
    static constexpr uint32_t kSearchTimeout = 6000;
    static constexpr uint32_t kLandingWatchPeriod = 50; // between looks for the landing bobber
    // Another angler between two casts casts again within seconds: our cast waits for their
    // bobber to be back in the water, looking this often, at first for kAnglerHoldMs at most. A
    // wait that ran out, followed by another angler's landing in our cast's watch, shows how long
    // they stay away at least: later waits last that long and kAnglerHoldMargin more, up to
    // kAnglerHoldMaxMs (an angler who stopped fishing costs one wait, never more). A wait that
    // ended with the angler back shows how long that one took. The bound follows the longest of
    // the last kAnglerHoldMemory waits so shown, so one wait taught wrongly (an angler back but
    // not recognised, whose next landing came in our watch) is forgotten after as many waits
    // rather than holding every later cast at the ceiling.
    static constexpr uint32_t kAnglerHoldMs = 3000;
    static constexpr int kAnglerHoldMemory = 8;
    static constexpr uint32_t kAnglerHoldMargin = 1000;
    static constexpr uint32_t kAnglerHoldMaxMs = 12000;
    static constexpr uint32_t kAnglerLookPeriod = 50;
    // Another angler whose fish bit a moment before or after ours takes their bobber out and
    // casts again within seconds, most likely just after our next cast key, and the two bobbers
    // would then land together. The pause after our loot click looks at their bobbers every
    // kAnglerLookPeriod; one that moves as at a bite makes the next cast wait for its angler to
    // leave (and then, as above, to be back), but at most kLeaveAfterBiteMs from the look that
    // saw it: one who lets the fish go costs that wait once.
    static constexpr uint32_t kLeaveAfterBiteMs = 3000;
    // While listening with no picture to copy, the window's place is asked this often rather
    // than on every pass (under Wine each asking is a round trip to the server); the loot asks
    // once more right before its click, so a moved window is never clicked into.
    static constexpr uint32_t kListenCheckPeriod = 50;
    static constexpr uint32_t kBeforeLootPause = 100;
    // The system moves the cursor after our move events, not always by the time they return:
    // under load a click sent at once has landed on a point of the path. The click waits for the
    // cursor to be on the bobber, looking this often, at most kCursorSettleMs; a cursor still
    // elsewhere (the player holds the mouse) is moved there once more in one jump, and if it
    // stays away the fish is given up rather than clicked beside.
    static constexpr uint32_t kCursorLookPeriod = 5;
    static constexpr uint32_t kCursorSettleMs = 400;
    static constexpr uint32_t kAfterLootPause = 1000;
    static constexpr uint32_t kForegroundPause = 10;
    static constexpr uint32_t kHour = 3600000;
    static constexpr int kParkOffset = 100;            // from m_rcGame's top-left corner
    static constexpr int kCornerInset = 10;            // from m_rcGame's bottom-right corner

    FishingCycle(ICycleHost& host, const FishingSettings& settings, FishingRunState& run)
        : host_(host), s_(settings), run_(run) {}

    // Runs passes until the run ends one way or another.
    CycleEnd Run();

    // One pass (exposed for the tests); returns true while the run goes on, else sets *end.
    bool Pass(CycleEnd* end);

private:
    enum class Step { Go, End };
    Step RunClock(CycleEnd* end);
    Step CastBlock(CycleEnd* end);
    Step SeekBlock(CycleEnd* end, bool* passDone);
    Step CastAgain(CastResult why, CycleEnd* end);
    Step ListenBlock(CycleEnd* end);
    // A cast that listened and ends without a bite (keep time out, our bobber gone): "失败", the
    // record, the deaf-run count; the next pass casts.
    Step CastWithoutBite(CastResult why, CycleEnd* end);
    Step Loot(CycleEnd* end);
    Step ScreenChanged(CycleEnd* end);
    Step GameElevated(CycleEnd* end);
    // A cast listened to its end without a bite: counts it towards the deaf-run limit, notes a
    // silent endpoint; `peak` is the loudest level it heard.
    Step QuietCast(int32_t peak, CycleEnd* end);
    Step DeafStop(CycleEnd* end);
    bool Live() { return !host_.StopRequested(); }
    // Takes the input lock into `held` for one gesture (up to waitMs; `patient`: again and again
    // until it is had) and brings the game to the front.
    enum class GestureStart { Ready, Busy, Stopped };
    GestureStart BeginGesture(std::optional<HeldInput>& held, uint32_t waitMs, bool patient);
    // A bite whose loot could not have the input lock in time, or whose cursor could not be put
    // on the bobber: the fish is given up.
    Step LootGivenUp(CycleEnd* end);
    Step AwaitCursorOn(CyclePoint target, bool* there, CycleEnd* end);
    Step WatchOthersAfterLoot(CycleEnd* end);
    uint32_t PassPause();
    bool ShowCountersIfLive();
    bool SetTextIfLive(int id, const std::wstring& text);
    CyclePoint BobberPoint();  // the loot point: centre of m_rcBobber on the screen

    // What the record needs to know of the cast that is out, gathered from the cycle's own
    // events: the cast key opens it, its outcome (or the run's end) closes it.
    struct CastTrace {
        bool open = false;
        bool found = false;
        CyclePoint bobber;
        int32_t peak = -1;
        uint32_t biteTick = 0;
        int32_t biteToClickMs = -1;
        bool looted = false;  // the loot click has gone out: the cast is a catch
    };
    void EndCast(CastResult result);  // writes the record line of the cast
    CastTrace cast_;
    BiteJudge judge_;  // the bite rule's memory of this cast's cues
    uint32_t nextWatch_ = 0;  // ms after the cast when the landing watch looks next
    bool windowChecked_ = false;   // the listen of this cast has checked the window
    uint32_t windowCheckTick_ = 0; // ... last at this tick
    // How long the cast waits at most for another angler between casts, learnt over the run; how
    // long the last cast's wait lasted up to its key when it ran out with the angler still away (0
    // when it did not).
    uint32_t anglerHoldMs_ = kAnglerHoldMs;
    uint32_t heldOutMs_ = 0;
    std::array<uint32_t, kAnglerHoldMemory> awaySeen_{};  // the last waits' lengths, as shown
    int awaySeenNext_ = 0;
    void NoteAnglerAway(uint32_t ms);
    // The pause after our last loot saw another angler's bobber biting, first at this tick.
    bool otherBiting_ = false;
    uint32_t otherBitingTick_ = 0;
    bool firstCast_ = true;  // no cast of this run has gone out yet
    // "听不到声音" stands in the status line: a whole cast heard exactly 0 on an endpoint. The
    // cast's comparison values do not replace it until something is heard again.
    bool silenceNoted_ = false;

    ICycleHost& host_;
    const FishingSettings& s_;
    FishingRunState& run_;
};
