// The stand-in game window, driven under Wine the way Fenwater drives the game: resized with
// SetWindowPos, keys by SendMessage, pixels by GetWindowDC + BitBlt, the splash recorded with
// waveIn from the default device, the loot click as global input on the bobber.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Event = std::map<std::string, std::string>;

std::wstring ExeDir() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path);
    return s.substr(0, s.find_last_of(L"\\/"));
}

int Int(const Event& e, const char* key) {
    auto it = e.find(key);
    return it == e.end() ? INT32_MIN : std::stoi(it->second, nullptr, 0);
}

// One pond.exe with its own log; closed (or, if it hangs, ended) when the test is done.
class Pond {
public:
    explicit Pond(const std::wstring& args) {
        static int serial = 0;
        wchar_t tmp[MAX_PATH];
        GetTempPathW(MAX_PATH, tmp);
        log_ = std::wstring(tmp) + L"pond_test_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
               std::to_wstring(++serial) + L".log";
        DeleteFileW(log_.c_str());
        std::wstring cmd = L"\"" + ExeDir() + L"\\pond.exe\" --log \"" + log_ + L"\" " + args;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        started_ = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_) != 0;
        if (!started_) return;
        Event s = WaitFor("start", 10000);
        if (WaitFor("ready", 10000).empty()) return;
        if (!s.empty()) hwnd_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(s["hwnd"], nullptr, 16)));
    }
    ~Pond() {
        if (!started_) return;
        if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
            PostMessageW(hwnd_, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(pi_.hProcess, 5000) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 1);
        }
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
        DeleteFileW(log_.c_str());
    }
    bool Ok() const { return started_ && hwnd_ && IsWindow(hwnd_); }
    HWND Hwnd() const { return hwnd_; }
    HANDLE Process() const { return pi_.hProcess; }

    std::vector<Event> Events() const {
        std::vector<Event> out;
        HANDLE h = CreateFileW(log_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return out;
        std::string text;
        char buf[4096];
        DWORD n = 0;
        while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
        CloseHandle(h);
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            Event e;
            std::istringstream fields(line);
            std::string f;
            while (fields >> f) {
                size_t eq = f.find('=');
                if (eq != std::string::npos) e[f.substr(0, eq)] = f.substr(eq + 1);
            }
            if (!e.empty()) out.push_back(e);
        }
        return out;
    }
    // The index-th event of that name (0 = first), once it is in the log; empty after the timeout.
    Event WaitFor(const std::string& name, DWORD timeoutMs, int index = 0) const {
        DWORD t0 = GetTickCount();
        do {
            int seen = 0;
            for (auto& e : Events())
                if (e["event"] == name && seen++ == index) return e;
            Sleep(20);
        } while (GetTickCount() - t0 < timeoutMs);
        return {};
    }
    std::vector<Event> All(const std::string& name) const {
        std::vector<Event> out;
        for (auto& e : Events()) if (e["event"] == name) out.push_back(e);
        return out;
    }
    void Key(WPARAM vk) const {
        SendMessageW(hwnd_, WM_KEYDOWN, vk, 0);
        SendMessageW(hwnd_, WM_KEYUP, vk, 0);
    }
    // Fenwater's "初始化": 460 x 373 outer size, position kept.
    void ResizeLikeFenwater() const {
        SetWindowPos(hwnd_, nullptr, 0, 0, 460, 373, SWP_NOMOVE);
        Sleep(150);
    }

private:
    std::wstring log_;
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
    HWND hwnd_ = nullptr;
};

// Window-relative pixels (0xAARRGGBB) of a rectangle, the way Fenwater captures.
struct Shot {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    uint32_t at(int x, int y) const { return px[size_t(y) * w + x]; }
};

Shot Capture(HWND hwnd, int x, int y, int w, int h) {
    Shot s;
    HDC wdc = GetWindowDC(hwnd);
    HDC mdc = CreateCompatibleDC(wdc);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(wdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mdc, bmp);
    BitBlt(mdc, 0, 0, w, h, wdc, x, y, SRCCOPY);
    GdiFlush();
    s.w = w;
    s.h = h;
    s.px.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(w) * h);
    SelectObject(mdc, old);
    DeleteObject(bmp);
    DeleteDC(mdc);
    ReleaseDC(hwnd, wdc);
    return s;
}

