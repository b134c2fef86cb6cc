// Cost of one capture of the full 200 x 113 capture area from a real window (run under Wine
// on the test display), next to a plain copy of the same frame measured in the same run.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "bench/bench_timing.h"
#include "vision/bobber_finder.h"
#include "vision/screen_change.h"
#include "vision/window_capture_win.h"

namespace {

// Window procedure of the bench window: it paints the whole client area itself, so the capture
// always has a fixed, non-blank frame to copy.
LRESULT CALLBACK Proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    // Returning 1 reports the background as erased, so no default fill is drawn over the stripes
    // between paints.
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT rc;
        GetClientRect(w, &rc);
        // For example, at y = 72 the band is RGB(40 + 8, 80, 110 + 8) = (48, 80, 118); red repeats
        // every 64 rows and blue every 32.
        for (int y = 0; y < rc.bottom; y += 8) {  // coarse stripes: something to copy
            RECT band{0, y, rc.right, y + 8};
            // Each band's brush is deleted right after FillRect, so painting leaves no GDI objects
            // behind.
            HBRUSH b = CreateSolidBrush(RGB(40 + y % 64, 80, 110 + y % 32));
            FillRect(dc, &band, b);
            DeleteObject(b);
        }
        EndPaint(w, &ps);
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

// Dispatches every queued message without waiting, so paints reach Proc while main sleeps between
// passes.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
}

double MicrosPerCall(const std::function<void()>& f, int n, int rounds = 5) {
    return BestMicrosPerCall(f, n, rounds, n / 10);
}

}  // namespace

int main() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FenwaterCaptureBench";
    RegisterClassW(&wc);
    HWND game = CreateWindowExW(0, wc.lpszClassName, L"capture bench", WS_POPUP | WS_VISIBLE, 50, 50,
                                500, 400, nullptr, nullptr, wc.hInstance, nullptr);
    // Five pump-and-sleep passes (about 100 ms) let the window show and paint before the capture
    // is initialised.
    for (int i = 0; i < 5; ++i) { Pump(); Sleep(20); }

    FishingSettings s;
    s.m_iColorL = 0; s.m_iColorH = 10; s.m_iSL = 120; s.m_iSH = 255; s.m_iVL = 100; s.m_iVH = 255;
    s.m_iAllFindFloatTimes = 3;
    WindowCapture capture(s);
    const InitResult init = capture.InitializeCapture(game);
    if (!init.ok()) { std::printf("initialisation failed\n"); return 1; }
    // Pumped again after initialisation so the window is painted when the run begins.
    for (int i = 0; i < 5; ++i) { Pump(); Sleep(20); }
    BobberState bobber;
    CaptureRun run = capture.BeginRun([&] { return game; }, bobber.m_rcBobber);
    CaptureSet& images = run.Images();
    // copyDst already has the frame's size and type, so the timed copyTo below only copies and
    // never allocates.
    cv::Mat copyDst(images.m_pImgAfterCast.size(), images.m_pImgAfterCast.type());

    // The plain copy is the yardstick: every later figure is also printed as a multiple of it.
    const double copy = MicrosPerCall([&] { images.m_pImgAfterCast.copyTo(copyDst); }, 20000);
    const double area = MicrosPerCall([&] { run.CaptureGameWindow(CaptureKind::AfterCast); }, 500);
    const double patch = MicrosPerCall([&] { run.CaptureGameWindow(CaptureKind::Patch); }, 500);
    cv::Mat work;
    // Each call first copies the frame and resets the box, so every search starts from the same
    // image and state; the copy's cost is then subtracted.
    const double find = MicrosPerCall([&] {
        images.m_pImgAfterCast.copyTo(work);
        bobber.ResetBox();
        FindBobber(work, s, bobber, nullptr);
    }, 1000) - copy;
    // The four outputs of CompareWithReference are written on each call but never printed.
    double c, chi, in, b;
    const double compare = MicrosPerCall(
        [&] { CompareWithReference(images.m_pImgAfterCast, images.m_pImgReference, c, chi, in, b); }, 1000);

    std::printf("window %ls, capture area %d x %d BGRA\n", init.statusText.c_str(),
                images.m_pImgAfterCast.cols, images.m_pImgAfterCast.rows);
    std::printf("%-36s %9.2f us\n", "plain copy of the frame", copy);
    std::printf("%-36s %9.2f us  %7.1f x copy\n", "capture, full area (kind 1)", area, area / copy);
    std::printf("%-36s %9.2f us  %7.1f x copy\n", "capture, 20 x 20 patch (kind 2)", patch, patch / copy);
    std::printf("%-36s %9.2f us  %7.1f x copy\n", "FindBobber (mingw build, Wine)", find, find / copy);
    std::printf("%-36s %9.2f us  %7.1f x copy\n", "CompareWithReference (mingw, Wine)", compare, compare / copy);
    DestroyWindow(game);
    return 0;
}
