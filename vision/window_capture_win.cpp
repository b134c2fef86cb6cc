#include "vision/window_capture_win.h"

#include <cstring>
#include <cwchar>

#include "vision/gdi_handles_win.h"
#include "vision/preview_win.h"

const wchar_t kNoGameWindowMessage[] = L"没有找到魔兽世界，请先启动魔兽世界。";

namespace {

GameRect WindowRectOf(HWND w, bool& ok) {
    RECT rc{};
    ok = GetWindowRect(w, &rc) != FALSE;
    return GameRect{rc.left, rc.top, rc.right, rc.bottom};
}

// Copies width x height pixels from window-relative (x, y) into the image (BGRA, continuous,
// exactly that size). The pixels pass through a 32-bit top-down DIB section, so their layout
// is the image's whatever the display depth, and rows of w * 4 bytes need no padding.
// The image is written only after every GDI call has succeeded.
bool GrabWindowPixels(HWND wnd, int x, int y, cv::Mat& image) {
    const int width = image.cols, height = image.rows;
    WindowDc windowDc = WindowDc::OfWindow(wnd);
    if (!windowDc) return false;
    MemoryDc memoryDc(windowDc.get());
    if (!memoryDc) return false;
    BitmapInfo256 info{};
    FillBitmapInfo(info.get(), 32, width, height);
    void* bits = nullptr;
    GdiObject<HBITMAP> dib(CreateDIBSection(memoryDc.get(), info.get(), DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dib || !bits) return false;
    {
        SelectedObject selected(memoryDc.get(), dib.get());
        if (!selected.ok()) return false;
        if (!BitBlt(memoryDc.get(), 0, 0, width, height, windowDc.get(), x, y, SRCCOPY)) return false;
    }
    GdiFlush();  // the DIB's memory is only complete once GDI has finished drawing into it
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const unsigned char* src = static_cast<const unsigned char*>(bits);
    for (int row = 0; row < height; ++row) std::memcpy(image.ptr(row), src + rowBytes * row, rowBytes);
    return true;
}

}  // namespace

CaptureStatus CaptureGameWindow(CaptureSet& images, HWND hGameWnd, int kind,
                                const FishingSettings& s, const BobberBox& box) {
    if (!hGameWnd || !IsWindow(hGameWnd)) return CaptureStatus::WindowMovedOrGone;
    bool ok = false;
    const GameRect now = WindowRectOf(hGameWnd, ok);
    if (!ok || now != images.m_rcGame) return CaptureStatus::WindowMovedOrGone;

    cv::Mat* image = images.Image(kind);
    if (!image) return CaptureStatus::Ok;  // no picture of that kind: nothing to fill

    int x, y;
    if (kind == CaptureKind::Patch) {
        x = s.m_iCropL + box.left;
        y = s.m_iCropT + box.top;
    } else {
        const CaptureArea area =
            ComputeCaptureArea(images.m_rcGame, s.m_iCropL, s.m_iCropT, s.m_iCropR, s.m_iCropB);
        // The margins were edited since "初始化": copying would misplace every row.
        if (area.width != image->cols || area.height != image->rows)
            return CaptureStatus::AreaSizeChanged;
        x = area.x;
        y = area.y;
    }
    return GrabWindowPixels(hGameWnd, x, y, *image) ? CaptureStatus::Ok : CaptureStatus::Failed;
}

InitResult WindowCapture::InitializeCapture(HWND hGameWnd) {
    InitResult r;
    r.cropB = s_.m_iCropB;
    if (!hGameWnd || !IsWindow(hGameWnd)) {
        r.status = InitStatus::NoWindow;
        r.message = kNoGameWindowMessage;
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
                      L"游戏窗口只有 %d*%d 像素，放不下边缘裁剪（L %d, T %d, R %d, B %d），"
                      L"截取区域为 %d*%d。请减小边缘裁剪后重新初始化。",
                      int(rc.Width()), int(rc.Height()), int(l), int(t), int(rt), int(b),
                      int(a.width), int(a.height));
        r.status = InitStatus::TooSmall;
        r.message = msg;
        restore();
        return r;
    }

    const CaptureArea area = ComputeCaptureArea(rc, l, t, rt, b);
    auto images = std::make_shared<CaptureSet>(rc, area.width, area.height);
    // A dummy box: the reference capture never reads it.
    static const BobberBox kNoBox;
    // The capture computes its area from the settings' margins: it sees the new bottom margin
    // through a copy until the initialisation has succeeded.
    FishingSettings margins;
    margins.m_iCropL = l;
    margins.m_iCropT = t;
    margins.m_iCropR = rt;
    margins.m_iCropB = b;
    const CaptureStatus st = ::CaptureGameWindow(*images, hGameWnd, CaptureKind::Reference, margins, kNoBox);
    if (st != CaptureStatus::Ok) {
        r.status = InitStatus::CaptureFailed;
        r.message = L"无法截取游戏窗口（窗口在初始化时移动或关闭了），请重新初始化。";
        restore();
        return r;
    }
    r.cropB = b;
    s_.m_iCropB = b;
    std::atomic_store(&current_, std::move(images));
    r.status = InitStatus::Ok;
    return r;
}
