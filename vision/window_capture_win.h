#pragma once
// Capturing the game window into the pictures the analysis reads.
//
// "初始化" (UI thread) resizes the game window, records its rectangle, sets the bottom margin
// (only when it succeeds) and builds a fresh CaptureSet with a reference capture; a run takes the current set when it
// starts (BeginRun) and captures into it on the worker thread. A set is never resized or freed
// while a run holds it, so a worker that is still finishing a capture after "初始化" told it to
// stop writes into its own, older set.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/settings.h"
#include "vision/bobber_finder.h"
#include "vision/capture_set.h"

enum class InitStatus {
    Ok,             // a new set is current and holds a fresh reference capture
    NoWindow,       // no game window selected (or it no longer exists): nothing changed
    TooSmall,       // the window (after the resize) leaves no capture area inside the margins
    CaptureFailed,  // the reference capture failed (window moved or gone meanwhile, GDI error)
    Blank,          // the picture is black (and so is the screen there, where that was tried)
};

struct InitResult {
    InitStatus status = InitStatus::NoWindow;
    // For the status line 1032: the window's size after the resize as "%d*%d" (empty for
    // NoWindow).
    std::wstring statusText;
    // The bottom margin now in the settings (m_iCropB); the panel shows it in edit 1014. Only a
    // successful initialisation changes it.
    int32_t cropB = 0;
    // For a message box when status is not Ok.
    std::wstring message;
    // Where the pictures of the new set come from (Ok only). The status text names the screen.
    PictureSource source = PictureSource::Window;
    bool ok() const { return status == InitStatus::Ok; }
};

enum class CaptureStatus {
    Ok,                 // the image of the kind holds the new pixels (other kinds: no change)
    WindowMovedOrGone,  // window gone, no longer selected, moved or resized: capture abort
    AreaSizeChanged,    // margins changed since "初始化": the area no longer fits the images
    Failed,             // a GDI call failed; the image keeps its previous contents
};

// True for the results after which the run must stop (the caller's capture abort: stop the
// audio, end the worker, disable both run buttons). No image was changed in either case.
inline bool NeedsCaptureAbort(CaptureStatus s) {
    return s == CaptureStatus::WindowMovedOrGone || s == CaptureStatus::AreaSizeChanged;
}

// The GDI objects pictures are copied with: the source DC (the game window's, or the screen's),
// and a memory DC with a 32-bit top-down DIB section for each picture size. A run keeps one for
// all its passes, so a pass costs one BitBlt instead of a DC, a memory DC and a DIB section made
// and destroyed again (each of them a trip to the system, and under Wine to its server). Made
// on first use and released by its destructor, both on the thread that captures; a failed copy
// releases everything and the next capture starts afresh.
class PixelGrabber {
public:
    PixelGrabber() = default;
    ~PixelGrabber() { Reset(); }
    PixelGrabber(const PixelGrabber&) = delete;
    PixelGrabber& operator=(const PixelGrabber&) = delete;

    // Copies image.cols x image.rows pixels from window-relative (x, y) of wnd, taken from the
    // window's DC or from the screen at rcGame's place. The image is written only on success.
    bool Grab(HWND wnd, PictureSource source, const GameRect& rcGame, int x, int y, cv::Mat& image);
    void Reset();

private:
    struct Target {
        HDC dc = nullptr;
        HBITMAP dib = nullptr;
        HGDIOBJ old = nullptr;
        void* bits = nullptr;
        int width = 0, height = 0;
    };
    Target* TargetFor(int width, int height);
    static void Release(Target& t);

    HWND wnd_ = nullptr;
    PictureSource source_ = PictureSource::Window;
    HDC sourceDc_ = nullptr;
    Target targets_[2];  // the capture area and the patch; any other size replaces the older
    int nextVictim_ = 0;
};

// One capture of the given kind into the set: the capture area (computed from the set's
// window rectangle and the current margins) for kinds -1..1, the 20 x 20 patch at window-
// relative (m_iCropL + box.left, m_iCropT + box.top) for kind 2. A kind outside -1..2 grabs
// nothing and changes nothing. Pixels go through a 32-bit top-down DIB, whatever the display,
// from the set's picture source. Without a grabber the GDI objects live for this call only.
CaptureStatus CaptureGameWindow(CaptureSet& images, HWND hGameWnd, int kind,
                                const FishingSettings& s, const BobberBox& box,
                                PixelGrabber* grabber = nullptr);

// Everything CaptureGameWindow of that kind checks (the window still at the set's rectangle,
// the capture area still the pictures' size), without copying any pixel: for a pass whose
// picture nothing reads. Ok, WindowMovedOrGone or AreaSizeChanged; no image changes.
CaptureStatus CheckCaptureWindow(CaptureSet& images, HWND hGameWnd, int kind, const FishingSettings& s);

// What one run captures with: the set current at its start, the selected game window (asked
// again at every capture, so a deselected window ends the run) and the bobber box.
class CaptureRun {
public:
    CaptureRun(std::shared_ptr<CaptureSet> images, std::function<HWND()> gameWindow,
               const FishingSettings& s, const BobberBox& box)
        : images_(std::move(images)), gameWindow_(std::move(gameWindow)), s_(&s), box_(&box),
          grabber_(std::make_unique<PixelGrabber>()) {}
    // False when no initialisation has succeeded yet.
    bool Ready() const { return images_ != nullptr; }
    CaptureSet& Images() { return *images_; }
    CaptureStatus CaptureGameWindow(int kind) {
        if (!images_) return CaptureStatus::WindowMovedOrGone;
        return ::CaptureGameWindow(*images_, gameWindow_ ? gameWindow_() : nullptr, kind, *s_, *box_,
                                   grabber_.get());
    }
    // The checks of CaptureGameWindow(kind) alone: nothing is copied (see CheckCaptureWindow).
    CaptureStatus CheckGameWindow(int kind) {
        if (!images_) return CaptureStatus::WindowMovedOrGone;
        return ::CheckCaptureWindow(*images_, gameWindow_ ? gameWindow_() : nullptr, kind, *s_);
    }

private:
    std::shared_ptr<CaptureSet> images_;
    std::function<HWND()> gameWindow_;
    const FishingSettings* s_;  // pointers, not references: a run can be re-assigned
    const BobberBox* box_;
    // The run's GDI objects, kept across its passes; released on the thread that ends the run
    // (the worker's host goes with its thread).
    std::unique_ptr<PixelGrabber> grabber_;
};

class WindowCapture {
public:
    explicit WindowCapture(FishingSettings& settings) : s_(settings) {}
    WindowCapture(const WindowCapture&) = delete;
    WindowCapture& operator=(const WindowCapture&) = delete;

    // "初始化", UI thread. On success sets m_iCropB in the settings (reported in the result) and
    // makes a new set current. On failure nothing changes: the settings and the current set stay
    // as they were and a window that was resized gets its old place and size back. The picture
    // source follows m_iCaptureSource (CaptureSourceChoice); automatic takes the screen at the
    // window's place when the window's own picture is one flat colour and the screen's is not.
    InitResult InitializeCapture(HWND hGameWnd);

    // The set of the last successful initialisation (null before the first). Any thread.
    std::shared_ptr<CaptureSet> CurrentImages() const { return std::atomic_load(&current_); }

    // Called by "开始钓鱼" for the new worker.
    CaptureRun BeginRun(std::function<HWND()> gameWindow, const BobberBox& box) const {
        return CaptureRun(CurrentImages(), std::move(gameWindow), s_, box);
    }

private:
    FishingSettings& s_;
    std::shared_ptr<CaptureSet> current_;
};

// The message of "初始化" without a game window.
