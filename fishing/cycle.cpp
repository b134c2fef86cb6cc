#include "fishing/cycle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/panel_texts.h"
#include "fishing/cast_log.h"

namespace {

std::wstring Widen(const char* ascii) {
    std::wstring w;
    for (const char* p = ascii; *p; ++p) w.push_back(static_cast<wchar_t>(*p));
    return w;
}

std::wstring FormatInt(int32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v));
    return Widen(buf);
}

// Screen points are sums of window, margin and box coordinates; do the sum wide and keep the
// low 32 bits, so absurd settings give an absurd point instead of undefined behaviour.
int32_t Sum(int64_t a, int64_t b, int64_t c = 0, int64_t d = 0) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(a + b + c + d)));
}

}  // namespace

std::array<std::wstring, 4> FormatCounters(const FishingRunState& run) {
    return {FormatInt(run.m_iCastCount), FormatInt(run.m_iSuccessCount),
            FormatInt(run.m_iFailCount), FormatInt(run.m_iAbnormalCount)};
}

void ShowCounters(const FishingRunState& run,
                  const std::function<void(int, const std::wstring&)>& set) {
    const auto texts = FormatCounters(run);
    for (int i = 0; i < 4; ++i) set(IDC_CAST_COUNT + i, texts[i]);
}

// Every outward action below is preceded by Live(): a stop requested from the user-interface
// thread is honoured before the next key, click, cursor move or text, and every pause is a
// host Sleep that returns false at once when the stop arrives.
#define FW_LIVE()                                                                  \
    do {                                                                           \
        if (!Live()) { *end = CycleEnd::Stopped; return Step::End; }               \
    } while (0)
#define FW_SLEEP(ms)                                                               \
    do {                                                                           \
        if (!host_.Sleep(ms)) { *end = CycleEnd::Stopped; return Step::End; }      \
    } while (0)
// A capture that finds the game window moved or gone ends the run with the capture abort.
// FW_CHECK_CAPTURE checks the same without copying the picture, for a pass that reads none.
#define FW_CAPTURE_CALL(call)                                                      \
    do {                                                                           \
        FW_LIVE();                                                                 \
        if (!host_.call) {                                                         \
            FW_LIVE();                                                             \
            host_.CaptureAbort();                                                  \
            *end = CycleEnd::CaptureAbort;                                         \
            return Step::End;                                                      \
        }                                                                          \
    } while (0)
#define FW_CAPTURE(kind) FW_CAPTURE_CALL(Capture(kind))
#define FW_CHECK_CAPTURE(kind) FW_CAPTURE_CALL(CheckCapture(kind))

// A key the game refused because it runs with higher rights ends the run with an explanation;
// the cast it would have been is not counted, and nothing more is sent.
// Keys are sent inside a gesture `g`, whose lock is given back before the explanation waits
// for the player.
#define FW_KEY(g, vk)                                                              \
    do {                                                                           \
        host_.SendGameKey(vk);                                                     \
        if (host_.KeyRefusedForRights()) {                                         \
            g->Release();                                                          \
            return GameElevated(end);                                              \
        }                                                                          \
    } while (0)

// Opens a gesture `name` that holds the input lock to the end of the enclosing block (on every
// way out of it). A stop while waiting ends the run's step like FW_LIVE. A patient gesture waits
// for the lock as long as it takes; an impatient one gives up after `waitMs` and leaves `name`
// empty, for the caller to act on.
#define FW_GESTURE(name, waitMs, patient)                                          \
    std::optional<HeldInput> name;                                                 \
    if (BeginGesture(name, waitMs, patient) == GestureStart::Stopped) {            \
        *end = CycleEnd::Stopped;                                                  \
        return Step::End;                                                          \
    }

