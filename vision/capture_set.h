#pragma once
// The four captured pictures of one initialisation, with the window rectangle they belong to.
// Every "初始化" builds a fresh set and publishes it; a run takes the set that is current when
// it starts and keeps it alive (shared_ptr) until it ends, so an older worker that is still
// finishing its last capture never writes into buffers that a newer initialisation replaced.
#include <cstdint>
#include <opencv2/core.hpp>

#include "vision/capture_geometry.h"


// Where the pictures of a set come from. Games that draw through the GPU often leave their
// window's own device context black while the screen shows them; "初始化" then takes the
// screen at the window's place instead.
enum class PictureSource : int32_t {
    Window = 0,  // the game window's device context (GetWindowDC)
    Screen = 1,  // the screen at the window's rectangle
};

struct CaptureSet {
    // Images are BGRA (CV_8UC4), rows top-down, continuous: the capture writes whole rows.
    CaptureSet(const GameRect& rcGame, int width, int height,
               PictureSource source = PictureSource::Window)
        : m_rcGame(rcGame),
          m_source(source),
          m_pImgReference(height, width, CV_8UC4, cv::Scalar::all(0)),
          m_pImgBeforeCast(height, width, CV_8UC4, cv::Scalar::all(0)),
          m_pImgAfterCast(height, width, CV_8UC4, cv::Scalar::all(0)),
          m_pImgPatch(kPatchSize, kPatchSize, CV_8UC4, cv::Scalar::all(0)) {}
    CaptureSet(const CaptureSet&) = delete;
    CaptureSet& operator=(const CaptureSet&) = delete;

    // The image a kind selects, or nullptr for a kind outside -1..2.
    cv::Mat* Image(int kind) {
        switch (kind) {
        case CaptureKind::Reference: return &m_pImgReference;
        case CaptureKind::BeforeCast: return &m_pImgBeforeCast;
        case CaptureKind::AfterCast: return &m_pImgAfterCast;
        case CaptureKind::Patch: return &m_pImgPatch;
        default: return nullptr;
        }
    }

    // Window rectangle recorded by the initialisation; fixed for the life of the set, so the
    // worker reads it without tearing. Origin for every screen position of the run.
    const GameRect m_rcGame;
    // Chosen by the initialisation and fixed for the set's life, like the rectangle.
    const PictureSource m_source;
    cv::Mat m_pImgReference;
    cv::Mat m_pImgBeforeCast;
    cv::Mat m_pImgAfterCast;
    cv::Mat m_pImgPatch;
};
