#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/native/cycle_fake_host.h"

namespace {

using Strings = std::vector<std::string>;

// One run against the fake, with the cursor moved in steps.
struct Rig : CycleRig {
    explicit Rig(uint32_t startTick = 1000000) : CycleRig(startTick) { s.m_bMV = 0; }
    uint32_t Elapsed() const { return host.now - run.m_dwStartTick; }
    uint32_t SinceCast() const { return host.now - run.m_dwCastTick; }
    // Runs the loop until the stop arrives `ms` from now (or the run ends by itself).
    CycleEnd RunFor(uint32_t ms) {
        host.stopAt = host.now + ms;
        return cycle.Run();
    }
    // Runs whole passes until `done` holds; false if the run ended first.
    bool PassUntil(const std::function<bool()>& done, CycleEnd* end = nullptr, int limit = 2000000) {
        CycleEnd e = CycleEnd::Stopped;
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            if (!cycle.Pass(&e)) {
                if (end) *end = e;
                return done();
            }
        }
        return false;
    }
    // Input actions only (keys, clicks, moves, loot, foreground, cursor), in order.
    Strings Input() const {
        Strings out;
        for (const auto& e : host.events) {
            const std::string& w = e.what;
            if (w.rfind("key", 0) == 0 || w == "click" || w == "activate" ||
                w.rfind("move", 0) == 0 || w.rfind("loot", 0) == 0 ||
                w.rfind("foreground", 0) == 0 || w.rfind("set cursor", 0) == 0)
                out.push_back(w);
        }
        return out;
    }
};

}  // namespace

// "Auto鱼饵": both baits are due at run time 0, the 10-minute one first, with its pauses and
// the two clicks at the saved points relative to m_rcGame; only then the first cast.
TEST(CycleBait, FirstCastIsPrecededByBothBaitsInOrder) {
    Rig r(5000);
    r.s.m_bAutoBait = 1;
    r.s.m_xYuPiao = 30; r.s.m_yYuPiao = 40;
    r.s.m_xQueDing = 50; r.s.m_yQueDing = 60;
    r.host.cursor = {7, 8};
    ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == 1; }));

    EXPECT_EQ((Strings{"key 2", "key 0", "activate", "move 7,8->130,240", "click",
                       "move 130,240->150,260", "click", "key 0", "key 3", "activate", "key 1"}),
              r.Input());
    const auto at = [&](const char* w, int n = 1) { return r.host.Find(w, n)->tick - 5000; };
    EXPECT_EQ(5u, at("key 2"));                // after the first 5 ms pass
    EXPECT_EQ(1005u, at("key 0"));
    EXPECT_EQ(2005u, at("click"));
    EXPECT_EQ(3005u, at("click", 2));
    EXPECT_EQ(9005u, at("key 0", 2));
    EXPECT_EQ(12005u, at("key 1"));            // 3000 ms after '3'
    EXPECT_EQ(600000u, r.run.m_dwNextBait10);
    EXPECT_EQ(300000u, r.run.m_dwNextBait5);
}

// Later baits come at the first cast after they fall due, and their schedule advances by the
// interval, not from the moment of application.
TEST(CycleBait, ScheduleAdvancesByInterval) {
    Rig r;
    r.s.m_bAutoBait = 1;
    r.host.find = [](uint32_t) { return false; };  // every cast ends as an anomaly after 6 s
    r.RunFor(700000);
    EXPECT_EQ(2, r.host.Count("key 2"));
    EXPECT_EQ(3, r.host.Count("key 3"));
    const uint32_t second5 = r.host.Find("key 3", 2)->tick - r.run.m_dwStartTick;
    EXPECT_GE(second5, 300000u);
    EXPECT_LT(second5, 300000u + 7000u);       // at most one cast cycle late
    EXPECT_EQ(900000u, r.run.m_dwNextBait5);
    EXPECT_EQ(1200000u, r.run.m_dwNextBait10);
    EXPECT_TRUE(r.host.afterStop.empty());
}

// The timed stop: below 1 hour never; 1 stops at the first pass that reaches 3600000 ms.
TEST(CycleTimer, StopsOnlyForWholeHoursFromOne) {
    struct Row { int32_t hours; int32_t closeGame; bool stops; };
    for (const Row row : {Row{0, 1, false}, Row{-1, 1, false}, Row{1, 0, true}, Row{1, 1, true}}) {
        SCOPED_TRACE(row.hours);
        Rig r;
        r.s.m_iTimerHours = row.hours;
        r.s.m_bCloseGameOnError = row.closeGame;
        r.s.m_bTestFloat = 1;                  // hold the seek state: one cast, then only the clock
        const CycleEnd end = r.RunFor(3600000 + 1000);
        if (!row.stops) {
            EXPECT_EQ(CycleEnd::Stopped, end);
            EXPECT_EQ(0, r.host.Count("finish"));
            continue;
        }
        EXPECT_EQ(CycleEnd::TimedStop, end);
        EXPECT_EQ(3600000u, r.Elapsed());
        EXPECT_EQ(L"3600s", r.host.texts[IDC_RUN_TIME]);
        const Strings tail = row.closeGame ? Strings{"close game", "sound", "finish"}
                                           : Strings{"sound", "finish"};
        const Strings all = r.host.Names();
        EXPECT_EQ(tail, Strings(all.end() - tail.size(), all.end()));
    }
}

// The run clock shows whole seconds and rewrites the control only when the text differs.
TEST(CycleClock, TextChangesOncePerSecond) {
    Rig r;
    r.s.m_bTestFloat = 1;
    r.RunFor(10003);
    EXPECT_EQ(L"10s", r.host.texts[IDC_RUN_TIME]);
    // 11 run-time texts ("0s" .. "10s") plus the status line and 4 counters of the one cast.
    EXPECT_EQ(11 + 1 + 4, r.host.textSets);
}

// Test mode holds the seek state with the clock running; clearing it brings the time-out back,
// still measured from the old cast.
TEST(CycleSeek, TestModeHoldsThenOldCastIsAnAnomaly) {
    Rig r;
    r.host.find = [](uint32_t) { return true; };
    ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == 1; }));
    r.s.m_bTestFloat = 1;
    const int findsBefore = r.host.findCalls;
    r.RunFor(20000);
    EXPECT_EQ(STATE_SEEK, r.run.m_iState);
    EXPECT_EQ(1, r.run.m_iCastCount);
    EXPECT_EQ(0, r.run.m_iAbnormalCount);
    EXPECT_EQ(3999, r.host.findCalls - findsBefore);  // searched on every 5 ms pass until the stop
    EXPECT_EQ(L"20s", r.host.texts[IDC_RUN_TIME]);

    r.s.m_bTestFloat = 0;
    r.host.stopAt.reset();
    r.host.stopped = false;
    CycleEnd e;
    ASSERT_TRUE(r.cycle.Pass(&e));
    EXPECT_EQ(1, r.run.m_iAbnormalCount);
    EXPECT_EQ(STATE_CAST, r.run.m_iState);
    ASSERT_TRUE(r.cycle.Pass(&e));
    EXPECT_EQ(2, r.run.m_iCastCount);
}

