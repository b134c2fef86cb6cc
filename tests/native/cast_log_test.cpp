// The player's record of every cast: the line format, and the records the fishing cycle makes
// from its own events, driven on the fake clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "fishing/cast_log.h"
#include "tests/native/cycle_fake_host.h"

namespace {

TEST(CastLogLine, FieldsAndEmptyUnknowns) {
    const LocalDateTime t{2026, 3, 7, 9, 5, 1};
    struct Row { CastRecord rec; const char* line; };
    const Row rows[] = {
        {{12345, CastResult::Catch, true, {812, 463}, 20114, 141, FirstCue::Sight, 62},
         "2026-03-07 09:05:01,12.3,catch,812,463,20114,141,sight,62"},
        {{6999, CastResult::NoBite, true, {-5, 0}, 812, -1, FirstCue::Sound, -1},  // a bite time is only kept for a catch
         "2026-03-07 09:05:01,6.9,no bite in time,-5,0,812,,sound,"},
        {{40, CastResult::BobberNotFound, false, {1, 2}, -1, -1},
         "2026-03-07 09:05:01,0.0,bobber not found,,,,,,"},
        {{3000, CastResult::TwoBobbers, false, {}, -1, -1},
         "2026-03-07 09:05:01,3.0,two bobbers,,,,,,"},
        {{8200, CastResult::BobberGone, true, {90, 91}, 210, -1, FirstCue::Sight, -1},
         "2026-03-07 09:05:01,8.2,bobber gone,90,91,210,,sight,"},
        {{3600000, CastResult::ScreenChange, false, {}, -1, -1},
         "2026-03-07 09:05:01,3600.0,screen change,,,,,,"},
        {{4294967295u, CastResult::Stopped, true, {3, 4}, 0, -1, FirstCue::Together, 0},
         "2026-03-07 09:05:01,4294967.2,stopped,3,4,0,,both,0"},
    };
    for (const Row& row : rows) EXPECT_EQ(row.line, FormatCastLine(row.rec, t));
    // As many fields as the header names, also when every value is unknown.
    const auto commas = [](const std::string& s) { return std::count(s.begin(), s.end(), ','); };
    EXPECT_EQ(commas(CastLogHeader()), commas(FormatCastLine(rows[2].rec, t)));
}

using Strings = std::vector<std::string>;

struct Rig : CycleRig {
    Rig() : CycleRig(500000) {}
    Strings Results() const {
        Strings out;
        for (const CastRecord& r : host.records) out.push_back(CastResultName(r.result));
        return out;
    }
};

// Four casts with four outcomes, then "结束钓鱼" while the fifth listens: one line each, in
// order, agreeing with the counters; the bobber at the loot point, the loudest level heard,
// and the 100 ms between hearing the bite and the loot click.
TEST(CastLogCycle, OneLinePerCastFromTheCyclesOwnEvents) {
    Rig r;
    const auto cast = [&] { return static_cast<int>(r.run.m_iCastCount); };
    r.host.find = [&](uint32_t) { return cast() != 3; };         // cast 3: no bobber
    r.host.levelAt = [&](uint32_t since) -> int32_t {
        switch (cast()) {
            case 1: return since > 4000 ? 5000 : 300;             // a bite
            case 2: return since > 9000 && since < 9100 ? 900 : 200;  // loud, yet under 1000
            case 4: return since > 5000 ? 30000 : 0;              // a bite
            default: return 700;
        }
    };
    r.host.afterEvent = [&](const std::string& what) {
        if (cast() == 5 && what == "bite check") r.host.RequestStop();
    };
    EXPECT_EQ(CycleEnd::Stopped, r.cycle.Run());

    EXPECT_EQ((Strings{"catch", "no bite in time", "bobber not found", "catch", "stopped"}), r.Results());
    EXPECT_EQ(2, r.run.m_iSuccessCount);
    EXPECT_EQ(1, r.run.m_iFailCount);
    EXPECT_EQ(1, r.run.m_iAbnormalCount);
    ASSERT_EQ(5u, r.host.records.size());
    const std::vector<int32_t> peaks{5000, 900, -1, 30000, 700};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const CastRecord& rec = r.host.records[i];
        EXPECT_EQ(rec.elapsedMs, r.host.recordTicks[i] - 500000);
        EXPECT_EQ(peaks[i], rec.peakLevel);
        EXPECT_EQ(i != 2, rec.bobberKnown);
        if (rec.bobberKnown) {
            EXPECT_EQ((CyclePoint{240, 290}), rec.bobber);  // (31-10)/2+120+10+100, ...
        }
        EXPECT_EQ(rec.result == CastResult::Catch ? 100 : -1, rec.biteToClickMs);
    }
    // Each line is written when its outcome is known: the catch right after its loot click
    // (1000 ms later), the others at their time-outs.
    EXPECT_EQ(r.host.Find("loot 0,0")->tick + 1000, r.host.recordTicks[0]);
    EXPECT_EQ(20005u, r.host.recordTicks[1] - r.host.Find("key 1", 2)->tick);
    EXPECT_EQ(6005u, r.host.recordTicks[2] - r.host.Find("key 1", 3)->tick);
    EXPECT_TRUE(r.host.afterStop.empty());
}

