#pragma once
// Pictures for the sight cue's test and benchmark: the pond's own renderer draws our bobber (and,
// in some variants, another angler's) in each bite and rest style, at another zoom, in changing
// light or rough water; the patch at the bobber box is cut out and its colour mask built with the
// sample settings exactly as the bite check builds it.
#include <opencv2/core.hpp>

#include <cctype>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "common/settings.h"
#include "tools/pond/pond_scene.h"
#include "vision/bobber_finder.h"
#include "vision/capture_geometry.h"

namespace sightscenes {

// The colour filter of the sample settings (assets/config.ini under `root`); false when unreadable.
inline bool LoadSampleFilter(const std::string& root, FishingSettings& s) {
    std::ifstream in(root + "/assets/config.ini");
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (auto& c : line) c = char(std::tolower(static_cast<unsigned char>(c)));
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string k = line.substr(0, eq);
        const int v = std::atoi(line.c_str() + eq + 1);
        if (k == "m_icolorl") s.m_iColorL = v;
        else if (k == "m_icolorh") s.m_iColorH = v;
        else if (k == "m_isl") s.m_iSL = v;
        else if (k == "m_ish") s.m_iSH = v;
        else if (k == "m_ivl") s.m_iVL = v;
        else if (k == "m_ivh") s.m_iVH = v;
        else if (k == "m_ide") s.m_iDE = v;
        else if (k == "m_ielen") s.m_iELen = v;
        else if (k == "m_idlen") s.m_iDLen = v;
    }
    return s.m_iSL.get() > 0;
}

// What the water looks like around our bobber, apart from how it bites and rests.
struct Look {
    double zoom = 1.0;             // the bobber, its motion and the other bobber's distance scale with it
    double lightFrom = 1.0, lightTo = 1.0;  // brightness, ramped over kRampMs from the find
    int noiseAmp = 8;              // picture noise of the water, grey levels
    bool neighbour = false;        // another angler's bobbers land, bite and leave near ours
};
constexpr uint32_t kRampMs = 6000;

struct Variant {
    const char* name;
    bool heldOut;                  // not looked at while the cue's numbers were chosen
    pond::RestStyle rest;
    Look look;
};

// One cast as the listen passes see it. t: ms since the find. The pond draws at 25 frames a
// second, so a pass sees the frame of the last 40 ms step.
class Cast {
public:
    Cast(const FishingSettings& s, pond::BiteStyle bite, pond::RestStyle rest, const Look& look, uint32_t seed,
         int biteAtMs)
        : s_(s), bite_(bite), rest_(rest), look_(look), seed_(seed), biteAt_(biteAtMs) {
        pond::Rng rng(seed * 7919u + 3);
        restPhase_ = uint32_t(rng.range(0, 3000));
        neighbourPhase_ = uint32_t(rng.range(0, 3000));
        // The box is centred on the bobber where the finder saw it.
        const pond::Pose p = pond::BobberPose(bite_, rest_, restPhase_, -1, seed_);
        patch_ = cv::Rect(int(std::lround(kOurs.x + p.dx * look_.zoom)) - kPatchSize / 2,
                          int(std::lround(kOurs.y + p.dy * look_.zoom)) - kPatchSize / 2, kPatchSize, kPatchSize);
    }

