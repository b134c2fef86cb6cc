#pragma once
// Has the game picture changed since "初始化"? Grey-level histograms of the reference and the
// current picture, compared four ways; the cycle shows all four and decides on the Bhattacharyya
// distance (fishing/cycle.cpp).
#include <opencv2/core.hpp>

// Compares the grey histograms (256 bins over [0, 255): grey 255 is not counted; each
// normalised to sum 1) of the reference (first) and the current picture (second). Outputs, in
// order: correlation, chi-square, intersection, Bhattacharyya distance. Neither image changes.
// Both must be 8-bit with 1, 3 or 4 channels (captures are BGRA).
void CompareWithReference(const cv::Mat& current, const cv::Mat& reference, double& correlation,
                          double& chiSquare, double& intersection, double& bhattacharyya);