// A loot that ends after the keep time counts as a success and as a failure, as it always
// has; the record still has one line for that one cast: the catch.
TEST(CastLogCycle, LootPastTheKeepTimeIsOneCatchLine) {
    Rig r;
    r.s.m_iKeepTime = 3500;  // shorter than the search: the first bite test is the last
    r.host.level = 4000;
    CycleEnd end = CycleEnd::Stopped;
    while (r.run.m_iFailCount == 0 && r.cycle.Pass(&end)) {
    }
    EXPECT_EQ(1, r.run.m_iSuccessCount);
    EXPECT_EQ(1, r.run.m_iFailCount);
    EXPECT_EQ((Strings{"catch"}), r.Results());
}

// The ways a run ends by itself: a screen change gets a line of its own (the run ends before
// its cast; with "异常关机" the line is written before the shutdown request), a timed stop or
// a moved window closes the cast that is out as "stopped".
TEST(CastLogCycle, RunEndings) {
    struct Row { const char* name; CycleEnd end; Strings results; };
    const Row rows[] = {
        {"screen change", CycleEnd::ScreenChange, {"catch", "screen change"}},
        {"shutdown", CycleEnd::Shutdown, {"catch", "screen change"}},
        {"timed stop", CycleEnd::TimedStop, {"catch", "stopped"}},
        {"window moved", CycleEnd::CaptureAbort, {"catch", "stopped"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Rig r;
        r.host.levelAt = [&](uint32_t since) -> int32_t {
            return r.run.m_iCastCount == 1 && since > 4000 ? 5000 : 0;
        };
        r.s.m_bShutdownOnError = row.end == CycleEnd::Shutdown;
        r.s.m_iKeepTime = -1;                  // after the catch, listen until the run ends
        if (row.end == CycleEnd::TimedStop) r.s.m_iTimerHours = 1;
        const bool change = row.end == CycleEnd::ScreenChange || row.end == CycleEnd::Shutdown;
        r.host.capture = [&](int kind) {
            // The picture changes once the first cast has been looted; or the window moves while
            // the second cast listens.
            if (change && r.run.m_iSuccessCount == 1 && kind == CaptureKind::BeforeCast) r.host.compare[3] = 0.9;
            return !(row.end == CycleEnd::CaptureAbort && r.run.m_iCastCount == 2 && kind == CaptureKind::Patch);
        };
        EXPECT_EQ(row.end, r.cycle.Run());
        EXPECT_EQ(row.results, r.Results());
        const CastRecord& last = r.host.records.back();
        if (row.end == CycleEnd::Shutdown) {
            EXPECT_EQ(r.host.recordTicks.back(), r.host.Find("shutdown")->tick);
            EXPECT_FALSE(last.bobberKnown);
        }
        if (row.end == CycleEnd::TimedStop) {
            EXPECT_EQ(3600000u, last.elapsedMs);
        }
    }
}

// The lines that wait while the record cannot be written: a table of write attempts, each able
// to write a given number of lines (0: the file is held, kAll: everything). Afterwards the file
// holds every line once, in the order of the casts, and the player was told each change once.
TEST(CastLogPending, WrittenInOrderOnceAndToldOnce) {
    using Note = PendingCastLines::Note;
    constexpr std::size_t kAll = static_cast<std::size_t>(-1);
    struct Step {
        bool add;               // a new cast's line (else the end of a run: only what waits)
        std::size_t canWrite;   // lines this attempt manages to write
        Note note;
        std::size_t count;      // the note's number
        std::size_t waiting;    // lines in memory afterwards
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Note N = Note::None, W = Note::Waiting, C = Note::CaughtUp;
    const std::vector<Case> cases = {
        {"every line written at once", {{true, kAll, N, 0, 0}, {true, kAll, N, 0, 0}}},
        {"held for three casts, written at the fourth",
         {{true, kAll, N, 0, 0}, {true, 0, W, 1, 1}, {true, 0, N, 0, 2}, {true, 0, N, 0, 3},
          {true, kAll, C, 3, 0}, {true, kAll, N, 0, 0}}},
        {"held until the end of the run",
         {{true, 0, W, 1, 1}, {true, 0, N, 0, 2}, {false, kAll, C, 2, 0}, {false, kAll, N, 0, 0}}},
        {"a full disk takes part of what waits, then the rest",
         {{true, 0, W, 1, 1}, {true, 0, N, 0, 2}, {true, 1, N, 0, 2}, {true, 2, N, 0, 1}, {false, kAll, C, 4, 0}}},
        {"a line that failed, then succeeds alone", {{true, 0, W, 1, 1}, {false, 1, C, 1, 0}}},
        {"waiting again after catching up is said again",
         {{true, 0, W, 1, 1}, {true, kAll, C, 1, 0}, {true, 0, W, 1, 1}, {false, kAll, C, 1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PendingCastLines pending;
        std::vector<std::string> file;
        std::size_t canWrite = 0;
        const PendingCastLines::Writer write = [&](const std::deque<std::string>& lines, bool* busy) {
            const std::size_t n = std::min(canWrite, lines.size());
            file.insert(file.end(), lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(n));
            *busy = n < lines.size();
            return n;
        };
        int casts = 0;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            canWrite = s.canWrite;
            const auto o = s.add ? pending.Add("cast " + std::to_string(++casts), write) : pending.Flush(write);
            EXPECT_EQ(s.note, o.note);
            if (s.note != N) {
                EXPECT_EQ(s.count, o.count);
            }
            EXPECT_EQ(s.waiting, pending.Waiting());
        }
        std::vector<std::string> expected;
        for (int i = 1; i <= casts; ++i) expected.push_back("cast " + std::to_string(i));
        EXPECT_EQ(expected, file);
        EXPECT_EQ(0u, pending.Lost());
    }
}

// A record another program holds (`held`) or lets be written whole.
struct HeldFile {
    std::vector<std::string> lines;
    bool held = true;
    PendingCastLines::Writer Writer() {
        return [this](const std::deque<std::string>& waiting, bool* busy) {
            *busy = held;
            if (held) return std::size_t{0};
            lines.insert(lines.end(), waiting.begin(), waiting.end());
            return waiting.size();
        };
    }
};

// Lines of one run still waiting when the next run begins: its player is told again at its
// first attempt, with every line that waits, and told when they catch up.
TEST(CastLogPending, ANewRunIsToldAgainOfLinesStillWaiting) {
    using Note = PendingCastLines::Note;
    PendingCastLines pending;
    HeldFile f;
    const PendingCastLines::Writer write = f.Writer();
    EXPECT_EQ(Note::Waiting, pending.Add("a", write).note);
    EXPECT_EQ(Note::None, pending.Add("b", write).note);
    EXPECT_EQ(Note::None, pending.Flush(write).note);  // the end of the first run
    pending.NewRun();
    const auto again = pending.Add("c", write);
    EXPECT_EQ(Note::Waiting, again.note);
    EXPECT_EQ(3u, again.count);
    EXPECT_EQ(Note::None, pending.Add("d", write).note) << "once per run";
    f.held = false;
    const auto caught = pending.Add("e", write);
    EXPECT_EQ(Note::CaughtUp, caught.note);
    EXPECT_EQ(4u, caught.count);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e"}), f.lines);
    // Nothing waits: a new run has nothing to be told.
    pending.NewRun();
    EXPECT_EQ(Note::None, pending.Add("f", write).note);
}

// A file held for longer than the bound: the oldest lines are kept, the newer ones are counted
// as lost and said once; once the file can be written the kept ones go in order.
TEST(CastLogPending, BoundKeepsTheOldestAndIsSaidOnce) {
    using Note = PendingCastLines::Note;
    PendingCastLines pending;
    HeldFile f;
    const PendingCastLines::Writer write = f.Writer();
    const std::size_t bound = PendingCastLines::kMaxWaiting;
    int fullNotes = 0;
    for (std::size_t i = 1; i <= bound + 25; ++i) {
        const auto o = pending.Add(std::to_string(i), write);
        if (o.note == Note::Full) {
            ++fullNotes;
            EXPECT_EQ(bound + 1, i) << "said when the first line is not kept";
            EXPECT_EQ(bound, o.count);
        }
    }
    EXPECT_EQ(1, fullNotes);
    EXPECT_EQ(bound, pending.Waiting());
    EXPECT_EQ(25u, pending.Lost());
    f.held = false;
    const auto o = pending.Add("next", write);
    EXPECT_EQ(Note::CaughtUp, o.note);
    EXPECT_EQ(bound, o.count);
    ASSERT_EQ(bound + 1, f.lines.size());
    EXPECT_EQ("1", f.lines.front());
    EXPECT_EQ(std::to_string(bound), f.lines[bound - 1]);
    EXPECT_EQ("next", f.lines.back());
}

}  // namespace
