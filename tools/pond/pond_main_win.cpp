// pond.exe: a stand-in for the game client, so Fenwater can be tried and tested without the game.
// It plays the game's part only as far as Fenwater can see, hear and touch it: a window titled
// "魔兽世界" showing water, a bobber after the cast key '1', a splash through waveOut after a
// random wait, and a bite window in which the configured loot click on the bobber is a catch.
// Every event goes to a log file with its tick, one "tick=.. event=.. key=value .." line each,
// written straight through so a test can read it while the pond runs. Options: see UsageText()
// in pond_scene.h, or run "pond.exe --help".
//
// Log events (fields in this order; x/y window-relative = from the top-left corner of the whole
// window as GetWindowRect gives it, sx/sy screen pixels):
//   start      seed pid hwnd colour loot         (window created, not yet shown)
//   ready                                        (window shown and painted: wait for this one)
//   window     x y w h client_x client_y         (outer rect on screen; client origin, window-relative)
//   key        key vk wnd via aim own            (WM_KEYDOWN; key is the character or "other"; see below)
//   cast       n prev bite rest                  (prev: idle|waiting|shown|biting; the bite and rest
//                                                 style of this cast's bobber, see --bite-style)
//   bobber     n x y sx sy r
//   splash     n amp ms                          (tick taken right after waveOutWrite)
//   click      button mods x y sx sy wnd via aim own  (button left|right|middle; mods NONE or SHIFT+CTRL+ALT)
//   catch      n dist
//   miss       n reason dist                     (reason: no_bobber|early|wrong_button|wrong_mods|off_bobber)
//   escape     n                                 (bite window over without a catch)
//   bait_panel state                             (open|closed, toggled by '0')
//   bait_click which                             (bait|confirm|none, left clicks while the panel is open)
//   scene_change reason                          (time|casts)
//   neighbour_bobber k x y sx sy r bite rest     (--neighbour: the other angler's bobber k landed)
//   neighbour_splash k amp ms                    (its bite: a splash and the plunge)
//   neighbour_gone k                             (it was taken out of the water)
//   neighbour_click k button mods dist biting    (a click that hit it; biting 1 while its bite is on;
//                                                 logged after the click line, before any miss/catch)
//   audio_error call code
//   (key and click: wnd is this pond's window, the one that received it; via "message" for a
//    message sent to the window (it cannot miss), "input" for a keyboard or mouse event of the
//    desktop, which lands in whichever window has the focus or lies under the cursor. For those,
//    aim is the event's extra information: Fenwater puts there the game window it meant the
//    input for, and own is 1 when that is this window, 0 when the input was meant for another
//    client's window, -1 when the sender said nothing (aim=0x0).)
//   close                                        (WM_CLOSE)
//   exit
#include <windows.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/pond/pond_scene.h"

