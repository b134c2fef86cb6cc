#include "vision/bite_check.h"

#include "vision/bobber_finder.h"
#include "vision/vision_preview.h"

bool CheckBite(cv::Mat& patch, const FishingSettings& s, const SharedInt& leftLevel,
               const SharedInt& rightLevel, IVisionPreview& preview, cv::Mat* maskOut) {
    // Read once so that the patch and its mask are shown together or not at all.
    const bool show = s.m_bShowFloat != 0;
    if (show) preview.DrawImage(IDC_PREVIEW_PATCH, patch);
    // The mask serves the display and, for a caller that asks for it, the sight cue: when neither
    // wants it, it is not made (nor, in the cycle, the patch itself).
    cv::Mat mask;
    if (show || maskOut) mask = BuildColourMask(patch, 1, s);
    if (show && !mask.empty()) preview.DrawImage(IDC_PREVIEW_MASK, mask);
    if (maskOut) *maskOut = mask;

    const int32_t left = leftLevel;
    const int32_t right = rightLevel;
    preview.ShowLevels(left, right);
    const int32_t threshold = s.m_iMoveDistance3;
    return left > threshold || right > threshold;
}