FishingCycle::GestureStart FishingCycle::BeginGesture(std::optional<HeldInput>& held, uint32_t waitMs,
                                                      bool patient) {
    for (;;) {
        if (!Live()) return GestureStart::Stopped;
        held.emplace(host_.InputLock(), waitMs);
        host_.NoteLockWait(held->Wait());
        if (held->Wait().how == LockTake::Stopped || !Live()) {
            held.reset();
            return GestureStart::Stopped;
        }
        if (held->MayAct()) break;
        held.reset();
        if (!patient) return GestureStart::Busy;
    }
    host_.BringGameToFront();
    return Live() ? GestureStart::Ready : GestureStart::Stopped;
}

CycleEnd FishingCycle::Run() {
    CycleEnd end = CycleEnd::Stopped;
    while (Pass(&end)) {
    }
    // The line still out when the run ended (stop, timed stop, window moved) gets its line too:
    // a catch once its loot click has gone out, otherwise "stopped".
    if (end != CycleEnd::ScreenChange && end != CycleEnd::Shutdown)
        EndCast(cast_.looted ? CastResult::Catch : CastResult::Stopped);
    return end;
}

CyclePoint FishingCycle::BobberPoint() {
    const CycleRect game = host_.GameRect();
    const CycleRect box = host_.BobberBox();
    return CyclePoint{Sum((box.right - box.left) / 2, s_.m_iCropL, box.left, game.left),
                      Sum((box.bottom - box.top) / 2, s_.m_iCropT, box.top, game.top)};
}

void FishingCycle::EndCast(CastResult r) {
    // A screen change ends the run before its cast: it gets a line of its own.
    if (!cast_.open && r != CastResult::ScreenChange) return;
    CastRecord rec;
    rec.elapsedMs = host_.TickCount() - run_.m_dwStartTick;
    rec.result = r;
    if (cast_.open) {
        rec.bobberKnown = cast_.found;
        rec.bobber = cast_.bobber;
        rec.peakLevel = cast_.peak;
        if (r == CastResult::Catch) rec.biteToClickMs = cast_.biteToClickMs;
        rec.firstCue = judge_.First();
        rec.cueGapMs = judge_.GapMs();
    }
    cast_ = CastTrace{};
    host_.RecordCast(rec);
}

// 5 ms, but longer in the first seconds of the seek, where a pass reads no picture and decides
// nothing but a capture abort (a moved window is then seen up to kWaitingPassPause later). The
// long pauses stop a pass short of the first search, so the search, the bite and the click keep
// the 5 ms cadence. A stop ends any pause at once.
uint32_t FishingCycle::PassPause() {
    if (run_.m_iState != STATE_SEEK || s_.m_bTestFloat) return kPassPause;
    const uint32_t since = host_.TickCount() - run_.m_dwCastTick;
    if (since >= kEarliestSearch - kPassPause) return kPassPause;
    return std::min(kWaitingPassPause, kEarliestSearch - kPassPause - since);
}

bool FishingCycle::Pass(CycleEnd* end) {
    if (!host_.Sleep(PassPause())) { *end = CycleEnd::Stopped; return false; }
    if (RunClock(end) == Step::End) return false;
    if (run_.m_iState == STATE_CAST && CastBlock(end) == Step::End) return false;
    if (run_.m_iState == STATE_SEEK) {
        bool passDone = false;
        if (SeekBlock(end, &passDone) == Step::End) return false;
        if (passDone) return true;  // test mode ends the pass after its search
    }
    if (run_.m_iState == STATE_LISTEN && ListenBlock(end) == Step::End) return false;
    return true;
}

bool FishingCycle::ShowCountersIfLive() {
    const auto texts = FormatCounters(run_);
    for (int i = 0; i < 4; ++i) {
        if (!Live()) return false;
        host_.SetControlText(IDC_CAST_COUNT + i, texts[i]);
    }
    return true;
}

bool FishingCycle::SetTextIfLive(int id, const std::wstring& text) {
    if (!Live()) return false;
    host_.SetControlText(id, text);
    return true;
}