// The search starts after more than 3000 ms; at more than 6000 ms the anomaly wins, even over a
// bobber found in the same pass (here because the search itself took long).
TEST(CycleSeek, SearchWindowAndLateFind) {
    struct Row { uint32_t findCost; bool listens; };
    for (const Row row : {Row{0, true}, Row{2990, true}, Row{2996, false}}) {
        SCOPED_TRACE(row.findCost);
        Rig r;
        r.host.findCost = row.findCost;
        r.host.bite = false;
        ASSERT_TRUE(r.PassUntil([&] { return r.host.findCalls == 1; }));
        ASSERT_TRUE(r.PassUntil([&] { return r.host.findCalls == 1 && r.run.m_iState != STATE_SEEK; }));
        EXPECT_EQ(3005u, r.host.findTicks[0] - r.run.m_dwCastTick);  // first pass past 3000 ms
        EXPECT_EQ(row.listens ? STATE_LISTEN : STATE_CAST, r.run.m_iState);
        EXPECT_EQ(row.listens ? 0 : 1, r.run.m_iAbnormalCount);
    }
}

TEST(CycleSeek, NotFoundIsAnAnomalyAfterMoreThan6000) {
    Rig r;
    r.host.find = [](uint32_t) { return false; };
    ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iAbnormalCount == 1; }));
    EXPECT_EQ(6005u, r.SinceCast());
    EXPECT_EQ(STATE_CAST, r.run.m_iState);
    EXPECT_EQ(L"1", r.host.texts[IDC_ABNORMAL_COUNT]);
}

// The pass that finds the bobber also runs its first bite test; the cycle takes its answer as it
// stands (the threshold is the bite check's business): a bite is looted and counted at once, no
// bite keeps listening.
TEST(CycleListen, BiteIsLootedAndCountedNoBiteKeepsListening) {
    for (const bool bite : {false, true}) {
        SCOPED_TRACE(bite);
        Rig r;
        r.s.m_iKeepTime = 10000;
        r.s.m_iMoveDistance3 = 1000000;  // not the cycle's to compare
        r.host.bite = bite;
        ASSERT_TRUE(r.PassUntil([&] { return r.host.biteChecks == 1; }));
        EXPECT_EQ(bite ? 1 : 0, r.run.m_iSuccessCount);
        EXPECT_EQ(bite ? 1 : 0, r.host.Count("loot 0,0"));
        if (bite) {
            EXPECT_EQ(L"1", r.host.texts[IDC_SUCCESS_COUNT]);
        }
        EXPECT_EQ(0, r.run.m_iFailCount);
        EXPECT_EQ(bite ? STATE_CAST : STATE_LISTEN, r.run.m_iState);
    }
}

// The fourth comparison value decides; equal to m_iScreenChange / 100.0 is no change.
TEST(CycleScreen, FourthValueStrictlyAboveThresholdIsAChange) {
    struct Row { int32_t threshold; double fourth; bool change; };
    for (const Row row : {Row{30, 0.30, false}, Row{30, 0.3000001, true}, Row{0, 0.0, false},
                          Row{0, 1e-9, true}, Row{100, 1.0, false}, Row{50, 0.5, false},
                          Row{50, 0.5001, true}, Row{1, 0.01, false}, Row{1, 0.0101, true}}) {
        SCOPED_TRACE(row.fourth);
        Rig r;
        r.s.m_iScreenChange = row.threshold;
        r.host.compare = {0.126, 2, 0.999, row.fourth};
        r.host.stopAt = r.host.now + 100;
        CycleEnd e = r.cycle.Run();
        EXPECT_EQ(row.change ? CycleEnd::ScreenChange : CycleEnd::Stopped, e);
        EXPECT_EQ(row.change ? 0 : 1, r.run.m_iCastCount);
    }
    Rig r;
    r.host.compare = {0.126, 2, 0.999, 0.004};
    r.RunFor(10);
    EXPECT_EQ(L"[0.13][2.00][1.00][0.00]", r.host.texts[IDC_STATUS]);  // "%.2f" rounding
}

// What a screen change does, with and without the two safety boxes.
TEST(CycleScreen, SafetyActions) {
    struct Row { int32_t shutdown, closeGame; CycleEnd end; Strings tail; };
    const Row rows[] = {
        {0, 0, CycleEnd::ScreenChange, {"sound", "message", "finish"}},
        {0, 1, CycleEnd::ScreenChange, {"close game", "sound", "message", "finish"}},
        {1, 1, CycleEnd::Shutdown, {"shutdown"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.shutdown * 10 + row.closeGame);
        Rig r;
        r.s.m_bShutdownOnError = row.shutdown;
        r.s.m_bCloseGameOnError = row.closeGame;
        r.host.compare = {0, 0, 0, 0.9};
        EXPECT_EQ(row.end, r.RunFor(1000));
        Strings all = r.host.Names();
        ASSERT_GE(all.size(), row.tail.size());
        EXPECT_EQ(row.tail, Strings(all.end() - row.tail.size(), all.end()));
        EXPECT_EQ(0, r.host.Count("key 1"));
    }
}

// The listen time-out with keep times below the seek time, 0 and negative.
TEST(CycleListen, KeepTimeEdges) {
    struct Row { int32_t keep; bool bite; int success, fail, biteChecks; int state; };
    const Row rows[] = {
        {1000, false, 0, 1, 1, STATE_CAST},   // found at 3005 > 1000: one bite test, then failure
        {0, false, 0, 1, 1, STATE_CAST},
        {0, true, 1, 1, 1, STATE_CAST},       // a bite in that one test counts both ways
        {-1, false, 0, 0, 0, STATE_LISTEN},   // no practical limit
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keep * 10 + row.bite);
        Rig r;
        r.s.m_iKeepTime = row.keep;
        r.host.bite = row.bite;
        ASSERT_TRUE(r.PassUntil([&] { return r.host.findCalls == 1; }));  // the finding pass
        if (row.keep >= 0) {
            EXPECT_EQ(row.success, r.run.m_iSuccessCount);
            EXPECT_EQ(row.fail, r.run.m_iFailCount);
            EXPECT_EQ(row.biteChecks, r.host.biteChecks);
            EXPECT_EQ(row.state, r.run.m_iState);
        } else {
            r.RunFor(3600000);
            EXPECT_EQ(0, r.run.m_iFailCount);
            EXPECT_EQ(STATE_LISTEN, r.run.m_iState);
            EXPECT_EQ(1, r.run.m_iCastCount);
        }
    }
}

// An ordinary keep time: the failure comes at the first pass more than m_iKeepTime after the cast.
TEST(CycleListen, FailureAfterKeepTime) {
    Rig r;
    r.s.m_iKeepTime = 15000;
    ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iFailCount == 1; }));
    EXPECT_EQ(15005u, r.SinceCast());
    EXPECT_EQ(STATE_CAST, r.run.m_iState);
    EXPECT_EQ(L"1", r.host.texts[IDC_FAIL_COUNT]);
}

