// Fishing beside another angler: the real Fenwater.exe fishes in pond.exe --neighbour, where a
// second bobber of our bobber's colour comes and goes at random places and times with splashes of
// its own through the same sound device, once per bite rule; then once with a sound device that
// hears nothing under 声音或画面; and, for the reaction time the sight adds, once per rule without
// the other angler. Printed per run, from the pond's log: the share of our bites that were looted,
// the clicks made while no bite of ours was on, clicks on the other angler's bobber, "成功"
// against the pond's catches, and the reaction from our splash to the loot click (p50, p95).
// Usage: bench_fishing_neighbour.exe [SECONDS per run] [--only NAME]   (default 150 s)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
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
};

const char* const kRuleNames[] = {"声音", "声音+画面", "声音或画面"};

int Number(const std::wstring& s) { return s.empty() ? -1 : _wtoi(s.c_str()); }

bool RunOnce(const RunPlan& plan, int seconds) {
    std::string settings = e2e::ReadAsset("config.ini");
    if (settings.empty()) {
        std::printf("bench_fishing_neighbour: assets/config.ini not found (set FW_ASSETS)\n");
        return false;
    }
    // A player who fishes for the catch: a short pause after each loot.
    settings = e2e::WithKey(settings, "m_iWaitTime", "500");
    if (plan.rule != 0) settings = e2e::WithKey(settings, "BiteRule", std::to_string(plan.rule));
    std::wstring args = L"--x 780 --y 380 --distractors 3 --bite-min-ms 3600 --bite-max-ms 5500 --seed " +
                        std::to_wstring(plan.seed);
    args += plan.silent ? L" --splash-amp 0 --bg-amp 0" : L" --bg-amp 4000";
    if (plan.neighbour) args += L" --neighbour";
    PondProcess pond(args);
    if (!pond.Ok()) {
        std::printf("  %s: pond.exe did not start\n", plan.name);
        return false;
    }
    PanelDriver p;
    p.WriteFile(L"Config.ini", settings);
    p.WriteFile(L"Round.wav", e2e::ReadAsset("Round.wav"));
    if (!p.Start()) {
        std::printf("  %s: the panel did not show\n", plan.name);
        return false;
    }
    auto settle = [&](int id) { p.Click(id); Sleep(150); p.Sync(); };
    p.SetChecked(1028, false);  // bait would add 12 s to the first cast and nothing to measure
    settle(1034);
    settle(1000);
    if (!e2e::WaitUntil([&] { return p.IsEnabled(1001); }, 10000)) {
        std::printf("  %s: 初始化 failed\n", plan.name);
        return false;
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
        std::string before;
        for (const auto& b : events) {
            const DWORD bt = static_cast<DWORD>(PondProcess::IntField(b, "tick"));
            const std::string ev = PondProcess::Field(b, "event");
            if (LONG(t - bt) < 0 || t - bt > 3000 || ev == "key" || ev == "click" || ev == "miss") continue;
            before += " " + ev + "@-" + std::to_string(t - bt);
        }
        std::printf("%-34s   miss %s (dist %s); before it:%s\n", "", PondProcess::Field(e, "reason").c_str(),
                    PondProcess::Field(e, "dist").c_str(), before.c_str());
    }
    if (!r.reaction.empty())
        std::printf("%-34s reaction splash->loot p50 %.0f ms, p95 %.0f ms, max %.0f ms (%zu catches)\n", "",
                    e2e::Percentile(r.reaction, 50), e2e::Percentile(r.reaction, 95), r.reaction.back(),
                    r.reaction.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    int seconds = 150;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--only" && i + 1 < argc) only = argv[++i];
        else seconds = std::max(30, std::atoi(argv[i]));
    }
    const RunPlan runs[] = {
        {"sound alone, no neighbour", 0, false, false, 2026},
        {"sound+sight, no neighbour", 1, false, false, 2026},
        {"sound alone, neighbour", 0, true, false, 2027},
        {"sound+sight, neighbour", 1, true, false, 2027},
        {"sound or sight, neighbour", 2, true, false, 2027},
        {"sound or sight, neighbour, silent", 2, true, true, 2027},
    };
    std::printf("fishing %d s per run in pond.exe (threshold 8000, water peak 4000, 3 flowers; the other angler:\n"
                "a bobber of the same colour every 0.5..3 s, biting 1.5..6 s after it landed)\n\n",
                seconds);
    int failed = 0;
    for (const RunPlan& r : runs) {
        if (!only.empty() && std::string(r.name).find(only) == std::string::npos) continue;
        failed += !RunOnce(r, seconds);
    }
    return failed ? 1 : 0;
}