    cv::Mat Mask(uint32_t t) {
        const uint32_t ft = t - t % 40;
        if (ft == frameT_ && !mask_.empty()) return mask_;
        frameT_ = ft;
        pond::Frame f;
        f.w = kW;
        f.h = kH;
        f.tMs = ft + 20000;
        f.frameNo = ft / 40 + seed_ * 1000 + 1;
        f.noiseAmp = look_.noiseAmp;
        f.radius = 5 * look_.zoom;
        f.bobber = true;
        f.bobberAt = kOurs;
        f.ringMs = ft + restPhase_;
        f.splashMs = biteAt_ >= 0 && int(ft) >= biteAt_ ? int(ft) - biteAt_ : -1;
        const pond::Pose p = pond::BobberPose(bite_, rest_, ft + restPhase_, f.splashMs, seed_);
        // Drawn at whole pixels of the zoomed picture, as the pond draws its own.
        f.bobDx = std::round(p.dx * look_.zoom);
        f.bobDy = std::round(p.dy * look_.zoom);
        f.bobUnder = p.under;
        if (look_.neighbour) Neighbour(ft, f);
        std::vector<uint32_t> px(size_t(kW) * kH);
        pond::RenderFrame(px.data(), f);
        cv::Mat patch = cv::Mat(kH, kW, CV_8UC4, px.data())(patch_).clone();
        const double light = look_.lightFrom + (look_.lightTo - look_.lightFrom) * std::min(1.0, double(ft) / kRampMs);
        if (light != 1.0) patch.convertTo(patch, CV_8UC4, light);
        mask_ = BuildColourMask(patch, 1, s_);
        return mask_;
    }

private:
    static constexpr int kW = 90, kH = 70;
    static constexpr pond::Spot kOurs{45, 35};

    // Every 3 s another angler's bobber lands about three bobbers' widths from ours (its rim well
    // inside our window), bites after 1.2 s in the next style and is taken out 1.2 s later.
    void Neighbour(uint32_t ft, pond::Frame& f) const {
        const uint32_t t = ft + neighbourPhase_;
        const uint32_t k = t / 3000, in = t % 3000;
        if (in >= 2400) return;
        static const double kPlaces[][2] = {{16, -3}, {-16, 4}, {12, 10}, {-11, -11}};
        const double* pl = kPlaces[k % 4];
        f.neighbour = true;
        f.neighbourAt = {int(std::lround(kOurs.x + pl[0] * look_.zoom)), int(std::lround(kOurs.y + pl[1] * look_.zoom))};
        f.neighbourRingMs = in;
        f.neighbourSplashMs = in >= 1200 ? int(in - 1200) : -1;
        const pond::Pose p = pond::BobberPose(pond::BiteStyle(k % pond::kBiteStyles), pond::RestStyle::Rock2, in,
                                              f.neighbourSplashMs, uint32_t(k) + 11);
        f.neighbourDx = std::round(p.dx * look_.zoom);
        f.neighbourDy = std::round(p.dy * look_.zoom);
        f.neighbourUnder = p.under;
    }

    const FishingSettings& s_;
    pond::BiteStyle bite_;
    pond::RestStyle rest_;
    Look look_;
    uint32_t seed_;
    int biteAt_;
    uint32_t restPhase_ = 0, neighbourPhase_ = 0;
    cv::Rect patch_;
    uint32_t frameT_ = ~0u;
    cv::Mat mask_;
};

// The variants of the water and the rest; the bite styles are crossed with them.
inline std::vector<Variant> Variants() {
    using R = pond::RestStyle;
    return {
        {"still", false, R::Still, {}},
        {"rocking 1 px", false, R::Rock1, {}},
        {"rocking 2 px", true, R::Rock2, {}},
        {"zoom 0.7x, rocking 1 px", true, R::Rock1, {0.7}},
        {"zoom 1.4x, rocking 2 px", true, R::Rock2, {1.4}},
        {"dusk: light 1.0 -> 0.6", true, R::Rock1, {1.0, 1.0, 0.6}},
        {"glare: light 1.0 -> 1.3", true, R::Rock1, {1.0, 1.0, 1.3}},
        {"rough water (noise 20)", true, R::Rock2, {1.0, 1.0, 1.0, 20}},
        {"another bobber near ours", true, R::Rock1, {1.0, 1.0, 1.0, 8, true}},
    };
}

inline bool BiteHeldOut(pond::BiteStyle b) { return b == pond::BiteStyle::Jitter || b == pond::BiteStyle::Under; }

}  // namespace sightscenes