// Our bobber goes 6 s after the cast. Under a rule that watches the picture and with no splash
// within half a second of its going, the cast is over: no click, "失败", the record says why, and
// the next cast follows at once instead of after "持续". With a splash 100 ms after its going it
// was pulled under: a bite. With the sound alone the picture is not watched.
TEST(CycleListen, VanishedBobberEndsTheCastAtOnce) {
    struct Row { int rule; bool splash; int catches; CastResult result; uint32_t nextCastBefore; };
    const uint32_t gone = 6000, W = BiteJudge::kPairWindowMs;
    const Row rows[] = {
        {1, false, 0, CastResult::BobberGone, gone + W + 50},
        {2, false, 0, CastResult::BobberGone, gone + W + 50},
        {1, true, 1, CastResult::Catch, 20000},
        {0, false, 0, CastResult::NoBite, 20000 + 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("rule " + std::to_string(row.rule) + (row.splash ? ", splash" : ""));
        Rig r;
        r.s.m_iBiteRule = row.rule;
        r.s.m_iKeepTime = 20000;
        r.host.levelAt = [&](uint32_t since) -> int32_t {
            const bool splash = row.splash && r.run.m_iCastCount == 1 && since >= gone + 100 && since < gone + 400;
            return splash ? 9000 : 200;
        };
        r.host.goneAt = [&](uint32_t since) { return r.run.m_iCastCount == 1 && since >= gone; };
        ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == 2; }));
        EXPECT_EQ(row.catches, r.run.m_iSuccessCount);
        EXPECT_EQ(row.catches, r.host.Count("loot 0,0"));
        EXPECT_EQ(1 - row.catches, r.run.m_iFailCount);
        EXPECT_EQ(0, r.run.m_iAbnormalCount);
        ASSERT_EQ(1u, r.host.records.size());
        EXPECT_EQ(row.result, r.host.records[0].result);
        const uint32_t second = r.host.Find("key 1", 2)->tick - r.host.Find("key 1")->tick;
        EXPECT_LT(second, row.nextCastBefore);
        if (row.result == CastResult::BobberGone) {
            EXPECT_GT(second, gone + W);
            EXPECT_EQ(L"1", r.host.texts[IDC_FAIL_COUNT]);
        }
    }
}

// Before the cast: while another angler is between two casts, the cast waits for their bobber
// to be back in the water, looking at a fresh picture every kAnglerLookPeriod, and at most
// kAnglerHoldMs; a stop ends the wait at once and nothing is cast.
TEST(CycleCast, WaitsWhileAnotherAnglerIsBetweenCasts) {
    const uint32_t P = FishingCycle::kAnglerLookPeriod, H = FishingCycle::kAnglerHoldMs;
    struct Row { const char* what; uint32_t awayMs; uint32_t stopMs; uint32_t castAt; int looks; };
    const Row rows[] = {
        {"nobody away: casts at once", 0, 0, 0, 1},
        {"back after 700 ms: casts at the first look that sees it", 700, 0, 700, 700 / P + 1},
        {"back between two looks", 701, 0, 750, 750 / P + 1},
        {"never back: casts when the wait is over", 1000000, 0, H, H / P + 1},
        {"stopped while waiting", 1000000, 1234, 0, 1234 / P + 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig r;
        // Times count from the first look, right before the cast would go out; the stop, when the
        // row has one, comes row.stopMs after it.
        auto since = [&](uint32_t tick) { return tick - r.host.anglerLooks.front(); };
        r.host.anglerAway = [&](uint32_t tick) {
            if (row.stopMs && !r.host.stopAt) r.host.stopAt = tick + row.stopMs;
            return r.run.m_iCastCount == 0 && since(tick) < row.awayMs;
        };
        CycleEnd end = CycleEnd::Stopped;
        const bool cast = r.PassUntil([&] { return r.run.m_iCastCount == 1; }, &end);
        int pictures = 0;  // a fresh picture for every look
        for (const CycleEvent& c : r.host.captures) pictures += c.what == "capture 0";
        EXPECT_EQ(size_t(row.looks), r.host.anglerLooks.size());
        EXPECT_EQ(row.looks, pictures);
        if (row.stopMs) {
            EXPECT_FALSE(cast);
            EXPECT_EQ(CycleEnd::Stopped, end);
            EXPECT_EQ(row.stopMs, since(r.host.now)) << "the wait ends the moment the stop arrives";
            EXPECT_EQ(nullptr, r.host.Find("key 1"));
            EXPECT_EQ(Strings{}, r.host.afterStop);
            continue;
        }
        ASSERT_TRUE(cast);
        EXPECT_GE(since(r.host.Find("key 1")->tick), row.castAt);
        EXPECT_LT(since(r.host.Find("key 1")->tick), row.castAt + P) << "the cast goes out right after the last look";
    }
}

// The run's first cast knows nothing of the other anglers yet: it waits for a bobber to land, on a
// fresh picture every kAnglerLookPeriod, at most kAnglerHoldMs, and then looks for an angler
// between casts on the same picture, as every cast does. Later casts do not wait for a landing,
// and the hold teaches nothing (nobody was seen leaving).
TEST(CycleCast, TheRunsFirstCastWaitsForALanding) {
    const uint32_t P = FishingCycle::kAnglerLookPeriod, H = FishingCycle::kAnglerHoldMs;
    struct Row { const char* what; uint32_t landsMs; uint32_t stopMs; uint32_t castAt; };
    const Row rows[] = {
        {"a bobber lands 1200 ms after the first look", 1200, 0, 1200},
        {"between two looks", 1201, 0, 1250},
        {"none lands: casts when the hold is over", 1000000, 0, H},
        {"stopped while waiting", 1000000, 777, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig r;
        auto since = [&](uint32_t tick) { return tick - r.host.firstCastLooks.front(); };
        r.host.landedBeforeFirst = [&](uint32_t tick) {
            if (row.stopMs && !r.host.stopAt) r.host.stopAt = tick + row.stopMs;
            return since(tick) >= row.landsMs;
        };
        r.s.m_iKeepTime = 1000;  // a short cast: the second comes soon after
        CycleEnd end = CycleEnd::Stopped;
        const bool cast = r.PassUntil([&] { return r.run.m_iCastCount == (row.stopMs ? 1 : 2); }, &end);
        const size_t looks = (row.stopMs ? row.stopMs : row.castAt) / P + 1;
        EXPECT_EQ(looks, r.host.firstCastLooks.size()) << "none after the first cast";
        if (row.stopMs) {
            EXPECT_FALSE(cast);
            EXPECT_EQ(CycleEnd::Stopped, end);
            EXPECT_EQ(row.stopMs, since(r.host.now)) << "the wait ends the moment the stop arrives";
            EXPECT_EQ(nullptr, r.host.Find("key 1"));
            EXPECT_TRUE(r.host.anglerLooks.empty());
            continue;
        }
        ASSERT_TRUE(cast);
        EXPECT_GE(since(r.host.Find("key 1")->tick), row.castAt);
        EXPECT_LT(since(r.host.Find("key 1")->tick), row.castAt + P) << "the cast goes out right after the look";
        ASSERT_EQ(2u, r.host.anglerLooks.size()) << "one look for an angler before each cast";
        EXPECT_EQ(since(r.host.anglerLooks[0]), since(r.host.firstCastLooks.back())) << "on the landing's picture";
    }
}

// The pause after our loot click looks at the water every kAnglerLookPeriod, as long as it lasted
// before. Another angler's bobber biting there means its angler takes
// the bobber out and casts again within seconds: the next cast waits for them to leave and then to
// be back, but for the leaving only until kLeaveAfterBiteMs after the look that saw the bite. The
// click-to-cast timing is unchanged when nobody bites.
TEST(CycleCast, WaitsForAnAnglerWhoseBobberBitWhileWeLooted) {
    const uint32_t P = FishingCycle::kAnglerLookPeriod, L = FishingCycle::kLeaveAfterBiteMs,
                   A = FishingCycle::kAfterLootPause;
    const uint32_t kNever = 1000000;
    struct Row {
        const char* what;
        uint32_t bitingFrom;        // ms after the click: a look sees their bobber biting (kNever: none)
        uint32_t leaveAfterLook;    // ms from the first look before the next cast: they take theirs out
        uint32_t awayFor;           // ... and are back this long after
        bool waits;                 // the next cast waits (false: it goes out at the first look)
    };
    const Row rows[] = {
        {"biting: waits for them to leave and come back", 300, 600, 900, true},
        {"biting at the last look of the pause", A - P, 600, 900, true},
        {"biting, they never leave: casts when the leaving is overdue", 300, kNever, 0, true},
        {"biting, already gone at the first look: waits for their return only", 300, 0, 900, true},
        {"nobody biting: casts at once", kNever, 600, 900, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig r;
        r.s.m_iWaitTime = 0;
        r.host.bite = true;
        r.host.otherBitingAt = [&](uint32_t since) { return r.run.m_iCastCount == 1 && since >= row.bitingFrom; };
        uint32_t firstLook = 0;
        r.host.anglerAway = [&](uint32_t tick) {
            if (r.run.m_iCastCount != 1) return false;
            if (!firstLook) firstLook = tick;
            const uint32_t t = tick - firstLook;
            return row.leaveAfterLook != kNever && t >= row.leaveAfterLook && t < row.leaveAfterLook + row.awayFor;
        };
        ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == 2; }));
        ASSERT_EQ(1, r.run.m_iSuccessCount);
        ASSERT_NE(0u, firstLook);
        const uint32_t click = r.host.Find("loot 0,0")->tick;
        // The looks of the pause: every P from the click while it lasts.
        std::vector<uint32_t> looks;
        for (uint32_t t : r.host.otherLooks) looks.push_back(t - click);
        std::vector<uint32_t> expected;
        for (uint32_t t = 0; t < A; t += P) expected.push_back(t);
        EXPECT_EQ(expected, looks);
        EXPECT_EQ(click + A, r.host.Find("move 240,290->200,300")->tick) << "the pause lasts as long as before";
        const uint32_t key = r.host.Find("key 1", 2)->tick - firstLook;
        if (!row.waits) {
            EXPECT_LT(key, P) << "cast at the first look";
            continue;
        }
        if (row.leaveAfterLook == kNever) {
            const uint32_t fromBite = r.host.Find("key 1", 2)->tick - (click + row.bitingFrom);
            EXPECT_GE(fromBite, L);
            EXPECT_LT(fromBite, L + P);
        } else {
            const uint32_t back = row.leaveAfterLook + row.awayFor;
            EXPECT_GE(key, back);
            EXPECT_LT(key, back + P) << "cast as soon as they were back";
        }
    }
}