FishingCycle::Step FishingCycle::RunClock(CycleEnd* end) {
    const uint32_t start = run_.m_dwStartTick;
    if (static_cast<uint32_t>(host_.TickCount() - start) == run_.m_dwElapsed) return Step::Go;
    const uint32_t elapsed = host_.TickCount() - start;
    run_.m_dwElapsed = elapsed;

    char buf[16];
    std::snprintf(buf, sizeof buf, "%ds", static_cast<int>(elapsed / 1000));
    const std::wstring text = Widen(buf);
    FW_LIVE();
    // Set only when it differs, so the control repaints once a second and not every pass.
    if (host_.GetControlText(IDC_RUN_TIME) != text && !SetTextIfLive(IDC_RUN_TIME, text)) {
        *end = CycleEnd::Stopped;
        return Step::End;
    }

    const int32_t hours = s_.m_iTimerHours;
    if (hours >= 1 && elapsed / kHour >= static_cast<uint32_t>(hours)) {
        FW_LIVE();
        if (s_.m_bCloseGameOnError) host_.PostCloseToGame();
        FW_LIVE();
        host_.PlayEndSound();
        FW_LIVE();
        host_.FinishRun();
        *end = CycleEnd::TimedStop;
        return Step::End;
    }
    return Step::Go;
}

