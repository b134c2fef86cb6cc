// The desktop's input lock around every gesture of the cycle (fishing/input_lock.h): held across
// one whole gesture and never across the long pauses, given back on every way out, a dead
// holder's lock taken over, a stop ending the wait, and what happens when the lock cannot be had.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "fishing/input_lock.h"
#include "tests/native/cycle_fake_host.h"

namespace {

using Strings = std::vector<std::string>;

// A lock that answers as scripted and counts what is held.
struct ScriptedLock final : IInputLock {
    LockTake answer = LockTake::Taken;
    int held = 0, releases = 0;
    LockWait Take(uint32_t) override {
        if (LockHeld(answer)) ++held;
        return LockWait{answer, 7};
    }
    void Release() override {
        --held;
        ++releases;
    }
};

bool IsInput(const std::string& w) {
    return w.rfind("key", 0) == 0 || w == "click" || w == "activate" || w.rfind("move", 0) == 0 ||
           w.rfind("loot", 0) == 0 || w.rfind("foreground", 0) == 0 || w.rfind("set cursor", 0) == 0;
}

struct LockRig : CycleRig {
    LockRig() : CycleRig(5000) {
        s.m_bMV = 1;
        host.logLock = true;
    }
    bool PassUntil(const std::function<bool()>& done, CycleEnd* end = nullptr) {
        CycleEnd e = CycleEnd::Stopped;
        for (int i = 0; i < 2000000; ++i) {
            if (done()) return true;
            if (!cycle.Pass(&e)) {
                if (end) *end = e;
                return done();
            }
        }
        return false;
    }
    // The gestures as lists of their input events; fails the test on input outside a gesture,
    // a gesture opened in another or one that does not start with the game brought to the front.
    std::vector<Strings> Gestures() const {
        std::vector<Strings> out;
        bool in = false;
        uint32_t since = 0;
        for (const CycleEvent& e : host.events) {
            if (e.what == "lock taken" || e.what == "lock taken over") {
                EXPECT_FALSE(in) << "a gesture inside a gesture at " << e.tick;
                in = true;
                since = e.tick;
                out.emplace_back();
            } else if (e.what == "unlock") {
                EXPECT_TRUE(in) << "a release without a take at " << e.tick;
                in = false;
                // The longest pause a gesture needs is the 100 ms before the loot click (with the
                // 10 ms before the player's window is given back, the longest after it).
                EXPECT_LE(e.tick - since, FishingCycle::kBeforeLootPause) << "held too long at " << e.tick;
            } else if (e.what == "front") {
                EXPECT_TRUE(in && out.back().empty()) << "the game brought to the front outside a gesture's start";
            } else if (IsInput(e.what)) {
                EXPECT_TRUE(in) << e.what << " outside a gesture at " << e.tick;
                if (in) out.back().push_back(e.what);
            }
        }
        return out;
    }
};

}  // namespace

// The lock object itself, for every answer of the lock: whether the gesture may be made and
// that exactly what was taken is given back, once.
TEST(InputLockHold, EveryAnswerOfTheLock) {
    const struct Row { LockTake answer; bool mayAct; int releases; } rows[] = {
        {LockTake::Taken, true, 1},
        {LockTake::TakenOver, true, 1},  // a dead panel's lock is ours now, and given back
        {LockTake::TimedOut, false, 0},
        {LockTake::Stopped, false, 0},
        {LockTake::Unusable, true, 0},   // no lock to be had: the gesture goes ahead alone
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.answer));
        ScriptedLock lock;
        lock.answer = row.answer;
        {
            HeldInput held(lock, 100);
            EXPECT_EQ(row.mayAct, held.MayAct());
            EXPECT_EQ(7u, held.Wait().waitedMs);
            held.Release();
            held.Release();  // at most once
            EXPECT_FALSE(held.MayAct());
        }
        EXPECT_EQ(row.releases, lock.releases);
        EXPECT_EQ(0, lock.held);
    }
}

// Given back on every way out of a gesture: the end of its block, an early return, an exception.
TEST(InputLockHold, ReleasedOnEveryWayOut) {
    ScriptedLock lock;
    auto gesture = [&](int how) -> int {
        HeldInput held(lock, 100);
        EXPECT_EQ(1, lock.held);  // held across the whole gesture
        if (how == 1) return 1;
        if (how == 2) throw std::runtime_error("failed mid-gesture");
        EXPECT_EQ(1, lock.held);
        return 0;
    };
    EXPECT_EQ(0, gesture(0));
    EXPECT_EQ(1, gesture(1));
    EXPECT_THROW(gesture(2), std::runtime_error);
    EXPECT_EQ(0, lock.held);
    EXPECT_EQ(3, lock.releases);
}

