// Checks that the shipped sample settings (assets/config.ini) really fit the pond: its colour
// filter, run the way Fenwater runs it on the capture band, sees the pond's bobber as the one new
// spot after a cast and the distractors only as spots that were there before; its screen-change
// limit lets the rippling water pass and catches the changed picture; its bite threshold lies
// between the background sound and the splash. The frames are the pond's own renderer's.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <opencv2/imgproc/types_c.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <string>

#include "tools/pond/pond_scene.h"

namespace {

// The build names the checkout (the compiler's idea of this file's path may be relative when
// the build goes through a compiler cache).
std::string RepoRoot() { return FW_SOURCE_DIR; }

std::map<std::string, int> ReadSampleConfig() {
    std::map<std::string, int> kv;
    std::ifstream in(RepoRoot() + "/assets/config.ini");
    std::string line;
    bool inConfig = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (auto& c : line) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (!line.empty() && line[0] == '[') { inConfig = line == "[config]"; continue; }
        size_t eq = line.find('=');
        if (inConfig && eq != std::string::npos) kv[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
    }
    return kv;
}

struct Filter { int hl, hh, sl, sh, vl, vh, de, el, dl; };

Filter SampleFilter(std::map<std::string, int>& c) {
    return {c["m_icolorl"], c["m_icolorh"], c["m_isl"], c["m_ish"], c["m_ivl"], c["m_ivh"],
            c["m_ide"], c["m_ielen"], c["m_idlen"]};
}

// The colour mask exactly as Fenwater builds it: optional first Gaussian on the 4-channel picture,
// 3 x 3 Gaussian on BGR, HSV, the three ranges, then erosion and dilation.
cv::Mat ColourMask(const cv::Mat& bgraIn, int aperture, const Filter& f) {
    cv::Mat s = bgraIn.clone(), bgr, hsv, mask;
    if (aperture > 1) cv::GaussianBlur(s, s, {aperture, aperture}, 0, 0, cv::BORDER_REPLICATE);
    cv::cvtColor(s, bgr, cv::COLOR_BGRA2BGR);
    cv::GaussianBlur(bgr, bgr, {3, 3}, 0, 0, cv::BORDER_REPLICATE);
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV);
    cv::inRange(hsv, cv::Scalar(f.hl, f.sl, f.vl), cv::Scalar(f.hh, f.sh, f.vh), mask);
    if (f.de >= 1) {
        cv::Mat e = cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * f.el + 1, 2 * f.el + 1}, {f.el, f.el});
        cv::Mat d = cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * f.dl + 1, 2 * f.dl + 1}, {f.dl, f.dl});
        cv::erode(mask, mask, e, {-1, -1}, f.de);
        cv::dilate(mask, mask, d, {-1, -1}, f.de);
    }
    return mask;
}

struct Blob { double area; int x, y; };

std::vector<Blob> Blobs(cv::Mat mask, double maxArea) {
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_LIST, CV_LINK_RUNS);
    std::vector<Blob> out;
    for (auto& c : contours) {
        double a = std::fabs(cv::contourArea(c));
        if (a <= 1 || a >= maxArea) continue;
        cv::Moments m = cv::moments(c);
        out.push_back({a, cvRound(m.m10 / m.m00), cvRound(m.m01 / m.m00)});
    }
    return out;
}

// A 460 x 373 window as Fenwater leaves it, with the client area at (ox, oy) inside it.
struct Window {
    int ox, oy;
    int cw() const { return 460 - 2 * ox; }
    int ch() const { return 373 - oy - ox; }
    pond::Rect areaClient() const {
        pond::Rect a = pond::FishingArea(460, 373);
        return {a.l - ox, a.t - oy, a.r - ox, a.b - oy};
    }
};

// Renders a frame and cuts out Fenwater's capture band (window-relative 120, 60, 200 x 113).
cv::Mat Capture(const Window& win, pond::Frame f) {
    f.w = win.cw();
    f.h = win.ch();
    std::vector<uint32_t> px(size_t(f.w) * f.h);
    pond::RenderFrame(px.data(), f);
    cv::Mat client(f.h, f.w, CV_8UC4, px.data());
    pond::Rect a = win.areaClient();
    return client(cv::Rect(a.l, a.t, a.r - a.l, a.b - a.t)).clone();
}

const Window kWindows[] = {{4, 23}, {8, 31}};  // Wine without a window manager; a framed window