FishingCycle::Step FishingCycle::CastBlock(CycleEnd* end) {
    // Both bait times start at 0, so a run with "Auto鱼饵" baits before its first cast; each
    // schedule then advances by its interval, not from the moment the bait was applied.
    // Each bait step is a gesture of its own: the pauses between them (the game opening its bag,
    // confirming) are spent without the input lock, so other panels can loot meanwhile.
    if (s_.m_bAutoBait && run_.m_dwElapsed >= run_.m_dwNextBait10) {
        {
            FW_GESTURE(g, kPatientLockWaitMs, true);
            FW_LIVE();
            FW_KEY(g, 0x32);  // '2'
        }
        FW_SLEEP(kBaitStepPause);
        run_.m_dwNextBait10 += kBait10Interval;
        {
            FW_GESTURE(g, kPatientLockWaitMs, true);
            FW_LIVE();
            FW_KEY(g, 0x30);  // '0'
        }
        FW_SLEEP(kBaitStepPause);

        const CycleRect game = host_.GameRect();
        {
            FW_GESTURE(g, kPatientLockWaitMs, true);
            const CyclePoint from = host_.GetCursorPos();
            FW_LIVE();
            host_.ActivateGameWindow();
            FW_LIVE();
            host_.MoveCursorTo(from, {Sum(game.left, s_.m_xYuPiao), Sum(game.top, s_.m_yYuPiao)},
                               s_.m_bMV != 0);
            FW_LIVE();
            host_.LeftClick();
        }
        FW_SLEEP(kBaitStepPause);

        {
            FW_GESTURE(g, kPatientLockWaitMs, true);
            const CyclePoint from = host_.GetCursorPos();
            FW_LIVE();
            host_.MoveCursorTo(from, {Sum(game.left, s_.m_xQueDing), Sum(game.top, s_.m_yQueDing)},
                               s_.m_bMV != 0);
            FW_LIVE();
            host_.LeftClick();
        }
        FW_SLEEP(kBaitConfirmPause);
        {
            FW_GESTURE(g, kPatientLockWaitMs, true);
            FW_LIVE();
            FW_KEY(g, 0x30);  // '0'
        }
    }
    if (s_.m_bAutoBait && run_.m_dwElapsed >= run_.m_dwNextBait5) {
        {
            FW_GESTURE(g, kPatientLockWaitMs, true);
            FW_LIVE();
            FW_KEY(g, 0x33);  // '3'
        }
        run_.m_dwNextBait5 += kBait5Interval;
        FW_SLEEP(kBait5Pause);
    }

    // Another angler who has just taken their bobber out casts again within seconds: if ours went
    // out now, the two would land together and neither might be told for ours (a cast made
    // again). So the cast waits until theirs is back in the water, where it is a spot of before
    // the cast, but not for ever (they may have stopped fishing). The last wait ran out and then
    // another angler's bobber landed in our cast's watch: they stay away at least that long, so
    // the waits from now on do (a bobber that goes under at its bite is away for all of its bite).
    uint32_t otherLandedMs = 0;
    if (heldOutMs_ && host_.OtherAnglerLanded(&otherLandedMs))
        NoteAnglerAway(static_cast<uint32_t>(std::min<uint64_t>(UINT32_MAX, uint64_t{heldOutMs_} + otherLandedMs)));
    heldOutMs_ = 0;
    // Another angler's bobber bit while we looted and its angler has not left yet: wait for the
    // leaving first.
    bool awaitLeaving = otherBiting_;
    otherBiting_ = false;
    // The run's first cast knows nothing yet of the other anglers (the waits for them learn from our
    // casts): one between two casts now would land in our first watch, before our landing time is
    // learnt. So it waits, as for an angler seen leaving, up to kAnglerHoldMs for a bobber to
    // land; once one has (or the hold is over) the look goes on as for any cast. Nothing is
    // learnt from this wait: when it began, nobody was seen leaving.
    bool awaitLanding = firstCast_;
    firstCast_ = false;
    uint32_t holdFrom = host_.TickCount();
    bool heldOut = false;
    for (;;) {
        FW_CAPTURE(CaptureKind::BeforeCast);
        if (awaitLanding) {
            const bool landed = host_.BobberLandedBeforeFirstCast();
            const uint32_t at = host_.TickCount();
            if (!landed && static_cast<uint32_t>(at - holdFrom) < kAnglerHoldMs) {
                FW_SLEEP(kAnglerLookPeriod);
                continue;
            }
            awaitLanding = false;
            holdFrom = at;
        }
        const bool away = host_.AnglerBetweenCasts();
        const uint32_t now = host_.TickCount();
        if (awaitLeaving) {
            if (away) {
                awaitLeaving = false;  // they left: now the wait for their return, from here
                holdFrom = now;
            } else if (static_cast<uint32_t>(now - otherBitingTick_) >= kLeaveAfterBiteMs) {
                break;
            }
        } else {
            if (!away) {
                if (now != holdFrom) NoteAnglerAway(static_cast<uint32_t>(now - holdFrom));  // back
                break;
            }
            heldOut = static_cast<uint32_t>(now - holdFrom) >= anglerHoldMs_;
            if (heldOut) break;
        }
        FW_SLEEP(kAnglerLookPeriod);
    }
    const std::array<double, 4> v = host_.CompareWithReference();
    char buf[160];
    std::snprintf(buf, sizeof buf, "[%.2f][%.2f][%.2f][%.2f]", v[0], v[1], v[2], v[3]);
    if (!silenceNoted_ && !SetTextIfLive(IDC_STATUS, Widen(buf))) {
        *end = CycleEnd::Stopped;
        return Step::End;
    }
    // Strictly greater: a distance equal to the threshold is still the same picture.
    if (s_.m_iScreenChange / 100.0 < v[3]) return ScreenChanged(end);

    FW_LIVE();
    host_.ScanBeforeCast();
    host_.ResetBobber();
    run_.m_iState = STATE_SEEK;
    {
        FW_GESTURE(g, kPatientLockWaitMs, true);
        FW_LIVE();
        host_.ActivateGameWindow();
        FW_LIVE();
        FW_KEY(g, 0x31);  // '1', the cast
    }
    cast_ = CastTrace{};
    cast_.open = true;
    judge_.Reset();
    nextWatch_ = 0;
    windowChecked_ = false;
    FW_LIVE();
    ++run_.m_iCastCount;
    if (!ShowCountersIfLive()) { *end = CycleEnd::Stopped; return Step::End; }
    run_.m_dwCastTick = host_.TickCount();
    if (heldOut) heldOutMs_ = static_cast<uint32_t>(run_.m_dwCastTick - holdFrom);
    return Step::Go;
}

