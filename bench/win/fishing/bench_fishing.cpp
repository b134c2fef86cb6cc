// Fishing benchmark: the real Fenwater.exe fishes in pond.exe for at least 100 casts, with three
// lily-pad flowers of the bobber's colour in the fishing area and a water sound below the bite
// threshold playing all the time. Printed: the catch rate over the splashes the pond played, the
// reaction time from the start of each splash to its loot click (p50, p95, max) beside its
// physical floor, the same reaction time step by step (splash -> block returned -> levels
// published -> bite check saw them -> click sent -> pond saw the click; from the program's timing
// marks, see common/latency_marks_win.h), the CPU time Fenwater.exe, wineserver and the X server
// used per minute of fishing, and Fenwater.exe's working set, GDI objects and handles at the start
// and the end of the run. Also printed: the pond's CPU over the same span and Fenwater's share of
// it (the pond stands in for the game: a helper should cost less than the window it watches),
// and one "summary" line with the figures scripts/bench.sh puts side by side.
// Usage: bench_fishing.exe [CASTS] [--device TEXT] [--endpoint] [--fenwater PATH] [--game light]
//   (default 100 casts, the probed device, the Fenwater.exe beside this program, pond.exe)
//   --game light   fishes in lightgame.exe instead (tools/lightgame: the lightest game window, a
//                  640 x 480 window repainted every 30 ms with plain fills, a splash through
//                  waveOut at each bite and no other sound), so Fenwater's CPU is also measured
//                  against a game lighter than the pond
//   --fenwater PATH  fishes with that Fenwater.exe instead (a Windows path, or a Unix one under
//                  Wine): the code before a change, against the same pond and benchmark
//   --device TEXT  records from the first entry of "Audio Device" whose text contains TEXT
//   --endpoint     only the Core Audio entries (after the wave-in ones) are considered;
//                  "--endpoint --device Monitor" hears the null sink's monitor through Core Audio
//   30 casts are enough for a before/after comparison.
#include <windows.h>
#include <winternl.h>  // PEB, for the GDI handle table under Wine

#include <mmsystem.h>
#include <psapi.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The player-side driver of the Windows tests, compiled into this program as well.
#include "tests/win/e2e_support.h"
#include "tests/win/panel_driver.cpp"
#include "common/latency_marks_win.h"

