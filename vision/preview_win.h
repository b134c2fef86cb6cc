#pragma once
// Drawing pictures into the panel's frames, and the panel's side of the vision preview.
#include <windows.h>

#include <opencv2/core.hpp>

#include "common/shared_value.h"
#include "vision/vision_preview.h"

// Room for the header and a full 256-entry palette (1064 bytes), as one block.
struct BitmapInfo256 {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[256];
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// Fills a zeroed header for a top-down bitmap of width x height at bitCount bits per pixel;
// for 8 bits also the linear grey palette (0 black .. 255 white). bi must hold 256 colours
// when bitCount is 8.
void FillBitmapInfo(BITMAPINFO* bi, int bitCount, int width, int height);

// Stretches an image (BGRA or 8-bit grey) into a frame control's client rectangle less one
// pixel on every side, so that the black frame stays visible. Any row length is accepted.
void DrawImageToControl(HWND frame, const cv::Mat& image);

// The panel's preview: frames and level edits of the dialog, and its shown-level members.
class CPanelVisionPreview : public IVisionPreview {
public:
    CPanelVisionPreview(HWND dialog, SharedInt& leftLevelShown, SharedInt& rightLevelShown)
        : dialog_(dialog), left_(leftLevelShown), right_(rightLevelShown) {}
    void DrawImage(int frameId, const cv::Mat& image) override;
    void ShowLevels(int32_t left, int32_t right) override;

private:
    HWND dialog_;
    SharedInt& left_;
    SharedInt& right_;
};

// Edits that show the levels used by the last bite check.
constexpr int kEditLeftLevel = 1009;
constexpr int kEditRightLevel = 1042;
