// The C++ pipeline against the same steps written with OpenCV's C functions, which the
// detection was first tuned with: same masks, same spots, same histogram measures on random
// water-like frames and random filter settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/core/core_c.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/imgproc/imgproc_c.h>

#include "vision/bobber_finder.h"
#include "vision/screen_change.h"

namespace {

// hl/hh, sl/sh and vl/vh bound the H, S and V planes; de is the erode and dilate count, and 0
// skips both. e and d are the radii of their elliptical kernels, each 2r+1 pixels wide.
struct Filter { int hl, hh, sl, sh, vl, vh, de, e, d; };

// The frame is 200 x 113 BGRA. Colour noise has spread 25 around one mean, and alpha stays 255
// because its spread is 0. Between 3 and 24 filled shapes are added, and those placed from -5 can
// be cut off at the edges.
cv::Mat RandomFrame(cv::RNG& rng) {
    cv::Mat f(113, 200, CV_8UC4);
    rng.fill(f, cv::RNG::NORMAL, cv::Scalar(110, 90, 60, 255), cv::Scalar(25, 25, 25, 0));
    for (int i = 0, n = rng.uniform(3, 25); i < n; ++i) {
        const cv::Scalar c(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256), 255);
        const cv::Point p(rng.uniform(-5, 205), rng.uniform(-5, 118));
        if (rng.uniform(0, 2)) cv::circle(f, p, rng.uniform(1, 9), c, cv::FILLED);
        else cv::rectangle(f, cv::Rect(p.x, p.y, rng.uniform(1, 14), rng.uniform(1, 14)), c, cv::FILLED);
    }
    return f;
}

// The mask as the C functions build it, step by step.
cv::Mat OracleMask(const cv::Mat& frame, int aperture, const Filter& k) {
    // The clone is needed because cvSmooth works in place on S, and the caller's frame must reach
    // the other steps unsmoothed.
    cv::Mat src = frame.clone();
    IplImage S = cvIplImage(src);
    cvSmooth(&S, &S, CV_GAUSSIAN, aperture, 0, 0, 0);
    cv::Mat bgr(src.size(), CV_8UC3), hsv(src.size(), CV_8UC3), h(src.size(), CV_8UC1),
        s(src.size(), CV_8UC1), v(src.size(), CV_8UC1), m1(src.size(), CV_8UC1),
        m2(src.size(), CV_8UC1), m3(src.size(), CV_8UC1);
    IplImage B = cvIplImage(bgr), H = cvIplImage(hsv), Hp = cvIplImage(h), Sp = cvIplImage(s),
             Vp = cvIplImage(v), M1 = cvIplImage(m1), M2 = cvIplImage(m2), M3 = cvIplImage(m3);
    // The order is the given aperture on BGRA, then a fixed 3 x 3 Gaussian after dropping alpha,
    // then HSV. The pipeline under test must match each step exactly.
    cvCvtColor(&S, &B, CV_BGRA2BGR);
    cvSmooth(&B, &B, CV_GAUSSIAN, 3, 3, 0, 0);
    cvCvtColor(&B, &H, CV_BGR2HSV);
    cvSplit(&H, &Hp, &Sp, &Vp, nullptr);
    cvInRangeS(&Hp, cvScalar(k.hl, 0, 0, 0), cvScalar(k.hh, 0, 0, 0), &M1);
    cvInRangeS(&Sp, cvScalar(k.sl, 0, 0, 0), cvScalar(k.sh, 0, 0, 0), &M2);
    cvInRangeS(&Vp, cvScalar(k.vl, 0, 0, 0), cvScalar(k.vh, 0, 0, 0), &M3);
    cvAnd(&M1, &M2, &M1);
    cvAnd(&M1, &M3, &M1);
    // When de is 0 there is no morphology, as in the first filter.
    if (k.de >= 1) {
        IplConvKernel* E = cvCreateStructuringElementEx(2 * k.e + 1, 2 * k.e + 1, k.e, k.e, CV_SHAPE_ELLIPSE);
        IplConvKernel* D = cvCreateStructuringElementEx(2 * k.d + 1, 2 * k.d + 1, k.d, k.d, CV_SHAPE_ELLIPSE);
        cvErode(&M1, &M1, E, k.de);
        cvDilate(&M1, &M1, D, k.de);
        cvReleaseStructuringElement(&E);
        cvReleaseStructuringElement(&D);
    }
    return m1.clone();
}

// Centroids of the contours with lo < |area| < hi, as the C contour search lists them.
std::vector<cv::Point> OracleSpots(cv::Mat mask, double lo, double hi) {
    std::vector<cv::Point> spots;
    IplImage M = cvIplImage(mask);
    CvMemStorage* storage = cvCreateMemStorage(0);
    CvSeq* first = nullptr;
    // CV_RETR_LIST returns every contour as one flat h_next chain with no nesting. Spots therefore
    // come out in the search's own order, which the equality check depends on.
    cvFindContours(&M, storage, &first, sizeof(CvContour), CV_RETR_LIST, CV_LINK_RUNS, cvPoint(0, 0));
    for (CvSeq* c = first; c; c = c->h_next) {
        // The contour area is signed by its orientation, so only its size is compared.
        const double area = std::fabs(cvContourArea(c, CV_WHOLE_SEQ, 0));
        // Both bounds are exclusive. With lo at 1, the area, which is m00, is above 1, so the
        // centroid division below never divides by zero.
        if (!(area > lo && area < hi)) continue;
        CvMoments m;
        cvMoments(c, &m, 0);
        spots.emplace_back(cvRound(m.m10 / m.m00), cvRound(m.m01 / m.m00));
    }
    cvReleaseMemStorage(&storage);
    return spots;
}

