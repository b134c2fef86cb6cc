#include <gtest/gtest.h>
#include <windows.h>

#include "tests/win/vision_test_window.h"
#include "vision/preview_win.h"

namespace {

TEST(VisionPreview, FillBitmapInfoDescribesTopDownBitmaps) {
    BitmapInfo256 info{};
    // 40 bytes of BITMAPINFOHEADER plus 256 RGBQUAD entries of 4 bytes each.
    static_assert(sizeof(BitmapInfo256) == 1064, "header plus 256 palette entries");
    FillBitmapInfo(info.get(), 8, 201, 113);
    const BITMAPINFOHEADER& h = info.bmiHeader;
    EXPECT_EQ(40u, h.biSize);
    EXPECT_EQ(201, h.biWidth);
    // A negative height makes the first row of the data the top row of the picture.
    EXPECT_EQ(-113, h.biHeight);
    EXPECT_EQ(1, h.biPlanes);
    EXPECT_EQ(8, h.biBitCount);
    EXPECT_EQ(static_cast<DWORD>(BI_RGB), h.biCompression);
    EXPECT_EQ(0u, h.biSizeImage + h.biClrUsed + h.biClrImportant);
    // For 8 bits the palette is a grey ramp, where entry i is (i, i, i).
    for (int i : {0, 1, 128, 255}) {
        const RGBQUAD q = info.bmiColors[i];
        EXPECT_EQ(i, q.rgbBlue); EXPECT_EQ(i, q.rgbGreen); EXPECT_EQ(i, q.rgbRed); EXPECT_EQ(0, q.rgbReserved);
    }
    BitmapInfo256 colour{};
    FillBitmapInfo(colour.get(), 32, 20, 20);
    EXPECT_EQ(32, colour.bmiHeader.biBitCount);
    EXPECT_EQ(-20, colour.bmiHeader.biHeight);
    EXPECT_EQ(0, colour.bmiColors[255].rgbRed);  // no palette for 32 bits
}

// A panel stand-in: frames 1003, 1004, 1006 and the level edits 1009, 1042.
class VisionPreviewPanel : public testing::Test {
protected:
    void SetUp() override {
        HINSTANCE inst = GetModuleHandleW(nullptr);
        panel = CreateWindowExW(0, L"STATIC", L"panel", WS_POPUP | WS_VISIBLE, 600, 500, 400, 300,
                                nullptr, nullptr, inst, nullptr);
        auto child = [&](const wchar_t* cls, DWORD style, int id, int x, int y, int w, int h) {
            return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, panel,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst, nullptr);
        };
        child(L"STATIC", SS_BLACKFRAME, 1003, 10, 10, 50, 50);
        child(L"STATIC", SS_BLACKFRAME, 1004, 70, 10, 50, 50);
        child(L"STATIC", SS_BLACKFRAME, 1006, 10, 80, 190, 90);
        child(L"EDIT", ES_READONLY, 1009, 220, 10, 80, 20);
        child(L"EDIT", ES_READONLY, 1042, 220, 40, 80, 20);
        // Lets the new controls handle their creation and paint messages before a test draws into
        // them or reads from them.
        vision_test::TestGameWindow::Pump();
    }
    void TearDown() override { DestroyWindow(panel); }
    // Colour now shown at client (x, y) of a control, as 0x00RRGGBB.
    uint32_t Shown(int id, int x, int y) {
        HWND c = GetDlgItem(panel, id);
        HDC dc = GetDC(c);
        const COLORREF p = GetPixel(dc, x, y);
        ReleaseDC(c, dc);
        // GetPixel gives 0x00BBGGRR, so the channels are reordered to compare with the 0x00RRGGBB
        // constants used here.
        return (uint32_t(GetRValue(p)) << 16) | (uint32_t(GetGValue(p)) << 8) | GetBValue(p);
    }
    HWND panel = nullptr;
};

TEST_F(VisionPreviewPanel, MaskOfAnyWidthIsStretchedInsideTheBorder) {
    // 201 columns: rows of 201 bytes, which a bitmap would read as 204.
    cv::Mat mask(113, 201, CV_8UC1, cv::Scalar(0));
    // The left 100 of the 201 columns are white and the rest black, so a row read with the wrong
    // stride would shift the boundary on the lower rows.
    mask(cv::Rect(0, 0, 100, 113)).setTo(255);
    HWND frame = GetDlgItem(panel, 1006);
    DrawImageToControl(frame, mask);
    RECT rc;
    GetClientRect(frame, &rc);
    // The checks sample the top and bottom rows inside the border, at the left and right quarters
    // of the width.
    const int w = rc.right, h = rc.bottom;
    EXPECT_EQ(0xFFFFFFu, Shown(1006, 1, 1));          // first pixel inside the inset: white
    EXPECT_EQ(0xFFFFFFu, Shown(1006, w / 4, h - 2));  // left half white on every row
    EXPECT_EQ(0x000000u, Shown(1006, w - 2, 1));      // right half black
    EXPECT_EQ(0x000000u, Shown(1006, 3 * w / 4, h - 2));
    EXPECT_NE(0xFFFFFFu, Shown(1006, 0, h / 2));      // the frame's own edge is left alone
}

}  // namespace