namespace {

double CpuSeconds(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
    auto secs = [](FILETIME f) { return ((ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e7; };
    return secs(kernel) + secs(user);
}

std::string Slurp(const std::wstring& path) {
    std::string out;
    // Shared every way: Fenwater.exe keeps its timing-marks file open for writing.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
    CloseHandle(h);
    return out;
}

std::string Env(const wchar_t* name) {
    wchar_t buf[1024];
    const DWORD n = GetEnvironmentVariableW(name, buf, 1024);
    if (n == 0 || n >= 1024) return {};
    return std::string(buf, buf + n);  // the values looked up here are ASCII
}

// The Linux process directory ("Z:\proc\<pid>") of the first process `match` accepts, given its
// command line (NULs as blanks), its name (comm) and its environment (NUL-separated); empty if
// none (or no /proc: on Windows).
std::wstring FindLinuxProcess(
    const std::function<bool(const std::string& cmd, const std::string& comm, const std::string& env)>& match) {
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW(L"Z:\\proc\\*", &fd);
    if (find == INVALID_HANDLE_VALUE) return {};
    // The newest match: a process of an earlier run with the same command line may still be
    // on its way out when this run begins.
    std::wstring found;
    unsigned long long newest = 0;
    do {
        if (fd.cFileName[0] < L'0' || fd.cFileName[0] > L'9') continue;
        const std::wstring dir = std::wstring(L"Z:\\proc\\") + fd.cFileName;
        std::string cmd = Slurp(dir + L"\\cmdline");
        for (auto& c : cmd) if (c == '\0') c = ' ';
        std::string comm = Slurp(dir + L"\\comm");
        while (!comm.empty() && (comm.back() == '\n' || comm.back() == ' ')) comm.pop_back();
        if (!match(cmd, comm, Slurp(dir + L"\\environ"))) continue;
        // Field 22 of stat: the start time in clock ticks since boot.
        const std::string stat = Slurp(dir + L"\\stat");
        const size_t close = stat.rfind(')');
        unsigned long long started = 0;
        if (close != std::string::npos) {
            size_t at = close + 2;
            for (int field = 3; field < 22 && at != std::string::npos; ++field) {
                at = stat.find(' ', at);
                if (at != std::string::npos) ++at;
            }
            if (at != std::string::npos) started = std::strtoull(stat.c_str() + at, nullptr, 10);
        }
        if (found.empty() || started > newest) {
            found = dir;
            newest = started;
        }
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return found;
}

// utime + stime (fields 14 and 15 of /proc/<pid>/stat, in clock ticks of 1/100 s); -1 if unknown.
// Under Wine, GetProcessTimes of another process reports next to nothing, so CPU times are read
// where Linux keeps them.
double ProcCpuSeconds(const std::wstring& dir) {
    if (dir.empty()) return -1;
    const std::string stat = Slurp(dir + L"\\stat");
    const size_t close = stat.rfind(')');  // the name in brackets may hold blanks
    if (close == std::string::npos) return -1;
    std::vector<std::string> f;
    size_t i = close + 2;
    while (i < stat.size() && f.size() < 14) {
        size_t sp = stat.find(' ', i);
        if (sp == std::string::npos) sp = stat.size();
        f.push_back(stat.substr(i, sp - i));
        i = sp + 1;
    }
    // f[0] is field 3 (state): utime is field 14 = f[11], stime field 15 = f[12].
    if (f.size() < 13) return -1;
    return (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) / 100.0;
}

// Resident set size in kB from /proc/<pid>/status (VmRSS); -1 if unknown.
long ProcRssKb(const std::wstring& dir) {
    if (dir.empty()) return -1;
    const std::string st = Slurp(dir + L"\\status");
    const size_t at = st.find("VmRSS:");
    return at == std::string::npos ? -1 : std::atol(st.c_str() + at + 6);
}

// GDI objects alive in another process. GetGuiResources counts them on Windows; Wine answers 0,
// so there the live entries of that process's GDI handle table (PEB GdiSharedHandleTable, 24-byte
// entries whose type byte is non-zero while the object lives) are counted instead.
long GdiObjects(HANDLE process) {
    const DWORD n = GetGuiResources(process, GR_GDIOBJECTS);
    if (n != 0) return static_cast<long>(n);
    using QueryFn = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION info{};
    if (!query || query(process, ProcessBasicInformation, &info, sizeof info, nullptr) != 0) return -1;
    const unsigned char* table = nullptr;
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, reinterpret_cast<const unsigned char*>(info.PebBaseAddress) + 0xF8, &table,
                           sizeof table, &got) || !table)
        return -1;
    std::vector<unsigned char> copy(size_t(65536) * 24);
    if (!ReadProcessMemory(process, table, copy.data(), copy.size(), &got) || got != copy.size()) return -1;
    long live = 0;
    for (size_t i = 0; i < 65536; ++i) live += copy[i * 24 + 14] != 0;
    return live;
}

struct Resources {
    long rssKb = -1, workingSetKb = -1, gdi = -1, handles = -1, fds = -1;
};

// Open file descriptors of a Linux process: under Wine, where the handle count of another
// process reads 0, the nearest thing (files, events' and sockets' descriptors).
long ProcFds(const std::wstring& dir) {
    if (dir.empty()) return -1;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((dir + L"\\fd\\*").c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return -1;
    long n = 0;
    do n += fd.cFileName[0] >= L'0' && fd.cFileName[0] <= L'9';
    while (FindNextFileW(find, &fd));
    FindClose(find);
    return n;
}
Resources ResourcesOf(HANDLE process, const std::wstring& procDir) {
    Resources r;
    r.rssKb = ProcRssKb(procDir);
    PROCESS_MEMORY_COUNTERS mc{};
    mc.cb = sizeof mc;
    if (GetProcessMemoryInfo(process, &mc, sizeof mc) && mc.WorkingSetSize)
        r.workingSetKb = static_cast<long>(mc.WorkingSetSize / 1024);
    r.gdi = GdiObjects(process);
    DWORD handles = 0;
    if (GetProcessHandleCount(process, &handles)) r.handles = static_cast<long>(handles);
    r.fds = ProcFds(procDir);
    return r;
}

// One timing mark of Fenwater.exe ("tick=.. mark=.. key=value ..").
struct Mark {
    DWORD tick = 0;
    std::string name;
    long long returned = -1;  // levels: when the block came back
    long long level = -1;     // levels: its peak
};
std::vector<Mark> ReadMarks(const std::wstring& path) {
    std::vector<Mark> marks;
    const std::string text = Slurp(path);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        auto field = [&](const char* key) -> std::string {
            const std::string k = std::string(key) + "=";
            size_t at = line.find(k);
            while (at != std::string::npos && at != 0 && line[at - 1] != ' ') at = line.find(k, at + 1);
            if (at == std::string::npos) return {};
            const size_t e = line.find(' ', at);
            return line.substr(at + k.size(), e == std::string::npos ? std::string::npos : e - at - k.size());
        };
        Mark m;
        const std::string tick = field("tick");
        m.name = field("mark");
        if (tick.empty() || m.name.empty()) continue;
        m.tick = static_cast<DWORD>(std::strtoul(tick.c_str(), nullptr, 10));
        const std::string r = field("returned"), l = field("level");
        if (!r.empty()) m.returned = std::atoll(r.c_str());
        if (!l.empty()) m.level = std::atoll(l.c_str());
        marks.push_back(m);
    }
    return marks;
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
    std::string fenwaterExe;
    bool light = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--device" && i + 1 < argc) deviceText = argv[++i];
        else if (a == "--fenwater" && i + 1 < argc) fenwaterExe = argv[++i];
        else if (a == "--endpoint") endpointOnly = true;
        else if (a == "--game" && i + 1 < argc) light = std::string(argv[++i]) == "light";
        else wanted = std::max(1, std::atoi(argv[i]));
    }
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::string settings = e2e::ReadAsset("config.ini");
    if (settings.empty()) return Fail("assets/config.ini not found (set FW_ASSETS to its folder)");
    // A player who fishes for the catch, not for the show: a short pause after each loot.
    settings = e2e::WithKey(settings, "m_iWaitTime", "500");

    // Bite 3.6 to 5.5 s after the cast: Fenwater searches from 3 s on and needs a few passes to
    // average the bobber, so earlier splashes would test the settings, not the program.
    // FW_BENCH_POND_ARGS adds pond options after these (for profiling one state alone, e.g.
    // "--show-min-ms 60000 --show-max-ms 60000": the bobber never shows, every pass seeks).
    wchar_t extra[512] = L"";
    GetEnvironmentVariableW(L"FW_BENCH_POND_ARGS", extra, 512);
    // The light game plays its splashes and nothing else: the lightest game's sound.
    const char* const gameName = light ? "lightgame.exe" : "pond.exe";
    PondProcess pond(std::wstring(L"--x 780 --y 380 --seed 2026 --distractors 3 --bite-min-ms 3600 --bite-max-ms 5500 ") +
                         (light ? L"" : L"--bg-amp 4000 ") + extra,
                     light ? L"lightgame.exe" : L"pond.exe");
    if (!pond.Ok()) return Fail(light ? "lightgame.exe did not start" : "pond.exe did not start");
    PanelDriver p;
    if (!fenwaterExe.empty()) {
        // A Unix path is reached through Wine's drive Z:.
        std::string win = fenwaterExe;
        if (!win.empty() && win[0] == '/') {
            win = "Z:" + win;
            std::replace(win.begin(), win.end(), '/', '\\');
        }
        const std::wstring from(win.begin(), win.end());
        if (!CopyFileW(from.c_str(), p.PathOf(L"Fenwater.exe").c_str(), FALSE))
            return Fail("--fenwater: cannot copy that Fenwater.exe");
        std::printf("Fenwater.exe: %s\n", fenwaterExe.c_str());
    }
    // The timing marks of the latency breakdown; a program without them simply writes none.
    const std::wstring marksPath = p.PathOf(L"latency-marks.txt");
    SetEnvironmentVariableW(latency_marks::kEnvironmentVariable, marksPath.c_str());
    p.WriteFile(L"Config.ini", settings);
    p.WriteFile(L"Round.wav", e2e::ReadAsset("Round.wav"));
    if (!p.Start()) return Fail("the panel did not show");
    SetEnvironmentVariableW(latency_marks::kEnvironmentVariable, nullptr);
    HANDLE proc = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, p.Pid());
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

