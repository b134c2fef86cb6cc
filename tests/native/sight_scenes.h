#pragma once
// Pictures for the sight cue's test and benchmark: the pond's own renderer draws our bobber (and,
// in some variants, another angler's) in each bite and rest style, at another zoom, frame rate,
// colour, in changing light, waves, rain or glints; the patch at the bobber box is cut out and its
// colour mask built with the sample settings (or a colour band picked for the variant's bobber)
// exactly as the bite check builds it.
//
// Beside the pond's four bite styles the scenes draw motions of their own (a sideways drag, a
// slow sink, a double tap, ...), so the cue is tried on motion the pond never shows. Each variant
// and bite belongs to a set: set 1 the cue was shaped on; sets 2 to 12 were each kept apart while
// the cue was shaped and measured once after (`bench_sight --sealed`, `--sealed3`, ...,
// `--sealed12`), and are shaped on since (the default benchmark shows them); set 13 is kept apart
// now, written down before any work on what set 12 showed: neither the table test nor the default
// benchmark looks at it, so it stays a fair trial of motion and water the cue was never shaped on
// (`bench_sight --sealed13`). A cell (a variant crossed with a bite) belongs to the later of the
// two sets.
#include <opencv2/core.hpp>

#include <algorithm>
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

// What the water looks like around our bobber, apart from how it bites.
struct Look {
    double zoom = 1.0;             // the bobber, its motion and the other bobber's distance scale with it
    double lightFrom = 1.0, lightTo = 1.0;  // brightness, ramped over kRampMs from the find
    int noiseAmp = 8;              // picture noise of the water, grey levels
    bool neighbour = false;        // another angler's bobbers land, bite and leave near ours
    int fps = 25;                  // the game's frame rate
    // A bobber of another colour, with the colour band a player would pick for it (hue, 0..179);
    // hueL < 0 keeps the pond's colour and the sample settings.
    pond::Rgb colour{230, 50, 25};
    int hueL = -1, hueH = -1;
    double swellPx = 0;            // waves: the bobber rides a swell of this height (and half sideways)
    uint32_t swellMs = 2600;       // ... with this period
    double driftPx = 0;            // a slow drift sideways to and fro by this much ...
    double driftPxPerS = 0;        // ... at this speed
    double rockPx = 0;             // a rocking of its own instead of the pond's rest style ...
    uint32_t rockMs = 0;           // ... with this period (0: the pond's rest style)
    int glints = 0;                // bright specks on the water per frame, at random in the patch
    int rain = 0;                  // rain streaks per frame
    double flicker = 0;            // the light jumps at random by up to this share per frame
    int warm = 0;                  // dusk colours: added to red, taken from blue
    double rockDxShare = 0;        // the own rocking goes this share sideways as well (a diagonal)
    // A band of rippled water across the bobber's lower part hides it (its top row at this many
    // radii below the bobber's centre, rising and falling by bandPx over bandMs).
    bool band = false;
    double bandAtR = 0.1, bandPx = 1;
    uint32_t bandMs = 3300;
};
constexpr uint32_t kRampMs = 6000;

// The set a variant or a bite belongs to (see above); a cell belongs to the later of its two.
constexpr int kShapedSet = 1, kSecondSet = 2, kThirdSet = 3, kFourthSet = 4, kFifthSet = 5, kSixthSet = 6,
              kSeventhSet = 7, kEighthSet = 8, kNinthSet = 9, kTenthSet = 10, kEleventhSet = 11,
              kTwelfthSet = 12, kSealedSet = 13;

struct Variant {
    const char* name;
    int set;
    pond::RestStyle rest;
    Look look;
};

// How a bite shows: the pond's four styles and motions of the scenes' own.
enum class Bite { Plunge, Jitter, Dip, Under, Drag, Sink, DoubleTap, Lift, Nudge, Twitch, Flick, Bob, SlowLift, Hop,
                  Shake, Tug, Sway, Pull, Wobble, Drop, Kick, Judder, Bounce, Shiver, Sag, Yank,
                  Dunk, ZigZag, Creep, Tremble, Quiver, Bump, Settle, Snap,
                  Nod, Lean, Pulse, HalfSink, Dab, Sidestep, Roll, Spin, Circle, Swing, Stutter, Shudder,
                  Dart, Hitch, Bobble, Lurch, Tilt, Heave, Flutter, Wag };
