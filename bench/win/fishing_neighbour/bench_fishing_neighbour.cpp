// Fishing beside another angler: the real Fenwater.exe fishes in pond.exe --neighbour, where a
// second bobber of our bobber's colour comes and goes at random places and times with splashes of
// its own through the same sound device.
// By default one run per bite style of the pond (--bite-style) under 声音+画面 with the other
// angler, and one under 声音 without it for the reaction time the sight adds; a table at the end
// has per style: our bites looted, clicks on no bite of ours, clicks on their bobber, "成功"
// against the pond's catches, the casts cast again as `two bobbers` (from the record) and the
// reaction from our splash to the loot click (p50, p95) beside 声音's. The sight cue was tuned
// on some styles and never looked at the others while it was tuned: the table says which.
// --rules: instead, once per bite rule with and without the other angler, and once with a sound
// device that hears nothing under 声音或画面 (the pond's default bite).
// Usage: bench_fishing_neighbour.exe [SECONDS per run] [--only NAME] [--rules] [--no-alone]
//        (default 150 s; --no-alone: per bite style only the run beside the other angler, for long
//        sittings that measure the casts made again rather than the reaction)
// FW_POND_ARGS="..." in the environment adds pond options to every run.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/win/e2e_support.h"
#include "tests/win/neighbour_log.h"
#include "tests/win/panel_driver.cpp"

namespace {

struct RunPlan {
    const char* name;
    int rule;             // 0 声音, 1 声音+画面, 2 声音或画面
    bool neighbour;
    bool silent;          // the recording hears nothing: no splash, no water
    int seed;
    const char* style;    // pond --bite-style; null for the pond's default
};

struct RunResult {
    bool ok = false;
    neighbour::RunFromLog log;
    int success = -1;
    int castLines = 0, twoBobbers = 0;  // from the record
};

const char* const kRuleNames[] = {"声音", "声音+画面", "声音或画面"};

int Number(const std::wstring& s) { return s.empty() ? -1 : _wtoi(s.c_str()); }

// The record's lines past its header.
std::vector<std::string> RecordLines(const std::string& record) {
    std::vector<std::string> lines;
    for (size_t pos = record.find('\n'); pos != std::string::npos && pos + 1 < record.size();) {
        const size_t end = record.find('\n', pos + 1);
        lines.push_back(record.substr(pos + 1, end == std::string::npos ? std::string::npos : end - pos - 1));
        pos = end;
    }
    return lines;
}

// The record's fields of one line (no quoting in it: numbers and plain words).
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> f;
    size_t a = 0;
    for (;;) {
        const size_t b = line.find(',', a);
        f.push_back(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos) return f;
        a = b + 1;
    }
}

// The record's result column: lines and the `two bobbers` ones among them.
void CountRecord(const std::string& record, RunResult* out) {
    for (const std::string& line : RecordLines(record)) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() < 3) continue;
        ++out->castLines;
        out->twoBobbers += f[2] == "two bobbers";
    }
}

// How long the splash came on before our bobber's motion at each catch (negative: the motion
// first), over all catches and for the catches right before a cast made again as two bobbers:
// whether the other angler's splash, heard a moment before ours, shows there.
void PrintCueLeads(const std::string& record) {
    std::vector<double> all, beforeAgain;
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : RecordLines(record)) lines.push_back(Fields(line));
    auto lead = [](const std::vector<std::string>& f, double* v) {
        if (f.size() < 9 || f[2] != "catch" || f[8].empty() || f[8] == "-1") return false;
        const double gap = std::atof(f[8].c_str());
        *v = f[7] == "sound" ? gap : f[7] == "sight" ? -gap : 0;
        return true;
    };
    std::string again;
    for (size_t i = 0; i < lines.size(); ++i) {
        double v = 0;
        if (!lead(lines[i], &v)) continue;
        all.push_back(v);
        if (i + 1 < lines.size() && lines[i + 1].size() > 2 && lines[i + 1][2] == "two bobbers") {
            beforeAgain.push_back(v);
            again += " " + std::to_string(int(v));
        }
    }
    if (all.empty()) return;
    std::sort(all.begin(), all.end());
    std::printf("%-34s splash before our motion at a catch (ms): p5 %.0f, p50 %.0f, p95 %.0f, max %.0f; over 150: %zu of"
                " %zu; before each cast made again:%s\n",
                "", e2e::Percentile(all, 5), e2e::Percentile(all, 50), e2e::Percentile(all, 95), all.back(),
                size_t(std::count_if(all.begin(), all.end(), [](double v) { return v > 150; })), all.size(),
                again.c_str());
}