    std::printf("fishing %d casts in %s (threshold 8000, %s, 3 distractors)\n", wanted, gameName,
                light ? "no sound but the splashes" : "background water peak 4000");
    const std::string exePath = [&] {
        const std::wstring w = p.PathOf(L"Fenwater.exe");
        return std::string(w.begin(), w.end());
    }();
    // The Linux processes behind this run: Fenwater.exe (by its private path), the wineserver of
    // this Wine prefix and the X server of this display; other runs on the machine use others.
    // Other Wine prefixes on the machine may run a Fenwater.exe of the very same Windows path
    // (the same temporary folder name): the environment tells this run's processes apart.
    const std::string prefix = Env(L"WINEPREFIX"), display = Env(L"DISPLAY");
    auto ofThisPrefix = [&](const std::string& env) {
        const std::string want = "WINEPREFIX=" + prefix;
        for (size_t at = 0; at < env.size();) {
            if (env.compare(at, want.size() + 1, want + '\0') == 0) return true;
            const size_t nul = env.find('\0', at);
            if (nul == std::string::npos) break;
            at = nul + 1;
        }
        return prefix.empty();
    };
    auto isFenwater = [&](const std::string& cmd, const std::string&, const std::string& env) {
        return cmd.find(exePath) != std::string::npos && ofThisPrefix(env);
    };
    const std::wstring fenwaterDir = FindLinuxProcess(isFenwater);
    const std::wstring serverDir = FindLinuxProcess([&](const std::string&, const std::string& comm, const std::string& env) {
        return comm.rfind("wineserver", 0) == 0 && !prefix.empty() && ofThisPrefix(env);
    });
    const std::wstring pondDir = FindLinuxProcess([&](const std::string& cmd, const std::string&, const std::string& env) {
        return cmd.find(gameName) != std::string::npos && ofThisPrefix(env);
    });
    const std::wstring xDir = FindLinuxProcess([&](const std::string& cmd, const std::string& comm, const std::string&) {
        return !display.empty() && (comm == "Xvfb" || comm == "Xorg") && (cmd + " ").find(" " + display + " ") != std::string::npos;
    });
    const Resources res0 = ResourcesOf(proc, fenwaterDir);
    const double cpu0 = CpuSeconds(proc), proc0 = ProcCpuSeconds(fenwaterDir);
    const double server0 = ProcCpuSeconds(serverDir), x0 = ProcCpuSeconds(xDir), pond0 = ProcCpuSeconds(pondDir);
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
    // Looked up again, to be sure it is still the same process.
    const std::wstring fenwaterDirEnd = FindLinuxProcess(isFenwater);
    const double cpu1 = CpuSeconds(proc), proc1 = ProcCpuSeconds(fenwaterDirEnd);
    const double server1 = ProcCpuSeconds(serverDir), x1 = ProcCpuSeconds(xDir), pond1 = ProcCpuSeconds(pondDir);
    const DWORD fishedMs = GetTickCount() - t0;
    const Resources res1 = ResourcesOf(proc, fenwaterDirEnd);
    if (fenwaterDirEnd != fenwaterDir)
        std::printf("  (Fenwater.exe's Linux process: %ls at the start, %ls at the end)\n", fenwaterDir.c_str(),
                    fenwaterDirEnd.c_str());
    settle(1002);
    e2e::WaitUntil([&] { return p.IsEnabled(1001) && !p.IsEnabled(1002); }, 5000);
    if (!done) std::printf("  (time limit reached)\n");