// The wait's bound is learnt: a wait that ran out, followed by another angler's landing in the
// watch of the cast it held, shows that angler away for at least the wait and that landing; a
// wait that ended with the angler back shows the time it took. The later waits last as long as
// the longest of the last kAnglerHoldMemory so shown and kAnglerHoldMargin more (never less than
// kAnglerHoldMs, at most kAnglerHoldMaxMs). A landing after a wait that ended with the angler
// back, or a wait that ran out with nobody landing after it, teaches nothing.
TEST(CycleCast, LearnsHowLongAnotherAnglerStaysAway) {
    const uint32_t P = FishingCycle::kAnglerLookPeriod, H = FishingCycle::kAnglerHoldMs,
                   M = FishingCycle::kAnglerHoldMargin, X = FishingCycle::kAnglerHoldMaxMs;
    const uint32_t kAway = 1000000;  // never back
    struct Row {
        const char* what;
        std::vector<uint32_t> awayMs;   // per cast: how long from its first look the angler stays away
        std::vector<int64_t> landedMs;  // per cast: another angler landed this long after its key (-1: none)
        std::vector<uint32_t> bounds;   // per cast: the bound its wait ran to (0: derived from the last wait)
    };
    const Row rows[] = {
        {"ran out, nobody landed: the bound stays", {kAway, kAway, kAway}, {-1, -1, -1}, {H, H, H}},
        {"ran out, then theirs landed 600 ms after our key: longer from the next cast on",
         {kAway, kAway, kAway}, {600, -1, -1}, {H, 0, 0}},
        {"back before the bound, then a landing: nothing learnt", {1000, kAway, kAway}, {600, -1, -1}, {0, H, H}},
        {"late landings again and again: up to the ceiling", {kAway, kAway, kAway, kAway, kAway},
         {2900, 2900, 2900, 2900, -1}, {H, 0, 0, X, X}},
        {"back after 2.8 s: the next wait lasts the margin longer", {2800, kAway}, {-1, -1}, {0, 2800 + M}},
        {"one wait taught wrongly is forgotten after as many returns as are remembered",
         {kAway, 500, 500, 500, 500, 500, 500, 500, 500, kAway}, {2900, -1, -1, -1, -1, -1, -1, -1, -1, -1},
         {H, 0, 0, 0, 0, 0, 0, 0, 0, H}},
    };
    static_assert(FishingCycle::kAnglerHoldMemory == 8, "the last row returns as often as is remembered");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig r;
        const int n = static_cast<int>(row.awayMs.size());
        std::vector<uint32_t> firstLook;
        r.host.anglerAway = [&](uint32_t tick) {
            const int k = r.run.m_iCastCount;  // this look comes before cast k + 1
            if (static_cast<int>(firstLook.size()) == k) firstLook.push_back(tick);
            return k < n && tick - firstLook[k] < row.awayMs[k];
        };
        r.host.otherLandedIn = [&](int cast) { return cast >= 1 && cast <= n ? row.landedMs[cast - 1] : -1; };
        ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == n; }));
        uint32_t learnt = H;
        std::vector<uint32_t> shown;  // what the waits showed, the latest last
        for (int k = 0; k < n; ++k) {
            SCOPED_TRACE(k + 1);
            const CycleEvent* key = r.host.Find("key 1", k + 1);
            ASSERT_TRUE(key);
            const uint32_t wait = key->tick - firstLook[k];
            if (row.awayMs[k] < learnt) {
                EXPECT_LT(wait, row.awayMs[k] + P) << "cast as soon as they were back";
            } else {
                uint32_t bound = row.bounds[k] ? row.bounds[k] : learnt;
                EXPECT_GE(wait, bound);
                EXPECT_LT(wait, bound + P);
            }
            // What this cast teaches the next: a return, or a wait that ran out and then a landing.
            const bool ranOut = row.awayMs[k] >= learnt;
            if (!ranOut) shown.push_back(wait);
            if (ranOut && row.landedMs[k] >= 0) shown.push_back(wait + uint32_t(row.landedMs[k]));
            if (!shown.empty()) {
                const size_t from = shown.size() > 8 ? shown.size() - 8 : 0;
                const uint32_t longest = *std::max_element(shown.begin() + static_cast<long>(from), shown.end());
                learnt = std::clamp<uint32_t>(longest + M, H, X);
            }
        }
    }
}