struct BiteKind {
    const char* name;
    Bite bite;
    int set;
    int outOfSightMs;              // the bobber is out of sight this long after the bite's start (-1: never)
    bool leavesWindow = false;     // pulled far enough to leave the watched window after a while
};
constexpr int kSinkMs = 600;
constexpr int kDragMs = 500;
inline std::vector<BiteKind> Bites() {
    return {
        {"plunge", Bite::Plunge, kShapedSet, -1},
        {"jitter", Bite::Jitter, kShapedSet, -1},
        {"dip", Bite::Dip, kShapedSet, -1},
        {"under", Bite::Under, kShapedSet, pond::kSinkMs},
        {"drag", Bite::Drag, kShapedSet, -1, true}, // pulled 6-10 px sideways over 0.5 s, stays there
        {"sink", Bite::Sink, kShapedSet, kSinkMs},  // shrinks and fades into the water over 0.6 s
        {"2tap", Bite::DoubleTap, kShapedSet, -1},  // two 2-px taps of 70 ms, 150 ms apart
        {"lift", Bite::Lift, kSecondSet, -1},       // a small lift: up 3 px and back within 0.45 s
        {"nudge", Bite::Nudge, kSecondSet, -1},     // a diagonal nudge of 3 px held 0.3 s
        {"twitch", Bite::Twitch, kSecondSet, -1},   // 1-px sideways twitches every frame for 0.4 s
        {"flick", Bite::Flick, kThirdSet, -1},      // 2 px sideways in one frame, held 120 ms, back
        {"bob", Bite::Bob, kThirdSet, -1},          // down 2 px over 60 ms and up again over 60 ms
        {"slowlift", Bite::SlowLift, kThirdSet, -1}, // up 2 px over 250 ms, held 400 ms, down over 300 ms
        {"hop", Bite::Hop, kThirdSet, -1},          // three hops of 1.5 px up and left, 60 ms on, 60 ms off
        {"shake", Bite::Shake, kFourthSet, -1},     // sideways 1.5 px to either side at 12 Hz for 0.35 s
        {"tug", Bite::Tug, kFourthSet, -1},         // down 3 px in one frame, back up slowly over 0.4 s
        {"sway", Bite::Sway, kFourthSet, -1},       // 2.5 px right and 1 px up over 150 ms, back over 150 ms
        {"pull", Bite::Pull, kFourthSet, -1},       // down and right a pixel every 100 ms, 4 px, and stays
        {"wobble", Bite::Wobble, kFifthSet, -1},    // a circle of 1.5 px radius every 100 ms for 0.5 s
        {"drop", Bite::Drop, kFifthSet, -1},        // down 2 px in one frame, and stays there
        {"kick", Bite::Kick, kFifthSet, -1},        // up 2 px in one frame for 80 ms, then back
        {"judder", Bite::Judder, kFifthSet, -1},    // down 1.5 px and back every 30 ms for 0.3 s
        {"bounce", Bite::Bounce, kSixthSet, -1},    // up 1 px for 60 ms, down 3 px for 100 ms, back
        {"shiver", Bite::Shiver, kSixthSet, -1},    // 1 px down-right and back every 40 ms for 0.5 s
        {"sag", Bite::Sag, kSixthSet, -1},          // down a pixel every 150 ms, 3 px, and stays
        {"yank", Bite::Yank, kSixthSet, -1},        // 4 px sideways in one frame, back over 200 ms
        {"dunk", Bite::Dunk, kSeventhSet, -1},       // down 3 px in one frame, held 250 ms, back in one frame
        {"zigzag", Bite::ZigZag, kSeventhSet, -1},   // 2 px left, 2 px right, back: 50 ms each
        {"creep", Bite::Creep, kSeventhSet, -1},     // up and left a pixel every 100 ms, 3 px, then back at once
        {"tremble", Bite::Tremble, kSeventhSet, -1}, // 1 px up and back every 25 ms for 0.6 s
        {"quiver", Bite::Quiver, kEighthSet, -1},    // 1 px right and back every 50 ms for 0.4 s
        {"bump", Bite::Bump, kEighthSet, -1},        // up 2 px over 40 ms, to 1 px below over 80 ms, back over 120 ms
        {"settle", Bite::Settle, kEighthSet, -1},    // down a pixel every 200 ms, 2 px, and stays
        {"snap", Bite::Snap, kEighthSet, -1},        // 3 px right in one frame, back in one frame 60 ms later
        {"nod", Bite::Nod, kNinthSet, -1},          // 1 px down for 100 ms, 1 px up for 100 ms, twice
        {"lean", Bite::Lean, kNinthSet, -1},        // 1.5 px right over 200 ms, held 300 ms, back over 200 ms
        {"pulse", Bite::Pulse, kNinthSet, -1},      // up 1 px for 50 ms every 150 ms, four times
        {"halfsink", Bite::HalfSink, kNinthSet, -1}, // a quarter narrower (half its area), 1 px lower over 200 ms, stays
        {"dab", Bite::Dab, kTenthSet, -1},           // a fifth of its height sinks below its water line for 150 ms, twice
        {"sidestep", Bite::Sidestep, kTenthSet, -1}, // 1 px left, another 1 px left 150 ms later, and stays
        {"roll", Bite::Roll, kTenthSet, -1},        // 3 px right over 600 ms and back over 600 ms
        {"spin", Bite::Spin, kTenthSet, -1},        // a fifth smaller for 150 ms, back for 100 ms, twice (no motion)
        {"circle", Bite::Circle, kEleventhSet, -1},    // round a circle of 1.5 px radius every 300 ms for 900 ms
        {"swing", Bite::Swing, kEleventhSet, -1},      // 1.4 px down and right (2 px along the diagonal) over 250 ms, back over 250 ms, three times
        {"stutter", Bite::Stutter, kEleventhSet, -1},  // 1 px down, another 1 px 300 ms later, back up 300 ms after that
        {"shudder", Bite::Shudder, kEleventhSet, -1},  // sideways 1 px and back at 12 Hz for a second
        {"dart", Bite::Dart, kTwelfthSet, -1},    // 2 px up and 2 px left over 100 ms, back over 800 ms
        {"hitch", Bite::Hitch, kTwelfthSet, -1},  // 1 px right, held 250 ms, then 1 px down too, held 250 ms, back at once
        {"bobble", Bite::Bobble, kTwelfthSet, -1},  // 1 px up and 1 px down in turn, 80 ms each, for 640 ms
        {"lurch", Bite::Lurch, kTwelfthSet, -1},  // 2 px left in one frame, 1 px back 200 ms later, and stays
        {"tilt", Bite::Tilt, kSealedSet, -1},    // 1 px right and 1 px up in one frame, held 400 ms, back
        {"heave", Bite::Heave, kSealedSet, -1},  // 3 px down over 500 ms, back over 500 ms
        {"flutter", Bite::Flutter, kSealedSet, -1},  // 1 px left and 1 px right in turn, 60 ms each, for 480 ms
        {"wag", Bite::Wag, kSealedSet, -1},      // 2 px right over 200 ms and back over 200 ms, twice
    };
}