FishingCycle::Step FishingCycle::SeekBlock(CycleEnd* end, bool* passDone) {
    // Every pass checks the window, but the band is copied only for a search that reads it: in
    // the first seconds after the cast only the watch for the landing bobber looks at the
    // picture, a few times a second (a bobber stays where it lands), and a copy of the band is
    // most of what a pass costs (under Wine also the server's and the X server's work).
    // Test mode is read once, so the copy and the search agree.
    const bool testMode = s_.m_bTestFloat != 0;
    const uint32_t since = static_cast<uint32_t>(host_.TickCount() - run_.m_dwCastTick);
    const bool searchDue = since > kEarliestSearch;
    const bool watchDue = !testMode && !searchDue && since >= nextWatch_;
    const bool copied = testMode || searchDue || watchDue;
    if (copied) FW_CAPTURE(CaptureKind::AfterCast);
    else FW_CHECK_CAPTURE(CaptureKind::AfterCast);
    if (testMode) {
        // Test mode: search on every pass for the mask preview, never time out, never cast.
        FW_LIVE();
        host_.FindBobber();
        *passDone = true;
        return Step::Go;
    }
    if (static_cast<uint32_t>(host_.TickCount() - run_.m_dwCastTick) <= kEarliestSearch) {
        // Before the search: the first bobber to land after our cast is ours, not one that
        // another angler casts later (or had out already).
        if (watchDue) {
            host_.WatchLanding(since);
            nextWatch_ = since + kLandingWatchPeriod;
            // Two bobbers landed and neither can be told for ours: this cast can bring nothing,
            // so it is made again now rather than when the search would begin.
            if (host_.LandingAmbiguous()) return CastAgain(CastResult::TwoBobbers, end);
        }
    } else if (host_.LandingAmbiguous()) {
        // Counted like a bobber not found, but without waiting for the search to time out: the
        // bite of our own bobber may well come before that. The record says what happened.
        return CastAgain(CastResult::TwoBobbers, end);
    } else {
        // The search fell due during the check: the picture it reads is copied now.
        if (!copied) FW_CAPTURE(CaptureKind::AfterCast);
        FW_LIVE();
        if (host_.FindBobber()) {
            run_.m_iState = STATE_LISTEN;
            cast_.found = true;
            cast_.bobber = BobberPoint();
        }
    }
    // Runs even when the search just succeeded: a bobber found that late is an anomaly.
    if (static_cast<uint32_t>(host_.TickCount() - run_.m_dwCastTick) > kSearchTimeout)
        return CastAgain(CastResult::BobberNotFound, end);
    return Step::Go;
}

// A cast that ends without a bobber to listen to: an anomaly, and the next pass casts again.
FishingCycle::Step FishingCycle::CastAgain(CastResult why, CycleEnd* end) {
    FW_LIVE();
    ++run_.m_iAbnormalCount;
    EndCast(why);
    if (!ShowCountersIfLive()) { *end = CycleEnd::Stopped; return Step::End; }
    run_.m_iState = STATE_CAST;
    return Step::Go;
}

