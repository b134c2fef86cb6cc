// lightgame.exe: the lightest game window Fenwater could watch, to measure Fenwater's cost against.
// A game of this kind repaints its window every frame and plays a sound now and then; this one
// does exactly that and nothing more: every 30 ms the whole client area is painted again with
// plain GDI fills (water, the three still flowers, the bobber), and each bite is a splash
// through waveOut. Fishing works as in pond.exe: '1' casts, the bobber shows after a random wait,
// the splash comes after another, and the loot click on the bobber during the bite window is a
// catch. The log has pond.exe's format and events (start, ready, window, key, cast, bobber,
// splash, click, catch, miss, escape), so the tests' and benchmarks' readers of the pond's log
// read this one too.
//
// Options: pond.exe's (pond.exe --help); those about the picture's detail (--noise-amp, --fps,
// --black-dc, --neighbour..., --change-...) and the background sound (--bg-amp) are accepted and
// have no effect: a splash now and then is the sound of the lightest game. Two options of its own:
//   --title TEXT      the window title (default 魔兽世界, the game's, so that "查找魔兽" finds it)
//   --frame-ms N      the repaint period (default 30)
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/pond/pond_scene.h"

namespace {

// The class name that RegisterClassExW records and CreateWindowExW looks up; the two calls must
// use the same name.
constexpr wchar_t kClass[] = L"FenwaterLightGameWindow";
// WndProc runs a frame only for WM_TIMER with this id, and WM_DESTROY stops the timer with the
// same id.
constexpr UINT_PTR kFrameTimer = 1;

std::wstring Widen(const std::string& s) {
    // Passing a zero length to MultiByteToWideChar is an error, so an empty input returns an empty
    // string before either call.
    if (s.empty()) return {};
    // The first call, with no buffer, returns the UTF-16 length; the explicit byte count means no
    // terminator is included.
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}
std::string Narrow(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    // With -1 the reported size counts the terminating null, so L"ab" gives n=3 and a 2-byte
    // string; a failed call (n=0) gives an empty string.
    std::string s(n > 0 ? size_t(n - 1) : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

// A cast moves Idle to Waiting; the bobber's appearance moves it to Shown, the splash to Biting,
// and a catch or escape back to Idle.
enum class Phase { Idle, Waiting, Shown, Biting };
const char* PhaseName(Phase p) {
    switch (p) {
        case Phase::Idle: return "idle";
        case Phase::Waiting: return "waiting";
        case Phase::Shown: return "shown";
        case Phase::Biting: return "biting";
    }
    return "?";
}

struct Game {
    pond::Options opt;
    pond::Rng rng{1};
    std::wstring title = L"\u9b54\u517d\u4e16\u754c";  // 魔兽世界
    UINT frameMs = 30;
    // INVALID_HANDLE_VALUE means no log was requested, and Event then writes nothing.
    HANDLE log = INVALID_HANDLE_VALUE;
    HWND hwnd = nullptr;
    HWAVEOUT out = nullptr;
    // hdr.lpData points into pcm, so pcm is replaced only after Splash has reset the device and
    // unprepared the header.
    WAVEHDR hdr{};
    std::vector<int16_t> pcm;
    HBRUSH water = nullptr, pad = nullptr, bobberBrush = nullptr;

    // winRect is in screen coordinates, clientOrg is the client area's offset inside the window,
    // and UpdateGeometry compares both with fresh values to detect moves and resizes.
    RECT winRect{};
    POINT clientOrg{};
    int clientW = 0, clientH = 0;
    pond::Rect areaClient{0, 0, 0, 0};
    std::vector<pond::Spot> distractors;

    Phase phase = Phase::Idle;
    int castNo = 0;
    // These are GetTickCount values; Tick compares them by signed difference, so the order
    // survives the counter's wrap.
    DWORD showTick = 0, biteTick = 0, windowEnd = 0, splashTick = 0, landedTick = 0;
    pond::Spot bobber{0, 0};
};
// This stays null until just before CreateWindowExW; WndProc sends everything to DefWindowProcW
// until hwnd is also set.
Game* g_game = nullptr;

// One line "tick=<GetTickCount> event=<name> <fields>", written at once so a reader can follow.
void Event(Game& g, const char* name, const char* fmt = "", ...) {
    if (g.log == INVALID_HANDLE_VALUE) return;
    char fields[256];
    va_list ap;
    va_start(ap, fmt);
    // The caller's fields are cut to 255 characters.
    vsnprintf(fields, sizeof fields, fmt, ap);
    va_end(ap);
    char line[400];
    int n = snprintf(line, sizeof line, "tick=%lu event=%s%s%s\n", static_cast<unsigned long>(GetTickCount()), name,
                     fields[0] ? " " : "", fields);
    if (n < 0) return;
    // snprintf returns the length it would have written, so a 450-character line is clamped to the
    // 399 characters actually in the buffer.
    if (n >= int(sizeof line)) n = int(sizeof line) - 1;
    DWORD written = 0;
    WriteFile(g.log, line, DWORD(n), &written, nullptr);
}

void UpdateGeometry(Game& g) {
    RECT wr, cr;
    GetWindowRect(g.hwnd, &wr);
    GetClientRect(g.hwnd, &cr);
    POINT org{0, 0};
    ClientToScreen(g.hwnd, &org);
    const bool sized = (wr.right - wr.left) != (g.winRect.right - g.winRect.left) ||
                       (wr.bottom - wr.top) != (g.winRect.bottom - g.winRect.top) || cr.right != g.clientW ||
                       cr.bottom != g.clientH;
    const bool moved = wr.left != g.winRect.left || wr.top != g.winRect.top;
    // WM_MOVE and WM_SIZE can both arrive for one change; the second finds nothing new and logs
    // nothing.
    if (!sized && !moved) return;
    g.winRect = wr;
    // A border of 8 and a title bar of 31 pixels give an offset of (8, 31).
    g.clientOrg = {org.x - wr.left, org.y - wr.top};
    g.clientW = cr.right;
    g.clientH = cr.bottom;
    // The area is computed from the outer window size, shifted into client coordinates and clipped
    // to the client; an area edge at a.l=100 with ox=8 becomes 92.
    const pond::Rect a = pond::FishingArea(wr.right - wr.left, wr.bottom - wr.top);
    const int ox = int(g.clientOrg.x), oy = int(g.clientOrg.y);
    g.areaClient = {std::max(0, a.l - ox), std::max(0, a.t - oy), std::min(g.clientW, a.r - ox),
                    std::min(g.clientH, a.b - oy)};
    // The flowers are placed again only when the size changes, so a move keeps them where they
    // are.
    if (sized) g.distractors = pond::PlaceDistractors(g.areaClient, g.opt.distractors, g.opt.seed);
    Event(g, "window", "x=%ld y=%ld w=%ld h=%ld client_x=%ld client_y=%ld", wr.left, wr.top, wr.right - wr.left,
          wr.bottom - wr.top, g.clientOrg.x, g.clientOrg.y);
}

void FillDisc(HDC dc, HBRUSH b, int cx, int cy, int r) {
    // This fills a square, not a circle. FillRect excludes the right and bottom edges, so r=5 at
    // (10,10) covers 11 pixels per side, from 5 to 15.
    const RECT rc{cx - r, cy - r, cx + r + 1, cy + r + 1};
    FillRect(dc, &rc, b);
}

// The whole client area, plain fills only: water, the flowers, the bobber (down by a few pixels
// while it bites, so the picture moves as a game's would).
void Paint(Game& g, HDC dc) {
    const RECT all{0, 0, g.clientW, g.clientH};
    // WM_ERASEBKGND is suppressed, so this fill is the only background painting.
    FillRect(dc, &all, g.water);
    for (const pond::Spot& s : g.distractors) FillDisc(dc, g.pad, s.x, s.y, g.opt.radius);
    if (g.phase == Phase::Shown || g.phase == Phase::Biting) {
        const DWORD now = GetTickCount();
        // Before the splash, BobberDy gets -1 in place of the time since the splash.
        const int dy = pond::BobberDy(now - g.landedTick, g.phase == Phase::Biting ? int(now - g.splashTick) : -1);
        FillDisc(dc, g.bobberBrush, g.bobber.x, g.bobber.y + dy, g.opt.radius);
    }
}

// Only the phase is reset; the old ticks remain, but Tick tests the phase before any tick.
void EndCast(Game& g) { g.phase = Phase::Idle; }

void Cast(Game& g) {
    const Phase prev = g.phase;
    // Casting in any phase restarts the cast, and the phase that was cut short is logged as prev.
    if (prev != Phase::Idle) EndCast(g);
    ++g.castNo;
    const DWORD now = GetTickCount();
    g.showTick = now + DWORD(g.rng.range(g.opt.showMinMs, g.opt.showMaxMs));
    // The bite comes at least 200 ms after the show. A show at now+1500 and a drawn bite at
    // now+1000 give a bite at now+1700.
    g.biteTick = std::max(now + DWORD(g.rng.range(g.opt.biteMinMs, g.opt.biteMaxMs)), g.showTick + 200);
    g.phase = Phase::Waiting;
    Event(g, "cast", "n=%d prev=%s", g.castNo, PhaseName(prev));
}

void Splash(Game& g) {
    g.phase = Phase::Biting;
    if (g.out) {
        // The previous splash is over long before (a cast takes seconds); reset all the same.
        waveOutReset(g.out);
        // The header must be unprepared before its buffer is replaced, or waveOut would keep the
        // old buffer.
        if (g.hdr.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(g.out, &g.hdr, sizeof g.hdr);
        g.pcm = pond::MakeSplash(g.opt.splashAmp, g.opt.splashMs, g.rng);
        // Zeroing the header clears the flags left by the previous write.
        g.hdr = WAVEHDR{};
        g.hdr.lpData = reinterpret_cast<LPSTR>(g.pcm.data());
        g.hdr.dwBufferLength = DWORD(g.pcm.size() * sizeof(int16_t));
        MMRESULT r = waveOutPrepareHeader(g.out, &g.hdr, sizeof g.hdr);
        if (r == MMSYSERR_NOERROR) r = waveOutWrite(g.out, &g.hdr, sizeof g.hdr);
        // An audio failure is only logged; the cast still enters Biting on time.
        if (r != MMSYSERR_NOERROR) Event(g, "audio_error", "call=waveOutWrite code=%u", r);
    }
    g.splashTick = GetTickCount();
    g.windowEnd = g.splashTick + DWORD(g.opt.biteWindowMs);
    Event(g, "splash", "n=%d amp=%d ms=%d", g.castNo, g.opt.splashAmp, g.opt.splashMs);
}

// The game's clock, once a frame.
void Tick(Game& g) {
    const DWORD now = GetTickCount();
    // The cast to int32_t keeps this right across the wrap: with now=0x10 and showTick=0xFFFFFFF0
    // the difference is 32, so the bobber is due.
    if (g.phase == Phase::Waiting && int32_t(now - g.showTick) >= 0) {
        // The bobber is placed when it appears, inside the current area and clear of the flowers.
        g.bobber = pond::PlaceBobber(g.areaClient, g.opt.radius, g.distractors, g.rng);
        g.landedTick = now;
        g.phase = Phase::Shown;
        const int wx = g.bobber.x + g.clientOrg.x, wy = g.bobber.y + g.clientOrg.y;
        // x and y are window-relative, and sx and sy are screen coordinates.
        Event(g, "bobber", "n=%d x=%d y=%d sx=%ld sy=%ld r=%d", g.castNo, wx, wy, g.winRect.left + wx,
              g.winRect.top + wy, g.opt.radius);
    }
    // The three checks run in order, so one late tick can take a cast through more than one phase.
    if (g.phase == Phase::Shown && int32_t(now - g.biteTick) >= 0) Splash(g);
    if (g.phase == Phase::Biting && int32_t(now - g.windowEnd) >= 0) {
        Event(g, "escape", "n=%d", g.castNo);
        EndCast(g);
    }
}

std::string ModsText(WPARAM wp) {
    std::string m;
    if (wp & MK_SHIFT) m += "SHIFT";
    if (wp & MK_CONTROL) m += m.empty() ? "CTRL" : "+CTRL";
    // Mouse messages carry no ALT flag in wParam, so ALT is read from the key state.
    if (GetKeyState(VK_MENU) & 0x8000) m += m.empty() ? "ALT" : "+ALT";
    // Modifiers are joined with '+', for example SHIFT+CTRL.
    return m.empty() ? "NONE" : m;
}

void Click(Game& g, int button, WPARAM wp, LPARAM lp) {
    static const char* names[] = {"left", "right", "middle"};
    // The short casts keep negative coordinates negative.
    const int cx = short(LOWORD(lp)), cy = short(HIWORD(lp));
    const int wx = cx + g.clientOrg.x, wy = cy + g.clientOrg.y;
    const std::string mods = ModsText(wp);
    Event(g, "click", "button=%s mods=%s x=%d y=%d sx=%ld sy=%ld", names[button], mods.c_str(), wx, wy,
          g.winRect.left + wx, g.winRect.top + wy);
    const bool shift = (wp & MK_SHIFT) != 0, ctrl = (wp & MK_CONTROL) != 0,
               alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    // The modifiers must be exactly the loot modifier: with lootMod=1, holding SHIFT and CTRL
    // fails on CTRL, and lootMod=0 means none may be held.
    const bool modsOk = shift == (g.opt.lootMod == 1) && ctrl == (g.opt.lootMod == 2) && alt == (g.opt.lootMod == 3);
    const bool out = g.phase == Phase::Shown || g.phase == Phase::Biting;
    // A distance of -1.0 is logged when no bobber is out.
    const double dist = out ? std::hypot(double(cx - g.bobber.x), double(cy - g.bobber.y)) : -1.0;
    // The first failing test gives the reason. With radius 6 and tolerance 4, a distance of 10.0
    // catches and 10.1 is off_bobber.
    const char* reason = !out                           ? "no_bobber"
                         : g.phase != Phase::Biting     ? "early"
                         : button != g.opt.lootButton   ? "wrong_button"
                         : !modsOk                      ? "wrong_mods"
                         : dist > g.opt.radius + g.opt.hitTolerance ? "off_bobber"
                                                                    : nullptr;
    if (reason) {
        Event(g, "miss", "n=%d reason=%s dist=%.1f", g.castNo, reason, dist);
        return;
    }
    Event(g, "catch", "n=%d dist=%.1f", g.castNo, dist);
    // Only a catch ends the cast; a miss leaves the bite running until the window closes.
    EndCast(g);
}

void Key(Game& g, WPARAM vk) {
    char name[8] = "other";
    // Digits and letters are logged as themselves, and every other key as "other".
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) { name[0] = char(vk); name[1] = 0; }
    Event(g, "key", "key=%s vk=0x%02X", name, unsigned(vk));
    if (vk == '1') Cast(g);
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Game* g = g_game;
    // Messages sent during CreateWindowExW take this path, which is why wWinMain calls
    // UpdateGeometry itself afterwards.
    if (!g || !g->hwnd) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
        case WM_SIZE:
        case WM_MOVE:
            UpdateGeometry(*g);
            return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            Paint(*g, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_TIMER:
            if (wp == kFrameTimer) {
                Tick(*g);
                // Invalidating without erasing relies on Paint covering the whole client area
                // every frame.
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            Key(*g, wp);
            // WM_SYSKEYDOWN still reaches DefWindowProcW, so system keys such as Alt+F4 keep
            // working.
            return msg == WM_SYSKEYDOWN ? DefWindowProcW(hwnd, msg, wp, lp) : 0;
        case WM_LBUTTONDOWN: Click(*g, 0, wp, lp); return 0;
        case WM_RBUTTONDOWN: Click(*g, 1, wp, lp); return 0;
        case WM_MBUTTONDOWN: Click(*g, 2, wp, lp); return 0;
        case WM_SYSCOMMAND:
            if ((wp & 0xFFF0) == SC_KEYMENU) return 0;  // ALT alone would open the window menu
            break;
        case WM_CLOSE:
            Event(*g, "close");
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            KillTimer(hwnd, kFrameTimer);
            if (g->out) {
                // waveOutReset returns the queued header, so it can be unprepared before the
                // device closes.
                waveOutReset(g->out);
                if (g->hdr.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(g->out, &g->hdr, sizeof g->hdr);
                waveOutClose(g->out);
                g->out = nullptr;
            }
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void Fail(const std::string& msg) {
    const std::string line = "lightgame.exe: " + msg + "\n";
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD n;
    if (err && err != INVALID_HANDLE_VALUE) WriteFile(err, line.data(), DWORD(line.size()), &n, nullptr);
    // The message box also shows the error when the process has no stderr.
    MessageBoxW(nullptr, Widen(line).c_str(), L"lightgame.exe", MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int show) {
    // Being DPI aware keeps window and click coordinates in physical pixels, matching what the log
    // reports.
    SetProcessDPIAware();
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    static Game game;
    Game& g = game;
    std::vector<std::string> args;
    // --title and --frame-ms are consumed here, and every other argument goes to ParseOptions as
    // UTF-8. A --title with no value that follows also falls through to ParseOptions.
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        if (a == L"--title" && i + 1 < argc) { g.title = argv[++i]; continue; }
        if (a == L"--frame-ms" && i + 1 < argc) {
            const int ms = _wtoi(argv[++i]);
            if (ms < 1 || ms > 1000) { Fail("bad value for --frame-ms (1..1000)"); return 2; }
            g.frameMs = UINT(ms);
            continue;
        }
        args.push_back(Narrow(argv[i]));
    }
    LocalFree(argv);
    const std::string err = pond::ParseOptions(args, &g.opt);
    if (!err.empty()) { Fail(err); return 2; }
    if (g.opt.help) {
        MessageBoxW(nullptr,
                    L"lightgame.exe: the lightest game window, for measuring Fenwater against.\n"
                    L"pond.exe's options (pond.exe --help), plus --title TEXT and --frame-ms N (30).",
                    L"lightgame.exe --help", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // Without a given seed the tick count is used; the start event records it so a run can be
    // repeated.
    if (!g.opt.seedGiven) g.opt.seed = GetTickCount();
    g.rng = pond::Rng(g.opt.seed);
    if (!g.opt.logPath.empty()) {
        // CREATE_ALWAYS truncates an existing log, and the share flags let readers open the file
        // while it is being written.
        g.log = CreateFileW(Widen(g.opt.logPath).c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (g.log == INVALID_HANDLE_VALUE) { Fail("cannot write the log file " + g.opt.logPath); return 2; }
    }
    // The pond's water and bobber colours, so the sample settings find the bobber here too.
    g.water = CreateSolidBrush(RGB(40, 120, 125));
    g.pad = CreateSolidBrush(RGB(g.opt.colour.r, g.opt.colour.g, g.opt.colour.b));
    g.bobberBrush = CreateSolidBrush(RGB(g.opt.colour.r, g.opt.colour.g, g.opt.colour.b));

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.lpszClassName = kClass;
    if (!RegisterClassExW(&wc)) { Fail("cannot register the window class"); return 1; }
    // This must be set before CreateWindowExW so that WndProc can find the game once hwnd is set.
    g_game = &g;
    HWND hwnd = CreateWindowExW(0, kClass, g.title.c_str(), WS_OVERLAPPEDWINDOW, g.opt.x, g.opt.y, g.opt.w, g.opt.h,
                                nullptr, nullptr, inst, nullptr);
    if (!hwnd) { Fail("cannot create the window"); return 1; }
    g.hwnd = hwnd;
    Event(g, "start", "seed=%u pid=%lu hwnd=0x%llX colour=%d,%d,%d loot=%s", g.opt.seed, GetCurrentProcessId(),
          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)), g.opt.colour.r, g.opt.colour.g,
          g.opt.colour.b, pond::LootName(g.opt.lootMod, g.opt.lootButton).c_str());
    // winRect starts at zero, so this first call always counts as sized: it places the flowers and
    // logs the window.
    UpdateGeometry(g);

    WAVEFORMATEX wfx{};
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = 1;
    wfx.nSamplesPerSec = pond::kRate;
    wfx.wBitsPerSample = 16;
    // Mono 16-bit audio takes 2 bytes per sample frame, so the byte rate is kRate * 2.
    wfx.nBlockAlign = 2;
    wfx.nAvgBytesPerSec = pond::kRate * 2;
    // If opening fails, out stays null and every splash is silent.
    const MMRESULT r = waveOutOpen(&g.out, WAVE_MAPPER, &wfx, 0, 0, CALLBACK_NULL);
    if (r != MMSYSERR_NOERROR) {
        g.out = nullptr;
        Event(g, "audio_error", "call=waveOutOpen code=%u", r);
    }

    SetTimer(hwnd, kFrameTimer, g.frameMs, nullptr);
    // A hidden start is overridden, so the window is always shown.
    ShowWindow(hwnd, show == SW_HIDE ? SW_SHOWNORMAL : show);
    UpdateWindow(hwnd);
    // Flushing GDI makes the first frame drawn before the ready event is logged.
    GdiFlush();
    Event(g, "ready");

    MSG m;
    // GetMessageW returns -1 on error, so testing for > 0 ends the loop on both error and WM_QUIT.
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    Event(g, "exit");
    // g_game is cleared before the brushes are deleted, so no late message can paint with them.
    g_game = nullptr;
    DeleteObject(g.water);
    DeleteObject(g.pad);
    DeleteObject(g.bobberBrush);
    if (g.log != INVALID_HANDLE_VALUE) CloseHandle(g.log);
    return 0;
}
