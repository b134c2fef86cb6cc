#pragma once
// Picking the bobber's colour with one click, and the hue band that may wrap around red.
//
// Hue is OpenCV's 8-bit hue, 0..179 (degrees halved), the scale the mask compares with; the
// hue sliders only reach further (0..360). Red sits at both ends of that scale, so a red
// bobber's hues can be 176..179 and 0..3 at once. One band cannot say that with lower <= upper,
// so a band whose lower bound is above its upper bound wraps: it passes hue >= lower OR
// hue <= upper. Such a band used to pass nothing at all (no usable settings file holds one),
// so giving it this meaning changes no working setting.
#include <cstdint>
#include <vector>
#include <opencv2/core.hpp>

constexpr int kHueCount = 180;  // OpenCV 8-bit hue runs 0..179

// True when hue (0..179) lies in the band [lower, upper], or, with lower > upper, in the
// wrapped band hue >= lower or hue <= upper.
bool HueInBand(int hue, int32_t lower, int32_t upper);

// The colour mask before any opening: 255 where an HSV pixel (CV_8UC3) lies within all three
// bounds, the hue band as above. Every bound outside 0..255 saturates as in cv::inRange, so an
// upper hue above 179 passes every hue from the lower bound up.
cv::Mat ColourRangeMask(const cv::Mat& hsv, int32_t hueL, int32_t hueH, int32_t satL,
                        int32_t satH, int32_t valL, int32_t valH);

// Bounds for the six colour sliders (hue in 0..179, saturation and value in 0..255).
struct ColourBounds {
    int hueL = 0, hueH = 0, satL = 0, satH = 0, valL = 0, valH = 0;
    bool HueWraps() const { return hueL > hueH; }
    bool operator==(const ColourBounds& o) const {
        return hueL == o.hueL && hueH == o.hueH && satL == o.satL && satH == o.satH &&
               valL == o.valL && valH == o.valH;
    }
};

// How far the bounds reach beyond the sampled pixels. The player widens them further with the
// sliders; these keep the blurred edge of the bobber and the picture's noise inside.
struct PickMargins {
    int hue = 5;   // OpenCV hue units (10 degrees)
    int sat = 40;
    int val = 40;
};

// Below this saturation (median of the samples) the hue is mostly noise: the band then takes
// every hue and the bobber is told apart by saturation and value alone.
constexpr int kGreySaturation = 40;

// The shortest arc of the hue circle (0..179) that holds every hue given, as [first, last];
// first > last when the arc passes 179 -> 0. False for an empty list.
bool ShortestHueArc(const std::vector<int>& hues, int& first, int& last);

// Bounds that hold every sample (HSV, 8-bit) with the margins added: the hue arc widened on
// both sides (a full band 0..179 when it would go all the way round, or for grey samples),
// saturation and value clamped to 0..255. False for no samples.
bool BoundsOfSamples(const std::vector<cv::Vec3b>& hsvSamples, const PickMargins& m,
                     ColourBounds& out);

// The picture converted the way the colour mask sees it: BGRA or BGR 8-bit, a 3 x 3 Gaussian
// on BGR (borders replicated), then HSV. Empty for any other picture.
cv::Mat MaskHsv(const cv::Mat& source);
// The same into buffers the caller keeps (bgr is scratch), for a caller that converts a picture
// of the same size again and again.
void MaskHsvInto(const cv::Mat& source, cv::Mat& bgr, cv::Mat& hsv);

struct PickResult {
    bool ok = false;
    ColourBounds bounds;
    cv::Point seed{0, 0};  // the pixel taken as the bobber's colour (image coordinates)
    int samples = 0;       // pixels the bounds were built from
};

// Radius (pixels) of the square looked at around the click; its outer ring is taken as the
// background around the bobber.
constexpr int kPickWindowRadius = 9;
// The seed is the pixel most unlike that background within this distance of the click, so a
// click a few pixels off a small bobber still finds it.
constexpr int kPickSeekRadius = 4;
// A seed closer than this (BGR distance) to the background is no bobber: nothing stands out.
constexpr double kPickMinContrast = 40.0;

// Samples the bobber around a click on the captured picture (BGRA or BGR): finds the seed,
// grows the region of pixels connected to it that are at most a third of the way from the
// seed's colour towards the background's (the bobber's body and highlight, not its blurred
// rim), and returns BoundsOfSamples of them. ok is false when the click is outside the
// picture or nothing near it stands out from its surroundings.
PickResult PickColourAt(const cv::Mat& picture, cv::Point click, const PickMargins& m = {});