// The loot: target arithmetic, loot key split, pauses, and both end points of the cursor.
TEST(CycleLoot, TargetKeySplitAndParking) {
    struct Row {
        CycleRect box; int32_t getKey, saveMouse; uintptr_t userWindow;
        Strings input; std::vector<uint32_t> gaps;  // ms from the move to the target
    };
    const Row rows[] = {
        // box centre: (31-10)/2 + 120 + 10 + 100 = 240, (41-20)/2 + 60 + 20 + 200 = 290
        {{10, 20, 31, 41}, 7, 0, 77,
         {"activate", "move 5,5->240,290", "loot 3,1", "move 240,290->200,300",
          "move 200,300->550,563"},
         {0, 100, 1100, 1100 + 3000}},
        // negative half widths truncate toward zero: (-5)/2 = -2
        {{0, 0, -5, -5}, 0, 0, 77,
         {"activate", "move 5,5->218,258", "loot 0,0", "move 218,258->200,300",
          "move 200,300->550,563"},
         {0, 100, 1100, 4100}},
        // "保存鼠标": the user's window and cursor come back, no corner move
        {{10, 20, 31, 41}, 5, 1, 77,
         {"activate", "move 5,5->240,290", "loot 2,1", "move 240,290->200,300",
          "foreground 77", "set cursor 5,5"},
         {0, 100, 1100, 1110, 1110}},
        // ... and with the game already in front only the cursor
        {{10, 20, 31, 41}, -1, 1, 42,
         {"activate", "move 5,5->240,290", "loot 0,-1", "move 240,290->200,300",
          "set cursor 5,5"},
         {0, 100, 1100, 1100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.getKey);
        Rig r;
        r.s.m_iCropL = 120; r.s.m_iCropT = 60;
        r.s.m_iGetKey = row.getKey;
        r.s.m_bSaveMouse = row.saveMouse;
        r.host.box = row.box;
        r.host.foreground = row.userWindow;
        r.host.bite = true;
        ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == 1; }));
        const size_t first = r.host.events.size();
        r.host.cursor = {5, 5};
        ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iSuccessCount == 1; }));
        const uint32_t end = r.host.now;
        Strings input;
        std::vector<uint32_t> gaps;
        uint32_t t0 = 0;
        for (size_t i = first; i < r.host.events.size(); ++i) {
            const auto& e = r.host.events[i];
            if (e.what.rfind("text", 0) == 0) continue;
            if (e.what.rfind("move 5,5", 0) == 0) t0 = e.tick;
            input.push_back(e.what);
            if (e.what != "activate") gaps.push_back(e.tick - t0);
        }
        EXPECT_EQ(row.input, input);
        EXPECT_EQ(row.gaps, gaps);
        EXPECT_EQ(STATE_CAST, r.run.m_iState);
        EXPECT_EQ(L"1", r.host.texts[IDC_SUCCESS_COUNT]);
        EXPECT_EQ(end - t0, 1100u + (row.saveMouse && row.userWindow != 42 ? 10 : 0) + 3000u);
    }
}

// The click goes out only with the cursor on the bobber: a cursor that arrives late is waited
// for, one that a stepped move never brought there is jumped there once more, and one that the
// player holds elsewhere costs the fish (counted in "失败", recorded as input busy) rather than a
// click beside the bobber.
TEST(CycleLoot, ClickWaitsForTheCursorOnTheBobber) {
    constexpr uint32_t kNever = UINT32_MAX;
    struct Row {
        const char* what;
        uint32_t steppedLag, jumpLag;
        Strings input;                 // from the move onto the bobber to the loot
        uint32_t clickAfterMove;       // ms; 0: no click
    };
    const Row rows[] = {
        {"there by the pause's end", 60, 0, {"move 5,5->240,290", "loot 0,1"}, 100},
        {"there later", 230, 0, {"move 5,5->240,290", "loot 0,1"}, 230},
        {"the path never ends: one jump", kNever, 0,
         {"move 5,5->240,290", "move 5,5->240,290 direct", "loot 0,1"}, 100 + 400},
        {"the jump late too", kNever, 50,
         {"move 5,5->240,290", "move 5,5->240,290 direct", "loot 0,1"}, 100 + 400 + 50},
        {"the player holds the mouse", kNever, kNever, {"move 5,5->240,290", "move 5,5->240,290 direct"}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Rig r;
        r.s.m_iCropL = 120; r.s.m_iCropT = 60;
        r.s.m_iGetKey = 1;
        r.host.bite = true;
        r.host.cursorLag = [&](bool direct) { return direct ? row.jumpLag : row.steppedLag; };
        ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == 1; }));
        const size_t first = r.host.events.size();
        ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iSuccessCount + r.run.m_iFailCount == 1; }));
        Strings input;
        uint32_t moved = 0, clicked = 0;
        for (size_t i = first; i < r.host.events.size(); ++i) {
            const auto& e = r.host.events[i];
            if (e.what.rfind("move 5,5", 0) == 0) {
                if (input.empty()) moved = e.tick;
                input.push_back(e.what);
            }
            if (e.what.rfind("loot", 0) == 0) {
                clicked = e.tick;
                input.push_back(e.what);
            }
        }
        EXPECT_EQ(row.input, input);
        if (row.clickAfterMove == 0) {
            EXPECT_EQ(0u, clicked);
            EXPECT_EQ(0, r.run.m_iSuccessCount);
            EXPECT_EQ(1, r.run.m_iFailCount);
            ASSERT_FALSE(r.host.records.empty());
            EXPECT_EQ(CastResult::InputBusy, r.host.records.back().result);
            EXPECT_EQ(0, r.host.lockHeld) << "the gesture's lock is given back";
            // The run goes on with the next cast.
            ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == 2; }));
        } else {
            EXPECT_EQ(row.clickAfterMove, clicked - moved);
            EXPECT_EQ(1, r.run.m_iSuccessCount);
        }
    }
}

// The tick counter wraps during the run: the clock, the search window and the time-outs all
// count in unsigned 32-bit differences.
TEST(CycleWrap, TickCounterWrapsMidRun) {
    Rig r(0xFFFFFFFFu - 1500u);
    r.s.m_iKeepTime = 8000;
    r.s.m_iTimerHours = 1;
    r.s.m_iDeafCasts = 0;  // an hour of casts that hear nothing, ended by the timer
    r.host.find = [](uint32_t) { return true; };
    ASSERT_TRUE(r.PassUntil([&] { return r.host.findCalls == 1; }));
    EXPECT_EQ(3005u, r.host.findTicks[0] - r.run.m_dwCastTick);
    EXPECT_LT(r.host.now, 0x10000u);           // we are past the wrap
    EXPECT_EQ(0, r.run.m_iAbnormalCount);
    EXPECT_EQ(L"3s", r.host.texts[IDC_RUN_TIME]);
    ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iFailCount == 1; }));
    EXPECT_EQ(8005u, r.SinceCast());
    EXPECT_EQ(CycleEnd::TimedStop, r.RunFor(4000000));
    EXPECT_EQ(3600000u, r.Elapsed());
}