// The pond's events from tick `from` to tick `to` (both included), each as " event@ms" with ms
// counted from `origin` (negative before it), leaving out the events named in `skip`.
std::string EventsBetween(const std::vector<PondProcess::Event>& events, DWORD from, DWORD to, DWORD origin,
                          std::initializer_list<const char*> skip) {
    std::string out;
    for (const auto& e : events) {
        const DWORD t = static_cast<DWORD>(PondProcess::IntField(e, "tick"));
        const std::string ev = PondProcess::Field(e, "event");
        if (LONG(t - from) < 0 || LONG(to - t) < 0) continue;
        if (std::any_of(skip.begin(), skip.end(), [&](const char* k) { return ev == k; })) continue;
        out += " " + ev + "@" + std::to_string(LONG(t - origin));
    }
    return out;
}

RunResult RunOnce(const RunPlan& plan, int seconds) {
    RunResult out;
    std::string settings = e2e::ReadAsset("config.ini");
    if (settings.empty()) {
        std::printf("bench_fishing_neighbour: assets/config.ini not found (set FW_ASSETS)\n");
        return out;
    }
    // A player who fishes for the catch: a short pause after each loot.
    settings = e2e::WithKey(settings, "m_iWaitTime", "500");
    if (plan.rule != 0) settings = e2e::WithKey(settings, "BiteRule", std::to_string(plan.rule));
    std::wstring args = L"--x 780 --y 380 --distractors 3 --bite-min-ms 3600 --bite-max-ms 5500 --seed " +
                        std::to_wstring(plan.seed);
    args += plan.silent ? L" --splash-amp 0 --bg-amp 0" : L" --bg-amp 4000";
    if (plan.neighbour) args += L" --neighbour";
    if (plan.style) args += L" --bite-style " + std::wstring(plan.style, plan.style + std::strlen(plan.style));
    // More pond options from FW_POND_ARGS (e.g. a steady landing delay, as a game has per player).
    wchar_t extra[512];
    const DWORD n = GetEnvironmentVariableW(L"FW_POND_ARGS", extra, 512);
    if (n > 0 && n < 512) args += L" " + std::wstring(extra, n);
    PondProcess pond(args);
    if (!pond.Ok()) {
        std::printf("  %s: pond.exe did not start\n", plan.name);
        return out;
    }
    PanelDriver p;
    p.WriteFile(L"Config.ini", settings);
    p.WriteFile(L"Round.wav", e2e::ReadAsset("Round.wav"));
    if (!p.Start()) {
        std::printf("  %s: the panel did not show\n", plan.name);
        return out;
    }
    auto settle = [&](int id) { p.Click(id); Sleep(150); p.Sync(); };
    p.SetChecked(1028, false);  // bait would add 12 s to the first cast and nothing to measure
    settle(1034);
    settle(1000);
    if (!e2e::WaitUntil([&] { return p.IsEnabled(1001); }, 10000)) {
        std::printf("  %s: 初始化 failed\n", plan.name);
        return out;
    }
    const DWORD started = GetTickCount();
    settle(1001);
    e2e::WaitUntil([&] { return !p.IsEnabled(1002); }, DWORD(seconds) * 1000, 500);
    settle(1002);
    const DWORD stopped = GetTickCount();
    e2e::WaitUntil([&] { return p.IsEnabled(1001) && !p.IsEnabled(1002); }, 5000);

    const auto events = pond.Events();
    const neighbour::RunFromLog r = neighbour::Analyse(events, started, stopped);
    const int success = Number(p.Text(1023));
    const std::string record = p.ReadFile(L"Fenwater-log.csv");
    CountRecord(record, &out);
    std::printf("%-34s rule %-10s casts %3d  our bites %3d  looted %3d = %5.1f %%  lost to an early click %2d\n",
                plan.name, kRuleNames[plan.rule], r.casts, r.ourBites, r.looted,
                r.ourBites ? 100.0 * r.looted / r.ourBites : 0.0, r.lostToEarlyClick);
    std::printf("%-34s clicks on no bite of ours %2d, on their bobber %d; their splashes %d (%d while ours waited);"
                " 成功 %d vs pond catches %d\n",
                "", r.clicksOnNoBite, r.neighbourClicks, r.neighbourSplashes, r.neighbourSplashesHeard, success,
                r.pondCatches);
    std::printf("%-34s 异常 %d (casts made again: no bobber, or two landed at once); %.0f catches per hour\n", "",
                Number(p.Text(1025)), r.pondCatches * 3600000.0 / double(stopped - started));
    // Each click that caught nothing, with what the pond did just before it.
    for (const auto& e : events) {
        if (PondProcess::Field(e, "event") != "miss") continue;
        const DWORD t = static_cast<DWORD>(PondProcess::IntField(e, "tick"));
        std::printf("%-34s   miss %s (dist %s); before it:%s\n", "", PondProcess::Field(e, "reason").c_str(),
                    PondProcess::Field(e, "dist").c_str(),
                    EventsBetween(events, t - 3000, t, t, {"key", "click", "miss"}).c_str());
    }
    const auto casts = e2e::CastsOf(events);
    // Each bite of ours that was not looted, with what the pond did from its cast to 2 s past it.
    for (const auto& [n, c] : casts) {
        if (!c.splash || c.caught || LONG(c.splashTick - started) < 0 || LONG(stopped - c.splashTick) < 0) continue;
        std::printf("%-34s   bite of cast %d not looted (ms from its splash):%s\n", "", n,
                    EventsBetween(events, c.castTick, c.splashTick + 2000, c.splashTick, {}).c_str());
    }
    // Each cast that was made again within 4 s without a click (two bobbers, or no bobber found),
    // with what the pond did from 6 s before its cast key to the next (ms from the key): whether
    // the other angler was between two casts at our key, and for how long.
    for (auto it = casts.begin(); it != casts.end(); ++it) {
        const auto next = std::next(it);
        if (next == casts.end() || LONG(it->second.castTick - started) < 0) continue;
        const DWORD from = it->second.castTick, to = next->second.castTick;
        if (to - from > 4000 || it->second.splash || it->second.caught || it->second.misses) continue;
        std::printf("%-34s   cast %d made again after %lu ms:%s\n", "", it->first, to - from,
                    EventsBetween(events, from - 6000, to - 1, from, {"key"}).c_str());
    }
    if (!r.reaction.empty())
        std::printf("%-34s reaction splash->loot p50 %.0f ms, p95 %.0f ms, max %.0f ms (%zu catches)\n", "",
                    e2e::Percentile(r.reaction, 50), e2e::Percentile(r.reaction, 95), r.reaction.back(),
                    r.reaction.size());
    // From each catch to our next cast key: the pause after the loot, plus the wait for another
    // angler between two casts to have their bobber back in the water.
    std::vector<double> toNext;
    for (auto it = casts.begin(); it != casts.end(); ++it) {
        const auto next = std::next(it);
        if (next == casts.end() || !it->second.caught || LONG(it->second.castTick - started) < 0) continue;
        toNext.push_back(double(next->second.castTick - it->second.catchTick));
    }
    std::sort(toNext.begin(), toNext.end());
    if (!toNext.empty()) {
        const size_t held = size_t(std::count_if(toNext.begin(), toNext.end(), [&](double v) { return v > toNext.front() + 200; }));
        std::printf("%-34s catch->next cast p50 %.0f ms, p95 %.0f ms, max %.0f ms; %zu of %zu more than 200 ms over the"
                    " shortest\n", "", e2e::Percentile(toNext, 50), e2e::Percentile(toNext, 95), toNext.back(), held,
                    toNext.size());
    }
    std::printf("%-34s record: %d casts, %d cast again as two bobbers\n", "", out.castLines, out.twoBobbers);
    PrintCueLeads(record);
    // The record's casts that caught nothing, with the pond's events around their end.
    for (const std::string& line : RecordLines(record)) {
        if (line.find(",catch,") == std::string::npos && line.find(",two bobbers,") == std::string::npos)
            std::printf("%-34s   record: %s\n", "", line.c_str());
    }
    out.ok = true;
    out.log = r;
    out.success = success;
    return out;
}

