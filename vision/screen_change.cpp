/*
 * Turns both pictures grey, builds each one's 256-bin histogram normalised to sum 1, and scores
 * how alike the two are in four ways with OpenCV's compareHist. CompareWithReference runs ToGrey
 * then GreyHistogram on each picture and writes the four scores through its reference parameters.
 */
#include "vision/screen_change.h"

#include <opencv2/imgproc.hpp>

namespace {

cv::Mat ToGrey(const cv::Mat& image) {
    cv::Mat grey;
    switch (image.channels()) {
    case 4: cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY); break;
    case 3: cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY); break;
    // A one-channel picture is used as it is: the Mat shares the input's data, and nothing here
    // writes to it.
    default: grey = image; break;
    }
    return grey;
}

// 256 uniform bins over [0, 255): the upper bound is exclusive, so grey 255 falls outside.
cv::Mat GreyHistogram(const cv::Mat& grey) {
    const int channels[] = {0};
    const int bins[] = {256};
    const float range[] = {0.0f, 255.0f};
    const float* ranges[] = {range};
    cv::Mat hist;
    cv::calcHist(&grey, 1, channels, cv::Mat(), hist, 1, bins, ranges, true, false);
    // Normalise to sum 1. An all-white picture counts nothing and stays all zeros.
    const double sum = cv::sum(hist)[0];
    if (sum != 0.0) hist *= 1.0 / sum;
    return hist;
}

}  // namespace

void CompareWithReference(const cv::Mat& current, const cv::Mat& reference, double& correlation,
                          double& chiSquare, double& intersection, double& bhattacharyya) {
    const cv::Mat hRef = GreyHistogram(ToGrey(reference));
    const cv::Mat hCur = GreyHistogram(ToGrey(current));
    // The reference's histogram goes first in every comparison: chi-square divides by the first
    // histogram's bins, so swapping the two would change that score.
    correlation = cv::compareHist(hRef, hCur, cv::HISTCMP_CORREL);
    chiSquare = cv::compareHist(hRef, hCur, cv::HISTCMP_CHISQR);
    intersection = cv::compareHist(hRef, hCur, cv::HISTCMP_INTERSECT);
    bhattacharyya = cv::compareHist(hRef, hCur, cv::HISTCMP_BHATTACHARYYA);
}

