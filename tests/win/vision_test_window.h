/*
 * Gives the tests a top-level window whose every pixel they can predict. ColourAt computes the
 * expected colour from the look and the disc, and Paint draws exactly those values, so captures
 * can be compared pixel by pixel. After any change, Pump must run so the painting happens before a
 * capture.
 */
#pragma once
// A stand-in game window with pixels the tests know: a frameless popup (so window-relative
// and client coordinates agree) that paints either a position-coded pattern or a plain
// background with an optional red disc.
#include <windows.h>

#include <cstdint>

namespace vision_test {

// Colour of window-relative pixel (x, y) in the pattern, as 0x00RRGGBB.
inline uint32_t PatternAt(int x, int y) {
    // Blue and green carry the low byte of x and y, and red carries their high bits above 50. For
    // example, (300, 10) gives b 44, g 10 and r 50 + 16 = 66, which is 0x420A2C.
    const uint32_t b = x & 0xFF, g = y & 0xFF, r = 50 + (((x >> 8) << 4) | (y >> 8));
    return (r << 16) | (g << 8) | b;
}

// The default centre lies outside any window, and a zero radius covers only that one point, so no
// disc shows.
struct Disc { int cx = -100, cy = -100, radius = 0; };

class TestGameWindow {
public:
    enum class Look { Pattern, Water, Black };
    TestGameWindow(int x, int y, int w, int h, Look look = Look::Pattern) : look_(look) {
        static bool registered = false;
        HINSTANCE inst = GetModuleHandleW(nullptr);
        if (!registered) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = &TestGameWindow::Proc;
            wc.hInstance = inst;
            wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
            wc.lpszClassName = L"FenwaterVisionTestGame";
            RegisterClassW(&wc);
            registered = true;
        }
        // this is passed in as the creation parameter, which Proc stores so that WM_PAINT can
        // reach the object.
        hwnd_ = CreateWindowExW(0, L"FenwaterVisionTestGame", L"vision test game", WS_POPUP | WS_VISIBLE,
                                x, y, w, h, nullptr, nullptr, inst, this);
        Pump();
    }
    ~TestGameWindow() { if (IsWindow(hwnd_)) DestroyWindow(hwnd_); Pump(); }
    TestGameWindow(const TestGameWindow&) = delete;
    TestGameWindow& operator=(const TestGameWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    void SetDisc(Disc d) { disc_ = d; Repaint(); }
    void Destroy() { DestroyWindow(hwnd_); Pump(); }
    // FALSE skips erasing, and UpdateWindow sends WM_PAINT at once if any area is invalid.
    void Repaint() { InvalidateRect(hwnd_, nullptr, FALSE); UpdateWindow(hwnd_); Pump(); }

    static constexpr uint32_t kWater = 0x3C5A6E;  // RGB(0x3C, 0x5A, 0x6E): dull blue-grey
    static constexpr uint32_t kBobber = 0xE61414; // strong red

    // Expected colour at window-relative (x, y).
    uint32_t ColourAt(int x, int y) const {
        if (look_ == Look::Pattern) return PatternAt(x, y);
        if (look_ == Look::Black) return 0;
        const int dx = x - disc_.cx, dy = y - disc_.cy;
        return dx * dx + dy * dy <= disc_.radius * disc_.radius ? kBobber : kWater;
    }

    static void Pump() {
        // Three rounds with a short sleep let messages posted in reaction to earlier ones be
        // handled as well.
        for (int round = 0; round < 3; ++round) {
            MSG m;
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) { TranslateMessage(&m); DispatchMessageW(&m); }
            Sleep(10);
        }
    }

private:
    static LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_NCCREATE) {
            SetWindowLongPtrW(w, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        }
        // Messages that arrive before WM_NCCREATE find no pointer yet, so self is null and they
        // fall through to the default procedure.
        auto* self = reinterpret_cast<TestGameWindow*>(GetWindowLongPtrW(w, GWLP_USERDATA));
        if (msg == WM_ERASEBKGND) return 1;
        if (msg == WM_PAINT && self) { self->Paint(w); return 0; }
        return DefWindowProcW(w, msg, wp, lp);
    }
    void Paint(HWND w) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT rc;
        GetClientRect(w, &rc);
        const int width = rc.right, height = rc.bottom;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        // Each uint32 in 0x00RRGGBB lies in memory as blue, green, red, zero, which is the byte
        // order a 32-bit BI_RGB bitmap uses.
        uint32_t* px = new uint32_t[size_t(width) * height];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) px[size_t(y) * width + x] = ColourAt(x, y);
        // The whole client area is redrawn whatever the update region, so a partial invalidation
        // still shows the current colours.
        SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, px, &bi, DIB_RGB_COLORS);
        delete[] px;
        EndPaint(w, &ps);
    }

    Look look_;
    Disc disc_;
    HWND hwnd_ = nullptr;
};

}  // namespace vision_test
