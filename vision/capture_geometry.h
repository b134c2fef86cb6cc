#pragma once
// Capture-area arithmetic shared by the capture, the fishing cycle and the panel.
// Window-relative means relative to the top-left corner of the whole game window (frame and
// title bar included); image coordinates count from the capture area's top-left pixel.
#include <cstdint>

// Outer rectangle of the game window in screen pixels, as the window system reports it.
struct GameRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool operator==(const GameRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const GameRect& o) const { return !(*this == o); }
};

// The capture area inside the window: window-relative origin and size.
struct CaptureArea {
    int32_t x = 0, y = 0, width = 0, height = 0;
    // At least one pixel each way; a smaller area cannot be captured or analysed.
    bool IsValid() const { return width >= 1 && height >= 1; }
};

// Size "初始化" gives the game window (outer size, pixels).
constexpr int32_t kGameWindowWidth = 460;
constexpr int32_t kGameWindowHeight = 373;
// Side of the square patch taken at the bobber for the bite check (pixels).
constexpr int32_t kPatchSize = 20;

// The bottom margin that "初始化" sets for a window of the given outer height: it keeps the
// capture area to the upper half of the picture below the title bar. Truncates toward zero.
inline int32_t CropBottomForHeight(int32_t windowHeight) { return (windowHeight - 32) / 2 + 30; }

// Capture area of a window rectangle less the four margins (left, top, right, bottom).
// Computed in 64 bits so that absurd margins typed into the panel cannot overflow.
inline CaptureArea ComputeCaptureArea(const GameRect& rc, int32_t cropL, int32_t cropT,
                                      int32_t cropR, int32_t cropB) {
    auto clamp32 = [](int64_t v) -> int32_t {
        return v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v));
    };
    CaptureArea a;
    a.x = cropL;
    a.y = cropT;
    a.width = clamp32(int64_t(rc.right) - rc.left - cropL - cropR);
    a.height = clamp32(int64_t(rc.bottom) - rc.top - cropT - cropB);
    return a;
}

// The margins are also valid as an origin only when they are not negative: a negative margin
// would read outside the window's own device context.
inline bool MarginsValid(const GameRect& rc, int32_t cropL, int32_t cropT, int32_t cropR,
                         int32_t cropB) {
    return cropL >= 0 && cropT >= 0 && cropR >= 0 && cropB >= 0 &&
           ComputeCaptureArea(rc, cropL, cropT, cropR, cropB).IsValid();
}

// Which picture a capture fills: a plain integer, named as CaptureKind::BeforeCast etc.
namespace CaptureKind {
enum : int {
    Reference = -1,   // taken once by every initialisation; screen-change reference
    BeforeCast = 0,   // before every cast
    AfterCast = 1,    // for every search of the bobber (each pass from 3 s after the cast on)
    Patch = 2,        // 20 x 20 at the bobber box, each listening pass while it is shown
};
}