bool Near(uint32_t p, int r, int g, int b, int tol) {
    return std::abs(int((p >> 16) & 255) - r) <= tol && std::abs(int((p >> 8) & 255) - g) <= tol &&
           std::abs(int(p & 255) - b) <= tol;
}

double MeanGrey(const Shot& s) {
    double sum = 0;
    for (uint32_t p : s.px) sum += 0.299 * ((p >> 16) & 255) + 0.587 * ((p >> 8) & 255) + 0.114 * (p & 255);
    return s.px.empty() ? 0 : sum / s.px.size();
}

// Global input, as a player's mouse and keyboard produce it. Waits for the cursor to be there
// before the click and for the pond to log the click afterwards, so clicks stay in order and
// none is taken for another on a slow machine.
void ClickAt(const Pond& pond, int sx, int sy, bool right, BYTE modifier) {
    const int clicks = static_cast<int>(pond.All("click").size());
    SetForegroundWindow(pond.Hwnd());
    SetCursorPos(sx, sy);
    for (DWORD t0 = GetTickCount(); GetTickCount() - t0 < 10000; Sleep(5)) {
        POINT at{};
        if (GetCursorPos(&at) && at.x == sx && at.y == sy) break;
    }
    if (modifier) keybd_event(modifier, 0, 0, 0);
    mouse_event(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    mouse_event(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    if (modifier) keybd_event(modifier, 0, KEYEVENTF_KEYUP, 0);
    pond.WaitFor("click", 10000, clicks);
}

TEST(PondWin, CastShowsABobberOfTheConfiguredColourInsideTheFishingArea) {
    Pond pond(L"--seed 11 --colour 250,210,0 --show-min-ms 200 --show-max-ms 300 --bite-min-ms 60000 --bite-max-ms 60000");
    ASSERT_TRUE(pond.Ok());
    // Fenwater takes its reference picture right after SetWindowPos returns: the resized
    // picture must be there at once, not a frame later, or every later comparison would
    // see a changed screen.
    SetWindowPos(pond.Hwnd(), nullptr, 0, 0, 460, 373, SWP_NOMOVE);
    Shot atOnce = Capture(pond.Hwnd(), 120, 60, 200, 113);
    Sleep(400);
    Shot later = Capture(pond.Hwnd(), 120, 60, 200, 113);
    EXPECT_NEAR(MeanGrey(later), MeanGrey(atOnce), 8);
    EXPECT_GT(MeanGrey(later), 30) << "water, not a black window";
    RECT wr;
    GetWindowRect(pond.Hwnd(), &wr);
    ASSERT_EQ(460, wr.right - wr.left);
    ASSERT_EQ(373, wr.bottom - wr.top);
    EXPECT_FALSE(pond.WaitFor("window", 2000, 1).empty()) << "the resize is logged";

    // Fenwater's capture band on a 460 x 373 window: window-relative x 120..320, y 60..173.
    const int L = 120, T = 60, W = 200, H = 113;
    Shot before = Capture(pond.Hwnd(), L, T, W, H);
    int distractorPixels = 0;
    for (uint32_t p : before.px) distractorPixels += Near(p, 250, 210, 0, 30);
    EXPECT_GT(distractorPixels, 0) << "spots of the bobber colour are there before the cast";

    pond.Key('1');
    Event cast = pond.WaitFor("cast", 2000);
    ASSERT_FALSE(cast.empty());
    EXPECT_EQ("1", cast["n"]);
    Event bob = pond.WaitFor("bobber", 3000);
    ASSERT_FALSE(bob.empty());
    const int x = Int(bob, "x"), y = Int(bob, "y"), r = Int(bob, "r");
    EXPECT_EQ(wr.left + x, Int(bob, "sx"));
    EXPECT_EQ(wr.top + y, Int(bob, "sy"));
    EXPECT_GE(x - r - 2, L);
    EXPECT_LE(x + r + 2, L + W);
    EXPECT_GE(y - r - 2, T);
    EXPECT_LE(y + r + 2, T + H);
    EXPECT_GE(Int(bob, "tick") - Int(cast, "tick"), 200 - 20);

    // The bobber is drawn at the pond's next paint: look until it shows (a loaded machine may
    // take a while), then judge that picture.
    int onBobber = 0, onBobberBefore = 0, elsewhereNew = 0;
    const DWORD t0 = GetTickCount();
    do {
        Shot after = Capture(pond.Hwnd(), L, T, W, H);
        onBobber = onBobberBefore = elsewhereNew = 0;
        for (int yy = 0; yy < H; ++yy)
            for (int xx = 0; xx < W; ++xx) {
                bool onIt = std::hypot(double(L + xx - x), double(T + yy - y)) <= r + 3;
                bool now = Near(after.at(xx, yy), 250, 210, 0, 30), then = Near(before.at(xx, yy), 250, 210, 0, 30);
                if (onIt) { onBobber += now; onBobberBefore += then; }
                else elsewhereNew += now && !then;
            }
    } while (onBobber < int(0.6 * 3.14159 * r * r) && GetTickCount() - t0 < 10000 && (Sleep(20), true));
    EXPECT_GE(onBobber, int(0.6 * 3.14159 * r * r)) << "the bobber shows at the logged place";
    EXPECT_EQ(0, onBobberBefore);
    EXPECT_LT(elsewhereNew, 4) << "nothing else of that colour appeared";
}

// Records from the default device in 4096-byte buffers, as Fenwater does, and reports the peak
// of every buffer until `until` returns true or the time is up.
std::vector<int> RecordPeaks(DWORD maxMs, const std::function<bool()>& until) {
    std::vector<int> peaks;
    WAVEFORMATEX wfx{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
    HWAVEIN wi = nullptr;
    if (waveInOpen(&wi, WAVE_MAPPER, &wfx, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return peaks;
    std::vector<std::vector<char>> blocks(6, std::vector<char>(4096));
    std::vector<WAVEHDR> hdr(blocks.size());
    for (size_t i = 0; i < blocks.size(); ++i) {
        hdr[i] = WAVEHDR{};
        hdr[i].lpData = blocks[i].data();
        hdr[i].dwBufferLength = 4096;
        waveInPrepareHeader(wi, &hdr[i], sizeof(WAVEHDR));
        waveInAddBuffer(wi, &hdr[i], sizeof(WAVEHDR));
    }
    waveInStart(wi);
    DWORD t0 = GetTickCount();
    size_t next = 0;
    while (GetTickCount() - t0 < maxMs) {
        if (hdr[next].dwFlags & WHDR_DONE) {
            auto* s = reinterpret_cast<const int16_t*>(hdr[next].lpData);
            int peak = 0;
            for (DWORD i = 1; i < hdr[next].dwBytesRecorded / 2; ++i) peak = std::max(peak, std::abs(int(s[i])));
            peaks.push_back(peak);
            waveInUnprepareHeader(wi, &hdr[next], sizeof(WAVEHDR));
            hdr[next].dwFlags = 0;
            hdr[next].dwBytesRecorded = 0;
            waveInPrepareHeader(wi, &hdr[next], sizeof(WAVEHDR));
            waveInAddBuffer(wi, &hdr[next], sizeof(WAVEHDR));
            next = (next + 1) % hdr.size();
            if (until()) break;
        } else {
            Sleep(5);
        }
    }
    waveInReset(wi);
    for (auto& h : hdr) waveInUnprepareHeader(wi, &h, sizeof(WAVEHDR));
    waveInClose(wi);
    return peaks;
}

TEST(PondWin, SplashIsHeardOnTheDefaultRecordingDeviceAtTheConfiguredPeak) {
    Pond pond(L"--seed 3 --splash-amp 12000 --bg-amp 2000 --show-min-ms 100 --show-max-ms 100 "
              L"--bite-min-ms 1500 --bite-max-ms 1500");
    ASSERT_TRUE(pond.Ok());
    pond.ResizeLikeFenwater();
    int buffersAfterSplash = -1, quietPeak = 0;
    bool cast = false;
    std::vector<int> peaks = RecordPeaks(8000, [&] {
        if (!cast) {
            pond.Key('1');
            cast = true;
        }
        if (buffersAfterSplash < 0 && !pond.All("splash").empty()) buffersAfterSplash = 0;
        return buffersAfterSplash >= 0 && ++buffersAfterSplash > 14;  // ~1.3 s after the splash
    });
    ASSERT_FALSE(peaks.empty()) << "waveInOpen on the default device failed";
    ASSERT_GE(buffersAfterSplash, 0) << "no splash in the log";
    int loudest = 0;
    for (size_t i = 0; i < peaks.size(); ++i) {
        loudest = std::max(loudest, peaks[i]);
        if (i >= 3 && i + 16 < peaks.size()) quietPeak = std::max(quietPeak, peaks[i]);  // before the splash
    }
    std::printf("[ pond     ] recorded peaks: background %d, splash %d (configured 2000 / 12000)\n", quietPeak, loudest);
    EXPECT_NEAR(12000, loudest, 12000 * 0.15);
    EXPECT_GT(quietPeak, 500) << "the background sound plays";
    EXPECT_LT(quietPeak, 2600) << "the background stays below its given peak";
}

TEST(PondWin, ShiftRightClickOnTheBobberDuringTheBiteIsACatchAndAnythingElseAMiss) {
    // The bite comes late enough for the early click to be early on a loaded machine, and its
    // window stays open for as long as the four clicks in it may take there.
    Pond pond(L"--seed 5 --loot SHIFT+RIGHT --show-min-ms 100 --show-max-ms 100 --bite-min-ms 5000 "
              L"--bite-max-ms 5000 --bite-window-ms 60000");
    ASSERT_TRUE(pond.Ok());
    pond.ResizeLikeFenwater();
    pond.Key('1');
    Event bob = pond.WaitFor("bobber", 3000);
    ASSERT_FALSE(bob.empty());
    const int sx = Int(bob, "sx"), sy = Int(bob, "sy");

    ClickAt(pond, sx, sy, true, VK_SHIFT);  // before the splash: too early
    Event early = pond.WaitFor("miss", 2000, 0);
    ASSERT_FALSE(early.empty());
    EXPECT_EQ("early", early["reason"]);

    ASSERT_FALSE(pond.WaitFor("splash", 20000).empty());
    ClickAt(pond, sx, sy, true, 0);                 // right, but without SHIFT
    ClickAt(pond, sx, sy, false, VK_SHIFT);         // SHIFT, but the left button
    ClickAt(pond, sx + 30, sy, true, VK_SHIFT);     // beside the bobber
    ClickAt(pond, sx, sy, true, VK_SHIFT);          // the loot click
    Event caught = pond.WaitFor("catch", 10000);
    std::string missed;
    for (Event& m : pond.All("miss")) missed += " " + m["reason"];
    ASSERT_FALSE(caught.empty()) << "the pond's misses:" << missed;
    EXPECT_EQ("1", caught["n"]);

    std::vector<Event> misses = pond.All("miss"), clicks = pond.All("click");
    ASSERT_EQ(4u, misses.size());
    EXPECT_EQ("wrong_mods", misses[1]["reason"]);
    EXPECT_EQ("wrong_button", misses[2]["reason"]);
    EXPECT_EQ("off_bobber", misses[3]["reason"]);
    ASSERT_EQ(5u, clicks.size());
    Event& loot = clicks.back();
    EXPECT_EQ("right", loot["button"]);
    EXPECT_EQ("SHIFT", loot["mods"]);
    EXPECT_NEAR(Int(bob, "x"), Int(loot, "x"), 1);
    EXPECT_NEAR(Int(bob, "y"), Int(loot, "y"), 1);
    EXPECT_EQ(sx, Int(loot, "sx"));
    EXPECT_EQ("NONE", clicks[1]["mods"]);

    // The bobber is gone: no escape follows, and the next '1' casts from idle.
    Sleep(300);
    EXPECT_TRUE(pond.All("escape").empty());
    pond.Key('1');
    Event second = pond.WaitFor("cast", 2000, 1);
    EXPECT_EQ("idle", second["prev"]);
}

// ALT is not in the mouse message's flags; the pond reads it from the key state. Releasing ALT
// alone must not leave the pond stuck in its window menu either: the next cast still works.
TEST(PondWin, AltLeftLootIsRecognisedAndThePondKeepsRunning) {
    Pond pond(L"--seed 6 --loot ALT+LEFT --show-min-ms 100 --show-max-ms 100 --bite-min-ms 600 "
              L"--bite-max-ms 600 --bite-window-ms 4000");
    ASSERT_TRUE(pond.Ok());
    pond.ResizeLikeFenwater();
    pond.Key('1');
    Event bob = pond.WaitFor("bobber", 3000);
    ASSERT_FALSE(bob.empty());
    ASSERT_FALSE(pond.WaitFor("splash", 3000).empty());
    ClickAt(pond, Int(bob, "sx"), Int(bob, "sy"), false, VK_MENU);
    Event caught = pond.WaitFor("catch", 2000);
    EXPECT_FALSE(caught.empty()) << "click logged as: " << pond.WaitFor("click", 10)["mods"];
    EXPECT_EQ("ALT", pond.WaitFor("click", 10)["mods"]);
    pond.Key('1');
    EXPECT_FALSE(pond.WaitFor("bobber", 3000, 1).empty());
}

TEST(PondWin, BaitKeysAndClicksAreLoggedAndWmCloseEndsThePond) {
    Pond pond(L"--seed 8 --change-at-ms 1500");
    ASSERT_TRUE(pond.Ok());
    pond.ResizeLikeFenwater();
    RECT wr;
    GetWindowRect(pond.Hwnd(), &wr);
    pond.Key('2');
    pond.Key('0');
    EXPECT_EQ("open", pond.WaitFor("bait_panel", 2000)["state"]);
    ClickAt(pond, wr.left + 90, wr.top + 320, false, 0);   // the bait button
    ClickAt(pond, wr.left + 190, wr.top + 320, false, 0);  // the confirm button
    pond.Key('0');
    pond.Key('3');

    // The whole picture changes at the given time.
    Shot water = Capture(pond.Hwnd(), 120, 60, 200, 113);
    ASSERT_FALSE(pond.WaitFor("scene_change", 4000).empty());
    // The new picture shows from the pond's next paint on: look until it does.
    int differ = 0;
    const DWORD t0 = GetTickCount();
    do {
        Shot other = Capture(pond.Hwnd(), 120, 60, 200, 113);
        differ = 0;
        for (size_t i = 0; i < water.px.size(); ++i) {
            uint32_t o = other.px[i];
            differ += !Near(water.px[i], (o >> 16) & 255, (o >> 8) & 255, o & 255, 40);
        }
    } while (differ <= int(water.px.size() / 2) && GetTickCount() - t0 < 10000 && (Sleep(20), true));
    EXPECT_GT(differ, int(water.px.size() / 2));

    PostMessageW(pond.Hwnd(), WM_CLOSE, 0, 0);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pond.Process(), 5000));
    std::vector<std::string> keys, baits;
    for (auto& e : pond.Events()) {
        if (e["event"] == "key" && e["key"] != "other") keys.push_back(e["key"]);
        if (e["event"] == "bait_click") baits.push_back(e["which"]);
    }
    EXPECT_EQ((std::vector<std::string>{"2", "0", "0", "3"}), keys);
    EXPECT_EQ((std::vector<std::string>{"bait", "confirm"}), baits);
    EXPECT_TRUE(pond.All("miss").empty()) << "bait clicks are no loot misses";
    std::vector<Event> all = pond.Events();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ("close", all[all.size() - 2]["event"]);
    EXPECT_EQ("exit", all.back()["event"]);
}

}  // namespace
