#pragma once
// What the pond's log says of a run beside another angler (pond.exe --neighbour): our bites and
// how many of them were looted, the clicks that came while no bite of ours was on, the clicks on
// the other angler's bobber and its splashes. Shared by the Wine test and the benchmark.
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/win/e2e_support.h"
#include "tests/win/panel_driver.h"

namespace neighbour {

struct RunFromLog {
    int casts = 0;              // our casts that ended before the stop
    int ourBites = 0;           // of those: a splash came, or our bobber was clicked before it could
    int looted = 0;             // pond catches among them
    int lostToEarlyClick = 0;   // clicked before its bite and cast again: the fish never came
    int clicksOnNoBite = 0;     // every click on the water that caught nothing (the pond's misses)
    int neighbourClicks = 0;    // clicks that hit the other angler's bobber
    int neighbourSplashes = 0;  // its splashes while we fished
    int neighbourSplashesHeard = 0;  // of those, while our bobber was out and not biting
    int pondCatches = 0;        // all catches the pond logged
    std::vector<double> reaction;    // our splash -> the click that caught it (ms), sorted
};

// events: the pond's log; from, to: the run's start and stop (ticks). Only casts made after
// `from` and ended before `to` (a later cast exists) are counted.
inline RunFromLog Analyse(const std::vector<PondProcess::Event>& events, DWORD from, DWORD to) {
    RunFromLog r;
    const auto casts = e2e::CastsOf(events);
    auto within = [&](DWORD t) { return LONG(t - from) >= 0 && LONG(to - t) >= 0; };
    std::map<int, bool> early;  // cast -> clicked before its bite
    // Our cast's state at any tick, for the other angler's splashes: out and not biting.
    struct Span { DWORD shown = 0, bite = 0, end = 0; bool hasShown = false, hasBite = false; };
    std::map<int, Span> spans;
    for (const auto& e : events) {
        const std::string ev = PondProcess::Field(e, "event");
        const DWORD tick = static_cast<DWORD>(PondProcess::IntField(e, "tick"));
        const int n = static_cast<int>(PondProcess::IntField(e, "n"));
        if (ev == "miss" && within(tick)) {
            ++r.clicksOnNoBite;
            if (PondProcess::Field(e, "reason") == "early") early[n] = true;
        } else if (ev == "neighbour_click" && within(tick)) {
            ++r.neighbourClicks;
        } else if (ev == "catch" && within(tick)) {
            ++r.pondCatches;
        } else if (ev == "bobber") {
            spans[n].shown = tick;
            spans[n].hasShown = true;
        } else if (ev == "splash") {
            spans[n].bite = tick;
            spans[n].hasBite = true;
        } else if (ev == "cast" && n > 1) {
            spans[n - 1].end = tick;
        }
    }
    for (const auto& e : events) {
        if (PondProcess::Field(e, "event") != "neighbour_splash") continue;
        const DWORD tick = static_cast<DWORD>(PondProcess::IntField(e, "tick"));
        if (!within(tick)) continue;
        ++r.neighbourSplashes;
        for (const auto& [n, s] : spans)
            if (s.hasShown && LONG(tick - s.shown) >= 0 && (!s.hasBite || LONG(s.bite - tick) > 0) &&
                (s.end == 0 || LONG(s.end - tick) > 0))
                ++r.neighbourSplashesHeard;
    }
    const int last = casts.empty() ? 0 : casts.rbegin()->first;
    for (const auto& [n, c] : casts) {
        if (n == last || !within(c.castTick)) continue;
        ++r.casts;
        const bool lost = early.count(n) && !c.splash;
        if (c.splash || lost) ++r.ourBites;
        r.lostToEarlyClick += lost;
        if (c.caught) {
            ++r.looted;
            if (c.splash) r.reaction.push_back(double(c.catchTick - c.splashTick));
        }
    }
    std::sort(r.reaction.begin(), r.reaction.end());
    return r;
}

}  // namespace neighbour