// One cast as the listen passes see it. t: ms since the find. A pass sees the frame of the last
// frame step of the game's frame rate.
class Cast {
public:
    Cast(const FishingSettings& s, Bite bite, pond::RestStyle rest, const Look& look, uint32_t seed, int biteAtMs)
        : bite_(bite), rest_(rest), look_(look), seed_(seed), biteAt_(biteAtMs) {
        // The colour filter only (the settings hold values shared between threads, not copied whole).
        s_.m_iColorL = s.m_iColorL.get();
        s_.m_iColorH = s.m_iColorH.get();
        s_.m_iSL = s.m_iSL.get();
        s_.m_iSH = s.m_iSH.get();
        s_.m_iVL = s.m_iVL.get();
        s_.m_iVH = s.m_iVH.get();
        s_.m_iDE = s.m_iDE.get();
        s_.m_iELen = s.m_iELen.get();
        s_.m_iDLen = s.m_iDLen.get();
        if (look_.hueL >= 0) {
            s_.m_iColorL = look_.hueL;
            s_.m_iColorH = look_.hueH;
        }
        pond::Rng rng(seed * 7919u + 3);
        restPhase_ = uint32_t(rng.range(0, 3000));
        neighbourPhase_ = uint32_t(rng.range(0, 3000));
        dragPx_ = rng.range(6, 10) * (rng.range(0, 1) ? 1 : -1);
        frameMs_ = uint32_t(std::max(1, 1000 / std::max(1, look_.fps)));
        // The box is centred on the bobber where the finder saw it.
        const Offset o = Pose(0, -1);
        patch_ = cv::Rect(int(std::lround(kOurs.x + o.dx)) - kPatchSize / 2,
                          int(std::lround(kOurs.y + o.dy)) - kPatchSize / 2, kPatchSize, kPatchSize);
    }

    cv::Mat Mask(uint32_t t) {
        const uint32_t ft = t - t % frameMs_;
        if (ft == frameT_ && !mask_.empty()) return mask_;
        frameT_ = ft;
        pond::Frame f;
        f.w = kW;
        f.h = kH;
        f.tMs = ft + 20000;
        f.frameNo = ft / frameMs_ + seed_ * 1000 + 1;
        f.noiseAmp = look_.noiseAmp;
        f.colour = look_.colour;
        f.radius = 5 * look_.zoom;
        f.bobber = true;
        f.bobberAt = kOurs;
        f.ringMs = ft + restPhase_;
        f.splashMs = biteAt_ >= 0 && int(ft) >= biteAt_ ? int(ft) - biteAt_ : -1;
        const Offset o = Pose(ft, f.splashMs);
        // Drawn at whole pixels of the zoomed picture, as the pond draws its own.
        f.bobDx = std::round(o.dx);
        f.bobDy = std::round(o.dy);
        f.bobUnder = o.under;
        if (o.shrink > 0) {
            f.radius *= 1 - o.shrink;
            const pond::Rgb w = pond::kWaterNear;
            const double k = 0.6 * o.shrink;
            f.colour = {int(f.colour.r + (w.r - f.colour.r) * k), int(f.colour.g + (w.g - f.colour.g) * k),
                        int(f.colour.b + (w.b - f.colour.b) * k)};
        }
        if (look_.neighbour) Neighbour(ft, f);
        std::vector<uint32_t> px(size_t(kW) * kH);
        pond::RenderFrame(px.data(), f);
        Weather(ft, px);
        cv::Mat patch = cv::Mat(kH, kW, CV_8UC4, px.data())(patch_).clone();
        double light = look_.lightFrom + (look_.lightTo - look_.lightFrom) * std::min(1.0, double(ft) / kRampMs);
        if (look_.flicker > 0) {
            pond::Rng r(uint64_t(seed_) * 92821u + ft / frameMs_);
            light *= 1 + look_.flicker * (2 * r.unit() - 1);
        }
        if (light != 1.0 || look_.warm != 0)
            for (int y = 0; y < patch.rows; ++y)
                for (int x = 0; x < patch.cols; ++x) {
                    cv::Vec4b& p = patch.at<cv::Vec4b>(y, x);
                    p[0] = cv::saturate_cast<uchar>(p[0] * light - look_.warm);
                    p[1] = cv::saturate_cast<uchar>(p[1] * light);
                    p[2] = cv::saturate_cast<uchar>(p[2] * light + look_.warm);
                }
        if (look_.band) Band(ft, f.radius, patch);
        mask_ = BuildColourMask(patch, 1, s_);
        return mask_;
    }

private:
    static constexpr int kW = 90, kH = 70;
    static constexpr pond::Spot kOurs{45, 35};

    struct Offset {
        double dx = 0, dy = 0, under = 0, shrink = 0;
    };

