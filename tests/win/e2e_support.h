#pragma once
// Helpers shared by the end-to-end fishing tests and the fishing benchmark: the shipped sample
// files, waiting on a condition, reading the pond's log as casts, and a picture of the screen.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/win/panel_driver.h"

namespace e2e {

// A wide text as UTF-8, for test messages and for comparing with files the program wrote.
inline std::string Utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

// The bytes of a file; empty when it cannot be read.
inline std::string ReadWhole(const std::wstring& path) {
    std::string out;
    if (FILE* f = _wfopen(path.c_str(), L"rb")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        fclose(f);
    }
    return out;
}

// Polls cond until it holds or timeoutMs has passed. Waits are on events, never fixed sleeps.
inline bool WaitUntil(const std::function<bool()>& cond, DWORD timeoutMs, DWORD pollMs = 20) {
    const DWORD t0 = GetTickCount();
    for (;;) {
        if (cond()) return true;
        if (GetTickCount() - t0 >= timeoutMs) return false;
        Sleep(pollMs);
    }
}

// The bytes of a file that ships with the program (assets/NAME). The test programs live in
// <root>/build/windows/bin; FW_ASSETS (a Windows path) overrides the search for a build tree
// kept elsewhere. Empty if not found.
inline std::string ReadAsset(const std::string& name) {
    std::vector<std::wstring> dirs;
    wchar_t env[MAX_PATH * 2];
    if (GetEnvironmentVariableW(L"FW_ASSETS", env, MAX_PATH * 2)) dirs.push_back(env);
    std::wstring d = TestProgramFolder();
    for (int up = 0; up < 5; ++up) {
        dirs.push_back(d + L"\\assets");
        const size_t slash = d.rfind(L'\\');
        if (slash == std::wstring::npos) break;
        d = d.substr(0, slash);
    }
    for (const auto& dir : dirs) {
        std::wstring path = dir + L"\\" + std::wstring(name.begin(), name.end());
        FILE* f = _wfopen(path.c_str(), L"rb");
        if (!f) continue;
        std::string out;
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
        fclose(f);
        return out;
    }
    return {};
}

// Replaces the value of key in an ini text (the first "key=" line), keeping everything else.
inline std::string WithKey(std::string ini, const std::string& key, const std::string& value) {
    size_t pos = 0;
    while ((pos = ini.find(key + "=", pos)) != std::string::npos) {
        if (pos == 0 || ini[pos - 1] == '\n') {
            const size_t end = ini.find_first_of("\r\n", pos);
            ini.replace(pos, (end == std::string::npos ? ini.size() : end) - pos, key + "=" + value);
            return ini;
        }
        pos += key.size();
    }
    return ini + "\r\n" + key + "=" + value + "\r\n";
}

// What the pond saw of one cast, put together from its log.
struct Cast {
    int n = 0;
    DWORD castTick = 0;
    bool bobber = false;
    bool splash = false;
    DWORD splashTick = 0;
    bool caught = false;
    DWORD catchTick = 0;       // the tick of the click that caught
    std::string lootButton, lootMods;
    double catchDist = -1;
    bool escaped = false;
    int misses = 0;
};

inline std::map<int, Cast> CastsOf(const std::vector<PondProcess::Event>& events) {
    std::map<int, Cast> casts;
    const PondProcess::Event* lastClick = nullptr;
    for (const auto& e : events) {
        const std::string ev = PondProcess::Field(e, "event");
        const DWORD tick = static_cast<DWORD>(PondProcess::IntField(e, "tick"));
        if (ev == "click") { lastClick = &e; continue; }
        const int n = static_cast<int>(PondProcess::IntField(e, "n"));
        if (n <= 0) continue;
        Cast& c = casts[n];
        c.n = n;
        if (ev == "cast") c.castTick = tick;
        else if (ev == "bobber") c.bobber = true;
        else if (ev == "splash") { c.splash = true; c.splashTick = tick; }
        else if (ev == "escape") c.escaped = true;
        else if (ev == "miss") ++c.misses;
        else if (ev == "catch") {
            c.caught = true;
            c.catchDist = std::atof(PondProcess::Field(e, "dist").c_str());
            c.catchTick = tick;
            if (lastClick) {
                c.catchTick = static_cast<DWORD>(PondProcess::IntField(*lastClick, "tick"));
                c.lootButton = PondProcess::Field(*lastClick, "button");
                c.lootMods = PondProcess::Field(*lastClick, "mods");
            }
        }
    }
    return casts;
}

// The nearest-rank percentile of a sorted list.
inline double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    size_t k = static_cast<size_t>(p / 100.0 * sorted.size() + 0.999999);
    k = std::min(std::max<size_t>(k, 1), sorted.size());
    return sorted[k - 1];
}

// Saves what the screen shows as a 24-bit BMP (for the read-me's pictures); false on failure.
inline bool SaveScreen(const std::wstring& path) {
    const int w = GetSystemMetrics(SM_CXVIRTUALSCREEN), h = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    const int x0 = GetSystemMetrics(SM_XVIRTUALSCREEN), y0 = GetSystemMetrics(SM_YVIRTUALSCREEN);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;  // bottom-up, as a BMP file stores it
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bmp) {
        HGDIOBJ old = SelectObject(mem, bmp);
        BitBlt(mem, 0, 0, w, h, screen, x0, y0, SRCCOPY);
        GdiFlush();
        const DWORD stride = ((w * 3 + 3) / 4) * 4, size = stride * h;
        BITMAPFILEHEADER fh{};
        fh.bfType = 0x4D42;
        fh.bfOffBits = sizeof fh + sizeof(BITMAPINFOHEADER);
        fh.bfSize = fh.bfOffBits + size;
        if (FILE* f = _wfopen(path.c_str(), L"wb")) {
            ok = fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 &&
                 fwrite(bits, 1, size, f) == size;
            fclose(f);
        }
        SelectObject(mem, old);
        DeleteObject(bmp);
    }
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace e2e