// A capture that finds the window moved or gone ends the run through the capture abort, at the
// first pass after the move in every state: also where the pass copies no picture (the first
// seconds of the seek, the listen with the patch not shown), it checks the window. The waiting
// passes of the seek come every 50 ms, the others every 5 ms; the listen that copies nothing
// checks the window every 50 ms.
TEST(CycleCapture, MovedWindowAbortsTheRunAtTheNextPass) {
    struct Row { const char* when; uint32_t sinceCast; bool show; int casts; uint32_t within; };
    const Row rows[] = {
        {"before the first cast", 0, false, 0, 5},
        {"seek, nothing read yet", 1003, false, 1, 50},
        {"seek, searching", 3002, false, 1, 5},
        {"listen, patch not shown", 3502, false, 1, FishingCycle::kListenCheckPeriod},
        {"listen, patch shown", 3502, true, 1, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.when);
        Rig r;
        r.s.m_bShowFloat = row.show;
        r.host.find = [](uint32_t since) { return since > 3003; };
        r.host.bite = false;
        uint32_t movedAt = r.host.now;  // before the first cast: moved from the start
        if (row.casts > 0) {
            ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == 1; }));
            movedAt = r.run.m_dwCastTick + row.sinceCast;
            ASSERT_TRUE(r.PassUntil([&] { return static_cast<int32_t>(r.host.now + row.within - movedAt) >= 0; }));
        }
        r.host.capture = [&](int) { return static_cast<int32_t>(r.host.now - movedAt) < 0; };
        EXPECT_EQ(CycleEnd::CaptureAbort, r.RunFor(60000));
        EXPECT_EQ("abort", r.host.events.back().what);
        EXPECT_LE(r.host.events.back().tick - movedAt, row.within);  // the next pass saw it
        EXPECT_EQ(row.casts, r.run.m_iCastCount);
    }
}

// A pass copies the picture only where something reads it: the band for each search (from the
// first pass past 3000 ms, and every pass in test mode) and, before the search, every 50 ms for
// the watch of the landing bobber; the patch only while it is shown. The other passes check the
// window without a copy.
TEST(CycleCapture, CopiesOnlyThePicturesThatAreRead) {
    for (const bool show : {false, true}) {
        SCOPED_TRACE(show);
        Rig r;
        r.s.m_bShowFloat = show;
        r.s.m_iKeepTime = 5000;
        r.host.find = [](uint32_t since) { return since >= 3020; };  // the fourth search finds it
        r.host.bite = false;
        ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iFailCount == 1; }));
        const uint32_t cast = r.run.m_dwCastTick;
        std::vector<uint32_t> checks;
        std::vector<uint32_t> bandCopies;
        int patchCopies = 0;
        std::vector<uint32_t> patchChecks;
        for (const CycleEvent& e : r.host.captures) {
            const uint32_t since = e.tick - cast;
            if (static_cast<int32_t>(since) < 0) continue;  // before this cast
            if (e.what == "check 1") checks.push_back(since);
            if (e.what == "capture 1") bandCopies.push_back(since);
            if (e.what == "check 2") patchChecks.push_back(since);
            if (e.what == "capture 2") ++patchCopies;
        }
        // The pass of the cast, then passes 50 ms apart that stop short of the first search (which
        // comes on the 5 ms passes as before). Each of them is also due to watch for the landing
        // bobber and copies the band; only the pass just short of the search checks the window
        // alone, and the pass at 3000 ms is the last watch.
        std::vector<uint32_t> copies;
        for (uint32_t t = 0; t <= 2950; t += FishingCycle::kLandingWatchPeriod) copies.push_back(t);
        copies.push_back(3000);
        EXPECT_EQ(std::vector<uint32_t>{2995}, checks);
        const std::vector<uint32_t> searches{3005, 3010, 3015, 3020};
        copies.insert(copies.end(), searches.begin(), searches.end());
        EXPECT_EQ(copies, bandCopies);
        ASSERT_EQ(searches.size(), r.host.findTicks.size());
        for (size_t i = 0; i < searches.size(); ++i) EXPECT_EQ(searches[i], r.host.findTicks[i] - cast);
        if (show) {
            EXPECT_EQ(r.host.biteChecks, patchCopies);
            EXPECT_TRUE(patchChecks.empty());
        } else {
            // From the pass whose search found the bobber (it listens at once) every 50 ms to the
            // end of the listen at the keep time.
            EXPECT_EQ(0, patchCopies);
            std::vector<uint32_t> due;
            for (uint32_t t = 3020; t <= 5005; t += FishingCycle::kListenCheckPeriod) due.push_back(t);
            EXPECT_EQ(due, patchChecks);
        }
        EXPECT_EQ(1, r.run.m_iFailCount);
    }
    // Test mode reads the band on every 5 ms pass.
    Rig r;
    r.host.find = [](uint32_t) { return false; };
    ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == 1; }));
    r.s.m_bTestFloat = 1;
    r.host.captures.clear();
    r.RunFor(1000);
    EXPECT_EQ(r.host.findCalls, static_cast<int>(r.host.captures.size()));
    EXPECT_EQ(199, r.host.findCalls);
    for (const CycleEvent& e : r.host.captures) EXPECT_EQ("capture 1", e.what);
}

// The listen checks the window only every 50 ms, but a window that moved at any time before the
// loot click is caught before it: the run ends through the capture abort and nothing is clicked.
TEST(CycleCapture, MovedWindowIsCaughtBeforeAnyClick) {
    // The bite is heard at 3500 ms after the cast; the loot clicks 100 ms after it.
    struct Row { const char* when; int32_t movedSinceBite; };
    const Row rows[] = {
        {"44 ms before the bite, just after the listen's last check", -44},
        {"5 ms before the bite", -5},
        {"on the pass of the bite", 0},
        {"while the cursor goes to the bobber", 1},
        {"during the pause before the click", 60},
        {"at the last moment of that pause", 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.when);
        Rig r;
        r.host.find = [](uint32_t since) { return since > 3003; };
        r.host.levelAt = [](uint32_t since) { return since >= 3500 ? 20000 : 0; };
        ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == 1; }));
        const uint32_t biteAt = r.run.m_dwCastTick + 3500;
        const uint32_t movedAt = biteAt + static_cast<uint32_t>(row.movedSinceBite);
        r.host.capture = [&](int) { return static_cast<int32_t>(r.host.now - movedAt) < 0; };
        EXPECT_EQ(CycleEnd::CaptureAbort, r.RunFor(60000));
        EXPECT_EQ("abort", r.host.events.back().what);
        EXPECT_TRUE(r.host.Names("loot").empty());
        EXPECT_EQ(0, r.run.m_iSuccessCount);
    }
    // Unmoved, the same cast loots, after one more check of the window.
    Rig r;
    r.host.find = [](uint32_t since) { return since > 3003; };
    r.host.levelAt = [](uint32_t since) { return since >= 3500 ? 20000 : 0; };
    ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iSuccessCount == 1; }));
    ASSERT_EQ(1u, r.host.Names("loot").size());
    // The last capture before the click, at its very tick (the pause after the click looks at the
    // water again, starting at the same tick).
    const uint32_t click = r.host.Find(r.host.Names("loot")[0])->tick;
    const CycleEvent* last = nullptr;
    for (const CycleEvent& c : r.host.captures) {
        if (c.tick > click) break;
        last = &c;
        if (c.tick == click) break;
    }
    ASSERT_TRUE(last);
    EXPECT_EQ("check 2", last->what);
    EXPECT_EQ(click, last->tick);
}

