#pragma once
// The bite check of the listening loop: shows the patch at the bobber and its colour mask when
// asked, and reports a bite when either recording level is above the threshold.
#include <opencv2/core.hpp>

#include "common/settings.h"
#include "common/shared_value.h"

class IVisionPreview;

// patch: the 20 x 20 BGRA picture last captured at the bobber box (read only when shown).
// leftLevel, rightLevel: the audio engine's current peak levels (read once each). With
// m_bShowFloat set the patch goes to frame 1003 and its mask to frame 1004. The levels are
// handed to preview.ShowLevels. True when either level > m_iMoveDistance3 (signed).
// maskOut, when given, receives the patch's colour mask (for the sight cue).
bool CheckBite(cv::Mat& patch, const FishingSettings& s, const SharedInt& leftLevel,
               const SharedInt& rightLevel, IVisionPreview& preview, cv::Mat* maskOut = nullptr);