    // Where our bobber is drawn (zoomed pixels) at frame time ft, splashMs since its bite (-1 before).
    Offset Pose(uint32_t ft, int splashMs) const {
        const double z = look_.zoom;
        const uint32_t restMs = ft + restPhase_;
        Offset o;
        const bool pondStyle = bite_ == Bite::Plunge || bite_ == Bite::Jitter || bite_ == Bite::Dip || bite_ == Bite::Under;
        const pond::Pose p = pond::BobberPose(pondStyle ? pond::BiteStyle(int(bite_)) : pond::BiteStyle::Plunge,
                                              rest_, restMs, pondStyle ? splashMs : -1, seed_);
        o.dx = p.dx * z;
        o.dy = p.dy * z;
        o.under = p.under;
        if (look_.rockMs > 0) {
            // A rocking of its own replaces the rest style's (the bite's part of the pose stays).
            const double rock = look_.rockPx * std::sin(restMs * 2 * pond::kPi / look_.rockMs);
            o.dy += (std::lround(rock) - pond::RestDy(rest_, restMs)) * z;
            o.dx += std::lround(look_.rockDxShare * rock) * z;
        }
        if (look_.swellPx > 0) {
            const double a = restMs * 2 * pond::kPi / look_.swellMs;
            o.dy += look_.swellPx * std::sin(a) * z;
            o.dx += 0.5 * look_.swellPx * std::cos(a) * z;
        }
        if (look_.driftPx > 0 && look_.driftPxPerS > 0) {
            // A triangle to and fro, starting at the middle.
            const double span = 4 * look_.driftPx;
            const double u = std::fmod(restMs * look_.driftPxPerS / 1000.0, span);
            o.dx += (u < span / 2 ? u - look_.driftPx : span - u - look_.driftPx) * z;
        }
        if (splashMs < 0) return o;
        const int s = splashMs;
        // Round a circle of 1.5 px radius from the rest place and back to it, once every periodMs.
        // Out from the rest place over outMs and back over backMs (0 before and after): the share of
        // the way out at t ms into the motion.
        auto outAndBack = [](int t, double outMs, double backMs) {
            return t < outMs ? t / outMs : t < outMs + backMs ? 1 - (t - outMs) / backMs : 0.0;
        };
        auto circle = [&](double periodMs) {
            const double a = s * 2 * pond::kPi / periodMs;
            o.dx += 1.5 * std::sin(a) * z;
            o.dy += 1.5 * (1 - std::cos(a)) * z;
        };
        switch (bite_) {
            case Bite::Drag:
                o.dx += dragPx_ * std::min(1.0, double(s) / kDragMs) * z;
                break;
            case Bite::Sink:
                o.shrink = std::min(1.0, double(s) / kSinkMs);
                if (s >= kSinkMs) o.under = 1;
                break;
            case Bite::DoubleTap:
                if (s < 70 || (s >= 150 && s < 220)) o.dy += 2 * z;  // each long enough for a frame at 15 fps
                break;
            case Bite::Lift: {
                double k = 0;
                if (s < 80) k = s / 80.0;
                else if (s < 280) k = 1;
                else if (s < 450) k = 1 - (s - 280) / 170.0;
                o.dy -= std::round(3 * k) * z;
                break;
            }
            case Bite::Nudge:
                if (s < 300) {
                    o.dx += 2 * z;
                    o.dy += 2 * z;
                }
                break;
            case Bite::Twitch:
                if (s < 400) o.dx += ((s / frameMs_) % 2 ? 1 : -1) * z;
                break;
            case Bite::Flick:
                if (s < 120) o.dx -= 2 * z;
                break;
            case Bite::Bob: {
                const double k = s < 60 ? s / 60.0 : s < 120 ? 1 - (s - 60) / 60.0 : 0;
                o.dy += std::round(2 * k) * z;
                break;
            }
            case Bite::SlowLift: {
                double k = 0;
                if (s < 250) k = s / 250.0;
                else if (s < 650) k = 1;
                else if (s < 950) k = 1 - (s - 650) / 300.0;
                o.dy -= std::round(2 * k) * z;
                break;
            }
            case Bite::Hop:
                if (s < 360 && s % 120 < 60) {
                    o.dx -= 1.5 * z;
                    o.dy -= 1.5 * z;
                }
                break;
            case Bite::Shake:
                if (s < 350) o.dx += 1.5 * std::sin(s * 2 * pond::kPi / 83.0) * z;
                break;
            case Bite::Tug:
                if (s < 400) o.dy += 3 * (1 - s / 400.0) * z;
                break;
            case Bite::Sway: {
                const double k = s < 150 ? s / 150.0 : s < 300 ? 1 - (s - 150) / 150.0 : 0;
                o.dx += 2.5 * k * z;
                o.dy -= 1.0 * k * z;
                break;
            }
            case Bite::Pull: {
                const double k = std::min(4, s / 100 + 1);
                o.dx += k * z;
                o.dy += k * z;
                break;
            }
            case Bite::Wobble:
                if (s < 500) circle(100.0);
                break;
            case Bite::Drop:
                o.dy += 2 * z;
                break;
            case Bite::Kick:
                if (s < 80) o.dy -= 2 * z;
                break;
            case Bite::Judder:
                if (s < 300 && (s / 30) % 2 == 0) o.dy += 1.5 * z;
                break;
            case Bite::Bounce:
                if (s < 60) o.dy -= 1 * z;
                else if (s < 160) o.dy += 3 * z;
                break;
            case Bite::Shiver:
                if (s < 500 && (s / 40) % 2 == 0) {
                    o.dx += 1 * z;
                    o.dy += 1 * z;
                }
                break;
            case Bite::Sag:
                o.dy += std::min(3, s / 150 + 1) * z;
                break;
            case Bite::Yank:
                if (s < 200) o.dx -= 4 * (1 - s / 200.0) * z;
                break;
            case Bite::Dunk:
                if (s < 250) o.dy += 3 * z;
                break;
            case Bite::ZigZag:
                if (s < 50) o.dx -= 2 * z;
                else if (s < 100) o.dx += 2 * z;
                break;
            case Bite::Creep:
                if (s < 300) {
                    const int k = std::min(3, s / 100 + 1);
                    o.dx -= k * z;
                    o.dy -= k * z;
                }
                break;
            case Bite::Tremble:
                if (s < 600 && (s / 25) % 2 == 0) o.dy -= 1 * z;
                break;
            case Bite::Quiver:
                if (s < 400 && (s / 50) % 2 == 0) o.dx += 1 * z;
                break;
            case Bite::Bump: {
                double up = 0;  // pixels above the rest, negative below
                if (s < 40) up = 2.0 * s / 40;
                else if (s < 120) up = 2 - 3.0 * (s - 40) / 80;
                else if (s < 240) up = -1 + double(s - 120) / 120;
                o.dy -= up * z;
                break;
            }
            case Bite::Settle:
                o.dy += std::min(2, s / 200 + 1) * z;
                break;
            case Bite::Snap:
                if (s < 60) o.dx += 3 * z;
                break;
            case Bite::Nod:
                if (s < 400) o.dy += ((s / 100) % 2 == 0 ? 1 : -1) * z;
                break;
            case Bite::Lean: {
                const double k = s < 200 ? s / 200.0 : s < 500 ? 1 : s < 700 ? 1 - (s - 500) / 200.0 : 0;
                o.dx += 1.5 * k * z;
                break;
            }
            case Bite::Pulse:
                if (s < 600 && s % 150 < 50) o.dy -= 1 * z;
                break;
            case Bite::HalfSink: {
                const double k = std::min(1.0, s / 200.0);
                o.shrink = 0.25 * k;
                o.dy += 1 * k * z;
                break;
            }
            case Bite::Dab:
                // Sunk by a fifth of its height (under 1 sinks it by three radii and two pixels).
                if (s < 150 || (s >= 300 && s < 450)) o.under = 0.4 * 5 * z / (15 * z + 2);
                break;
            case Bite::Sidestep:
                o.dx -= (s < 150 ? 1 : 2) * z;
                break;
            case Bite::Roll:
                o.dx += 3 * outAndBack(s, 600, 600) * z;
                break;
            case Bite::Spin:
                if (s < 500 && s % 250 < 150) o.shrink = 0.2;
                break;
            case Bite::Circle:
                if (s < 900) circle(300.0);
                break;
            case Bite::Swing:
                if (s < 1500) {
                    const double k = outAndBack(s % 500, 250, 250);
                    o.dx += 1.4 * k * z;
                    o.dy += 1.4 * k * z;
                }
                break;
            case Bite::Stutter:
                if (s < 600) o.dy += (s < 300 ? 1 : 2) * z;
                break;
            case Bite::Shudder:
                if (s < 1000) o.dx += std::sin(s * 2 * pond::kPi / 83.0) > 0 ? 1 * z : 0;
                break;
            case Bite::Dart: {
                const double k = outAndBack(s, 100, 800);
                o.dx -= 2 * k * z;
                o.dy -= 2 * k * z;
                break;
            }
            case Bite::Hitch:
                if (s < 500) o.dx += 1 * z;
                if (s >= 250 && s < 500) o.dy += 1 * z;
                break;
            case Bite::Bobble:
                if (s < 640) o.dy += ((s / 80) % 2 == 0 ? -1 : 1) * z;
                break;
            case Bite::Lurch:
                o.dx -= (s < 200 ? 2 : 1) * z;
                break;
            case Bite::Tilt:
                if (s < 400) {
                    o.dx += 1 * z;
                    o.dy -= 1 * z;
                }
                break;
            case Bite::Heave:
                o.dy += 3 * outAndBack(s, 500, 500) * z;
                break;
            case Bite::Flutter:
                if (s < 480) o.dx += ((s / 60) % 2 == 0 ? -1 : 1) * z;
                break;
            case Bite::Wag:
                if (s < 800) o.dx += 2 * outAndBack(s % 400, 200, 200) * z;
                break;
            default:
                break;
        }
        return o;
    }