TEST(PondScene, SampleFilterFindsTheBobberAsTheOnlyNewSpot) {
    auto cfg = ReadSampleConfig();
    ASSERT_FALSE(cfg.empty()) << "assets/config.ini not readable";
    Filter flt = SampleFilter(cfg);
    pond::Options opt;
    for (const Window& win : kWindows)
        for (int noise : {0, opt.noiseAmp, 2 * opt.noiseAmp})
            for (uint32_t seed = 1; seed <= 12; ++seed) {
                SCOPED_TRACE("offset " + std::to_string(win.ox) + "," + std::to_string(win.oy) + " noise " +
                             std::to_string(noise) + " seed " + std::to_string(seed));
                pond::Rect area = win.areaClient();
                pond::Frame f;
                f.noiseAmp = noise;
                f.colour = opt.colour;
                f.radius = opt.radius;
                f.distractors = pond::PlaceDistractors(area, opt.distractors, seed);
                ASSERT_EQ(size_t(opt.distractors), f.distractors.size());
                f.tMs = seed * 7919;
                f.frameNo = seed;

                // Before the cast: every distractor is recorded, nothing else.
                std::vector<Blob> pre = Blobs(ColourMask(Capture(win, f), 3, flt), 100);
                ASSERT_EQ(f.distractors.size(), pre.size());
                double biggestDistractor = 0;
                for (auto& d : f.distractors) {
                    bool seen = false;
                    for (auto& b : pre)
                        if (std::abs(b.x - (d.x + 1 - area.l)) <= 1 && std::abs(b.y - (d.y - 1 - area.t)) <= 1) {
                            seen = true;
                            biggestDistractor = std::max(biggestDistractor, b.area);
                        }
                    EXPECT_TRUE(seen) << "distractor at " << d.x << "," << d.y << " not recorded";
                }

                // After the cast, over a bobbing cycle: the bobber is the one spot that is new.
                pond::Rng rng(seed);
                f.bobber = true;
                f.bobberAt = pond::PlaceBobber(area, opt.radius, f.distractors, rng);
                for (int dy : {-1, 0, 1, 2}) {
                    f.bobDy = dy;
                    f.tMs += 333;
                    f.ringMs = f.tMs % 1600;
                    f.frameNo += 1;
                    std::vector<Blob> post = Blobs(ColourMask(Capture(win, f), 1, flt), 900);
                    std::vector<Blob> fresh;
                    for (auto& b : post) {
                        bool old = false;
                        for (auto& p : pre) old = old || (std::abs(b.x - p.x) <= 2 && std::abs(b.y - p.y) <= 2);
                        if (!old) fresh.push_back(b);
                    }
                    ASSERT_EQ(1u, fresh.size()) << "bobber at " << f.bobberAt.x << "," << f.bobberAt.y << " dy " << dy;
                    EXPECT_NEAR(f.bobberAt.x - area.l, fresh[0].x, 1);
                    EXPECT_NEAR(f.bobberAt.y + dy - area.t, fresh[0].y, 1);
                    EXPECT_GT(fresh[0].area, biggestDistractor) << "distractors must stay smaller than the bobber";
                }
            }
}

double Bhattacharyya(const cv::Mat& refBgra, const cv::Mat& curBgra) {
    auto hist = [](const cv::Mat& bgra) {
        cv::Mat g, h;
        cv::cvtColor(bgra, g, cv::COLOR_BGRA2GRAY);
        int bins = 256;
        float range[] = {0, 255};
        const float* ranges[] = {range};
        cv::calcHist(&g, 1, nullptr, cv::Mat(), h, 1, &bins, ranges);
        return cv::Mat(h / cv::sum(h)[0]);
    };
    return cv::compareHist(hist(refBgra), hist(curBgra), cv::HISTCMP_BHATTACHARYYA);
}

TEST(PondScene, SampleScreenChangeLimitPassesRipplesAndCatchesTheOtherPicture) {
    auto cfg = ReadSampleConfig();
    const double limit = cfg["m_iscreenchange"] / 100.0;
    pond::Options opt;
    Window win = kWindows[0];
    pond::Frame f;
    f.noiseAmp = opt.noiseAmp;
    f.colour = opt.colour;
    f.distractors = pond::PlaceDistractors(win.areaClient(), opt.distractors, 3);
    cv::Mat ref = Capture(win, f);
    double worst = 0;
    for (uint32_t t = 250; t < 120000; t += 2777) {
        f.tMs = t;
        f.frameNo = t;
        worst = std::max(worst, Bhattacharyya(ref, Capture(win, f)));
    }
    f.changed = true;
    double changed = Bhattacharyya(ref, Capture(win, f));
    std::printf("[ pond    ] Bhattacharyya: water over 2 min at most %.3f, changed picture %.3f, limit %.2f\n",
                worst, changed, limit);
    EXPECT_LT(worst, limit / 2);
    EXPECT_GT(changed, limit * 2);
}

