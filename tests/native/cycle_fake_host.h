#pragma once
// A fake game, panel and clock for the fishing cycle. Time only moves when the cycle sleeps
// (or when a scripted capture or search "takes" time), so every pause is visible exactly.
// Every outward action is logged with its tick; anything outward after a stop is recorded
// separately so a test can insist that nothing followed the stop.
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "fishing/cast_log.h"
#include "fishing/cycle.h"

struct CycleEvent {
    uint32_t tick;
    std::string what;
};

class FakeCycleHost : public ICycleHost {
public:
    explicit FakeCycleHost(const FishingSettings& s, uint32_t startTick = 0)
        : now(startTick), s_(s) {}

    // ---- script
    uint32_t now;
    std::optional<uint32_t> stopAt;             // a stop arrives at this tick
    std::function<void(const std::string&)> afterEvent;  // may call RequestStop()
    std::function<bool(int)> capture = [](int) { return true; };
    std::array<double, 4> compare{0.1, 0.2, 0.3, 0.0};
    uint32_t findCost = 0;                       // ms one FindBobber call takes
    std::function<bool(uint32_t sinceCast)> find = [](uint32_t) { return true; };
    bool bite = false;                           // what every bite check answers
    int32_t level = 0;                           // audio level seen by CheckBite (records)
    std::function<int32_t(uint32_t sinceCast)> levelAt;  // overrides `level` when set
    std::function<bool(uint32_t sinceCast)> sightAt;     // the sight cue; none when unset
    std::function<bool(uint32_t sinceCast)> goneAt;      // our bobber gone; never when unset
    std::function<bool(uint32_t sinceCast)> ambiguous;   // two bobbers landed; never when unset
    std::function<bool(uint32_t tick)> anglerAway;       // another angler between casts; never when unset
    std::function<bool(uint32_t tick)> landedBeforeFirst;  // a bobber landed before the first cast; at once when unset
    // Another angler's bobber biting as a look after our loot sees it (ms after the click); never
    // when unset. Each look is noted in otherLooks (ticks).
    std::function<bool(uint32_t sinceLoot)> otherBitingAt;
    // Another angler's bobber landed in cast `cast` (1-based), this many ms after its key; none
    // when unset or negative.
    std::function<int64_t(int cast)> otherLandedIn;
    CycleRect game{100, 200, 560, 573};
    CycleRect box{10, 20, 31, 41};
    CyclePoint cursor{5, 5};
    // How long after a move the cursor is there (UINT32_MAX: never, the player holds the mouse);
    // at once when unset.
    std::function<uint32_t(bool direct)> cursorLag;
    uintptr_t foreground = 77;
    uintptr_t gameWnd = 42;
    std::map<int, std::wstring> texts;
    const FishingRunState* run = nullptr;        // for find's time base
    std::function<bool(int vk)> refuseKey;       // the game refuses this key (higher rights)
    bool endpoint = false;                       // the levels come from a Core Audio endpoint
    // The desktop's input lock: what each Take answers (always Taken unless set); a TimedOut
    // answer moves the clock by the whole wait. With logLock the takes, releases and the game
    // brought to the front are events too: "lock <how>", "unlock", "front".
    std::function<LockTake(uint32_t timeoutMs)> lockAnswer;
    bool logLock = false;

    // ---- observations
    std::vector<CycleEvent> events;
    std::vector<std::string> afterStop;
    int findCalls = 0, biteChecks = 0, textSets = 0;
    std::vector<uint32_t> anglerLooks;           // the tick of every look for an angler between casts
    std::vector<uint32_t> firstCastLooks;        // the tick of every look for a landing before the first cast
    std::vector<uint32_t> findTicks;
    std::vector<CycleEvent> captures;            // "capture <kind>" (a copy) or "check <kind>"
    std::vector<CastRecord> records;             // the record lines, in order
    std::vector<uint32_t> recordTicks;
    std::vector<std::wstring> statusTexts;       // every text written into the status line
    int32_t lastLevel = -1;
    bool stopped = false;
    int lockHeld = 0;                            // takes not yet released
    std::vector<uint32_t> lockTimeouts;          // the bound of every Take
    std::vector<LockTake> lockNoted;             // what NoteLockWait was told

    void RequestStop() { stopped = true; }

