// Fishing benchmark: the real Fenwater.exe fishes in pond.exe for at least 100 casts, with three
// lily-pad flowers of the bobber's colour in the fishing area and a water sound below the bite
// threshold playing all the time. Printed: the catch rate over the splashes the pond played, the
// reaction time from the start of each splash to its loot click (p50, p95, max) beside its
// physical floor, and the CPU time Fenwater.exe used per minute of fishing.
// Usage: bench_fishing.exe [CASTS] [--device TEXT] [--endpoint]   (default 100 casts, the probed device)
//   --device TEXT  records from the first entry of "Audio Device" whose text contains TEXT
//   --endpoint     only the Core Audio entries (after the wave-in ones) are considered;
//                  "--endpoint --device Monitor" hears the null sink's monitor through Core Audio
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The player-side driver of the Windows tests, compiled into this program as well.
#include "tests/win/e2e_support.h"
#include "tests/win/panel_driver.cpp"

namespace {

double CpuSeconds(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
    auto secs = [](FILETIME f) { return ((ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e7; };
    return secs(kernel) + secs(user);
}

// Under Wine, GetProcessTimes of another process reports next to nothing, so the CPU time is also
// read where Linux keeps it: /proc/<pid>/stat (utime + stime, fields 14 and 15, in clock ticks of
// 1/100 s) of the process whose command line names this run's private copy of Fenwater.exe.
// -1 when there is no /proc (on Windows).
double ProcCpuSeconds(const std::wstring& exePath) {
    std::string needle(exePath.begin(), exePath.end());
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW(L"Z:\\proc\\*", &fd);
    if (find == INVALID_HANDLE_VALUE) return -1;
    auto slurp = [](const std::wstring& path) {
        std::string out;
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return out;
        char buf[4096];
        DWORD n = 0;
        while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
        CloseHandle(h);
        return out;
    };
    double secs = -1;
    do {
        if (fd.cFileName[0] < L'0' || fd.cFileName[0] > L'9') continue;
        const std::wstring dir = std::wstring(L"Z:\\proc\\") + fd.cFileName;
        std::string cmd = slurp(dir + L"\\cmdline");
        for (auto& c : cmd) if (c == '\0') c = ' ';
        if (cmd.find(needle) == std::string::npos) continue;
        const std::string stat = slurp(dir + L"\\stat");
        const size_t close = stat.rfind(')');  // the name in brackets may hold blanks
        if (close == std::string::npos) continue;
        std::vector<std::string> f;
        size_t i = close + 2;
        while (i < stat.size() && f.size() < 14) {
            size_t sp = stat.find(' ', i);
            if (sp == std::string::npos) sp = stat.size();
            f.push_back(stat.substr(i, sp - i));
            i = sp + 1;
        }
        // f[0] is field 3 (state): utime is field 14 = f[11], stime field 15 = f[12].
        if (f.size() >= 13) secs = (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) / 100.0;
        break;
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return secs;
}

int Fail(const char* what) {
    std::printf("bench_fishing: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int wanted = 100;
    std::string deviceText;
    bool endpointOnly = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--device" && i + 1 < argc) deviceText = argv[++i];
        else if (a == "--endpoint") endpointOnly = true;
        else wanted = std::max(1, std::atoi(argv[i]));
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::string settings = e2e::ReadAsset("config.ini");
    if (settings.empty()) return Fail("assets/config.ini not found (set FW_ASSETS to its folder)");
    // A player who fishes for the catch, not for the show: a short pause after each loot.
    settings = e2e::WithKey(settings, "m_iWaitTime", "500");

    // Bite 3.6 to 5.5 s after the cast: Fenwater searches from 3 s on and needs a few passes to
    // average the bobber, so earlier splashes would test the settings, not the program.
    PondProcess pond(L"--x 780 --y 380 --seed 2026 --distractors 3 --bg-amp 4000 --bite-min-ms 3600 "
                     L"--bite-max-ms 5500");
    if (!pond.Ok()) return Fail("pond.exe did not start");
    PanelDriver p;
    p.WriteFile(L"Config.ini", settings);
    p.WriteFile(L"Round.wav", e2e::ReadAsset("Round.wav"));
    if (!p.Start()) return Fail("the panel did not show");
    HANDLE proc = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, p.Pid());
    if (!proc) return Fail("cannot open Fenwater.exe for its CPU times");

    auto settle = [&](int id) { p.Click(id); Sleep(150); p.Sync(); };
    p.SetChecked(1028, false);  // bait would add 12 s to the first cast and nothing to measure
    if (!deviceText.empty() || endpointOnly) {
        int entry = -1;
        const int first = endpointOnly ? int(waveInGetNumDevs()) : 0;
        for (int i = first; i < p.ComboCount(1035) && entry < 0; ++i) {
            const std::wstring t = p.ComboText(1035, i);
            if (t.find(std::wstring(deviceText.begin(), deviceText.end())) != std::wstring::npos) entry = i;
        }
        if (entry < 0) return Fail("no such entry in Audio Device");
        p.SelectCombo(1035, entry);
    }
    {
        const std::wstring dev = p.ComboText(1035, p.ComboSelection(1035));
        char name[512] = "";
        WideCharToMultiByte(CP_UTF8, 0, dev.c_str(), -1, name, sizeof name, nullptr, nullptr);
        std::printf("recording device: %s (entry %d)\n", name, p.ComboSelection(1035));
    }
    settle(1034);
    settle(1000);
    if (!e2e::WaitUntil([&] { return p.IsEnabled(1001); }, 10000)) return Fail("初始化 failed");

    std::printf("fishing %d casts in pond.exe (threshold 8000, background water peak 4000, 3 distractors)\n",
                wanted);
    const std::wstring exePath = p.PathOf(L"Fenwater.exe");
    const double cpu0 = CpuSeconds(proc), proc0 = ProcCpuSeconds(exePath);
    const DWORD t0 = GetTickCount();
    settle(1001);
    // The run ends once cast wanted + 1 has been made: cast `wanted` has then been looted, has
    // escaped or has timed out.
    int lastShown = 0;
    const DWORD limit = DWORD(wanted) * 20000 + 60000;
    bool done = e2e::WaitUntil([&] {
        const int n = pond.Count("cast");
        if (n / 10 != lastShown / 10) { std::printf("  ... %d casts\n", n); lastShown = n; }
        return n > wanted || !p.IsEnabled(1002);
    }, limit, 500);
    const double cpu1 = CpuSeconds(proc), proc1 = ProcCpuSeconds(exePath);
    const DWORD fishedMs = GetTickCount() - t0;
    settle(1002);
    e2e::WaitUntil([&] { return p.IsEnabled(1001) && !p.IsEnabled(1002); }, 5000);
    if (!done) std::printf("  (time limit reached)\n");

    const auto casts = e2e::CastsOf(pond.Events());
    int splashes = 0, caught = 0, escaped = 0, noBobber = 0, misses = 0;
    std::vector<double> reaction;
    for (const auto& [n, c] : casts) {
        if (n > wanted) break;
        misses += c.misses;
        noBobber += !c.bobber;
        if (!c.splash) continue;
        ++splashes;
        if (c.caught) {
            ++caught;
            reaction.push_back(double(c.catchTick - c.splashTick));
        } else {
            ++escaped;
        }
    }
    std::sort(reaction.begin(), reaction.end());
    const int castsMade = std::min<int>(wanted, static_cast<int>(casts.size()));
    std::printf("\n");
    std::printf("casts                 %d (panel counters: casts %ls, success %ls, fail %ls, anomalies %ls)\n", castsMade,
                p.Text(1022).c_str(), p.Text(1023).c_str(), p.Text(1024).c_str(), p.Text(1025).c_str());
    std::printf("splashes played       %d; casts without a bobber %d; wrong clicks %d\n", splashes, noBobber,
                misses);
    std::printf("catch rate            %.1f %% of the splashes (%d of %d; %d escaped)   target >= 98 %%\n",
                splashes ? 100.0 * caught / splashes : 0.0, caught, splashes, escaped);
    // One 4096-byte buffer of 22050 Hz mono 16-bit sound is 2048 samples = 92.9 ms: a splash that
    // starts right after a buffer began is heard only when that buffer is full. The cycle then
    // waits a fixed 100 ms before it clicks. So the floor is 100 ms for a splash that starts at
    // the end of a buffer and 192.9 ms for one that starts at its beginning (146 ms on average).
    const double bufferMs = 2048.0 * 1000.0 / 22050.0, floorMs = bufferMs + 100.0;
    if (endpointOnly)
        std::printf("  (endpoint path: the levels cover the last ~93 ms and are published every ~5 ms, so the\n"
                    "   buffer wait of the floor below does not apply; its floor is ~100 ms + the worker's check)\n");
    if (!reaction.empty())
        std::printf("reaction splash->loot p50 %.0f ms, p95 %.0f ms, max %.0f ms, min %.0f ms   target p95 < 300 ms\n"
                    "  physical floor      %.1f ms = one %.1f ms buffer + the fixed 100 ms before the click "
                    "(a splash waits 0..%.1f ms for its buffer: mean floor %.1f ms)\n",
                    e2e::Percentile(reaction, 50), e2e::Percentile(reaction, 95), reaction.back(), reaction.front(),
                    floorMs, bufferMs, bufferMs, 100.0 + bufferMs / 2);
    auto cpuLine = [&](const char* source, double a, double b) {
        if (a < 0 || b < 0 || fishedMs == 0) {
            std::printf("CPU of Fenwater.exe   (%s: not available)\n", source);
            return;
        }
        const double perMin = (b - a) / (fishedMs / 60000.0);
        std::printf("CPU of Fenwater.exe   %.2f s per minute of fishing = %.1f %% of one core over %.1f min (%s)   "
                    "target < 10 %%\n",
                    perMin, perMin / 60.0 * 100.0, fishedMs / 60000.0, source);
    };
    cpuLine("/proc of its Wine process", proc0, proc1);
    cpuLine("GetProcessTimes; under Wine too low for another process", cpu0, cpu1);
    CloseHandle(proc);
    return 0;
}