// A run with "Auto鱼饵" and two catches: every key, click and move is inside a gesture that
// starts with the game brought to the front; the bait is several short gestures (the seconds
// between its steps are spent without the lock), the loot's move and click are one, the move
// aside is another; and nothing is held between gestures.
TEST(InputLockCycle, EveryInputIsInsideOneShortGesture) {
    LockRig r;
    r.s.m_bAutoBait = 1;
    r.host.bite = true;
    ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iSuccessCount == 2; }));
    const std::vector<Strings> g = r.Gestures();
    ASSERT_GE(g.size(), 12u);
    const std::vector<Strings> expected = {
        {"key 2"},
        {"key 0"},
        {"activate", "move 5,5->100,200 direct", "click"},
        {"move 100,200->100,200 direct", "click"},
        {"key 0"},
        {"key 3"},
        {"activate", "key 1"},
        {"activate", "move 100,200->240,290 direct", "loot 0,0"},
        {"move 240,290->200,300 direct"},
        {"move 200,300->550,563 direct"},
        {"activate", "key 1"},
        {"activate", "move 550,563->240,290 direct", "loot 0,0"},
    };
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(expected[i], g[i]) << "gesture " << i;
    EXPECT_EQ(0, r.host.lockHeld);
    EXPECT_EQ(r.host.lockTimeouts.size(), r.host.lockNoted.size());  // every wait is noted
}

// The loot cannot have the lock within the bound: the bite is given up (no move, no click),
// counted in "失败" with its own line in the record, and the next cast follows as usual.
TEST(InputLockCycle, LootThatCannotHaveTheLockGivesTheBiteUp) {
    LockRig r;
    bool busy = false;
    r.host.lockAnswer = [&](uint32_t) { return busy ? LockTake::TimedOut : LockTake::Taken; };
    ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iState == STATE_LISTEN; }));
    r.host.bite = true;
    busy = true;
    const uint32_t before = r.host.now;
    ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iFailCount == 1; }));
    EXPECT_EQ(kLootLockWaitMs, r.host.lockTimeouts.back());
    EXPECT_GE(r.host.now - before, kLootLockWaitMs);  // the fish waited about that long
    EXPECT_EQ(0, r.run.m_iSuccessCount);
    EXPECT_EQ(0, r.host.Count("loot 0,0"));
    ASSERT_FALSE(r.host.records.empty());
    EXPECT_EQ(CastResult::InputBusy, r.host.records.back().result);
    EXPECT_STREQ("input busy", CastResultName(CastResult::InputBusy));
    busy = false;
    ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == 2; }));
    EXPECT_EQ(0, r.host.lockHeld);
}

// The cast waits as long as another panel holds the lock (there is no fish to lose), trying
// again after every bound; the abandoned lock of a panel that died is taken over and works.
TEST(InputLockCycle, CastWaitsThroughTimeOutsAndTakesAnAbandonedLock) {
    LockRig r;
    int takes = 0;
    r.host.lockAnswer = [&](uint32_t) {
        ++takes;
        return takes <= 3 ? LockTake::TimedOut : takes == 4 ? LockTake::TakenOver : LockTake::Taken;
    };
    ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iCastCount == 1; }));
    EXPECT_EQ(4, takes);
    EXPECT_EQ(3 * kPatientLockWaitMs, r.host.Find("key 1")->tick - 5000 - FishingCycle::kPassPause);
    EXPECT_EQ(Strings({"lock timed out", "lock timed out", "lock timed out", "lock taken over", "front",
                       "activate", "key 1", "unlock"}),
              [&] {
                  Strings w;
                  for (const auto& e : r.host.events)
                      if (e.what != "text 1022" && e.what.rfind("text", 0) != 0) w.push_back(e.what);
                  return w;
              }());
    EXPECT_EQ(0, r.host.lockHeld);
}

// A stop while waiting for the lock ends the wait and the run at once: nothing is sent, nothing
// is held, in every gesture that waits (the cast, the loot).
TEST(InputLockCycle, StopWhileWaitingEndsTheRunAtOnce) {
    for (const bool atLoot : {false, true}) {
        SCOPED_TRACE(atLoot ? "loot" : "cast");
        LockRig r;
        r.host.bite = !atLoot;
        bool armed = !atLoot;
        r.host.lockAnswer = [&](uint32_t) {
            if (!armed) return LockTake::Taken;
            r.host.RequestStop();
            return LockTake::Stopped;
        };
        if (atLoot) {
            ASSERT_TRUE(r.PassUntil([&] { return r.run.m_iState == STATE_LISTEN; }));
            r.host.bite = true;
            armed = true;
        }
        const size_t before = r.host.events.size();
        CycleEnd end = CycleEnd::TimedStop;
        EXPECT_FALSE(r.PassUntil([] { return false; }, &end));
        EXPECT_EQ(CycleEnd::Stopped, end);
        EXPECT_TRUE(r.host.afterStop.empty());
        for (size_t i = before; i < r.host.events.size(); ++i) EXPECT_FALSE(IsInput(r.host.events[i].what));
        EXPECT_EQ(0, r.host.lockHeld);
        EXPECT_EQ(0, r.run.m_iSuccessCount);
    }
}

// A key the game refuses (it runs with higher rights) ends the run with an explanation that
// waits for the player: the lock is given back before it, so the other panels go on.
TEST(InputLockCycle, LockIsGivenBackBeforeTheRightsMessage) {
    LockRig r;
    r.host.refuseKey = [](int vk) { return vk == '1'; };
    int heldAtMessage = -1;
    r.host.afterEvent = [&](const std::string& w) {
        if (w == "rights message") heldAtMessage = r.host.lockHeld;
    };
    CycleEnd end = CycleEnd::Stopped;
    r.PassUntil([] { return false; }, &end);
    EXPECT_EQ(CycleEnd::GameElevated, end);
    EXPECT_EQ(0, heldAtMessage);
    EXPECT_EQ(0, r.host.lockHeld);
}