    std::vector<std::string> Names(const std::string& prefix = "") const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.what.compare(0, prefix.size(), prefix) == 0) out.push_back(e.what);
        return out;
    }
    const CycleEvent* Find(const std::string& what, int nth = 1) const {
        for (const auto& e : events)
            if (e.what == what && --nth == 0) return &e;
        return nullptr;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& e : events) n += e.what == what;
        return n;
    }

    // ---- ICycleHost
    uint32_t TickCount() override { return now; }
    bool Sleep(uint32_t ms) override {
        if (StopRequested()) return false;
        if (stopAt && static_cast<uint32_t>(*stopAt - now) <= ms) {
            now = *stopAt;  // the wait ends the moment the stop arrives
            stopped = true;
            return false;
        }
        now += ms;
        return true;
    }
    bool StopRequested() override {
        if (!stopped && stopAt && static_cast<int32_t>(now - *stopAt) >= 0) stopped = true;
        return stopped;
    }

    bool Capture(int k) override {
        Outward("capture " + std::to_string(static_cast<int>(k)), false);
        captures.push_back({now, "capture " + std::to_string(k)});
        return capture(k);
    }
    // The same answer as a copy of that kind (`capture` scripts both), only without the copy.
    bool CheckCapture(int k) override {
        Outward("check " + std::to_string(static_cast<int>(k)), false);
        captures.push_back({now, "check " + std::to_string(k)});
        return capture(k);
    }
    std::array<double, 4> CompareWithReference() override { return compare; }
    void ScanBeforeCast() override { Outward("scan", false); }
    void ResetBobber() override {
        otherBiting = false;
        Outward("reset box", false);
    }
    bool FindBobber() override {
        Outward("find", false);
        ++findCalls;
        findTicks.push_back(now);
        const uint32_t since = now - (run ? static_cast<uint32_t>(run->m_dwCastTick) : 0);
        now += findCost;
        return find(since);
    }
    CycleRect BobberBox() override { return box; }
    bool CheckBite(bool) override {
        Outward("bite check", false);
        ++biteChecks;
        // The answer is scripted (`bite`): the bite rule itself (levels against the threshold)
        // belongs to the vision code and is tested there. A record test scripts the level it
        // wants the record to show instead; only then does the level above the threshold stand
        // in for the bite.
        int32_t l = level;
        if (levelAt && run) l = levelAt(now - run->m_dwCastTick);
        lastLevel = l;
        if (!levelAt && level == 0) return bite;
        return l > s_.m_iMoveDistance3;
    }
    int32_t LastBiteLevel() override { return lastLevel; }
    bool BobberLandedBeforeFirstCast() override {
        firstCastLooks.push_back(now);
        return landedBeforeFirst ? landedBeforeFirst(now) : true;
    }
    bool AnglerBetweenCasts() override {
        anglerLooks.push_back(now);
        return anglerAway ? anglerAway(now) : false;
    }
    void WatchOtherAnglers(uint32_t sinceLoot) override {
        otherLooks.push_back(now);
        if (otherBitingAt && otherBitingAt(sinceLoot)) otherBiting = true;
    }
    bool OtherAnglerBiting() override { return otherBiting; }
    std::vector<uint32_t> otherLooks;
    bool otherBiting = false;  // the host's memory of the looks after one loot (reset at each cast)
    bool LandingAmbiguous() override { return ambiguous && run ? ambiguous(now - run->m_dwCastTick) : false; }
    bool OtherAnglerLanded(uint32_t* msAfterKey) override {
        const int64_t ms = otherLandedIn && run ? otherLandedIn(run->m_iCastCount) : -1;
        if (ms >= 0) *msAfterKey = static_cast<uint32_t>(ms);
        return ms >= 0;
    }
    bool SightCue() override { return sightAt && run ? sightAt(now - run->m_dwCastTick) : false; }
    bool SightGone() override { return goneAt && run ? goneAt(now - run->m_dwCastTick) : false; }
    bool LevelsFromEndpoint() override { return endpoint; }
    CycleRect GameRect() override { return game; }

    void SendGameKey(int vk) override {
        lastKeyRefused_ = refuseKey && refuseKey(vk);
        Outward(std::string("key ") + static_cast<char>(vk));
    }
    bool KeyRefusedForRights() override { return lastKeyRefused_; }
    void ActivateGameWindow() override { Outward("activate"); }
    CyclePoint GetCursorPos() override {
        if (cursorOnItsWay_ && now - cursorSentAt_ >= cursorLagMs_) {
            cursor = cursorGoal_;
            cursorOnItsWay_ = false;
        }
        return cursor;
    }
    void MoveCursorTo(CyclePoint from, CyclePoint to, bool direct) override {
        std::ostringstream o;
        o << "move " << from.x << "," << from.y << "->" << to.x << "," << to.y
          << (direct ? " direct" : "");
        cursorLagMs_ = cursorLag ? cursorLag(direct) : 0;
        cursorOnItsWay_ = cursorLagMs_ != 0 && cursorLagMs_ != UINT32_MAX;
        if (cursorLagMs_ == 0) cursor = to;
        cursorGoal_ = to;
        cursorSentAt_ = now;
        Outward(o.str());
    }
    void LeftClick() override { Outward("click"); }
    void PressLootKey(int modifier, int button) override {
        Outward("loot " + std::to_string(modifier) + "," + std::to_string(button));
    }
    uintptr_t GetForegroundWindow() override { return foreground; }
    uintptr_t GameWindow() override { return gameWnd; }
    void GiveForegroundTo(uintptr_t wnd) override {
        foreground = wnd;
        Outward("foreground " + std::to_string(wnd));
    }
    void SetCursorPos(CyclePoint p) override {
        cursor = p;
        cursorOnItsWay_ = false;
        Outward("set cursor " + std::to_string(p.x) + "," + std::to_string(p.y));
    }
    IInputLock& InputLock() override { return lock_; }
    bool BringGameToFront() override {
        if (logLock) events.push_back({now, "front"});
        return true;
    }
    void NoteLockWait(const LockWait& w) override { lockNoted.push_back(w.how); }
    std::wstring GetControlText(int id) override { return texts[id]; }
    void SetControlText(int id, const std::wstring& text) override {
        texts[id] = text;
        ++textSets;
        if (id == IDC_STATUS) statusTexts.push_back(text);
        Outward("text " + std::to_string(id), id != IDC_RUN_TIME);
    }
    void PostCloseToGame() override { Outward("close game"); }
    void PlayEndSound() override { Outward("sound"); }
    void ShowScreenChangeMessage() override { Outward("message"); }
    void ShowGameElevatedMessage() override { Outward("rights message"); }
    int ShutdownComputer() override { Outward("shutdown"); return 0; }
    void FinishRun() override { Outward("finish"); }
    void CaptureAbort() override { Outward("abort"); }
    void RecordCast(const CastRecord& r) override {  // not outward: allowed after a stop
        records.push_back(r);
        recordTicks.push_back(now);
    }