FishingCycle::Step FishingCycle::ListenBlock(CycleEnd* end) {
    // The patch is read to show it and, under a rule that looks at the picture, for the sight
    // cue. With the sound alone and the previews off it is not copied: the window's place is
    // then checked every kListenCheckPeriod (a moved window ends the run that much later, and
    // the loot checks again before it clicks). (Ticked between the two reads, the preview shows
    // the last patch that was copied, for one pass.)
    const BiteRule rule = BiteRuleFromSetting(s_.m_iBiteRule);
    const bool watchSight = rule != BiteRule::Sound;
    if (s_.m_bShowFloat || watchSight) {
        FW_CAPTURE(CaptureKind::Patch);
    } else {
        const uint32_t now = host_.TickCount();
        if (!windowChecked_ || static_cast<uint32_t>(now - windowCheckTick_) >= kListenCheckPeriod) {
            FW_CHECK_CAPTURE(CaptureKind::Patch);
            windowChecked_ = true;
            windowCheckTick_ = now;
        }
    }
    FW_LIVE();
    const bool sound = host_.CheckBite(watchSight);
    // Under the sound alone the sight decides nothing and is not looked at (the host reports no
    // cue), so the default rule costs no more than before it existed.
    BiteCues cues;
    cues.sound = sound;
    cues.sight = watchSight && host_.SightCue();
    cues.gone = watchSight && host_.SightGone();
    const BiteVerdict verdict = judge_.Pass(rule, cues, host_.TickCount());
    cast_.peak = std::max(cast_.peak, host_.LastBiteLevel());
    if (verdict == BiteVerdict::CastOver) {
        // Our bobber went with no splash near it: the fish escaped or the line ran out. Nothing
        // is left to click, and waiting out the keep time would only lose the time of a cast.
        return CastWithoutBite(CastResult::BobberGone, end);
    }
    const bool bite = verdict == BiteVerdict::Bite;
    if (bite) cast_.biteTick = host_.TickCount();
    if (bite && Loot(end) == Step::End) return Step::End;
    // Follows the loot in the same pass: a loot that ends after the time-out counts both ways.
    // A negative keep time compares as a huge unsigned one, i.e. no practical limit.
    if (static_cast<uint32_t>(host_.TickCount() - run_.m_dwCastTick) >
        static_cast<uint32_t>(static_cast<int32_t>(s_.m_iKeepTime))) {
        return CastWithoutBite(CastResult::NoBite, end);
    }
    return Step::Go;
}

FishingCycle::Step FishingCycle::CastWithoutBite(CastResult why, CycleEnd* end) {
    FW_LIVE();
    ++run_.m_iFailCount;
    run_.m_iState = STATE_CAST;
    const bool listened = cast_.open;  // false when the loot closed it
    const int32_t peak = cast_.peak;
    EndCast(why);  // nothing when the loot closed it
    if (!ShowCountersIfLive()) { *end = CycleEnd::Stopped; return Step::End; }
    if (listened) return QuietCast(peak, end);
    return Step::Go;
}

FishingCycle::Step FishingCycle::QuietCast(int32_t peak, CycleEnd* end) {
    // Said once and left standing: an endpoint that gave exactly 0 for a whole cast receives
    // nothing at all (a device that went quiet, an output nothing plays into).
    if (peak != 0) {
        silenceNoted_ = false;
    } else if (!silenceNoted_ && host_.LevelsFromEndpoint()) {
        if (!SetTextIfLive(IDC_STATUS, PanelTextOf(TXT_ENDPOINT_SILENT))) {
            *end = CycleEnd::Stopped;
            return Step::End;
        }
        silenceNoted_ = true;
    }
    // A level above the threshold that made no bite still shows the run can hear.
    if (peak > s_.m_iMoveDistance3) {
        run_.m_iQuietCasts = 0;
        return Step::Go;
    }
    ++run_.m_iQuietCasts;
    const int32_t limit = s_.m_iDeafCasts;
    if (limit >= 1 && run_.m_iQuietCasts >= limit) return DeafStop(end);
    return Step::Go;
}

FishingCycle::Step FishingCycle::DeafStop(CycleEnd* end) {
    // Only the end sound here: the panel ends the run first and then shows why, so a message
    // nobody answers never keeps this run (or its buttons) alive.
    FW_LIVE();
    host_.PlayEndSound();
    *end = CycleEnd::Deaf;
    return Step::End;
}