TEST(PondScene, SampleBiteThresholdLiesBetweenBackgroundAndSplash) {
    auto cfg = ReadSampleConfig();
    const int threshold = cfg["m_imovedistance3"];
    pond::Options opt;
    pond::Rng rng(9);
    auto peak = [](const std::vector<int16_t>& s) {
        int p = 0;
        for (int16_t v : s) p = std::max(p, std::abs(int(v)));
        return p;
    };
    std::vector<int16_t> splash = pond::MakeSplash(opt.splashAmp, opt.splashMs, rng);
    EXPECT_EQ(opt.splashAmp, peak(splash));
    EXPECT_EQ(size_t(pond::kRate * opt.splashMs / 1000), splash.size());
    // The loudest 4096-byte buffer (what the level meter sees) is the first one.
    EXPECT_EQ(opt.splashAmp, peak(std::vector<int16_t>(splash.begin(), splash.begin() + 2048)));
    EXPECT_GT(opt.splashAmp, threshold);
    const int suggestedBg = 3000;  // what the tests and the read-me use with --bg-amp
    EXPECT_EQ(suggestedBg, peak(pond::MakeBackground(suggestedBg, 4000, rng)));
    EXPECT_LT(suggestedBg, threshold);
}

TEST(PondScene, OptionsParseAndRejectWithAMessage) {
    pond::Options o;
    EXPECT_EQ("", pond::ParseOptions({"--seed", "42", "--log=C:\\p.log", "--colour", "10,200,30", "--loot", "ctrl+left",
                                      "--bite-min-ms", "100", "--bite-max-ms", "200", "--bait", "5,-6"}, &o));
    EXPECT_TRUE(o.seedGiven);
    EXPECT_EQ(42u, o.seed);
    EXPECT_EQ("C:\\p.log", o.logPath);
    EXPECT_EQ(200, o.colour.g);
    EXPECT_EQ(2, o.lootMod);
    EXPECT_EQ(0, o.lootButton);
    EXPECT_EQ(-6, o.baitY);
    pond::Options idx;
    EXPECT_EQ("", pond::ParseOptions({"--loot", "7"}, &idx));
    EXPECT_EQ(3, idx.lootMod);
    EXPECT_EQ(1, idx.lootButton);

    struct Bad { std::vector<std::string> args; const char* mentions; };
    const Bad bad[] = {
        {{"--colour", "1,2"}, "--colour"},
        {{"--colour", "1,2,300"}, "--colour"},
        {{"--loot", "SHIFT+MIDDLE"}, "--loot"},
        {{"--splash-amp", "40000"}, "--splash-amp"},
        {{"--seed", "-1"}, "--seed"},
        {{"--bite-min-ms", "5000", "--bite-max-ms", "10"}, "--bite-max-ms"},
        {{"--frobnicate", "1"}, "--frobnicate"},
        {{"--log"}, "--log"},
        {{"stray"}, "stray"},
    };
    for (const Bad& b : bad) {
        pond::Options x;
        std::string msg = pond::ParseOptions(b.args, &x);
        EXPECT_NE(std::string::npos, msg.find(b.mentions)) << "got '" << msg << "'";
    }
}

// Every bite and rest style by name, as --help lists them; the defaults are the pond's first look.
TEST(PondScene, StylesParseByNameAndDefaultToPlungeAndOnePixelOfRocking) {
    pond::Options d;
    EXPECT_EQ(int(pond::BiteStyle::Plunge), d.biteStyle);
    EXPECT_EQ(int(pond::RestStyle::Rock1), d.restStyle);
    for (int i = 0; i < pond::kBiteStyles; ++i) {
        const std::string name = pond::BiteStyleName(pond::BiteStyle(i));
        pond::Options o;
        EXPECT_EQ("", pond::ParseOptions({"--bite-style", name}, &o));
        EXPECT_EQ(i, o.biteStyle) << name;
        EXPECT_NE(std::string::npos, std::string(pond::UsageText()).find(name)) << name;
    }
    for (int i = 0; i < pond::kRestStyles; ++i) {
        const std::string name = pond::RestStyleName(pond::RestStyle(i));
        pond::Options o;
        EXPECT_EQ("", pond::ParseOptions({"--rest-style=" + name}, &o));
        EXPECT_EQ(i, o.restStyle) << name;
        EXPECT_NE(std::string::npos, std::string(pond::UsageText()).find(name)) << name;
    }
    pond::Options r;
    EXPECT_EQ("", pond::ParseOptions({"--bite-style", "random", "--rest-style", "random"}, &r));
    EXPECT_EQ(pond::kStyleRandom, r.biteStyle);
    EXPECT_EQ(pond::kStyleRandom, r.restStyle);
    for (const char* bad : {"--bite-style", "--rest-style"}) {
        pond::Options x;
        EXPECT_NE(std::string::npos, pond::ParseOptions({bad, "wobble"}, &x).find(bad));
    }
    // The first look, frame by frame.
    for (uint32_t t = 0; t < 3000; t += 7) {
        EXPECT_EQ(int(std::lround(1.4 * std::sin(t * 2 * pond::kPi / 1100.0))), pond::BobberDy(t, -1));
        EXPECT_EQ(pond::BobberDy(t, int(t)), int(pond::BobberPose(pond::BiteStyle::Plunge, pond::RestStyle::Rock1, t,
                                                                   int(t)).dy));
    }
}

