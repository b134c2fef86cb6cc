#include "vision/preview_win.h"

#include <cstring>
#include <vector>

#include "vision/gdi_handles_win.h"

void FillBitmapInfo(BITMAPINFO* bi, int bitCount, int width, int height) {
    BITMAPINFOHEADER& h = bi->bmiHeader;
    std::memset(&h, 0, sizeof h);
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = -(height < 0 ? -height : height);  // negative: rows run top-down
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitCount);
    h.biCompression = BI_RGB;
    if (bitCount == 8) {
        for (int i = 0; i < 256; ++i) {
            RGBQUAD& q = bi->bmiColors[i];
            q.rgbBlue = q.rgbGreen = q.rgbRed = static_cast<BYTE>(i);
            q.rgbReserved = 0;
        }
    }
}

void DrawImageToControl(HWND frame, const cv::Mat& image) {
    if (!frame || image.empty() || image.depth() != CV_8U ||
        (image.channels() != 1 && image.channels() != 4))
        return;
    const int bytesPerPixel = image.channels();
    // Bitmap rows are padded to 4 bytes; a mask whose width is not a multiple of 4 (or any
    // non-continuous image) is copied into rows of that length first, or the bitmap would be
    // read skewed and past the end of the image's data.
    const size_t rowBytes = static_cast<size_t>(image.cols) * bytesPerPixel;
    const size_t stride = (rowBytes + 3) & ~size_t(3);
    const void* bits = image.data;
    std::vector<unsigned char> padded;
    if (image.step[0] != stride || !image.isContinuous()) {
        padded.assign(stride * image.rows, 0);
        for (int y = 0; y < image.rows; ++y)
            std::memcpy(padded.data() + stride * y, image.ptr(y), rowBytes);
        bits = padded.data();
    }

    RECT rc;
    GetClientRect(frame, &rc);
    InflateRect(&rc, -1, -1);
    InvalidateRect(frame, nullptr, TRUE);

    BitmapInfo256 info{};
    FillBitmapInfo(info.get(), bytesPerPixel * 8, image.cols, image.rows);
    WindowDc dc = WindowDc::OfClient(frame);
    if (!dc) return;
    StretchDIBits(dc.get(), rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, 0, 0,
                  image.cols, image.rows, bits, info.get(), DIB_RGB_COLORS, SRCCOPY);
}