namespace {

constexpr wchar_t kTitle[] = L"\u9b54\u517d\u4e16\u754c";  // 魔兽世界
constexpr wchar_t kClass[] = L"FenwaterPondWindow";
constexpr UINT_PTR kLogicTimer = 1, kFrameTimer = 2;
constexpr UINT kLogicPeriodMs = 10;

std::wstring Widen(const std::string& s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), w.data(), n);
    return w;
}
std::string Narrow(const wchar_t* w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

// ------------------------------------------------------------------ the event log
class EventLog {
public:
    EventLog() = default;
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;
    ~EventLog() { if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_); }
    bool Open(const std::wstring& path) {
        // Shared for reading and writing, so a test can follow the file while we append.
        h_ = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        return h_ != INVALID_HANDLE_VALUE;
    }
    // One line: "tick=<GetTickCount> event=<name> <fields>". Written at once, unbuffered.
    void Event(const char* name, const char* fmt = "", ...) {
        if (h_ == INVALID_HANDLE_VALUE) return;
        char fields[512];
        va_list ap;
        va_start(ap, fmt);
        vsnprintf(fields, sizeof fields, fmt, ap);
        va_end(ap);
        char line[640];
        int n = snprintf(line, sizeof line, "tick=%lu event=%s%s%s\n", static_cast<unsigned long>(GetTickCount()),
                         name, fields[0] ? " " : "", fields);
        if (n < 0) return;
        if (n >= int(sizeof line)) n = int(sizeof line) - 1;
        DWORD written = 0;
        WriteFile(h_, line, DWORD(n), &written, nullptr);
    }
private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

// ------------------------------------------------------------------ sound output
class WaveOut {
public:
    WaveOut() = default;
    WaveOut(const WaveOut&) = delete;
    WaveOut& operator=(const WaveOut&) = delete;
    ~WaveOut() { Close(); }

    // Opens the default output for 22050 Hz mono 16-bit; notify != 0 sends MM_WOM_DONE there.
    MMRESULT Open(HWND notify) {
        WAVEFORMATEX wfx{};
        wfx.wFormatTag = WAVE_FORMAT_PCM;
        wfx.nChannels = 1;
        wfx.nSamplesPerSec = pond::kRate;
        wfx.wBitsPerSample = 16;
        wfx.nBlockAlign = 2;
        wfx.nAvgBytesPerSec = pond::kRate * 2;
        return waveOutOpen(&h_, WAVE_MAPPER, &wfx, reinterpret_cast<DWORD_PTR>(notify), 0,
                           notify ? CALLBACK_WINDOW : CALLBACK_NULL);
    }
    bool IsOpen() const { return h_ != nullptr; }
    HWAVEOUT Handle() const { return h_; }

    // Plays samples at once, cutting off whatever this device still plays.
    MMRESULT PlayNow(std::vector<int16_t> pcm) {
        if (!h_) return MMSYSERR_INVALHANDLE;
        waveOutReset(h_);
        ReleaseBlocks();
        blocks_.push_back(std::make_unique<Block>());
        return Queue(*blocks_.back(), std::move(pcm));
    }
    // Queues a block that the owner re-queues on MM_WOM_DONE (the background loop).
    MMRESULT QueueLoopBlock(std::vector<int16_t> pcm) {
        blocks_.push_back(std::make_unique<Block>());
        return Queue(*blocks_.back(), std::move(pcm));
    }
    void Requeue(WAVEHDR* hdr) {
        if (h_ && !closing_) waveOutWrite(h_, hdr, sizeof(WAVEHDR));
    }
    void Close() {
        if (!h_) return;
        closing_ = true;
        waveOutReset(h_);
        ReleaseBlocks();
        waveOutClose(h_);
        h_ = nullptr;
    }

private:
    struct Block { WAVEHDR hdr{}; std::vector<int16_t> pcm; };
    MMRESULT Queue(Block& b, std::vector<int16_t> pcm) {
        b.pcm = std::move(pcm);
        b.hdr = WAVEHDR{};
        b.hdr.lpData = reinterpret_cast<LPSTR>(b.pcm.data());
        b.hdr.dwBufferLength = DWORD(b.pcm.size() * sizeof(int16_t));
        MMRESULT r = waveOutPrepareHeader(h_, &b.hdr, sizeof(WAVEHDR));
        if (r == MMSYSERR_NOERROR) r = waveOutWrite(h_, &b.hdr, sizeof(WAVEHDR));
        return r;
    }
    void ReleaseBlocks() {
        for (auto& b : blocks_)
            if (b->hdr.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(h_, &b->hdr, sizeof(WAVEHDR));
        blocks_.clear();
    }
    HWAVEOUT h_ = nullptr;
    bool closing_ = false;
    std::vector<std::unique_ptr<Block>> blocks_;
};

// ------------------------------------------------------------------ back buffer
class BackBuffer {
public:
    BackBuffer() = default;
    BackBuffer(const BackBuffer&) = delete;
    BackBuffer& operator=(const BackBuffer&) = delete;
    ~BackBuffer() { Reset(); }
    bool Resize(int w, int h) {
        Reset();
        if (w <= 0 || h <= 0) return false;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;  // top-down, like the renderer's rows
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bmp_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        if (!bmp_) { Reset(); return false; }
        old_ = SelectObject(dc_, bmp_);
        w_ = w; h_ = h;
        return true;
    }
    void Reset() {
        if (dc_ && old_) SelectObject(dc_, old_);
        if (bmp_) DeleteObject(bmp_);
        if (dc_) DeleteDC(dc_);
        dc_ = nullptr; bmp_ = nullptr; old_ = nullptr; bits_ = nullptr; w_ = h_ = 0;
    }
    HDC Dc() const { return dc_; }
    uint32_t* Bits() const { return bits_; }
    int W() const { return w_; }
    int H() const { return h_; }
private:
    HDC dc_ = nullptr;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
    int w_ = 0, h_ = 0;
};

// ------------------------------------------------------------------ the pond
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

struct Pond {
    pond::Options opt;
    pond::Rng rng{1};
    EventLog log;
    HWND hwnd = nullptr;
    // With --black-dc: the visible window that shows the picture over the hidden hwnd.
    HWND surface = nullptr;
    BackBuffer back;
    WaveOut splashOut, bgOut, neighbourOut;

    DWORD startTick = 0;
    uint32_t frameNo = 0;
    // geometry (refreshed on every size or move)
    RECT winRect{};
    POINT clientOrg{};       // client origin, window-relative
    int clientW = 0, clientH = 0;
    pond::Rect areaClient{0, 0, 0, 0};
    std::vector<pond::Spot> distractors;

    // the cast in progress
    Phase phase = Phase::Idle;
    int castNo = 0;
    DWORD castTick = 0, showTick = 0, biteTick = 0, windowEnd = 0, landedTick = 0, splashTick = 0;
    pond::Spot bobber{0, 0};
    pond::BiteStyle biteStyle = pond::BiteStyle::Plunge;
    pond::RestStyle restStyle = pond::RestStyle::Rock1;

    bool changed = false;
    bool baitPanel = false;

    // The other angler (--neighbour): idle until nextTick, then a bobber out until its splash,
    // then biting until goneTick.
    enum class Other { Idle, Out, Biting } other = Other::Idle;
    int otherNo = 0;
    DWORD otherNext = 0, otherLanded = 0, otherBite = 0, otherSplash = 0, otherGone = 0;
    pond::Spot otherAt{0, 0};
    pond::BiteStyle otherBiteStyle = pond::BiteStyle::Plunge;
    pond::RestStyle otherRestStyle = pond::RestStyle::Rock1;
};

// The styles of a new bobber: the ones chosen for the run, or one drawn at random for it.
void PickStyles(Pond& p, pond::BiteStyle* bite, pond::RestStyle* rest) {
    *bite = pond::BiteStyle(p.opt.biteStyle == pond::kStyleRandom ? p.rng.range(0, pond::kBiteStyles - 1)
                                                                   : p.opt.biteStyle);
    *rest = pond::RestStyle(p.opt.restStyle == pond::kStyleRandom ? p.rng.range(0, pond::kRestStyles - 1)
                                                                   : p.opt.restStyle);
}

Pond* g_pond = nullptr;

// The window the picture is shown in.
HWND Shown(const Pond& p) { return p.surface ? p.surface : p.hwnd; }

void UpdateGeometry(Pond& p) {
    RECT wr, cr;
    GetWindowRect(p.hwnd, &wr);
    // The surface follows the hidden game window to the pixel, so window-relative and screen
    // coordinates are the same for both.
    if (p.surface) {
        RECT sr;
        GetWindowRect(p.surface, &sr);
        if (!EqualRect(&sr, &wr))
            SetWindowPos(p.surface, nullptr, wr.left, wr.top, wr.right - wr.left, wr.bottom - wr.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
    }
    GetClientRect(p.hwnd, &cr);
    POINT org{0, 0};
    ClientToScreen(p.hwnd, &org);
    bool sized = (wr.right - wr.left) != (p.winRect.right - p.winRect.left) ||
                 (wr.bottom - wr.top) != (p.winRect.bottom - p.winRect.top) || cr.right != p.clientW ||
                 cr.bottom != p.clientH;
    bool moved = wr.left != p.winRect.left || wr.top != p.winRect.top;
    if (!sized && !moved) return;
    p.winRect = wr;
    p.clientOrg = {org.x - wr.left, org.y - wr.top};
    p.clientW = cr.right;
    p.clientH = cr.bottom;
    pond::Rect a = pond::FishingArea(wr.right - wr.left, wr.bottom - wr.top);
    const int ox = int(p.clientOrg.x), oy = int(p.clientOrg.y);
    p.areaClient = {std::max(0, a.l - ox), std::max(0, a.t - oy), std::min(p.clientW, a.r - ox),
                    std::min(p.clientH, a.b - oy)};
    if (sized) {
        p.back.Resize(p.clientW, p.clientH);
        p.distractors = pond::PlaceDistractors(p.areaClient, p.opt.distractors, p.opt.seed);
    }
    p.log.Event("window", "x=%ld y=%ld w=%ld h=%ld client_x=%ld client_y=%ld", wr.left, wr.top,
                wr.right - wr.left, wr.bottom - wr.top, p.clientOrg.x, p.clientOrg.y);
}

pond::Rect ButtonRect(const Pond& p, int wx, int wy) {
    int cx = wx - p.clientOrg.x, cy = wy - p.clientOrg.y;
    return {cx - 32, cy - 13, cx + 32, cy + 13};
}

void Render(Pond& p) {
    if (!p.back.Bits()) return;
    DWORD now = GetTickCount();
    pond::Frame f;
    f.w = p.back.W();
    f.h = p.back.H();
    f.tMs = now - p.startTick;
    f.frameNo = ++p.frameNo;
    f.noiseAmp = p.opt.noiseAmp;
    f.colour = p.opt.colour;
    f.changed = p.changed;
    f.distractors = p.distractors;
    f.radius = p.opt.radius;
    if (p.phase == Phase::Shown || p.phase == Phase::Biting) {
        f.bobber = true;
        f.bobberAt = p.bobber;
        f.ringMs = now - p.landedTick;
        if (p.phase == Phase::Biting) f.splashMs = int(now - p.splashTick);
        const pond::Pose pose = pond::BobberPose(p.biteStyle, p.restStyle, now - p.landedTick, f.splashMs, p.castNo);
        f.bobDx = pose.dx;
        f.bobDy = pose.dy;
        f.bobUnder = pose.under;
    }
    if (p.other != Pond::Other::Idle) {
        f.neighbour = true;
        f.neighbourAt = p.otherAt;
        f.neighbourRingMs = now - p.otherLanded;
        if (p.other == Pond::Other::Biting) f.neighbourSplashMs = int(now - p.otherSplash);
        const pond::Pose pose = pond::BobberPose(p.otherBiteStyle, p.otherRestStyle, now - p.otherLanded,
                                                 f.neighbourSplashMs, 7919u * p.otherNo + 1);
        f.neighbourDx = pose.dx;
        f.neighbourDy = pose.dy;
        f.neighbourUnder = pose.under;
    }
    f.baitPanel = p.baitPanel;
    f.baitBtn = ButtonRect(p, p.opt.baitX, p.opt.baitY);
    f.confirmBtn = ButtonRect(p, p.opt.confirmX, p.opt.confirmY);
    pond::RenderFrame(p.back.Bits(), f);
    if (p.baitPanel && !p.changed) {
        SetBkMode(p.back.Dc(), TRANSPARENT);
        SetTextColor(p.back.Dc(), RGB(250, 240, 210));
        RECT b{f.baitBtn.l, f.baitBtn.t, f.baitBtn.r, f.baitBtn.b};
        DrawTextW(p.back.Dc(), L"\u9c7c\u9975", -1, &b, DT_CENTER | DT_VCENTER | DT_SINGLELINE);  // 鱼饵
        RECT c{f.confirmBtn.l, f.confirmBtn.t, f.confirmBtn.r, f.confirmBtn.b};
        DrawTextW(p.back.Dc(), L"\u786e\u5b9a", -1, &c, DT_CENTER | DT_VCENTER | DT_SINGLELINE);  // 确定
    }
    GdiFlush();
}

void Present(Pond& p) {
    Render(p);
    InvalidateRect(Shown(p), nullptr, FALSE);
}

void ChangeScene(Pond& p, const char* reason) {
    if (p.changed) return;
    p.changed = true;
    p.log.Event("scene_change", "reason=%s", reason);
    Present(p);
}

// The cast has ended (catch, escape or a new cast over it): the bobber goes.
void EndCast(Pond& p) {
    p.phase = Phase::Idle;
    if (p.opt.changeAfterCasts > 0 && p.castNo >= p.opt.changeAfterCasts) ChangeScene(p, "casts");
}

void Cast(Pond& p) {
    Phase prev = p.phase;
    if (prev != Phase::Idle) EndCast(p);
    ++p.castNo;
    p.castTick = GetTickCount();
    p.showTick = p.castTick + DWORD(p.rng.range(p.opt.showMinMs, p.opt.showMaxMs));
    int bite = p.rng.range(p.opt.biteMinMs, p.opt.biteMaxMs);
    p.biteTick = std::max(p.castTick + DWORD(bite), p.showTick + 200);
    p.phase = Phase::Waiting;
    PickStyles(p, &p.biteStyle, &p.restStyle);
    p.log.Event("cast", "n=%d prev=%s bite=%s rest=%s", p.castNo, PhaseName(prev), pond::BiteStyleName(p.biteStyle),
                pond::RestStyleName(p.restStyle));
}

// A splash on `out` (ours or the other angler's device); a device that failed to open stays silent.
void PlaySplash(Pond& p, WaveOut& out) {
    if (!out.IsOpen()) return;
    MMRESULT r = out.PlayNow(pond::MakeSplash(p.opt.splashAmp, p.opt.splashMs, p.rng));
    if (r != MMSYSERR_NOERROR) p.log.Event("audio_error", "call=waveOutWrite code=%u", r);
}

void Splash(Pond& p) {
    p.phase = Phase::Biting;
    PlaySplash(p, p.splashOut);
    p.splashTick = GetTickCount();
    p.windowEnd = p.splashTick + DWORD(p.opt.biteWindowMs);
    p.log.Event("splash", "n=%d amp=%d ms=%d", p.castNo, p.opt.splashAmp, p.opt.splashMs);
}

// The other angler's bobber: lands at a random place at a random time, bites after a random
// wait with a splash of its own through the same sound device (a device of its own, so neither
// splash cuts the other off), and is taken out of the water when its bite window is over.
void TickNeighbour(Pond& p, DWORD now) {
    if (p.changed) return;
    const bool ours = p.phase == Phase::Shown || p.phase == Phase::Biting;
    if (p.other == Pond::Other::Idle && int32_t(now - p.otherNext) >= 0) {
        p.otherAt = pond::PlaceNeighbour(p.areaClient, p.opt.radius, p.distractors, ours, p.bobber, p.rng);
        p.other = Pond::Other::Out;
        ++p.otherNo;
        p.otherLanded = now;
        p.otherBite = now + DWORD(p.rng.range(p.opt.neighbourBiteMinMs, p.opt.neighbourBiteMaxMs));
        PickStyles(p, &p.otherBiteStyle, &p.otherRestStyle);
        int wx = p.otherAt.x + p.clientOrg.x, wy = p.otherAt.y + p.clientOrg.y;
        p.log.Event("neighbour_bobber", "k=%d x=%d y=%d sx=%ld sy=%ld r=%d bite=%s rest=%s", p.otherNo, wx, wy,
                    p.winRect.left + wx, p.winRect.top + wy, p.opt.radius, pond::BiteStyleName(p.otherBiteStyle),
                    pond::RestStyleName(p.otherRestStyle));
        Present(p);
    } else if (p.other == Pond::Other::Out && int32_t(now - p.otherBite) >= 0) {
        p.other = Pond::Other::Biting;
        PlaySplash(p, p.neighbourOut);
        p.otherSplash = GetTickCount();
        p.otherGone = p.otherSplash + DWORD(p.opt.biteWindowMs);
        p.log.Event("neighbour_splash", "k=%d amp=%d ms=%d", p.otherNo, p.opt.splashAmp, p.opt.splashMs);
        Present(p);
    } else if (p.other == Pond::Other::Biting && int32_t(now - p.otherGone) >= 0) {
        p.other = Pond::Other::Idle;
        p.otherNext = now + DWORD(p.rng.range(p.opt.neighbourGapMinMs, p.opt.neighbourGapMaxMs));
        p.log.Event("neighbour_gone", "k=%d", p.otherNo);
        Present(p);
    }
}

// Advances the cast by the clock; runs every 10 ms.
void Tick(Pond& p) {
    DWORD now = GetTickCount();
    if (p.opt.changeAtMs >= 0 && !p.changed && now - p.startTick >= DWORD(p.opt.changeAtMs)) ChangeScene(p, "time");
    if (p.opt.neighbour) TickNeighbour(p, now);
    if (p.phase == Phase::Waiting && int32_t(now - p.showTick) >= 0) {
        // Clear of the other angler's bobber as well, when one is out.
        std::vector<pond::Spot> avoid = p.distractors;
        if (p.other != Pond::Other::Idle) avoid.push_back(p.otherAt);
        p.bobber = pond::PlaceBobber(p.areaClient, p.opt.radius, avoid, p.rng);
        p.landedTick = now;
        p.phase = Phase::Shown;
        int wx = p.bobber.x + p.clientOrg.x, wy = p.bobber.y + p.clientOrg.y;
        p.log.Event("bobber", "n=%d x=%d y=%d sx=%ld sy=%ld r=%d", p.castNo, wx, wy, p.winRect.left + wx,
                    p.winRect.top + wy, p.opt.radius);
        Present(p);
    }
    if (p.phase == Phase::Shown && int32_t(now - p.biteTick) >= 0) { Splash(p); Present(p); }
    if (p.phase == Phase::Biting && int32_t(now - p.windowEnd) >= 0) {
        p.log.Event("escape", "n=%d", p.castNo);
        EndCast(p);
        Present(p);
    }
}

// Where a key or click came from: the fields "wnd=.. via=.. aim=.. own=.." of its line.
std::string Receiver(const Pond& p) {
    const bool sent = InSendMessage() != FALSE;
    const uintptr_t aim = sent ? 0 : static_cast<uintptr_t>(GetMessageExtraInfo());
    const uintptr_t self = reinterpret_cast<uintptr_t>(p.hwnd);
    char buf[128];
    std::snprintf(buf, sizeof buf, "wnd=0x%llX via=%s aim=0x%llX own=%d", static_cast<unsigned long long>(self),
                  sent ? "message" : "input", static_cast<unsigned long long>(aim),
                  sent ? 1 : aim == 0 ? -1 : aim == self ? 1 : 0);
    return buf;
}

std::string ModsText(WPARAM wp) {
    std::string m;
    if (wp & MK_SHIFT) m += "SHIFT";
    if (wp & MK_CONTROL) m += m.empty() ? "CTRL" : "+CTRL";
    if (GetKeyState(VK_MENU) & 0x8000) m += m.empty() ? "ALT" : "+ALT";
    return m.empty() ? "NONE" : m;
}

bool ModsMatch(const Pond& p, WPARAM wp) {
    bool shift = (wp & MK_SHIFT) != 0, ctrl = (wp & MK_CONTROL) != 0, alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
    return shift == (p.opt.lootMod == 1) && ctrl == (p.opt.lootMod == 2) && alt == (p.opt.lootMod == 3);
}

bool InRect(const pond::Rect& r, int x, int y) { return x >= r.l && x < r.r && y >= r.t && y < r.b; }

void Click(Pond& p, int button, WPARAM wp, LPARAM lp) {
    static const char* names[] = {"left", "right", "middle"};
    int cx = short(LOWORD(lp)), cy = short(HIWORD(lp));  // client coordinates
    int wx = cx + p.clientOrg.x, wy = cy + p.clientOrg.y;
    std::string mods = ModsText(wp);
    p.log.Event("click", "button=%s mods=%s x=%d y=%d sx=%ld sy=%ld %s", names[button], mods.c_str(), wx, wy,
                p.winRect.left + wx, p.winRect.top + wy, Receiver(p).c_str());
    if (p.other != Pond::Other::Idle) {
        const double nd = std::hypot(double(cx - p.otherAt.x), double(cy - p.otherAt.y));
        if (nd <= p.opt.radius + p.opt.hitTolerance)
            p.log.Event("neighbour_click", "k=%d button=%s mods=%s dist=%.1f biting=%d", p.otherNo, names[button],
                        mods.c_str(), nd, p.other == Pond::Other::Biting ? 1 : 0);
    }
    if (p.baitPanel && button == 0) {
        const char* which = InRect(ButtonRect(p, p.opt.baitX, p.opt.baitY), cx, cy)          ? "bait"
                            : InRect(ButtonRect(p, p.opt.confirmX, p.opt.confirmY), cx, cy) ? "confirm"
                                                                                            : "none";
        p.log.Event("bait_click", "which=%s", which);
        return;
    }
    bool out = p.phase == Phase::Shown || p.phase == Phase::Biting;
    double dist = out ? std::hypot(double(cx - p.bobber.x), double(cy - p.bobber.y)) : -1.0;
    const char* reason = nullptr;
    if (!out) reason = "no_bobber";
    else if (p.phase != Phase::Biting) reason = "early";
    else if (button != p.opt.lootButton) reason = "wrong_button";
    else if (!ModsMatch(p, wp)) reason = "wrong_mods";
    else if (dist > p.opt.radius + p.opt.hitTolerance) reason = "off_bobber";
    if (reason) {
        p.log.Event("miss", "n=%d reason=%s dist=%.1f", p.castNo, reason, dist);
        return;
    }
    p.log.Event("catch", "n=%d dist=%.1f", p.castNo, dist);
    EndCast(p);
    Present(p);
}

void Key(Pond& p, WPARAM vk) {
    char name[8] = "other";
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) { name[0] = char(vk); name[1] = 0; }
    p.log.Event("key", "key=%s vk=0x%02X %s", name, unsigned(vk), Receiver(p).c_str());
    if (vk == '1') Cast(p);
    else if (vk == '0') {
        p.baitPanel = !p.baitPanel;
        p.log.Event("bait_panel", "state=%s", p.baitPanel ? "open" : "closed");
        Present(p);
    }
    // '2' and '3' use up bait in the game; here they are logged only.
}

void StartBackground(Pond& p) {
    if (p.opt.bgAmp <= 0) return;
    MMRESULT r = p.bgOut.Open(p.hwnd);
    if (r != MMSYSERR_NOERROR) { p.log.Event("audio_error", "call=waveOutOpen code=%u", r); return; }
    // Two halves of one seamless loop; each is written again when the device hands it back.
    std::vector<int16_t> loop = pond::MakeBackground(p.opt.bgAmp, 4000, p.rng);
    size_t half = loop.size() / 2;
    p.bgOut.QueueLoopBlock(std::vector<int16_t>(loop.begin(), loop.begin() + half));
    p.bgOut.QueueLoopBlock(std::vector<int16_t>(loop.begin() + half, loop.end()));
}

LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Pond* p = g_pond;
    if (!p || !p->hwnd) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
        case WM_SIZE:
        case WM_MOVE:
            if (hwnd != p->hwnd) return 0;  // the surface only follows the game window
            UpdateGeometry(*p);
            if (msg == WM_SIZE) { Render(*p); RedrawWindow(Shown(*p), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); }
            return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            if (hwnd == Shown(*p) && p->back.Dc())
                BitBlt(dc, 0, 0, p->back.W(), p->back.H(), p->back.Dc(), 0, 0, SRCCOPY);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_TIMER:
            if (wp == kLogicTimer) Tick(*p);
            else if (wp == kFrameTimer) Present(*p);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            Key(*p, wp);
            return msg == WM_SYSKEYDOWN ? DefWindowProcW(hwnd, msg, wp, lp) : 0;
        case WM_LBUTTONDOWN: Click(*p, 0, wp, lp); return 0;
        case WM_RBUTTONDOWN: Click(*p, 1, wp, lp); return 0;
        case WM_MBUTTONDOWN: Click(*p, 2, wp, lp); return 0;
        case MM_WOM_DONE:
            if (reinterpret_cast<HWAVEOUT>(wp) == p->bgOut.Handle()) p->bgOut.Requeue(reinterpret_cast<WAVEHDR*>(lp));
            return 0;
        case WM_SYSCOMMAND:
            // ALT pressed and released alone (an ALT+click loot) would open the window menu
            // and stall the pond in its modal loop.
            if ((wp & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        case WM_CLOSE:
            if (hwnd != p->hwnd) return 0;  // only the game window closes the pond
            p->log.Event("close");
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            if (hwnd != p->hwnd) return 0;
            if (p->surface) DestroyWindow(p->surface);
            KillTimer(hwnd, kLogicTimer);
            KillTimer(hwnd, kFrameTimer);
            p->bgOut.Close();
            p->splashOut.Close();
            p->neighbourOut.Close();
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

void Fail(const std::string& msg) {
    std::wstring w = Widen("pond.exe: " + msg);
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err && err != INVALID_HANDLE_VALUE) {
        std::string line = "pond.exe: " + msg + "\n";
        DWORD n;
        WriteFile(err, line.data(), DWORD(line.size()), &n, nullptr);
    }
    MessageBoxW(nullptr, w.c_str(), kTitle, MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int show) {
    // The game is DPI-aware and lives in physical pixels; on a scaled display the stand-in
    // must too, or the system would stretch its picture and scale its coordinates.
    SetProcessDPIAware();
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i]));
    LocalFree(argv);

    static Pond pond;
    Pond& p = pond;
    std::string err = pond::ParseOptions(args, &p.opt);
    if (!err.empty()) { Fail(err); return 2; }
    if (p.opt.help) {
        MessageBoxW(nullptr, Widen(pond::UsageText()).c_str(), L"pond.exe --help", MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (!p.opt.seedGiven) p.opt.seed = GetTickCount();
    p.rng = pond::Rng(p.opt.seed);
    if (!p.opt.logPath.empty() && !p.log.Open(Widen(p.opt.logPath))) {
        Fail("cannot write the log file " + p.opt.logPath);
        return 2;
    }

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = WndProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    wc.lpszClassName = kClass;
    if (!RegisterClassExW(&wc)) { Fail("cannot register the window class"); return 1; }

    g_pond = &p;
    p.startTick = GetTickCount();
    HWND hwnd = CreateWindowExW(0, kClass, kTitle, WS_OVERLAPPEDWINDOW, p.opt.x, p.opt.y, p.opt.w, p.opt.h,
                                nullptr, nullptr, inst, nullptr);
    if (!hwnd) { Fail("cannot create the window"); return 1; }
    if (p.opt.blackDc) {
        // Same class, frame and place, another title, and above the game window: a player sees
        // the water, the game window's own DC has nothing drawn to it.
        p.surface = CreateWindowExW(WS_EX_TOPMOST, kClass, L"pond surface", WS_OVERLAPPEDWINDOW, p.opt.x, p.opt.y,
                                    p.opt.w, p.opt.h, nullptr, nullptr, inst, nullptr);
        if (!p.surface) { Fail("cannot create the picture surface"); return 1; }
    }
    p.hwnd = hwnd;
    p.log.Event("start", "seed=%u pid=%lu hwnd=0x%llX colour=%d,%d,%d loot=%s", p.opt.seed, GetCurrentProcessId(),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(hwnd)), p.opt.colour.r, p.opt.colour.g,
                p.opt.colour.b, pond::LootName(p.opt.lootMod, p.opt.lootButton).c_str());
    UpdateGeometry(p);
    Render(p);

    MMRESULT r = p.splashOut.Open(nullptr);
    if (r != MMSYSERR_NOERROR) p.log.Event("audio_error", "call=waveOutOpen code=%u", r);
    if (p.opt.neighbour) {
        r = p.neighbourOut.Open(nullptr);
        if (r != MMSYSERR_NOERROR) p.log.Event("audio_error", "call=waveOutOpen code=%u", r);
        p.otherNext = p.startTick + DWORD(p.rng.range(p.opt.neighbourGapMinMs, p.opt.neighbourGapMaxMs));
    }
    StartBackground(p);

    SetTimer(hwnd, kLogicTimer, kLogicPeriodMs, nullptr);
    SetTimer(hwnd, kFrameTimer, std::max(10, 1000 / p.opt.fps), nullptr);
    if (p.surface) {
        ShowWindow(p.surface, SW_SHOWNOACTIVATE);
        UpdateWindow(p.surface);
    } else {
        ShowWindow(hwnd, show == SW_HIDE ? SW_SHOWNORMAL : show);
        UpdateWindow(hwnd);
    }
    GdiFlush();
    // From here on the window is visible and painted: a driver may look for it and capture it.
    p.log.Event("ready");

    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    p.log.Event("exit");
    g_pond = nullptr;
    return 0;
}