// What each style shows, measured on the pose over time: how far the bobber goes from its rest
// place and how fast (the largest step between frames 40 ms apart), and whether it ends out of
// sight or back at rest.
TEST(PondScene, EachStyleMovesAsItsNameSays) {
    struct Want { pond::BiteStyle bite; pond::RestStyle rest; double reachLo, reachHi, stepLo, stepHi; bool sunk; };
    using B = pond::BiteStyle;
    using R = pond::RestStyle;
    constexpr double kAny = 99;
    const Want table[] = {
        // at rest (no bite): reach and step of the rocking alone
        {B::Plunge, R::Still, 0, 0, 0, 0, false},
        {B::Plunge, R::Rock1, 1, 1, 1, 1, false},
        {B::Plunge, R::Rock2, 2, 2, 1, 1, false},
        // bites from the still rest
        {B::Plunge, R::Still, 4, 5.5, 3, kAny, false},
        {B::Jitter, R::Still, 2.5, 2.9, 2, kAny, false},
        {B::Dip, R::Still, 5, 5, 1, 3, false},
        {B::Under, R::Still, 0, 0, 0, 0, true},
    };
    for (size_t i = 0; i < sizeof table / sizeof table[0]; ++i) {
        const Want& w = table[i];
        const bool bite = i >= 3;
        SCOPED_TRACE(std::string(pond::BiteStyleName(w.bite)) + " / " + pond::RestStyleName(w.rest) +
                     (bite ? " bite" : " rest"));
        double reach = 0, step = 0;
        pond::Pose last = pond::BobberPose(w.bite, w.rest, 0, bite ? 0 : -1, 3);
        for (int ms = 0; ms < 4000; ms += 40) {
            const pond::Pose p = pond::BobberPose(w.bite, w.rest, uint32_t(ms), bite ? ms : -1, 3);
            reach = std::max(reach, std::hypot(p.dx, p.dy));
            step = std::max(step, std::hypot(p.dx - last.dx, p.dy - last.dy));
            last = p;
        }
        EXPECT_GE(reach, w.reachLo);
        EXPECT_LE(reach, w.reachHi);
        EXPECT_GE(step, w.stepLo);
        EXPECT_LE(step, w.stepHi);
        EXPECT_EQ(w.sunk ? 1.0 : 0.0, last.under);
        if (bite && !w.sunk) {
            EXPECT_EQ(0.0, std::hypot(last.dx, last.dy)) << "back at rest after the bite";
        }
    }
}

// Pulled under: the bobber's colour leaves the picture; floating, the sunk renderer draws the
// same bobber as before.
TEST(PondScene, ABobberPulledUnderLeavesNoSpotOfItsColour) {
    pond::Frame f;
    f.w = 80;
    f.h = 60;
    f.noiseAmp = 0;
    f.bobber = true;
    f.bobberAt = {40, 30};
    auto red = [&](double under) {
        f.bobUnder = under;
        std::vector<uint32_t> px(size_t(f.w) * f.h);
        pond::RenderFrame(px.data(), f);
        int n = 0;
        for (uint32_t v : px) {
            int r, g, b;
            pond::Unpack(v, &r, &g, &b);
            n += r > 150 && g < 110 && b < 90;
        }
        return n;
    };
    const int floating = red(0);
    EXPECT_GT(floating, 60);
    EXPECT_LT(red(0.5), floating / 2);
    EXPECT_EQ(0, red(1.0));
}

}  // namespace