// How the sight cue was made: its numbers were chosen on these bite styles only.
bool TunedOn(const std::string& style) { return style == "plunge" || style == "dip"; }

std::string Pct(int part, int whole) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f %%", whole ? 100.0 * part / whole : 0.0);
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    int seconds = 150;
    std::string only;
    bool rules = false, alone = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--only" && i + 1 < argc) only = argv[++i];
        else if (a == "--rules") rules = true;
        else if (a == "--no-alone") alone = false;
        else seconds = std::max(30, std::atoi(argv[i]));
    }
    std::printf("fishing %d s per run in pond.exe (threshold 8000, water peak 4000, 3 flowers; the other angler:\n"
                "a bobber of the same colour every 0.5..3 s, biting 1.5..6 s after it landed)\n\n",
                seconds);
    int failed = 0;
    if (rules) {
        const RunPlan runs[] = {
            {"sound alone, no neighbour", 0, false, false, 2026, nullptr},
            {"sound+sight, no neighbour", 1, false, false, 2026, nullptr},
            {"sound alone, neighbour", 0, true, false, 2027, nullptr},
            {"sound+sight, neighbour", 1, true, false, 2027, nullptr},
            {"sound or sight, neighbour", 2, true, false, 2027, nullptr},
            {"sound or sight, neighbour, silent", 2, true, true, 2027, nullptr},
        };
        for (const RunPlan& r : runs) {
            if (!only.empty() && std::string(r.name).find(only) == std::string::npos) continue;
            failed += !RunOnce(r, seconds).ok;
        }
        return failed ? 1 : 0;
    }

    // Per bite style: 声音+画面 beside the other angler, then 声音 alone without it (the reaction
    // the sight is measured against), one right after the other so both see the same load.
    const char* const styles[] = {"plunge", "dip", "jitter", "under"};
    struct Row { std::string style; RunResult both, sound; };
    std::vector<Row> rows;
    int seed = 2100;
    for (const char* style : styles) {
        ++seed;
        if (!only.empty() && std::string(style).find(only) == std::string::npos) continue;
        const std::string both = std::string(style) + ", sound+sight, neighbour";
        const std::string soundAlone = std::string(style) + ", sound alone, no neighbour";
        Row row{style, RunOnce({both.c_str(), 1, true, false, seed, style}, seconds), RunResult{}};
        if (alone) row.sound = RunOnce({soundAlone.c_str(), 0, false, false, seed, style}, seconds);
        failed += !row.both.ok + (alone && !row.sound.ok);
        rows.push_back(row);
    }
    std::printf("\nper bite style, %d s per run: 声音+画面 with the other angler; reaction beside 声音 alone without it\n",
                seconds);
    std::printf("| bite style | cue | our bites looted | clicks on no bite of ours | on their bobber | \"成功\" vs pond catches "
                "| two bobbers (of casts) | reaction p50 / p95 | 声音 p50 / p95 | p95 added |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Row& row : rows) {
        const neighbour::RunFromLog& b = row.both.log;
        const neighbour::RunFromLog& a = row.sound.log;
        const double bp50 = e2e::Percentile(b.reaction, 50), bp95 = e2e::Percentile(b.reaction, 95);
        const double ap50 = e2e::Percentile(a.reaction, 50), ap95 = e2e::Percentile(a.reaction, 95);
        std::printf("| %s | %s | %d of %d (%s) | %d | %d | %d %s %d | %d of %d (%s) | %.0f / %.0f ms | %.0f / %.0f ms "
                    "| %+.0f ms |\n",
                    row.style.c_str(), TunedOn(row.style) ? "tuned on" : "held out", b.looted, b.ourBites,
                    Pct(b.looted, b.ourBites).c_str(), b.clicksOnNoBite, b.neighbourClicks, row.both.success,
                    row.both.success == b.pondCatches ? "=" : "against", b.pondCatches, row.both.twoBobbers,
                    row.both.castLines, Pct(row.both.twoBobbers, row.both.castLines).c_str(), bp50, bp95, ap50,
                    ap95, bp95 - ap95);
    }
    return failed ? 1 : 0;
}
