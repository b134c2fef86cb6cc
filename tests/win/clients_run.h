#pragma once
// Several game clients on one desktop: N ponds side by side and N panels started from one folder,
// each with its own pond picked by its window handle, fishing at once; then what each pond's log
// and each panel's latency marks say. Shared by the Wine test and the benchmark.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "fishing/game_list.h"
#include "tests/win/e2e_support.h"
#include "tests/win/neighbour_log.h"
#include "tests/win/panel_driver.h"

namespace clients {

struct Plan {
    int count = 2;            // clients (ponds and panels)
    int rule = 1;             // BiteRule: 0 声音, 1 声音+画面, 2 声音或画面
    int seconds = 60;
    bool noLock = false;      // the test-only switch FW_TEST_NO_INPUT_LOCK=1 in the panels
    int seed = 11;
};

struct Client {
    std::string error;              // empty when the run went as planned
    neighbour::RunFromLog log;      // from its pond's log
    int success = -1;               // its panel's "成功"
    int wrongKeys = 0, wrongClicks = 0;  // input meant for another client that landed here
    int unaimed = 0;                // desktop input that said nothing of where it was meant
    std::vector<std::string> wrongLines;  // the pond's lines of those, and of the unaimed
    int keys = 0, clicks = 0;       // all keys and clicks its pond received
    std::vector<double> lockWaits;  // its panel's waits for the input lock (ms), sorted
    int lockTimeouts = 0, lockTakenOver = 0;
    std::wstring title;             // its panel's title while it fished
    std::wstring entry;             // the list entry it picked
    std::string record;             // its record of casts (the file its title's client names)
};

struct Outcome {
    std::string error;
    std::vector<Client> clients;
};

inline std::string Narrow(const std::wstring& w) {
    std::string s;
    for (wchar_t c : w) s.push_back(c < 128 ? static_cast<char>(c) : '?');
    return s;
}

inline std::wstring TempFile(const std::wstring& name) {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    return std::wstring(tmp) + name;
}

inline std::vector<std::string> Lines(const std::wstring& path) {
    std::vector<std::string> out;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) out.emplace_back(buf);
    std::fclose(f);
    return out;
}

