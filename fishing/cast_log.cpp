/*
 * Turns each cast's record into one CSV line and keeps, in order, the lines the file could not
 * take yet. FormatCastLine writes the time, elapsed run time and result, then fields that stay
 * empty when their value is unknown. PendingCastLines::Add queues a line and asks the writer for
 * the whole queue, oldest first; only the prefix it reports written leaves the queue. Write tells
 * the player once when lines start waiting (again after NewRun), and tells again when the queue
 * has drained.
 */
#include "fishing/cast_log.h"

#include <cstdio>

std::string CastLogHeader() {
    return "date_time,elapsed_s,result,bobber_x,bobber_y,peak_level,bite_to_click_ms,first_cue,cue_gap_ms";
}

const char* CastResultName(CastResult r) {
    switch (r) {
        case CastResult::Catch: return "catch";
        case CastResult::NoBite: return "no bite in time";
        case CastResult::BobberNotFound: return "bobber not found";
        case CastResult::ScreenChange: return "screen change";
        case CastResult::Stopped: return "stopped";
        case CastResult::DeviceFailed: return "device failed";
        case CastResult::DeviceLost: return "device lost";
        case CastResult::TwoBobbers: return "two bobbers";
        case CastResult::BobberGone: return "bobber gone";
        case CastResult::InputBusy: return "input busy";
    }
    // Reached only by a value outside the listed enumerators.
    return "stopped";
}

std::string FormatCastLine(const CastRecord& r, const LocalDateTime& t) {
    char buf[160];
    // Elapsed time is truncated to tenths: 12345 ms gives 12 and 345/100 = 3, so "12.3".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d,%u.%u,%s,", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, static_cast<unsigned>(r.elapsedMs / 1000),
                  static_cast<unsigned>(r.elapsedMs % 1000 / 100), CastResultName(r.result));
    std::string line = buf;
    if (r.bobberKnown) {
        std::snprintf(buf, sizeof buf, "%d,%d,", static_cast<int>(r.bobber.x), static_cast<int>(r.bobber.y));
        line += buf;
    } else {
        // Two empty fields keep the later columns in place.
        line += ",,";
    }
    if (r.peakLevel >= 0) line += std::to_string(r.peakLevel);
    line += ',';
    if (r.biteToClickMs >= 0) line += std::to_string(r.biteToClickMs);
    line += ',';
    line += FirstCueName(r.firstCue);
    line += ',';
    if (r.cueGapMs >= 0) line += std::to_string(r.cueGapMs);
    return line;
}

PendingCastLines::Outcome PendingCastLines::Add(std::string line, const Writer& write) {
    lines_.push_back(std::move(line));
    Outcome o = Write(write, true);
    // Over the bound the newest line goes: the file keeps an unbroken stretch from where the
    // waiting began, and what is missing is said once, with its count at the end.
    if (lines_.size() > kMaxWaiting) {
        lines_.pop_back();
        ++lost_;
        if (!fullSaid_) {
            fullSaid_ = true;
            o = Outcome{Note::Full, kMaxWaiting, o.busy};
        }
    }
    return o;
}

void PendingCastLines::NewRun() {
    // fullSaid_ is cleared so the new run hears about the bound again.
    sayAgain_ = !lines_.empty();
    fullSaid_ = false;
}

PendingCastLines::Outcome PendingCastLines::Flush(const Writer& write) {
    if (lines_.empty()) return Outcome{};
    return Write(write, false);
}

PendingCastLines::Outcome PendingCastLines::Write(const Writer& write, bool withNewLine) {
    Outcome o;
    const std::size_t before = lines_.size();
    std::size_t done = write(lines_, &o.busy);
    // The writer's count is capped so the erase below never runs past the end.
    if (done > before) done = before;
    if (waitingSaid_) waited_ += done;
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(done));
    if (!lines_.empty() && (!waitingSaid_ || sayAgain_)) {
        if (!waitingSaid_) waited_ = 0;
        waitingSaid_ = true;
        o.note = Note::Waiting;
        o.count = lines_.size();
    } else if (lines_.empty() && waitingSaid_) {
        waitingSaid_ = fullSaid_ = false;
        o.note = Note::CaughtUp;
        // The new line that came with the catching up never waited.
        o.count = waited_ - (withNewLine ? 1 : 0);
    }
    sayAgain_ = false;
    return o;
}