    // Glints and rain drawn over the whole picture, different in every frame.
    void Weather(uint32_t ft, std::vector<uint32_t>& px) const {
        if (look_.glints <= 0 && look_.rain <= 0) return;
        pond::Rng r(uint64_t(seed_) * 7727u + ft / frameMs_ + 1);
        const int x0 = patch_.x, y0 = patch_.y;
        for (int i = 0; i < look_.glints; ++i) {
            const int x = x0 + r.range(0, kPatchSize - 2), y = y0 + r.range(0, kPatchSize - 2);
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) px[size_t(y + dy) * kW + x + dx] = pond::Pack(235, 245, 250);
        }
        for (int i = 0; i < look_.rain; ++i) {
            const int x = x0 + r.range(0, kPatchSize - 1), y = y0 + r.range(0, kPatchSize - 4);
            for (int dy = 0; dy < 4; ++dy) {
                uint32_t& p = px[size_t(y + dy) * kW + x];
                p = pond::Blend(p, {170, 180, 190}, 0.6);
            }
        }
    }

    // A band of rippled water over the lower part of our bobber: rows of the water's colour with
    // a light crest, its top rising and falling slowly.
    void Band(uint32_t ft, double radius, cv::Mat& patch) const {
        const double top = kPatchSize / 2.0 + look_.bandAtR * radius +
                           look_.bandPx * std::sin((ft + restPhase_) * 2 * pond::kPi / look_.bandMs);
        const int y0 = std::max(0, int(std::lround(top)));
        const int y1 = std::min(patch.rows, y0 + int(std::lround(0.6 * radius)) + 2);
        pond::Rng r(uint64_t(seed_) * 5113u + ft / frameMs_ + 7);
        const pond::Rgb w = pond::kWaterNear;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < patch.cols; ++x) {
                const int crest = y == y0 ? 40 : 0, n = r.range(-6, 6);
                cv::Vec4b& p = patch.at<cv::Vec4b>(y, x);
                p[0] = cv::saturate_cast<uchar>(w.b + crest + n);
                p[1] = cv::saturate_cast<uchar>(w.g + crest + n);
                p[2] = cv::saturate_cast<uchar>(w.r + crest + n);
            }
    }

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

    FishingSettings s_;
    Bite bite_;
    pond::RestStyle rest_;
    Look look_;
    uint32_t seed_;
    int biteAt_;
    uint32_t restPhase_ = 0, neighbourPhase_ = 0;
    int dragPx_ = 8;
    uint32_t frameMs_ = 40;
    cv::Rect patch_;
    uint32_t frameT_ = ~0u;
    cv::Mat mask_;
};