private:
    // log: whether the event goes into `events` (run-time texts and captures would swamp it).
    void Outward(const std::string& what, bool log = true) {
        if (stopped) afterStop.push_back(what);
        if (log) events.push_back({now, what});
        if (afterEvent) afterEvent(what);
    }
    class Lock final : public IInputLock {
    public:
        explicit Lock(FakeCycleHost& h) : h_(h) {}
        LockWait Take(uint32_t timeoutMs) override {
            h_.lockTimeouts.push_back(timeoutMs);
            const LockTake how = h_.lockAnswer ? h_.lockAnswer(timeoutMs) : LockTake::Taken;
            const uint32_t waited = how == LockTake::TimedOut ? timeoutMs : 0;
            h_.now += waited;
            if (LockHeld(how)) ++h_.lockHeld;
            if (h_.logLock) {
                static const char* const names[] = {"taken", "taken over", "timed out", "stopped", "unusable"};
                h_.events.push_back({h_.now, std::string("lock ") + names[static_cast<int>(how)]});
            }
            return LockWait{how, waited};
        }
        void Release() override {
            --h_.lockHeld;
            if (h_.logLock) h_.events.push_back({h_.now, "unlock"});
        }

    private:
        FakeCycleHost& h_;
    };
    const FishingSettings& s_;
    bool lastKeyRefused_ = false;
    CyclePoint cursorGoal_{};
    uint32_t cursorSentAt_ = 0, cursorLagMs_ = 0;
    bool cursorOnItsWay_ = false;
    Lock lock_{*this};
};

// One run against the fake: settings, the run's state and the fake host on one clock that
// starts at `startTick`; no bait, a 20-s keep time, the threshold at 1000.
struct CycleRig {
    FishingSettings s;
    FishingRunState run{0};
    FakeCycleHost host{s};
    FishingCycle cycle{host, s, run};

    explicit CycleRig(uint32_t startTick) {
        s.m_bAutoBait = 0;
        s.m_iKeepTime = 20000;
        s.m_iWaitTime = 3000;
        s.m_iScreenChange = 50;
        s.m_iMoveDistance3 = 1000;
        host.run = &run;
        host.now = run.m_dwStartTick = startTick;
    }
};