    const auto casts = e2e::CastsOf(pond.Events());
    const std::vector<Mark> marks = ReadMarks(marksPath);
    const std::wstring thresholdText = p.Text(1043);  // the bite threshold the panel fished with
    const int threshold = std::atoi(std::string(thresholdText.begin(), thresholdText.end()).c_str());
    // Per caught splash: the first block above the threshold returned after the splash began,
    // the moment its levels were published, the first bite the cycle saw after that, the click it
    // sent after that, and the click the pond logged.
    enum { kToBlock, kToLevels, kToBite, kToClick, kToPond, kSteps };
    std::vector<double> steps[kSteps];
    int explained = 0;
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
            const Mark* levels = nullptr;
            const Mark* bite = nullptr;
            const Mark* click = nullptr;
            for (const Mark& m : marks) {
                if (!levels) {
                    if (m.name == "levels" && m.level > threshold && m.returned >= 0 &&
                        LONG(DWORD(m.returned) - c.splashTick) >= 0)
                        levels = &m;
                } else if (!bite) {
                    if (m.name == "bite" && LONG(m.tick - levels->tick) >= 0) bite = &m;
                } else if (m.name == "click" && LONG(m.tick - bite->tick) >= 0) {
                    click = &m;
                    break;
                }
            }
            if (click && LONG(c.catchTick - click->tick) >= 0) {
                ++explained;
                steps[kToBlock].push_back(double(DWORD(levels->returned) - c.splashTick));
                steps[kToLevels].push_back(double(levels->tick - DWORD(levels->returned)));
                steps[kToBite].push_back(double(bite->tick - levels->tick));
                steps[kToClick].push_back(double(click->tick - bite->tick));
                steps[kToPond].push_back(double(c.catchTick - click->tick));
            }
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
    if (explained > 0) {
        static const char* const names[kSteps] = {
            "splash start -> block holding it returned",
            "block returned -> levels published",
            "levels published -> bite check saw them",
            "bite seen -> click sent (cursor move + 100 ms)",
            "click sent -> pond saw the click",
        };
        std::printf("reaction step by step over %d catches (ms)     p50     p95     max\n", explained);
        for (int k = 0; k < kSteps; ++k) {
            std::sort(steps[k].begin(), steps[k].end());
            std::printf("  %-44s %6.0f  %6.0f  %6.0f\n", names[k], e2e::Percentile(steps[k], 50),
                        e2e::Percentile(steps[k], 95), steps[k].back());
        }
    } else {
        std::printf("reaction step by step: no timing marks (a program without them)\n");
    }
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
    auto otherCpu = [&](const char* who, double a, double b) {
        if (a < 0 || b < 0 || fishedMs == 0) {
            std::printf("CPU of %-15s(not found in /proc)\n", who);
            return;
        }
        const double perMin = (b - a) / (fishedMs / 60000.0);
        std::printf("CPU of %-15s%.2f s per minute of fishing = %.1f %% of one core (whole process: every Wine\n"
                    "                      program of this prefix or display counts, the pond and this benchmark too)\n",
                    who, perMin, perMin / 60.0 * 100.0);
    };
    otherCpu("wineserver", server0, server1);
    otherCpu("the X server", x0, x1);
    if (pond0 >= 0 && pond1 >= 0 && fishedMs > 0)
        std::printf("CPU of %-15s%.2f s per minute of fishing = %.1f %% of one core (the stand-in game, "
                    "drawing and playing its sound)\n",
                    gameName, (pond1 - pond0) / (fishedMs / 60000.0), (pond1 - pond0) / (fishedMs / 100000.0));
    else
        std::printf("CPU of %-15s(not found in /proc)\n", gameName);
    std::printf("CPU seconds (/proc)   Fenwater.exe %.2f, %s %.2f, wineserver %.2f, X server %.2f over %.1f s\n",
                proc1 - proc0, gameName, pond1 - pond0, server1 - server0, x1 - x0, fishedMs / 1000.0);
    const double ratio = pond1 - pond0 > 0 ? (proc1 - proc0) / (pond1 - pond0) : -1;
    std::printf("CPU Fenwater / game   %.2f   target %s\n", ratio, light ? "<= 0.5" : "<= 0.6");
    // One line for scripts/bench.sh to put runs side by side.
    // pond_s: the CPU of the stand-in game fished in, whichever it was (game=).
    std::printf("summary game=%s fenwater_s=%.2f pond_s=%.2f wineserver_s=%.2f x_s=%.2f span_s=%.1f ratio=%.3f "
                "caught=%d splashes=%d p50=%.0f p95=%.0f\n",
                light ? "light" : "pond", proc1 - proc0, pond1 - pond0, server1 - server0, x1 - x0, fishedMs / 1000.0,
                ratio, caught, splashes,
                reaction.empty() ? -1.0 : e2e::Percentile(reaction, 50),
                reaction.empty() ? -1.0 : e2e::Percentile(reaction, 95));
    auto resLine = [](const char* when, const Resources& r) {
        std::printf("Fenwater.exe at the %-5s working set %ld kB (Linux RSS %ld kB), GDI objects %ld, handles %ld"
                    " (Linux file descriptors %ld)\n",
                    when, r.workingSetKb, r.rssKb, r.gdi, r.handles, r.fds);
    };
    resLine("start", res0);
    resLine("end", res1);
    CloseHandle(proc);
    return 0;
}