FishingCycle::Step FishingCycle::Loot(CycleEnd* end) {
    run_.m_iState = STATE_CAST;
    const CycleRect game = host_.GameRect();
    const CyclePoint target = BobberPoint();

    const uintptr_t userWindow = host_.GetForegroundWindow();
    const CyclePoint user = host_.GetCursorPos();
    {
        // The move onto the bobber and the click with its modifier: one gesture, so no other
        // panel's move can come between them. The fish waits only so long for the lock.
        FW_GESTURE(g, kLootLockWaitMs, false);
        if (!g) return LootGivenUp(end);
        FW_LIVE();
        host_.ActivateGameWindow();
        FW_LIVE();
        host_.MoveCursorTo(user, target, s_.m_bMV != 0);
        FW_SLEEP(kBeforeLootPause);
        bool onTarget = false;
        if (AwaitCursorOn(target, &onTarget, end) == Step::End) return Step::End;
        if (!onTarget) return LootGivenUp(end);
        // The listen looked at the window's place up to kListenCheckPeriod ago, and the pause
        // above is long: the click goes out only if the game is still where the bobber point
        // was taken.
        FW_CHECK_CAPTURE(CaptureKind::Patch);

        FW_LIVE();
        const int32_t key = s_.m_iGetKey;
        cast_.biteToClickMs = static_cast<int32_t>(host_.TickCount() - cast_.biteTick);
        // Past the stop check above the click is certain (PressLootKey sends it whole and never
        // looks at the stop), so the catch counts from here: a stop during the pauses after it
        // still leaves the fish in "成功" and in the record, as the game has it in the bag.
        // Counted before the click, so that the count is there by the time the game has seen it.
        ++run_.m_iSuccessCount;
        cast_.looted = true;
        run_.m_iQuietCasts = 0;  // it heard the bite
        if (cast_.peak != 0) silenceNoted_ = false;
        host_.PressLootKey(key / 2, key % 2);  // C++ truncates toward zero: -1 gives (0, -1)
    }
    if (WatchOthersAfterLoot(end) == Step::End) return Step::End;

    {
        // The move aside (and the player's window and cursor given back): a gesture of its own,
        // left out when another panel holds the lock too long.
        FW_GESTURE(g, kAsideLockWaitMs, false);
        if (g) {
            const CyclePoint from = host_.GetCursorPos();
            FW_LIVE();
            host_.MoveCursorTo(from, {Sum(game.left, kParkOffset), Sum(game.top, kParkOffset)},
                               s_.m_bMV != 0);
            if (s_.m_bSaveMouse) {
                if (userWindow != host_.GameWindow()) {
                    FW_SLEEP(kForegroundPause);
                    FW_LIVE();
                    host_.GiveForegroundTo(userWindow);
                }
                FW_LIVE();
                host_.SetCursorPos(user);
            }
        }
    }
    EndCast(CastResult::Catch);
    if (!ShowCountersIfLive()) { *end = CycleEnd::Stopped; return Step::End; }

    // A negative wait (only possible from a hand-edited settings file) would otherwise be a
    // pause of 49 days; it means no wait.
    const int32_t wait = s_.m_iWaitTime;
    FW_SLEEP(wait > 0 ? static_cast<uint32_t>(wait) : 0u);
    if (!s_.m_bSaveMouse) {
        FW_GESTURE(g, kAsideLockWaitMs, false);
        if (g) {
            const CyclePoint from = host_.GetCursorPos();
            FW_LIVE();
            host_.MoveCursorTo(from, {Sum(game.right, -kCornerInset), Sum(game.bottom, -kCornerInset)},
                               s_.m_bMV != 0);
        }
    }
    return Step::Go;
}

