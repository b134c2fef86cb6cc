#include "vision/window_capture_win.h"

#include <cstring>
#include <cwchar>

#include "vision/gdi_handles_win.h"
#include "vision/picture_check.h"
#include "vision/preview_win.h"

#include "common/panel_texts.h"




namespace {

GameRect WindowRectOf(HWND w, bool& ok) {
    RECT rc{};
    ok = GetWindowRect(w, &rc) != FALSE;
    return GameRect{rc.left, rc.top, rc.right, rc.bottom};
}

}  // namespace

void PixelGrabber::Release(Target& t) {
    if (t.dc && t.old) SelectObject(t.dc, t.old);
    if (t.dib) DeleteObject(t.dib);
    if (t.dc) DeleteDC(t.dc);
    t = Target{};
}

void PixelGrabber::Reset() {
    for (Target& t : targets_) Release(t);
    if (sourceDc_) ReleaseDC(source_ == PictureSource::Screen ? nullptr : wnd_, sourceDc_);
    sourceDc_ = nullptr;
    wnd_ = nullptr;
}

PixelGrabber::Target* PixelGrabber::TargetFor(int width, int height) {
    for (Target& t : targets_)
        if (t.dc && t.width == width && t.height == height) return &t;
    Target* t = nullptr;
    for (Target& c : targets_)
        if (!c.dc) { t = &c; break; }
    if (!t) {
        t = &targets_[nextVictim_];
        nextVictim_ = (nextVictim_ + 1) % 2;
        Release(*t);
    }
    // A memory DC of the screen's kind: a DIB section selected into it has its own format, so
    // it need not match the source DC.
    t->dc = CreateCompatibleDC(nullptr);
    if (!t->dc) return nullptr;
    BitmapInfo256 info{};
    FillBitmapInfo(info.get(), 32, width, height);
    t->dib = CreateDIBSection(t->dc, info.get(), DIB_RGB_COLORS, &t->bits, nullptr, 0);
    if (t->dib) t->old = SelectObject(t->dc, t->dib);
    if (!t->dib || !t->bits || !t->old || t->old == HGDI_ERROR) {
        if (t->old == HGDI_ERROR) t->old = nullptr;
        Release(*t);
        return nullptr;
    }
    t->width = width;
    t->height = height;
    return t;
}

// The pixels pass through a 32-bit top-down DIB section, so their layout is the image's
// whatever the display depth, and rows of w * 4 bytes need no padding.
bool PixelGrabber::Grab(HWND wnd, PictureSource source, const GameRect& rcGame, int x, int y,
                        cv::Mat& image) {
    const int width = image.cols, height = image.rows;
    if (sourceDc_ && (wnd != wnd_ || source != source_)) Reset();
    if (!sourceDc_) {
        sourceDc_ = source == PictureSource::Screen ? GetDC(nullptr) : GetWindowDC(wnd);
        if (!sourceDc_) return false;
        wnd_ = wnd;
        source_ = source;
    }
    Target* t = TargetFor(width, height);
    if (!t) return false;
    // The screen path reads the same pixels at the window's place on the screen.
    const int sx = source == PictureSource::Screen ? rcGame.left + x : x;
    const int sy = source == PictureSource::Screen ? rcGame.top + y : y;
    if (!BitBlt(t->dc, 0, 0, width, height, sourceDc_, sx, sy, SRCCOPY)) {
        Reset();  // a DC gone stale: the next capture gets fresh ones
        return false;
    }
    GdiFlush();  // the DIB's memory is only complete once GDI has finished drawing into it
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const unsigned char* src = static_cast<const unsigned char*>(t->bits);
    for (int row = 0; row < height; ++row) std::memcpy(image.ptr(row), src + rowBytes * row, rowBytes);
    return true;
}

namespace {

// The checks before a capture of the given kind, and where its pixels start (window-relative).
CaptureStatus Prepare(CaptureSet& images, HWND hGameWnd, int kind, const FishingSettings& s,
                      const BobberBox* box, int* x, int* y) {
    // GetWindowRect fails for a window that no longer exists, so it also answers IsWindow
    // (one query instead of two; for another process's window each is a trip to the system).
    if (!hGameWnd) return CaptureStatus::WindowMovedOrGone;
    bool ok = false;
    const GameRect now = WindowRectOf(hGameWnd, ok);
    if (!ok || now != images.m_rcGame) return CaptureStatus::WindowMovedOrGone;

    const cv::Mat* image = images.Image(kind);
    if (!image) return CaptureStatus::Ok;  // no picture of that kind: nothing to fill

    if (kind == CaptureKind::Patch) {
        if (box) {
            *x = s.m_iCropL + box->left;
            *y = s.m_iCropT + box->top;
        }
    } else {
        const CaptureArea area =
            ComputeCaptureArea(images.m_rcGame, s.m_iCropL, s.m_iCropT, s.m_iCropR, s.m_iCropB);
        // The margins were edited since "初始化": copying would misplace every row.
        if (area.width != image->cols || area.height != image->rows)
            return CaptureStatus::AreaSizeChanged;
        *x = area.x;
        *y = area.y;
    }
    return CaptureStatus::Ok;
}

}  // namespace

CaptureStatus CaptureGameWindow(CaptureSet& images, HWND hGameWnd, int kind,
                                const FishingSettings& s, const BobberBox& box,
                                PixelGrabber* grabber) {
    int x = 0, y = 0;
    const CaptureStatus st = Prepare(images, hGameWnd, kind, s, &box, &x, &y);
    cv::Mat* image = images.Image(kind);
    if (st != CaptureStatus::Ok || !image) return st;
    PixelGrabber once;
    PixelGrabber& g = grabber ? *grabber : once;
    return g.Grab(hGameWnd, images.m_source, images.m_rcGame, x, y, *image) ? CaptureStatus::Ok
                                                                             : CaptureStatus::Failed;
}