// The upper bound of 255 is exclusive, so grey 255 falls outside every bin. Both histograms are
// normalised to sum 1, and methods 0 to 3 give the four measures in the C enum's order.
void OracleCompare(const cv::Mat& cur, const cv::Mat& ref, double out[4]) {
    cv::Mat gr(ref.size(), CV_8UC1), gc(cur.size(), CV_8UC1);
    IplImage R = cvIplImage(ref), C = cvIplImage(cur), GR = cvIplImage(gr), GC = cvIplImage(gc);
    cvCvtColor(&R, &GR, CV_BGRA2GRAY);
    cvCvtColor(&C, &GC, CV_BGRA2GRAY);
    int bins = 256;
    float range[] = {0, 255};
    float* ranges[] = {range};
    CvHistogram* hr = cvCreateHist(1, &bins, CV_HIST_SPARSE, ranges, 1);
    CvHistogram* hc = cvCreateHist(1, &bins, CV_HIST_SPARSE, ranges, 1);
    IplImage* pr = &GR;
    IplImage* pc = &GC;
    cvCalcArrHist(reinterpret_cast<CvArr**>(&pr), hr, 0, nullptr);
    cvCalcArrHist(reinterpret_cast<CvArr**>(&pc), hc, 0, nullptr);
    cvNormalizeHist(hr, 1.0);
    cvNormalizeHist(hc, 1.0);
    // hr is passed first, so the reference is the first histogram; chi-square depends on which one
    // comes first.
    for (int method = 0; method < 4; ++method) out[method] = cvCompareHist(hr, hc, method);
    cvReleaseHist(&hr);
    cvReleaseHist(&hc);
}

TEST(VisionParity, MasksSpotsAndMeasuresMatchTheCFunctions) {
    const Filter filters[] = {
        {0, 10, 100, 255, 100, 255, 0, 0, 0},   {0, 179, 0, 255, 0, 255, 1, 1, 1},
        {100, 200, 50, 200, 30, 220, 2, 1, 2},  {160, 360, 80, 255, 60, 255, 1, 0, 3},
        {20, 90, 0, 255, 150, 255, 3, 2, 1},
    };
    // The fixed seed makes every run draw the same frames. The 40 rounds cycle the five filters,
    // eight rounds each.
    cv::RNG rng(20261212);
    size_t spotsSeen = 0;
    for (int round = 0; round < 40; ++round) {
        const Filter& k = filters[round % 5];
        FishingSettings s;
        s.m_iColorL = k.hl; s.m_iColorH = k.hh; s.m_iSL = k.sl; s.m_iSH = k.sh;
        s.m_iVL = k.vl; s.m_iVH = k.vh; s.m_iDE = k.de; s.m_iELen = k.e; s.m_iDLen = k.d;
        const cv::Mat frame = RandomFrame(rng);
        SCOPED_TRACE(testing::Message() << "round " << round);

        for (int aperture : {1, 3}) {
            // BuildColourMask gets its own copy, since it may write into its input.
            cv::Mat mine = frame.clone();
            const cv::Mat mask = BuildColourMask(mine, aperture, s);
            const cv::Mat oracle = OracleMask(frame, aperture, k);
            // A NORM_INF distance of 0 means every pixel of the two masks is equal.
            ASSERT_EQ(0, cv::norm(mask, oracle, cv::NORM_INF)) << "aperture " << aperture;
        }

        BobberState st;
        cv::Mat before = frame.clone();
        ScanBeforeCast(before, s, st);
        // Areas between 1 and 100 with aperture 3 must give the same spots, in the same order, as
        // ScanBeforeCast.
        EXPECT_EQ(OracleSpots(OracleMask(frame, 3, k), 1, 100), st.m_arrPreCastSpots);
        spotsSeen += st.m_arrPreCastSpots.size();

        const cv::Mat other = RandomFrame(rng);
        double mine[4], oracle[4];
        CompareWithReference(other, frame, mine[0], mine[1], mine[2], mine[3]);
        OracleCompare(other, frame, oracle);
        // The tolerance is relative to the oracle's value, with a floor of 1e-6 absolute for
        // values near zero.
        for (int m = 0; m < 4; ++m) EXPECT_NEAR(oracle[m], mine[m], 1e-6 * std::max(1.0, std::fabs(oracle[m]))) << m;
    }
    std::printf("      %zu spots compared\n", spotsSeen);
    // The check needs 41 or more spots over the 40 rounds, so the spot comparisons were not made
    // on empty lists.
    EXPECT_GT(spotsSeen, 40u);  // the frames did give the contour search something to find
}

}  // namespace