// The variants of the water and the rest; the bites are crossed with them.
inline std::vector<Variant> Variants() {
    using R = pond::RestStyle;
    auto look = [](auto&& set) { Look l; set(l); return l; };
    return {
        {"still", kShapedSet, R::Still, {}},
        {"rocking 1 px", kShapedSet, R::Rock1, {}},
        {"rocking 2 px", kShapedSet, R::Rock2, {}},
        {"zoom 0.7x, rocking 1 px", kShapedSet, R::Rock1, {0.7}},
        {"zoom 1.4x, rocking 2 px", kShapedSet, R::Rock2, {1.4}},
        {"dusk: light 1.0 -> 0.6", kShapedSet, R::Rock1, {1.0, 1.0, 0.6}},
        {"glare: light 1.0 -> 1.3", kShapedSet, R::Rock1, {1.0, 1.0, 1.3}},
        {"rough water (noise 20)", kShapedSet, R::Rock2, {1.0, 1.0, 1.0, 20}},
        {"another bobber near ours", kShapedSet, R::Rock1, {1.0, 1.0, 1.0, 8, true}},
        {"blue bobber, blue water", kShapedSet, R::Rock1, look([](Look& l) {
             l.colour = {40, 90, 230}; l.hueL = 100; l.hueH = 125; })},
        {"waves, slow drift", kShapedSet, R::Rock1, look([](Look& l) {
             l.swellPx = 1.5; l.noiseAmp = 14; l.driftPx = 4; l.driftPxPerS = 1.2; })},
        {"15 fps, zoom 0.85x, waves", kShapedSet, R::Rock1, look([](Look& l) {
             l.fps = 15; l.zoom = 0.85; l.swellPx = 1.5; l.noiseAmp = 14; })},
        {"another bobber, 60 fps glints", kShapedSet, R::Rock1, look([](Look& l) {
             l.neighbour = true; l.fps = 60; l.glints = 3; })},
        // Kept apart while the cue was first shaped, measured once after; shaped on since.
        {"zoom 1.6x, rocking 1 px", kSecondSet, R::Rock1, {1.6}},
        {"zoom 0.6x, still", kSecondSet, R::Still, {0.6}},
        {"30 fps, rocking 2 px", kSecondSet, R::Rock2, look([](Look& l) { l.fps = 30; })},
        {"light flicker 12 %", kSecondSet, R::Rock1, look([](Look& l) { l.flicker = 0.12; })},
        {"dusk colours", kSecondSet, R::Rock1, look([](Look& l) { l.lightFrom = l.lightTo = 0.75; l.warm = 20; })},
        {"quick bobbing: 1.5 px, 0.6 s", kSecondSet, R::Still, look([](Look& l) { l.rockPx = 1.5; l.rockMs = 600; })},
        {"rain speckle", kSecondSet, R::Rock1, look([](Look& l) { l.rain = 6; l.noiseAmp = 12; })},
        {"yellow bobber, 20 fps", kSecondSet, R::Rock2, look([](Look& l) {
             l.colour = {230, 200, 40}; l.hueL = 18; l.hueH = 35; l.fps = 20; })},
        // Kept apart while the cue's envelope was built, measured once after; shaped on since.
        {"zoom 1.3x, 24 fps, rocking 1 px", kThirdSet, R::Rock1, look([](Look& l) { l.zoom = 1.3; l.fps = 24; })},
        {"zoom 0.75x, light 1.1 -> 0.7", kThirdSet, R::Rock2, look([](Look& l) {
             l.zoom = 0.75; l.lightFrom = 1.1; l.lightTo = 0.7; })},
        {"diagonal rocking 2 px, 1.8 s", kThirdSet, R::Still, look([](Look& l) {
             l.rockPx = 2; l.rockMs = 1800; l.rockDxShare = 0.8; })},
        {"ripple band over the lower half", kThirdSet, R::Rock1, look([](Look& l) { l.band = true; })},
        {"24 fps, rough water, rocking 2 px", kThirdSet, R::Rock2, look([](Look& l) {
             l.fps = 24; l.noiseAmp = 16; })},
        {"zoom 1.2x, waves 1 px, glints", kThirdSet, R::Still, look([](Look& l) {
             l.zoom = 1.2; l.swellPx = 1; l.swellMs = 2000; l.noiseAmp = 12; l.glints = 2; })},
        // Kept apart until the cue learnt its rest from the landing watch, measured once after;
        // shaped on since.
        {"zoom 0.9x, 50 fps, swell 1.5 px, 3.5 s", kFourthSet, R::Still, look([](Look& l) {
             l.zoom = 0.9; l.fps = 50; l.swellPx = 1.5; l.swellMs = 3500; l.noiseAmp = 10; })},
        {"green bobber, light 0.8, rocking 1 px", kFourthSet, R::Rock1, look([](Look& l) {
             l.colour = {60, 200, 80}; l.hueL = 55; l.hueH = 75; l.lightFrom = l.lightTo = 0.8; })},
        {"20 fps, drift 3 px, rain", kFourthSet, R::Rock1, look([](Look& l) {
             l.fps = 20; l.driftPx = 3; l.driftPxPerS = 2; l.rain = 4; l.noiseAmp = 12; })},
        {"zoom 1.5x, rocking 2 px, flicker 8 %", kFourthSet, R::Rock2, look([](Look& l) {
             l.zoom = 1.5; l.flicker = 0.08; })},
        // Kept apart until the displacement's second window was built, measured once after;
        // shaped on since.
        {"40 fps, zoom 1.1x, rocking 1.5 px, 1.2 s", kFifthSet, R::Still, look([](Look& l) {
             l.fps = 40; l.zoom = 1.1; l.rockPx = 1.5; l.rockMs = 1200; })},
        {"purple bobber, light 0.7, rain", kFifthSet, R::Rock1, look([](Look& l) {
             l.colour = {160, 50, 200}; l.hueL = 132; l.hueH = 152; l.lightFrom = l.lightTo = 0.7; l.rain = 3; })},
        {"12 fps, zoom 1.2x, glints", kFifthSet, R::Still, look([](Look& l) {
             l.fps = 12; l.zoom = 1.2; l.glints = 2; })},
        {"zoom 0.8x, swell 2 px, 2 s, rough water", kFifthSet, R::Rock1, look([](Look& l) {
             l.zoom = 0.8; l.swellPx = 2; l.swellMs = 2000; l.noiseAmp = 18; })},
        // Kept apart until the step between two pictures was built.
        {"zoom 1.25x, 33 fps, rocking 1 px, 0.9 s", kSixthSet, R::Still, look([](Look& l) {
             l.zoom = 1.25; l.fps = 33; l.rockPx = 1; l.rockMs = 900; })},
        {"orange bobber at sunset, light 0.65", kSixthSet, R::Rock1, look([](Look& l) {
             l.colour = {240, 130, 30}; l.hueL = 8; l.hueH = 22; l.lightFrom = 0.9; l.lightTo = 0.65; l.warm = 15; })},
        {"zoom 0.7x, 45 fps, rain and glints", kSixthSet, R::Rock1, look([](Look& l) {
             l.zoom = 0.7; l.fps = 45; l.rain = 3; l.glints = 2; })},
        {"ripple band, swell 1 px, 3 s", kSixthSet, R::Rock2, look([](Look& l) {
             l.band = true; l.swellPx = 1; l.swellMs = 3000; l.noiseAmp = 12; })},
        // Kept apart while the work on what set 6 showed was done, measured once after; shaped on
        // since.
        {"zoom 1.1x, 28 fps, rocking 2 px, 1.3 s", kSeventhSet, R::Still, look([](Look& l) {
             l.zoom = 1.1; l.fps = 28; l.rockPx = 2; l.rockMs = 1300; })},
        {"teal bobber, light 0.75, rough water", kSeventhSet, R::Rock1, look([](Look& l) {
             l.colour = {30, 190, 180}; l.hueL = 80; l.hueH = 100; l.lightFrom = l.lightTo = 0.75; l.noiseAmp = 16; })},
        {"zoom 0.65x, 20 fps, swell 1 px, 2.5 s", kSeventhSet, R::Rock1, look([](Look& l) {
             l.zoom = 0.65; l.fps = 20; l.swellPx = 1; l.swellMs = 2500; })},
        {"60 fps, flicker 10 %, glints", kSeventhSet, R::Rock1, look([](Look& l) {
             l.fps = 60; l.flicker = 0.10; l.glints = 2; })},
        // Kept apart while the work on what set 7 showed was done, measured once after; shaped on
        // since.
        {"zoom 1.35x, 36 fps, rocking 1.5 px, 0.7 s", kEighthSet, R::Still, look([](Look& l) {
             l.zoom = 1.35; l.fps = 36; l.rockPx = 1.5; l.rockMs = 700; })},
        {"lime bobber, light 0.85, rain", kEighthSet, R::Rock2, look([](Look& l) {
             l.colour = {170, 230, 40}; l.hueL = 30; l.hueH = 48; l.lightFrom = l.lightTo = 0.85; l.rain = 4;
             l.noiseAmp = 12; })},
        {"zoom 0.75x, 18 fps, drift 2 px, waves", kEighthSet, R::Rock1, look([](Look& l) {
             l.zoom = 0.75; l.fps = 18; l.driftPx = 2; l.driftPxPerS = 1.5; l.swellPx = 1; l.swellMs = 2200;
             l.noiseAmp = 12; })},
        {"ripple band higher, 50 fps, rocking 1 px", kEighthSet, R::Rock1, look([](Look& l) {
             l.band = true; l.bandAtR = -0.15; l.bandPx = 1.5; l.bandMs = 2500; l.fps = 50; })},
        // Kept apart while the work on what set 8 showed was done, measured once after; shaped on
        // since.
        {"zoom 0.55x, 30 fps, rocking 1 px", kNinthSet, R::Rock1, look([](Look& l) {
             l.zoom = 0.55; l.fps = 30; })},
        {"10 fps, zoom 1.15x, rocking 1.5 px, 1.5 s", kNinthSet, R::Still, look([](Look& l) {
             l.fps = 10; l.zoom = 1.15; l.rockPx = 1.5; l.rockMs = 1500; })},
        {"magenta bobber, light 1.15, flicker 6 %", kNinthSet, R::Rock2, look([](Look& l) {
             l.colour = {220, 40, 160}; l.hueL = 152; l.hueH = 172; l.lightFrom = l.lightTo = 1.15;
             l.flicker = 0.06; })},
        {"40 fps, quick swell 1 px, 1.2 s, drift 1 px", kNinthSet, R::Still, look([](Look& l) {
             l.fps = 40; l.swellPx = 1; l.swellMs = 1200; l.driftPx = 1; l.driftPxPerS = 1; l.noiseAmp = 10; })},
        // Kept apart while the work on what set 9 showed was done, measured once after; shaped on
        // since.
        {"zoom 1.8x, 22 fps, diagonal rock 1 px", kTenthSet, R::Still, look([](Look& l) {
             l.zoom = 1.8; l.fps = 22; l.rockPx = 1; l.rockMs = 1000; l.rockDxShare = 0.6; })},
        {"dawn 0.6 -> 1.05, rocking 2 px, glints", kTenthSet, R::Rock2, look([](Look& l) {
             l.lightFrom = 0.6; l.lightTo = 1.05; l.glints = 1; })},
        {"25 fps, drift 2.5 px at 3 px/s", kTenthSet, R::Still, look([](Look& l) {
             l.driftPx = 2.5; l.driftPxPerS = 3; })},
        {"zoom 0.95x, 45 fps, rough swell 2.5 px", kTenthSet, R::Rock1, look([](Look& l) {
             l.zoom = 0.95; l.fps = 45; l.swellPx = 2.5; l.swellMs = 4000; l.noiseAmp = 16; })},
        // Kept apart while the work on what set 10 showed was done, measured once after; shaped on
        // since.
        {"zoom 1.3x, 16 fps, swell 1.5 px, 2.2 s", kEleventhSet, R::Rock1, look([](Look& l) {
             l.zoom = 1.3; l.fps = 16; l.swellPx = 1.5; l.swellMs = 2200; })},
        {"night: light 0.55, rain, rocking 1 px", kEleventhSet, R::Rock1, look([](Look& l) {
             l.lightFrom = l.lightTo = 0.55; l.rain = 3; l.noiseAmp = 10; })},
        {"zoom 0.75x, 35 fps, drift 1.5 px, glints", kEleventhSet, R::Still, look([](Look& l) {
             l.zoom = 0.75; l.fps = 35; l.driftPx = 1.5; l.driftPxPerS = 2; l.glints = 2; })},
        {"28 fps, own rocking 1.5 px, 0.8 s", kEleventhSet, R::Still, look([](Look& l) {
             l.fps = 28; l.rockPx = 1.5; l.rockMs = 800; })},
        // Kept apart while the work on what set 11 showed was done, measured once after; shaped on
        // since.
        {"zoom 1.1x, 50 fps, choppy swell 1 px, 0.9 s", kTwelfthSet, R::Still, look([](Look& l) {
             l.zoom = 1.1; l.fps = 50; l.swellPx = 1; l.swellMs = 900; l.driftPx = 1; l.driftPxPerS = 1.5;
             l.noiseAmp = 12; })},
        {"dusk 0.7, flicker 8 %, rocking 2 px", kTwelfthSet, R::Rock2, look([](Look& l) {
             l.lightFrom = l.lightTo = 0.7; l.warm = 18; l.flicker = 0.08; })},
        {"zoom 0.85x, 30 fps, ripple band, another bobber", kTwelfthSet, R::Rock1, look([](Look& l) {
             l.zoom = 0.85; l.fps = 30; l.band = true; l.neighbour = true; })},
        {"22 fps, diagonal rock 1.2 px, 1.6 s, glints", kTwelfthSet, R::Still, look([](Look& l) {
             l.fps = 22; l.rockPx = 1.2; l.rockMs = 1600; l.rockDxShare = 0.7; l.glints = 2; })},
        // Kept apart (sealed) now: written down before any work on what set 12 showed.
        {"12 fps, zoom 1.2x, own rocking 2.5 px, 2 s", kSealedSet, R::Still, look([](Look& l) {
             l.fps = 12; l.zoom = 1.2; l.rockPx = 2.5; l.rockMs = 2000; })},
        {"zoom 0.9x, swell 1 px, 1.3 s, own rocking 1 px", kSealedSet, R::Still, look([](Look& l) {
             l.zoom = 0.9; l.fps = 30; l.swellPx = 1; l.swellMs = 1300; l.rockPx = 1; l.rockMs = 900; })},
        {"zoom 1.45x, rain, flicker 5 %", kSealedSet, R::Rock1, look([](Look& l) {
             l.zoom = 1.45; l.rain = 4; l.flicker = 0.05; l.noiseAmp = 12; })},
        {"zoom 0.6x, 25 fps, drift 1 px, rain", kSealedSet, R::Still, look([](Look& l) {
             l.zoom = 0.6; l.driftPx = 1; l.driftPxPerS = 1; l.rain = 2; })},
    };
}

}  // namespace sightscenes
