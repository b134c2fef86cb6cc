#pragma once
// Drawing pictures into the panel's frames.
#include <windows.h>

#include <opencv2/core.hpp>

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