// A stop in the middle of a long waiting pause of the seek ends the run at that very tick.
TEST(CycleStop, StopDuringAWaitingPassOfTheSeek) {
    Rig r;
    ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == 1; }));
    const uint32_t stopAt = r.run.m_dwCastTick + 1234;
    EXPECT_EQ(CycleEnd::Stopped, r.RunFor(stopAt - r.host.now));
    EXPECT_EQ(stopAt, r.host.now);
    EXPECT_TRUE(r.host.afterStop.empty());
}

// A search that falls due while the pass checks the window still reads a fresh picture: the band
// is copied right before it, as on every other search.
TEST(CycleCapture, SearchThatFallsDueDuringTheCheckReadsAFreshBand) {
    Rig r;
    r.host.find = [](uint32_t) { return true; };
    ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == 1; }));
    // The check of the pass at 2995 ms (the one pass before the search that copies nothing)
    // "takes" 11 ms: the search falls due during it.
    r.host.capture = [&](int) {
        if (r.host.now - r.run.m_dwCastTick == 2995) r.host.now += 11;
        return true;
    };
    r.host.captures.clear();
    ASSERT_TRUE(r.PassUntil([&] { return r.host.findCalls == 1; }));
    const uint32_t cast = r.run.m_dwCastTick;
    size_t at = 0;  // the first copy of the band after the watch for the landing bobber
    while (at < r.host.captures.size() &&
           (r.host.captures[at].what != "capture 1" || r.host.captures[at].tick - cast <= 3000))
        ++at;
    ASSERT_TRUE(at >= 1 && at < r.host.captures.size());
    const CycleEvent& copy = r.host.captures[at];
    const CycleEvent& check = r.host.captures[at - 1];
    EXPECT_EQ("check 1", check.what);
    EXPECT_EQ("capture 1", copy.what);
    EXPECT_EQ(2995u, check.tick - cast);
    EXPECT_EQ(3006u, copy.tick - cast);
    EXPECT_EQ(copy.tick, r.host.findTicks[0]);  // the search right after the copy
}

// A stop that arrives during any pause or between two actions ends the run at once: the pause
// returns immediately and nothing outward follows (in particular no loot click, so no modifier).
TEST(CycleStop, TakesEffectAtOnceAndNothingFollows) {
    struct Row { const char* after; int nth; };
    const Row rows[] = {
        {"key 2", 1},               // in the 1000 ms bait pause
        {"click", 2},               // in the 6000 ms confirmation pause
        {"key 3", 1},               // in the 3000 ms bait pause
        {"activate", 1},            // between activation and the bait click move
        {"activate", 2},            // between activation and the cast key
        {"move 100,200->240,290", 1},  // in the 100 ms before the loot click
        {"loot 0,0", 1},            // in the 1000 ms after the loot click
        {"text 1023", 1},           // while the counters are written
        {"text 1025", 2},           // in the wait after a loot
        {"message", 1},             // while "Screen change!" is up
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.after) + " #" + std::to_string(row.nth));
        Rig r;
        r.s.m_bAutoBait = 1;
        r.s.m_iCropL = 120; r.s.m_iCropT = 60;
        r.host.bite = true;
        if (std::string(row.after) == "message") r.host.compare = {0, 0, 0, 1};
        int seen = 0;
        uint32_t stopTick = 0;
        r.host.afterEvent = [&](const std::string& w) {
            if (w == row.after && ++seen == row.nth) { r.host.RequestStop(); stopTick = r.host.now; }
        };
        EXPECT_EQ(CycleEnd::Stopped, r.RunFor(2000000));
        EXPECT_EQ(row.nth, seen);
        EXPECT_EQ(stopTick, r.host.now);         // no pause ran on after the stop
        EXPECT_EQ(Strings{}, r.host.afterStop);
        EXPECT_EQ(0, r.host.Count("finish"));
    }
}

// A stop during a long pause ends that pause at the moment the stop arrives.
TEST(CycleStop, StopAtATickDuringThe6000Pause) {
    Rig r;
    r.s.m_bAutoBait = 1;
    const uint32_t start = r.host.now;
    EXPECT_EQ(CycleEnd::Stopped, r.RunFor(3005 + 2500));  // second click at 3005
    EXPECT_EQ(start + 5505, r.host.now);
    EXPECT_EQ("click", r.host.events.back().what);
    EXPECT_TRUE(r.host.afterStop.empty());
}

