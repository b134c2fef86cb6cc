#pragma once
// The player's record of a run: one line per cast in Fenwater-log.csv beside the program.
// Portable: the cycle fills a CastRecord from its own events, this file turns it into text;
// the file itself is written by fishing/cast_log_win.cpp.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "fishing/bite_rule.h"
#include "fishing/cycle.h"

// How one cast ended, as the record names it.
enum class CastResult : int {
    Catch,           // a bite was heard and looted
    NoBite,          // listened until the keep time ran out
    BobberNotFound,  // the search timed out
    ScreenChange,    // the picture before the cast differed from the reference; the run ended
    Stopped,         // the run ended while the line was out (stop, timed stop, window moved)
    DeviceFailed,    // the run ended because the recording device could not be opened
    DeviceLost,      // the run ended because the recording device went away
    TwoBobbers,      // two bobbers landed before the search: ours could not be told, cast again
    BobberGone,      // our bobber went with no splash near it (fish escaped, line ran out): no click
    InputBusy,       // a bite whose loot could not have the desktop's input lock in time (another
                     // panel's gesture held it), or whose cursor could not be put on the bobber
                     // (the player held the mouse): the fish was given up (fishing/input_lock.h)
};

struct CastRecord {
    uint32_t elapsedMs = 0;      // run time when the cast's outcome was known
    CastResult result = CastResult::Stopped;
    bool bobberKnown = false;    // a bobber was found: `bobber` holds its screen position
    CyclePoint bobber;           // centre of the bobber box in screen pixels (the loot point)
    int32_t peakLevel = -1;      // loudest level heard while listening; -1 if it never listened
    int32_t biteToClickMs = -1;  // level over the threshold -> loot click; -1 unless a catch
    // Which cue came on first while it listened (fishing/bite_rule.h), and the time between the
    // two cues' onsets; -1 unless both came on. Last in the line, so older readers keep working.
    FirstCue firstCue = FirstCue::None;
    int32_t cueGapMs = -1;
};

// Local wall-clock time of a line (filled by the writer).
struct LocalDateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The file's name and its header line (without line end).
constexpr const wchar_t* kCastLogFileName = L"Fenwater-log.csv";
std::string CastLogHeader();
// The result as written in the file: fixed English words, whatever the panel's language, so a
// spreadsheet or script can read records of any player.
const char* CastResultName(CastResult r);
// One line without line end: "2026-12-13 01:40:05,12.3,catch,812,463,20114,141,sight,62". Unknown
// values (no bobber, never listened, not a catch, a cue that never came) are empty fields.
std::string FormatCastLine(const CastRecord& r, const LocalDateTime& t);

// Lines of the record that could not be written when their cast ended (a spreadsheet holds the
// file open and shares no writing, the disk is full). They wait in memory, oldest first, and are
// written before any newer line at the next attempt, so the file keeps the casts' order and no
// line appears twice. Not thread-safe: the writer of the file (fishing/cast_log_win.h) holds
// its own lock around every call.
class PendingCastLines {
public:
    // About 350 KB of text, many hours of casts: a file held that long is not coming back soon,
    // and memory must not grow without end while the program runs unattended.
    static constexpr std::size_t kMaxWaiting = 5000;

    // Writes the first lines of `lines` to the file, in order, and returns how many it wrote
    // whole; the file then holds no part of the others. Sets *busy when another program holds
    // the file (as opposed to a full disk or a folder that cannot be written).
    using Writer = std::function<std::size_t(const std::deque<std::string>& lines, bool* busy)>;

    // What the player is told after a call, each once: lines began to wait (count: how many wait
    // now), every waiting line has been written (count: how many had waited), or the bound was
    // reached and newer lines are no longer kept (count: the bound).
    enum class Note { None, Waiting, CaughtUp, Full };
    struct Outcome {
        Note note = Note::None;
        std::size_t count = 0;
        bool busy = false;  // Waiting: the file is held by another program
    };

    // A new line: the waiting ones are written first, then it.
    Outcome Add(std::string line, const Writer& write);
    // The waiting lines only (the end of a run, the panel closing).
    Outcome Flush(const Writer& write);

    // A new run begins: its player is told again if lines still wait (or the bound holds) at
    // its first attempt; lines of an earlier run that catch up are said as well.
    void NewRun();

    std::size_t Waiting() const { return lines_.size(); }
    std::size_t Lost() const { return lost_; }  // lines not kept because the bound was reached

private:
    Outcome Write(const Writer& write, bool withNewLine);

    std::deque<std::string> lines_;
    std::size_t lost_ = 0;
    std::size_t waited_ = 0;      // lines of the present waiting spell written so far
    bool waitingSaid_ = false;    // the player has been told that lines wait
    bool fullSaid_ = false;       // ... that the bound was reached
    bool sayAgain_ = false;       // a new run: say the waiting once more
};