inline Outcome Run(const Plan& plan) {
    Outcome out;
    std::string settings = e2e::ReadAsset("config.ini");
    if (settings.empty()) { out.error = "assets/config.ini not found (set FW_ASSETS)"; return out; }
    settings = e2e::WithKey(settings, "m_iWaitTime", "500");
    settings = e2e::WithKey(settings, "BiteRule", std::to_string(plan.rule));

    // Ponds along the bottom of the 1280 x 1024 screen, 460 wide: "初始化" resizes without
    // moving, so they never overlap. Panels above them.
    const int n = plan.count;
    const int step = n <= 2 ? 470 : 1280 / n;
    const int width = n <= 2 ? 460 : step - 6;
    std::vector<std::unique_ptr<PondProcess>> ponds;
    for (int i = 0; i < n; ++i) {
        const std::wstring args = L"--x " + std::to_wstring(i * step) + L" --y 600 --w " + std::to_wstring(width) +
                                  L" --h 373 --bg-amp 4000 --bite-min-ms 3600 --bite-max-ms 5500 --seed " +
                                  std::to_wstring(plan.seed + i);
        ponds.push_back(std::make_unique<PondProcess>(args));
        if (!ponds.back()->Ok()) { out.error = "pond.exe did not start"; return out; }
    }

    std::vector<std::unique_ptr<PanelDriver>> panels;
    std::vector<std::wstring> marks;
    SetEnvironmentVariableW(L"FW_TEST_NO_INPUT_LOCK", plan.noLock ? L"1" : nullptr);
    for (int i = 0; i < n; ++i) {
        panels.push_back(i == 0 ? std::make_unique<PanelDriver>() : std::make_unique<PanelDriver>(panels[0]->Folder()));
        PanelDriver& p = *panels.back();
        if (i == 0) {
            p.WriteFile(L"Config.ini", settings);
            p.WriteFile(L"Round.wav", e2e::ReadAsset("Round.wav"));
        }
        // Each panel its own marks: the environment a program is started with is its own.
        marks.push_back(TempFile(L"fw-clients-marks-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                 std::to_wstring(i) + L".log"));
        DeleteFileW(marks.back().c_str());
        SetEnvironmentVariableW(L"FENWATER_LATENCY_LOG", marks.back().c_str());
        const bool started = p.Start();
        SetEnvironmentVariableW(L"FENWATER_LATENCY_LOG", nullptr);
        if (!started) { out.error = "a panel did not show"; break; }
        SetWindowPos(p.Panel(), nullptr, i * (1280 - 480) / std::max(1, n - 1), 0, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetEnvironmentVariableW(L"FW_TEST_NO_INPUT_LOCK", nullptr);
    if (!out.error.empty()) return out;

    auto settle = [](PanelDriver& p, int id) { p.Click(id); Sleep(150); p.Sync(); };
    // "查找魔兽" in every panel first, then "初始化" in each, as the README asks: the list numbers
    // the clients in the order the system lists their windows, which "初始化" changes (it brings
    // its game to the front), so panels that search at different times may number them apart.
    for (int i = 0; i < n; ++i) {
        PanelDriver& p = *panels[i];
        p.SetChecked(1028, false);  // bait would add 12 s to the first cast and nothing to measure
        settle(p, 1034);
        if (!p.SelectGame(ponds[i]->Hwnd())) { out.error = "a pond is not in a panel's game list"; return out; }
        p.Sync();
    }
    for (int i = 0; i < n; ++i) {
        PanelDriver& p = *panels[i];
        settle(p, 1000);
        if (!e2e::WaitUntil([&] { return p.IsEnabled(1001); }, 10000)) { out.error = "初始化 failed"; return out; }
    }
    const DWORD started = GetTickCount();
    for (auto& p : panels) settle(*p, 1001);
    Sleep(static_cast<DWORD>(plan.seconds) * 1000);
    std::vector<std::wstring> titles;
    for (auto& p : panels) titles.push_back(PanelDriver::Text(p->Panel()));
    for (auto& p : panels) settle(*p, 1002);
    const DWORD stopped = GetTickCount();
    for (auto& p : panels) e2e::WaitUntil([&] { return p->IsEnabled(1001) && !p->IsEnabled(1002); }, 5000);

    for (int i = 0; i < n; ++i) {
        Client c;
        PanelDriver& p = *panels[i];
        const auto events = ponds[i]->Events();
        c.log = neighbour::Analyse(events, started, stopped);
        const std::wstring s = p.Text(1023);
        c.success = s.empty() ? -1 : _wtoi(s.c_str());
        c.title = titles[i];
        c.entry = p.ComboText(1033, p.ComboSelection(1033));
        for (const auto& e : events) {
            const std::string ev = PondProcess::Field(e, "event");
            if (ev != "key" && ev != "click") continue;
            (ev == "key" ? c.keys : c.clicks) += 1;
            const std::string own = PondProcess::Field(e, "own");
            if (own == "0") (ev == "key" ? c.wrongKeys : c.wrongClicks) += 1;
            else if (own == "-1") ++c.unaimed;
            if (own == "0" || own == "-1") {
                std::string line;
                for (const auto& kv : e) line += kv.first + "=" + kv.second + " ";
                c.wrongLines.push_back(line);
            }
        }
        for (const std::string& line : Lines(marks[i])) {
            if (line.find("mark=lock ") == std::string::npos) continue;
            const size_t at = line.find("wait_ms=");
            if (at != std::string::npos) c.lockWaits.push_back(std::atof(line.c_str() + at + 8));
            c.lockTimeouts += line.find("how=timed_out") != std::string::npos;
            c.lockTakenOver += line.find("how=taken_over") != std::string::npos;
        }
        std::sort(c.lockWaits.begin(), c.lockWaits.end());
        c.record = p.ReadFile(CastLogFileNameFor(c.entry));
        out.clients.push_back(std::move(c));
        DeleteFileW(marks[i].c_str());
    }
    return out;
}

// Lines of a record whose result is a catch.
inline int CatchLines(const std::string& record) {
    int n = 0;
    for (size_t at = 0; (at = record.find(",catch,", at)) != std::string::npos; ++at) ++n;
    return n;
}

}  // namespace clients