// The pause after the loot click looks at the water every kAnglerLookPeriod meanwhile: another
// angler's bobber biting now will be taken out within seconds, and the next cast waits for that.
FishingCycle::Step FishingCycle::WatchOthersAfterLoot(CycleEnd* end) {
    otherBiting_ = false;
    const uint32_t from = host_.TickCount();
    for (;;) {
        const uint32_t since = static_cast<uint32_t>(host_.TickCount() - from);
        if (since >= kAfterLootPause) break;
        FW_CAPTURE(CaptureKind::BeforeCast);
        host_.WatchOtherAnglers(since);
        if (!otherBiting_ && host_.OtherAnglerBiting()) {
            otherBiting_ = true;
            otherBitingTick_ = host_.TickCount();
        }
        const uint32_t after = static_cast<uint32_t>(host_.TickCount() - from);
        if (after >= kAfterLootPause) break;
        FW_SLEEP(std::min(kAnglerLookPeriod, kAfterLootPause - after));
    }
    return Step::Go;
}

void FishingCycle::NoteAnglerAway(uint32_t ms) {
    awaySeen_[static_cast<size_t>(awaySeenNext_)] = ms;
    awaySeenNext_ = (awaySeenNext_ + 1) % kAnglerHoldMemory;
    // Places not filled yet hold 0, which the floor below outweighs anyway.
    const uint32_t longest = *std::max_element(awaySeen_.begin(), awaySeen_.end());
    const uint64_t bound = uint64_t{longest} + kAnglerHoldMargin;
    anglerHoldMs_ = static_cast<uint32_t>(std::clamp<uint64_t>(bound, kAnglerHoldMs, kAnglerHoldMaxMs));
}

FishingCycle::Step FishingCycle::AwaitCursorOn(CyclePoint target, bool* there, CycleEnd* end) {
    // A pixel of slack: the move's absolute units do not always map back onto the very pixel.
    const auto on = [&](CyclePoint at) { return std::abs(at.x - target.x) <= 1 && std::abs(at.y - target.y) <= 1; };
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0) {
            FW_LIVE();
            host_.MoveCursorTo(host_.GetCursorPos(), target, true);
        }
        for (uint32_t waited = 0;; waited += kCursorLookPeriod) {
            if (on(host_.GetCursorPos())) {
                *there = true;
                return Step::Go;
            }
            if (waited >= kCursorSettleMs) break;
            FW_SLEEP(kCursorLookPeriod);
        }
    }
    *there = false;
    return Step::Go;
}

FishingCycle::Step FishingCycle::LootGivenUp(CycleEnd* end) {
    FW_LIVE();
    ++run_.m_iFailCount;
    EndCast(CastResult::InputBusy);
    if (!ShowCountersIfLive()) { *end = CycleEnd::Stopped; return Step::End; }
    return Step::Go;
}

FishingCycle::Step FishingCycle::ScreenChanged(CycleEnd* end) {
    // Written first: a shutdown request may be the last thing this computer does.
    EndCast(CastResult::ScreenChange);
    if (s_.m_bShutdownOnError) {
        // The drastic way out: no sound, no message, the audio keeps running; the worker returns.
        FW_LIVE();
        host_.ShutdownComputer();
        *end = CycleEnd::Shutdown;
        return Step::End;
    }
    FW_LIVE();
    if (s_.m_bCloseGameOnError) host_.PostCloseToGame();
    FW_LIVE();
    host_.PlayEndSound();
    FW_LIVE();
    host_.ShowScreenChangeMessage();
    // The user may have stopped (or restarted) the run while the message was up; then this
    // run is no longer the panel's and must not stop anything.
    FW_LIVE();
    host_.FinishRun();
    *end = CycleEnd::ScreenChange;
    return Step::End;
}

FishingCycle::Step FishingCycle::GameElevated(CycleEnd* end) {
    // Like the screen change: the explanation first, so that the stop of the run (which
    // closes this box) cannot take it away before the player has read it.
    FW_LIVE();
    host_.ShowGameElevatedMessage();
    FW_LIVE();
    host_.FinishRun();
    *end = CycleEnd::GameElevated;
    return Step::End;
}