// A game that runs with higher rights refuses our key messages. Whichever key is refused
// first, the run ends at once with the explanation and the audio stop: no cast is counted, no
// anomaly piles up, and nothing more is sent.
TEST(CycleRights, RefusedKeyEndsTheRunWithTheExplanation) {
    struct Row { int32_t autoBait; int refused; Strings keys; };
    const Row rows[] = {
        {0, '1', {"key 1"}},       // the cast itself
        {1, '2', {"key 2"}},       // the first bait key of a run with "Auto鱼饵"
        {1, '3', {"key 2", "key 0", "key 0", "key 3"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<char>(row.refused));
        Rig r;
        r.s.m_bAutoBait = row.autoBait;
        r.host.refuseKey = [&](int vk) { return vk == row.refused; };
        EXPECT_EQ(CycleEnd::GameElevated, r.RunFor(600000));
        Strings keys = r.host.Names("key");
        EXPECT_EQ(row.keys, keys);
        const Strings all = r.host.Names();
        ASSERT_GE(all.size(), 2u);
        EXPECT_EQ((Strings{"rights message", "finish"}), Strings(all.end() - 2, all.end()));
        EXPECT_EQ(0, r.run.m_iCastCount);
        EXPECT_EQ(0, r.run.m_iAbnormalCount);
        EXPECT_EQ(0, r.host.Count("capture 1"));
    }
}

// A key that is delivered (also a game that hangs and times out: that is no refusal) keeps
// the run going as before.
TEST(CycleRights, DeliveredKeysKeepTheRunGoing) {
    Rig r;
    r.host.refuseKey = [](int) { return false; };
    r.host.find = [](uint32_t) { return false; };
    EXPECT_EQ(CycleEnd::Stopped, r.RunFor(20000));
    EXPECT_GE(r.run.m_iCastCount, 2);
    EXPECT_GE(r.run.m_iAbnormalCount, 1);
    EXPECT_EQ(0, r.host.Count("rights message"));
}

// The player stops the run while the explanation is up: the stop wins, nothing follows.
TEST(CycleRights, StopDuringTheExplanationFinishesNothing) {
    Rig r;
    r.host.refuseKey = [](int vk) { return vk == '1'; };
    r.host.afterEvent = [&](const std::string& what) {
        if (what == "rights message") r.host.RequestStop();
    };
    EXPECT_EQ(CycleEnd::Stopped, r.cycle.Run());
    EXPECT_EQ(0, r.host.Count("finish"));
    EXPECT_EQ(1, r.host.Count("rights message"));
}

// A catch counts from the moment its loot click goes out: a stop in any pause after the click
// (the 1000 ms after it, the parking, the wait before the next cast) keeps it in "成功" and
// records it as a catch; a stop before the click (in the 100 ms after the move onto the bobber)
// leaves the fish uncounted and the cast "stopped". Nothing is sent after the stop either way.
TEST(CycleStop, CatchCountsOnceTheLootClickIsOut) {
    struct Row { const char* after; int nth; int success; CastResult last; };
    const Row rows[] = {
        {"move 100,200->240,290", 1, 0, CastResult::Stopped},  // moved onto the bobber, no click
        {"loot 0,0", 1, 1, CastResult::Catch},                  // in the 1000 ms after the click
        {"move 240,290->200,300", 1, 1, CastResult::Catch},     // parked, before the counters
        {"text 1023", 2, 1, CastResult::Catch},                 // while the counters are written
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.after);
        Rig r;
        r.s.m_iCropL = 120; r.s.m_iCropT = 60;
        r.host.cursor = {100, 200};
        r.host.bite = true;
        int seen = 0;
        r.host.afterEvent = [&](const std::string& w) {
            if (w == row.after && ++seen == row.nth) r.host.RequestStop();
        };
        EXPECT_EQ(CycleEnd::Stopped, r.RunFor(2000000));
        ASSERT_EQ(row.nth, seen);
        EXPECT_EQ(row.success, r.run.m_iSuccessCount);
        EXPECT_EQ(Strings{}, r.host.afterStop);
        ASSERT_EQ(1u, r.host.records.size());
        EXPECT_EQ(row.last, r.host.records.back().result);
        EXPECT_EQ(row.last == CastResult::Catch ? 100 : -1, r.host.records.back().biteToClickMs);
    }
}

// A run that hears nothing stops by itself: after m_iDeafCasts casts in a row that listened to
// the end without a level above the threshold it sounds the end and returns Deaf, leaving the
// rest (audio, buttons, message) to the panel. A heard bite starts the count again; a cast
// whose bobber was never found says nothing about hearing and neither counts nor resets; a
// limit below 1 never stops.
TEST(CycleDeaf, QuietCastsInARowEndTheRun) {
    using R = CastResult;
    struct Row {
        const char* name;
        int32_t limit;
        std::function<int32_t(int cast, uint32_t since)> level;  // 0: nothing heard
        std::function<bool(int cast)> found;
        CycleEnd end;
        int casts;
        std::vector<R> results;
    };
    const auto silent = [](int, uint32_t) { return 0; };
    const auto always = [](int) { return true; };
    const Row rows[] = {
        {"3 quiet casts", 3, silent, always, CycleEnd::Deaf, 3, {R::NoBite, R::NoBite, R::NoBite}},
        {"1 is the first quiet cast", 1, silent, always, CycleEnd::Deaf, 1, {R::NoBite}},
        {"loud under the threshold is quiet", 2, [](int, uint32_t) { return 1000; }, always,
         CycleEnd::Deaf, 2, {R::NoBite, R::NoBite}},
        {"a heard bite starts again", 3,
         [](int cast, uint32_t since) { return cast == 3 && since > 4000 ? 5000 : 0; }, always,
         CycleEnd::Deaf, 6, {R::NoBite, R::NoBite, R::Catch, R::NoBite, R::NoBite, R::NoBite}},
        {"no bobber neither counts nor resets", 3, silent, [](int cast) { return cast != 3; },
         CycleEnd::Deaf, 4, {R::NoBite, R::NoBite, R::BobberNotFound, R::NoBite}},
        {"0 is never", 0, silent, always, CycleEnd::Stopped, 30, {}},
        {"below 0 is never", -5, silent, always, CycleEnd::Stopped, 30, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig r;
        r.s.m_iKeepTime = 10000;
        r.s.m_iWaitTime = 0;
        r.s.m_iDeafCasts = row.limit;
        const auto cast = [&] { return static_cast<int>(r.run.m_iCastCount); };
        r.host.levelAt = [&](uint32_t since) { return row.level(cast(), since); };
        r.host.find = [&](uint32_t) { return row.found(cast()); };
        EXPECT_EQ(row.end, r.RunFor(30 * 10010));  // a cast takes 10010 ms here
        EXPECT_EQ(row.casts, cast());
        EXPECT_EQ(0, r.host.Count("finish"));
        if (row.end == CycleEnd::Deaf) {
            EXPECT_EQ("sound", r.host.events.back().what);
            std::vector<R> results;
            for (const CastRecord& rec : r.host.records) results.push_back(rec.result);
            EXPECT_EQ(row.results, results);
            EXPECT_EQ(row.limit, r.run.m_iQuietCasts);
            EXPECT_EQ(Strings{}, r.host.afterStop);
        } else {
            EXPECT_EQ(0, r.host.Count("sound"));
        }
    }
}

// A Core Audio endpoint whose level was exactly 0 for a whole cast: "听不到声音" in the status
// line, once; the casts after it leave it standing instead of writing their comparison values,
// until a cast hears anything at all. Wave-in levels never give the note.
TEST(CycleDeaf, SilentEndpointIsSaidOncePerSilence) {
    for (const bool endpoint : {true, false}) {
        SCOPED_TRACE(endpoint);
        Rig r;
        r.s.m_iKeepTime = 10000;
        r.s.m_iWaitTime = 0;
        r.s.m_iDeafCasts = 0;
        r.host.endpoint = endpoint;
        const auto cast = [&] { return static_cast<int>(r.run.m_iCastCount); };
        // Casts 1-3 silent, 4 hears a little (under the threshold), 5-6 silent again.
        r.host.levelAt = [&](uint32_t) { return cast() == 4 ? 3 : 0; };
        r.host.afterEvent = [&](const std::string& w) {
            if (w == "key 1" && cast() == 5) r.host.RequestStop();  // the sixth cast's key
        };
        EXPECT_EQ(CycleEnd::Stopped, r.cycle.Run());
        const std::wstring note = L"听不到声音";
        std::vector<std::wstring> got;
        for (const std::wstring& t : r.host.statusTexts) got.push_back(t == note ? t : L"values");
        using W = std::vector<std::wstring>;
        if (endpoint) {
            // Cast 1's values, the note after it (casts 2-4 leave it standing), cast 5's values
            // since cast 4 heard a little, the note again after cast 5 (cast 6 leaves it).
            EXPECT_EQ((W{L"values", note, L"values", note}), got);
        } else {
            EXPECT_EQ(W(6, L"values"), got);
        }
    }
}
