#pragma once
// What the vision code shows in the panel, as an interface, so that the analysis itself
// draws nothing and the tests can record what would be shown.
#include <cstdint>
#include <opencv2/core.hpp>

// The picture frames it draws in: IDC_PREVIEW_PATCH (the 20 x 20 bobber patch, in colour),
// IDC_PREVIEW_MASK (that patch's colour mask), IDC_PREVIEW_TEST (the whole area's mask).
#include "common/resource.h"

class IVisionPreview {
public:
    virtual ~IVisionPreview() = default;
    // Shows a BGRA picture or an 8-bit grey mask in one of the frames above. Called on the
    // worker thread; the image is only valid during the call.
    virtual void DrawImage(int frameId, const cv::Mat& image) = 0;
    // Stores the levels the bite check just used as the panel's shown values
    // (m_iLeftLevel, m_iRightLevel) and writes them with "%d" into edits 1009 and 1042.
    virtual void ShowLevels(int32_t left, int32_t right) = 0;
};