CaptureStatus CheckCaptureWindow(CaptureSet& images, HWND hGameWnd, int kind, const FishingSettings& s) {
    int x = 0, y = 0;
    return Prepare(images, hGameWnd, kind, s, nullptr, &x, &y);
}

InitResult WindowCapture::InitializeCapture(HWND hGameWnd) {
    InitResult r;
    r.cropB = s_.m_iCropB;
    if (!hGameWnd || !IsWindow(hGameWnd)) {
        r.status = InitStatus::NoWindow;
        r.message = PanelTextOf(TXT_NO_GAME_WINDOW);
        return r;
    }
    // Where the window was, so that a refused initialisation can give it its old place back: the
    // images of the last good "初始化" then still match it and "开始钓鱼" still works with them.
    bool hadRect = false;
    const GameRect before = WindowRectOf(hGameWnd, hadRect);
    auto restore = [&] {
        bool nowOk = false;
        const GameRect now = WindowRectOf(hGameWnd, nowOk);
        if (hadRect && nowOk && now != before)
            SetWindowPos(hGameWnd, nullptr, before.left, before.top, before.Width(), before.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE);
    };
    // Outer size only; without SWP_NOZORDER / SWP_NOACTIVATE the game also comes to the top
    // and is activated, so that the capture sees it unobscured.
    SetWindowPos(hGameWnd, nullptr, 0, 0, kGameWindowWidth, kGameWindowHeight, SWP_NOMOVE);
    bool ok = false;
    const GameRect rc = WindowRectOf(hGameWnd, ok);
    wchar_t text[64];
    std::swprintf(text, 64, L"%d*%d", static_cast<int>(rc.Width()), static_cast<int>(rc.Height()));
    r.statusText = text;
    // The game may refuse the size; everything downstream uses what the window really got. The
    // new bottom margin reaches the settings only with a successful initialisation.
    const int32_t l = s_.m_iCropL, t = s_.m_iCropT, rt = s_.m_iCropR, b = CropBottomForHeight(rc.Height());
    if (!ok || !MarginsValid(rc, l, t, rt, b)) {
        const CaptureArea a = ComputeCaptureArea(rc, l, t, rt, b);
        wchar_t msg[256];
        std::swprintf(msg, 256,
                      PanelTextOf(TXT_WINDOW_TOO_SMALL),
                      int(rc.Width()), int(rc.Height()), int(l), int(t), int(rt), int(b),
                      int(a.width), int(a.height));
        r.status = InitStatus::TooSmall;
        r.message = msg;
        restore();
        return r;
    }

    const CaptureArea area = ComputeCaptureArea(rc, l, t, rt, b);
    // A dummy box: the reference capture never reads it.
    static const BobberBox kNoBox;
    // The capture computes its area from the settings' margins: it sees the new bottom margin
    // through a copy until the initialisation has succeeded.
    FishingSettings margins;
    margins.m_iCropL = l;
    margins.m_iCropT = t;
    margins.m_iCropR = rt;
    margins.m_iCropB = b;
    auto reference = [&](PictureSource source, CaptureStatus* st) {
        auto set = std::make_shared<CaptureSet>(rc, area.width, area.height, source);
        *st = ::CaptureGameWindow(*set, hGameWnd, CaptureKind::Reference, margins, kNoBox);
        return set;
    };
    const int32_t choice = s_.m_iCaptureSource;
    CaptureStatus st = CaptureStatus::Failed;
    std::shared_ptr<CaptureSet> images;
    if (choice == CaptureSourceChoice::Screen) {
        images = reference(PictureSource::Screen, &st);
        if (st == CaptureStatus::Ok && IsBlackPicture(images->m_pImgReference)) {
            r.status = InitStatus::Blank;
            r.message = PanelTextOf(TXT_BLANK_SCREEN);
            restore();
            return r;
        }
    } else {
        images = reference(PictureSource::Window, &st);
        const bool flat = st != CaptureStatus::Ok || IsUniformPicture(images->m_pImgReference);
        if (choice != CaptureSourceChoice::Window && flat) {
            // The window's DC shows nothing (or could not be read): try the screen at its place.
            CaptureStatus screenSt = CaptureStatus::Failed;
            auto screen = reference(PictureSource::Screen, &screenSt);
            if (screenSt == CaptureStatus::Ok && !IsUniformPicture(screen->m_pImgReference)) {
                images = std::move(screen);
                st = screenSt;
            } else if (st == CaptureStatus::Ok && IsBlackPicture(images->m_pImgReference)) {
                r.status = InitStatus::Blank;
                r.message = PanelTextOf(TXT_BLANK_BOTH);
                restore();
                return r;
            }
            // Otherwise both show the same flat picture: a game that really shows one colour
            // is fished in as it always was.
        } else if (st == CaptureStatus::Ok && IsBlackPicture(images->m_pImgReference)) {
            r.status = InitStatus::Blank;
            r.message = PanelTextOf(TXT_BLANK_WINDOW);
            restore();
            return r;
        }
    }
    if (st != CaptureStatus::Ok) {
        r.status = InitStatus::CaptureFailed;
        r.message = PanelTextOf(TXT_CAPTURE_FAILED);
        restore();
        return r;
    }
    r.cropB = b;
    s_.m_iCropB = b;
    r.source = images->m_source;
    if (r.source == PictureSource::Screen) r.statusText += PanelTextOf(TXT_SCREEN_SOURCE_NOTE);
    std::atomic_store(&current_, std::move(images));
    r.status = InitStatus::Ok;
    return r;
}
