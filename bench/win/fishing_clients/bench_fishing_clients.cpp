// Several game clients on one desktop: N ponds side by side and N panels started from one folder,
// each fishing its own pond, once under 声音+画面 and once under 声音 (which hears every client's
// splash as a bite of its own: why several clients need the sight rule). Printed per client, from
// its pond's log and its panel's latency marks: its bites looted, keys and clicks meant for
// another client that landed in its window, "成功" against its pond's catches, the reaction from
// its splash to the loot click (p50, p95), and its waits for the desktop's input lock (p50, p95,
// max; how many ran out).
// Usage: bench_fishing_clients.exe [SECONDS per run] [--clients N] [--only sight|sound]
//                                  [--demo-no-lock]   (default 120 s, 2 clients)
// --demo-no-lock adds one run under 声音+画面 with the lock turned off by its test-only switch
// (FW_TEST_NO_INPUT_LOCK=1): what the panels do to each other without it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/win/clients_run.h"
#include "tests/win/panel_driver.cpp"

namespace {

const char* const kRuleNames[] = {"声音", "声音+画面", "声音或画面"};

void Report(const char* name, const clients::Plan& plan) {
    std::printf("== %s: %d clients, rule %s, %d s%s\n", name, plan.count, kRuleNames[plan.rule], plan.seconds,
                plan.noLock ? ", input lock OFF (test-only switch)" : "");
    std::fflush(stdout);
    const clients::Outcome out = clients::Run(plan);
    if (!out.error.empty()) {
        std::printf("   failed: %s\n", out.error.c_str());
        return;
    }
    int bites = 0, looted = 0, wrong = 0;
    for (size_t i = 0; i < out.clients.size(); ++i) {
        const clients::Client& c = out.clients[i];
        const auto& r = c.log;
        bites += r.ourBites;
        looted += r.looted;
        wrong += c.wrongKeys + c.wrongClicks;
        std::printf("   client %zu: bites looted %3d of %3d (%5.1f %%)  wrong window: keys %d clicks %d (unaimed %d)"
                    "  成功 %3d vs pond catches %3d  reaction p50 %4.0f p95 %4.0f ms\n",
                    i + 1, r.looted, r.ourBites, r.ourBites ? 100.0 * r.looted / r.ourBites : 0.0, c.wrongKeys,
                    c.wrongClicks, c.unaimed, c.success, r.pondCatches, e2e::Percentile(r.reaction, 50),
                    e2e::Percentile(r.reaction, 95));
        std::printf("             input lock: %zu waits, p50 %4.0f p95 %4.0f max %4.0f ms, ran out %d, taken over %d;"
                    " misses %d (early %d), casts %d\n",
                    c.lockWaits.size(), e2e::Percentile(c.lockWaits, 50), e2e::Percentile(c.lockWaits, 95),
                    c.lockWaits.empty() ? 0.0 : c.lockWaits.back(), c.lockTimeouts, c.lockTakenOver,
                    r.clicksOnNoBite, r.lostToEarlyClick, r.casts);
        for (size_t k = 0; k < c.wrongLines.size() && k < 6; ++k)
            std::printf("             meant elsewhere: %s\n", c.wrongLines[k].c_str());
    }
    std::printf("   all: bites looted %d of %d (%.1f %%), input in a wrong window %d\n", looted, bites,
                bites ? 100.0 * looted / bites : 0.0, wrong);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 120, count = 2;
    bool demo = false;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--clients" && i + 1 < argc) count = std::atoi(argv[++i]);
        else if (a == "--only" && i + 1 < argc) only = argv[++i];
        else if (a == "--demo-no-lock") demo = true;
        else seconds = std::atoi(argv[i]);
    }
    clients::Plan plan;
    plan.count = count;
    plan.seconds = seconds;
    // ASCII names: the arguments reach the program through the ANSI code page.
    if (only.empty() || only == "sight") { plan.rule = 1; Report("sight rule", plan); }
    if (only.empty() || only == "sound") { plan.rule = 0; Report("sound alone", plan); }
    if (demo) {
        plan.rule = 1;
        plan.noLock = true;
        Report("no lock (demonstration)", plan);
    }
    return 0;
}
