// The bite rule: which cues make a bite under each of the player's three choices, and what the
// record learns of the cues; then the rule inside the fishing cycle, on the fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fishing/bite_rule.h"
#include "fishing/cast_log.h"
#include "tests/native/cycle_fake_host.h"

namespace {

// One pass of the listen loop: at `t` ms the cues are as given.
struct Pass { uint32_t t; bool sound, sight, gone; };

struct Scenario {
    const char* name;
    std::vector<Pass> passes;
};

// The passes come every 10 ms; a cue that is on stays on for a few passes, as a splash and a
// plunge do, and a bobber that has gone stays gone.
std::vector<Pass> On(uint32_t from, uint32_t to, bool sound, bool sight, bool gone = false) {
    std::vector<Pass> out;
    for (uint32_t t = from; t < to; t += 10) out.push_back({t, sound, sight, gone});
    return out;
}
std::vector<Pass> Join(std::vector<Pass> a, const std::vector<Pass>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(BiteRule, EachRuleAgainstEachMixOfCues) {
    const uint32_t W = BiteJudge::kPairWindowMs;
    const std::vector<Scenario> scenarios = {
        {"neither", On(0, 2000, false, false)},
        {"sound only", Join(On(0, 1000, false, false), On(1000, 1200, true, false))},
        {"sight only", Join(On(0, 1000, false, false), On(1000, 1200, false, true))},
        {"both in the same pass", Join(On(0, 1000, false, false), On(1000, 1200, true, true))},
        {"sight, then sound 90 ms later", Join(Join(On(0, 1000, false, false), On(1000, 1090, false, true)),
                                               On(1090, 1200, true, true))},
        {"sound, then sight 40 ms later", Join(Join(On(0, 1000, false, false), On(1000, 1040, true, false)),
                                               On(1040, 1200, true, true))},
        {"both, too far apart", Join(Join(Join(On(0, 1000, false, false), On(1000, 1050, false, true)),
                                          On(1050, 1000 + W + 60, false, false)),
                                     On(1000 + W + 60, 1000 + W + 200, true, false))},
        // The fault of a vanished bobber: its sight stays on, another angler's splash comes 2.2 s on.
        {"sight stayed on, a sound comes later",
         Join(Join(Join(On(0, 1000, false, false), On(1000, 3200, false, true)), On(3200, 3400, true, true)),
              On(3400, 4000, false, true))},
        {"bobber vanished, no sound", Join(On(0, 1000, false, false), On(1000, 3000, false, false, true))},
        {"bobber vanished with a splash", Join(Join(On(0, 1000, false, false), On(1000, 1090, false, false, true)),
                                               On(1090, 1400, true, false, true))},
        // Pulled under: it bobs first, then goes, and the splash follows its going.
        {"bobber moved, went under, then a splash",
         Join(Join(Join(On(0, 1000, false, false), On(1000, 1800, false, true)), On(1800, 1900, false, false, true)),
              On(1900, 2200, true, false, true))},
    };
    // verdict: the first verdict other than None that the rule gives ("bite", "over" or "" for
    // none) and `at`, its pass. first/gap: what the record says once the scenario has run out.
    struct Expect { const char* scenario; int rule; const char* verdict; int at; const char* first; int gap; };
    const int pairedOver = int(1000 + W + 10);  // the first pass that is more than W after 1000
    const Expect table[] = {
        {"neither", 0, "", -1, "", -1},
        {"neither", 1, "", -1, "", -1},
        {"neither", 2, "", -1, "", -1},
        {"sound only", 0, "bite", 1000, "sound", -1},
        {"sound only", 1, "", -1, "sound", -1},
        {"sound only", 2, "bite", 1000, "sound", -1},
        {"sight only", 0, "", -1, "", -1},
        {"sight only", 1, "", -1, "sight", -1},
        {"sight only", 2, "bite", 1000, "sight", -1},
        {"both in the same pass", 0, "bite", 1000, "sound", -1},
        {"both in the same pass", 1, "bite", 1000, "both", 0},
        {"both in the same pass", 2, "bite", 1000, "both", 0},
        {"sight, then sound 90 ms later", 0, "bite", 1090, "sound", -1},
        {"sight, then sound 90 ms later", 1, "bite", 1090, "sight", 90},
        {"sight, then sound 90 ms later", 2, "bite", 1000, "sight", 90},
        {"sound, then sight 40 ms later", 0, "bite", 1000, "sound", -1},
        {"sound, then sight 40 ms later", 1, "bite", 1040, "sound", 40},
        {"sound, then sight 40 ms later", 2, "bite", 1000, "sound", 40},
        {"both, too far apart", 0, "bite", int(1000 + W + 60), "sound", -1},
        {"both, too far apart", 1, "", -1, "sight", int(W + 60)},
        {"both, too far apart", 2, "bite", 1000, "sight", int(W + 60)},
        {"sight stayed on, a sound comes later", 0, "bite", 3200, "sound", -1},
        {"sight stayed on, a sound comes later", 1, "", -1, "sight", 2200},
        {"sight stayed on, a sound comes later", 2, "bite", 1000, "sight", 2200},
        {"bobber vanished, no sound", 0, "", -1, "", -1},
        {"bobber vanished, no sound", 1, "over", pairedOver, "sight", -1},
        {"bobber vanished, no sound", 2, "over", pairedOver, "sight", -1},
        {"bobber vanished with a splash", 0, "bite", 1090, "sound", -1},
        {"bobber vanished with a splash", 1, "bite", 1090, "sight", 90},
        {"bobber vanished with a splash", 2, "bite", 1090, "sight", 90},
        {"bobber moved, went under, then a splash", 0, "bite", 1900, "sound", -1},
        {"bobber moved, went under, then a splash", 1, "bite", 1900, "sight", 100},
        {"bobber moved, went under, then a splash", 2, "bite", 1000, "sight", 100},
    };
    for (const Expect& e : table) {
        const Scenario* sc = nullptr;
        for (const Scenario& s : scenarios)
            if (std::string(s.name) == e.scenario) sc = &s;
        ASSERT_NE(nullptr, sc);
        SCOPED_TRACE(std::string(e.scenario) + ", rule " + std::to_string(e.rule));
        BiteJudge judge;
        std::string verdict;
        int at = -1;
        for (const Pass& p : sc->passes) {
            BiteCues c;
            c.sound = p.sound;
            c.sight = p.sight;
            c.gone = p.gone;
            const BiteVerdict v = judge.Pass(BiteRuleFromSetting(e.rule), c, 700000 + p.t);
            if (v != BiteVerdict::None && at < 0) {
                verdict = v == BiteVerdict::Bite ? "bite" : "over";
                at = int(p.t);
            }
        }
        EXPECT_EQ(e.verdict, verdict);
        EXPECT_EQ(e.at, at);
        EXPECT_STREQ(e.first, FirstCueName(judge.First()));
        EXPECT_EQ(e.gap, judge.GapMs());
    }
}

// A value a hand-edited file may hold is the sound alone, the rule of every older file.
TEST(BiteRule, SettingValuesOutsideTheListMeanTheSoundAlone) {
    EXPECT_EQ(BiteRule::Sound, BiteRuleFromSetting(0));
    EXPECT_EQ(BiteRule::SoundAndSight, BiteRuleFromSetting(1));
    EXPECT_EQ(BiteRule::SoundOrSight, BiteRuleFromSetting(2));
    for (int32_t v : {-1, 3, 99, INT32_MIN, INT32_MAX}) EXPECT_EQ(BiteRule::Sound, BiteRuleFromSetting(v)) << v;
}

// The onsets the record compares are the latest of each cue: a splash of another angler long
// before our own bite does not make the sound "first by 4 s".
TEST(BiteRule, TheRecordComparesTheLatestOnsets) {
    BiteJudge judge;
    const auto pass = [&](bool sound, bool sight, uint32_t t) {
        BiteCues c;
        c.sound = sound;
        c.sight = sight;
        return judge.Pass(BiteRule::SoundAndSight, c, t);
    };
    pass(true, false, 1000);   // their splash
    pass(false, false, 1100);
    pass(false, true, 5000);   // our plunge
    EXPECT_EQ(BiteVerdict::Bite, pass(true, true, 5080));
    EXPECT_EQ(FirstCue::Sight, judge.First());
    EXPECT_EQ(80, judge.GapMs());
    judge.Reset();
    EXPECT_EQ(FirstCue::None, judge.First());
    EXPECT_EQ(-1, judge.GapMs());
}

struct Rig : CycleRig {
    Rig() : CycleRig(500000) { s.m_iKeepTime = 12000; }
};

// In the cycle: another angler's splash 4.5 s after our cast, our own bite (plunge first, splash
// 80 ms later) at 7 s. The sound alone loots at the first splash; sound and sight wait for ours;
// with a silent device, sound or sight loots at our plunge. The record names the first cue.
TEST(BiteRule, TheCycleLootsWhenTheRuleSaysSo) {
    struct Row { int rule; bool silent; uint32_t lootAt; const char* first; int gap; };
    const Row rows[] = {
        {0, false, 4500, "sound", -1},
        {1, false, 7080, "sight", 80},
        {2, true, 7000, "sight", -1},
        {2, false, 4500, "sound", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("rule " + std::to_string(row.rule) + (row.silent ? ", silent device" : ""));
        Rig r;
        r.s.m_iBiteRule = row.rule;
        r.host.levelAt = [&](uint32_t since) -> int32_t {
            if (row.silent || r.run.m_iCastCount != 1) return 0;
            const bool theirs = since >= 4500 && since < 4800, ours = since >= 7080 && since < 7400;
            return theirs || ours ? 9000 : 200;
        };
        r.host.sightAt = [&](uint32_t since) { return r.run.m_iCastCount == 1 && since >= 7000 && since < 8000; };
        CycleEnd end = CycleEnd::Stopped;
        while (r.run.m_iSuccessCount == 0 && r.run.m_iFailCount == 0 && r.cycle.Pass(&end)) {
        }
        ASSERT_EQ(1, r.run.m_iSuccessCount);
        const CycleEvent* loot = r.host.Find("loot 0,0");
        ASSERT_NE(nullptr, loot);
        const uint32_t castTick = r.host.Find("key 1")->tick;
        // The loot click follows the bite by the cursor move and the fixed 100 ms.
        EXPECT_LE(row.lootAt + 100, loot->tick - castTick);
        EXPECT_GE(row.lootAt + 100 + 15, loot->tick - castTick);
        ASSERT_EQ(1u, r.host.records.size());
        EXPECT_STREQ(row.first, FirstCueName(r.host.records[0].firstCue));
        EXPECT_EQ(row.gap, r.host.records[0].cueGapMs);
    }
}

}  // namespace

namespace {

// Two bobbers landed before the search: the cycle casts again as soon as the landing watch tells
// (or, should it tell only then, when the search would begin), counts an anomaly and writes "two
// bobbers", and never looks for a bobber to click.
TEST(BiteRule, TwoLandingsCastAgainAtOnce) {
    for (const uint32_t toldAt : {1200u, FishingCycle::kEarliestSearch + 1}) {
        SCOPED_TRACE("told " + std::to_string(toldAt) + " ms after the cast");
        Rig r;
        r.host.ambiguous = [&](uint32_t since) { return r.run.m_iCastCount == 1 && since >= toldAt; };
        r.host.level = 9000;  // a splash, heard all the time
        CycleEnd end = CycleEnd::Stopped;
        while (r.run.m_iCastCount < 2 && r.cycle.Pass(&end)) {
        }
        EXPECT_EQ(1, r.run.m_iAbnormalCount);
        EXPECT_EQ(0, r.run.m_iSuccessCount);
        EXPECT_EQ(0, r.host.findCalls);
        EXPECT_EQ(nullptr, r.host.Find("loot 0,0"));
        const uint32_t first = r.host.Find("key 1")->tick, second = r.host.Find("key 1", 2)->tick;
        EXPECT_GE(second - first, toldAt);
        EXPECT_LT(second - first, toldAt + FishingCycle::kLandingWatchPeriod + 100);
        ASSERT_EQ(1u, r.host.records.size());
        EXPECT_EQ(CastResult::TwoBobbers, r.host.records[0].result);
    }
}

}  // namespace
