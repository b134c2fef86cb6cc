#pragma once
// Has the game picture changed since "初始化"? Grey-level histograms of the reference and the
// current picture, compared four ways; the cycle decides on the Bhattacharyya distance.
#include <cstdint>
#include <string>
#include <opencv2/core.hpp>

// Compares the grey histograms (256 bins over [0, 255): grey 255 is not counted; each
// normalised to sum 1) of the reference (first) and the current picture (second). Outputs, in
// order: correlation, chi-square, intersection, Bhattacharyya distance. Neither image changes.
// Both must be 8-bit with 1, 3 or 4 channels (captures are BGRA).
void CompareWithReference(const cv::Mat& current, const cv::Mat& reference, double& correlation,
                          double& chiSquare, double& intersection, double& bhattacharyya);

// The cycle's decision: changed when the distance exceeds m_iScreenChange hundredths
// (a distance equal to the threshold is no change).
inline bool IsScreenChanged(double bhattacharyya, int32_t screenChangeHundredths) {
    return bhattacharyya > screenChangeHundredths / 100.0;
}

// The status-line text of the four measures: "[%.2f][%.2f][%.2f][%.2f]".
std::wstring FormatComparison(double correlation, double chiSquare, double intersection,
                              double bhattacharyya);
