#pragma once
// The pond's portable half: options, random numbers, the picture and the sounds.
// No windows.h here, so the native tests can render the very same frames and check the sample
// settings' colour filter against them; pond_main_win.cpp only puts these pixels on screen.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace pond {

constexpr double kPi = 3.14159265358979323846;

// ------------------------------------------------------------------ random numbers
// SplitMix64: tiny, fast, and the same sequence on every compiler, so a seed replays a run.
class Rng {
public:
    explicit Rng(uint64_t seed = 1) : s_(seed) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi] (both inclusive); lo > hi gives lo.
    int range(int lo, int hi) {
        if (hi <= lo) return lo;
        return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    double unit() { return (next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
private:
    uint64_t s_;
};

// ------------------------------------------------------------------ options
struct Rgb { int r, g, b; };

// How a bobber shows its bite, and how it sits at rest. Random picks one per cast (and per
// bobber of the other angler).
enum class BiteStyle { Plunge, Jitter, Dip, Under };
enum class RestStyle { Still, Rock1, Rock2 };
constexpr int kBiteStyles = 4, kRestStyles = 3;
constexpr int kStyleRandom = -1;
inline const char* BiteStyleName(BiteStyle s) {
    switch (s) {
        case BiteStyle::Plunge: return "plunge";
        case BiteStyle::Jitter: return "jitter";
        case BiteStyle::Dip: return "dip";
        case BiteStyle::Under: return "under";
    }
    return "?";
}
inline const char* RestStyleName(RestStyle s) {
    switch (s) {
        case RestStyle::Still: return "still";
        case RestStyle::Rock1: return "rock1";
        case RestStyle::Rock2: return "rock2";
    }
    return "?";
}
// A style by its name, "random" giving kStyleRandom; false for anything else.
inline bool ParseBiteStyle(const std::string& v, int* out) {
    if (v == "random") { *out = kStyleRandom; return true; }
    for (int i = 0; i < kBiteStyles; ++i)
        if (v == BiteStyleName(BiteStyle(i))) { *out = i; return true; }
    return false;
}
inline bool ParseRestStyle(const std::string& v, int* out) {
    if (v == "random") { *out = kStyleRandom; return true; }
    for (int i = 0; i < kRestStyles; ++i)
        if (v == RestStyleName(RestStyle(i))) { *out = i; return true; }
    return false;
}

struct Options {
    bool help = false;
    bool seedGiven = false;
    uint32_t seed = 1;
    std::string logPath;                 // UTF-8; empty = no log
    Rgb colour{230, 50, 25};             // bobber and distractor colour
    int radius = 5;                      // bobber radius in pixels (11 px across)
    int distractors = 3;                 // fixed spots inside the fishing area
    int showMinMs = 300, showMaxMs = 1200;       // cast -> bobber visible
    int biteMinMs = 4500, biteMaxMs = 11000;     // cast -> splash
    int biteWindowMs = 2000;             // how long a loot click counts after the splash
    int splashAmp = 20000;               // peak sample of the splash
    int splashMs = 1000;                 // splash length
    int bgAmp = 0;                       // peak of the background sound; 0 = silent
    int noiseAmp = 8;                    // per-pixel picture noise, grey levels
    int lootMod = 1;                     // 0 none, 1 SHIFT, 2 CTRL, 3 ALT
    int lootButton = 1;                  // 0 left, 1 right
    int hitTolerance = 4;                // pixels beyond the radius that still hit the bobber
    int changeAtMs = -1;                 // change the whole picture this long after start
    int changeAfterCasts = -1;           // ... or when this cast has ended (catch or escape)
    int x = 60, y = 60, w = 640, h = 480;  // initial outer window rectangle
    int baitX = 90, baitY = 320;         // bait panel buttons, window-relative centres
    int confirmX = 190, confirmY = 320;
    int fps = 25;                        // picture refresh rate
    // The game window's own device context shows nothing, as with a game drawn by the GPU: the
    // window titled 魔兽世界 stays hidden and a second window without that title shows the water
    // exactly at its place, so only the screen there shows the picture.
    bool blackDc = false;
    // Another angler fishes in the same water: a second bobber of the same colour comes and goes
    // at random places and times and splashes through the same sound device.
    bool neighbour = false;
    int neighbourGapMinMs = 500, neighbourGapMaxMs = 3000;     // gone -> next bobber lands
    int neighbourBiteMinMs = 1500, neighbourBiteMaxMs = 6000;  // landed -> its splash
    // The bobbers' bite and rest (a BiteStyle / RestStyle, or kStyleRandom: one per cast).
    int biteStyle = int(BiteStyle::Plunge);
    int restStyle = int(RestStyle::Rock1);
};

// One line per option, shown by --help and kept here so the text and the parser agree.
inline const char* UsageText() {
    return
        "pond.exe: a stand-in game window for trying Fenwater without the game.\n"
        "\n"
        "--seed N            repeatable run (default: from the clock)\n"
        "--log PATH          event log, one 'tick=.. event=..' line per event\n"
        "--colour R,G,B      bobber and distractor colour (230,50,25)\n"
        "--radius N          bobber radius in px (5)\n"
        "--distractors N     fixed spots of the bobber colour in the fishing area (3)\n"
        "--show-min-ms N / --show-max-ms N   cast to bobber (300 / 1200)\n"
        "--bite-min-ms N / --bite-max-ms N   cast to splash (4500 / 11000)\n"
        "--bite-window-ms N  loot clicks count this long after the splash (2000)\n"
        "--splash-amp N      splash peak, 0..32767 (20000)\n"
        "--splash-ms N       splash length (1000)\n"
        "--bg-amp N          background water sound peak, 0 = off (0)\n"
        "--noise-amp N       picture noise in grey levels (8)\n"
        "--loot KEY          loot click: [SHIFT+|CTRL+|ALT+]LEFT|RIGHT or 0..7 (SHIFT+RIGHT)\n"
        "--hit-tol N         extra px around the bobber that still count (4)\n"
        "--change-at-ms N    change the whole picture N ms after start\n"
        "--change-after-casts N   change it when cast N has ended\n"
        "--x N --y N --w N --h N  initial window rectangle (60 60 640 480)\n"
        "--bait X,Y / --confirm X,Y   bait panel buttons, window-relative (90,320 / 190,320)\n"
        "--fps N             picture refresh rate (25)\n"
        "--black-dc 0|1      the titled window's own DC shows nothing; the water is shown at\n"
        "                    its place by a second, untitled window (0)\n"
        "--neighbour         another angler: a second bobber of the same colour at random places\n"
        "                    and times, with splashes of its own (off)\n"
        "--neighbour-gap-ms MIN,MAX    its bobber gone -> the next one lands (500,3000)\n"
        "--neighbour-bite-ms MIN,MAX   its bobber landed -> its splash (1500,6000)\n"
        "--bite-style S      how a bite shows, for our bobber and the neighbour's (plunge):\n"
        "                    plunge  pulled down 4 px at once, then bobbing hard for a second\n"
        "                    jitter  a fast jitter of about 2 px for 3 seconds\n"
        "                    dip     down 5 px and back up within 0.6 s\n"
        "                    under   pulled under the water and out of sight\n"
        "                    random  one of these per cast\n"
        "--rest-style S      how a bobber sits at rest (rock1): still; rock1 (slow rocking of\n"
        "                    1 px); rock2 (slow rocking of 2 px); random (one per cast)\n"
        "--help              this text\n";
}

inline bool ParseInt(const std::string& s, long lo, long hi, int* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

inline bool ParseList(const std::string& s, int n, long lo, long hi, int* out) {
    size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        size_t comma = s.find(',', pos);
        if ((i < n - 1) != (comma != std::string::npos)) return false;
        if (!ParseInt(s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos), lo, hi, &out[i]))
            return false;
        pos = comma + 1;
    }
    return true;
}

// "SHIFT+RIGHT", "right", "CTRL+LEFT", "LEFT" or the loot list index 0..7 (index/2 = modifier,
// index%2 = button, the panel's own numbering).
inline bool ParseLoot(std::string s, int* mod, int* button) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int idx;
    if (ParseInt(s, 0, 7, &idx)) { *mod = idx / 2; *button = idx % 2; return true; }
    int m = 0;
    size_t plus = s.find('+');
    if (plus != std::string::npos) {
        std::string k = s.substr(0, plus);
        if (k == "SHIFT") m = 1; else if (k == "CTRL") m = 2; else if (k == "ALT") m = 3; else return false;
        s = s.substr(plus + 1);
    }
    int b;
    if (s == "LEFT") b = 0; else if (s == "RIGHT") b = 1; else return false;
    *mod = m; *button = b;
    return true;
}

inline std::string LootName(int mod, int button) {
    static const char* mods[] = {"", "SHIFT+", "CTRL+", "ALT+"};
    return std::string(mods[mod & 3]) + (button ? "RIGHT" : "LEFT");
}

// Parses the arguments after the program name. Returns "" on success, else a message that
// names the offending argument.
inline std::string ParseOptions(const std::vector<std::string>& args, Options* o) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i], v;
        if (a == "--help" || a == "-h" || a == "/?") { o->help = true; continue; }
        if (a == "--neighbour" || a == "--neighbor") { o->neighbour = true; continue; }
        if (a.rfind("--", 0) != 0) return "unexpected argument '" + a + "' (see --help)";
        size_t eq = a.find('=');
        if (eq != std::string::npos) { v = a.substr(eq + 1); a = a.substr(0, eq); }
        else if (i + 1 < args.size()) v = args[++i];
        else return "option " + a + " needs a value";
        bool ok = true;
        int t2[2], t3[3];
        if (a == "--seed") {
            char* end = nullptr;
            unsigned long long s = std::strtoull(v.c_str(), &end, 10);
            ok = !v.empty() && *end == '\0' && s <= 0xFFFFFFFFull;
            o->seed = static_cast<uint32_t>(s); o->seedGiven = ok;
        }
        else if (a == "--log") { ok = !v.empty(); o->logPath = v; }
        else if (a == "--colour" || a == "--color") { ok = ParseList(v, 3, 0, 255, t3); if (ok) o->colour = {t3[0], t3[1], t3[2]}; }
        else if (a == "--radius") ok = ParseInt(v, 2, 30, &o->radius);
        else if (a == "--distractors") ok = ParseInt(v, 0, 8, &o->distractors);
        else if (a == "--show-min-ms") ok = ParseInt(v, 0, 60000, &o->showMinMs);
        else if (a == "--show-max-ms") ok = ParseInt(v, 0, 60000, &o->showMaxMs);
        else if (a == "--bite-min-ms") ok = ParseInt(v, 0, 600000, &o->biteMinMs);
        else if (a == "--bite-max-ms") ok = ParseInt(v, 0, 600000, &o->biteMaxMs);
        else if (a == "--bite-window-ms") ok = ParseInt(v, 1, 600000, &o->biteWindowMs);
        else if (a == "--splash-amp") ok = ParseInt(v, 0, 32767, &o->splashAmp);
        else if (a == "--splash-ms") ok = ParseInt(v, 50, 10000, &o->splashMs);
        else if (a == "--bg-amp") ok = ParseInt(v, 0, 32767, &o->bgAmp);
        else if (a == "--noise-amp") ok = ParseInt(v, 0, 64, &o->noiseAmp);
        else if (a == "--loot") ok = ParseLoot(v, &o->lootMod, &o->lootButton);
        else if (a == "--hit-tol") ok = ParseInt(v, 0, 100, &o->hitTolerance);
        else if (a == "--change-at-ms") ok = ParseInt(v, 0, 2000000000, &o->changeAtMs);
        else if (a == "--change-after-casts") ok = ParseInt(v, 1, 1000000, &o->changeAfterCasts);
        else if (a == "--x") ok = ParseInt(v, -10000, 10000, &o->x);
        else if (a == "--y") ok = ParseInt(v, -10000, 10000, &o->y);
        else if (a == "--w") ok = ParseInt(v, 100, 4000, &o->w);
        else if (a == "--h") ok = ParseInt(v, 100, 4000, &o->h);
        else if (a == "--bait") { ok = ParseList(v, 2, -10000, 10000, t2); if (ok) { o->baitX = t2[0]; o->baitY = t2[1]; } }
        else if (a == "--confirm") { ok = ParseList(v, 2, -10000, 10000, t2); if (ok) { o->confirmX = t2[0]; o->confirmY = t2[1]; } }
        else if (a == "--fps") ok = ParseInt(v, 1, 100, &o->fps);
        else if (a == "--black-dc") { int b = 0; ok = ParseInt(v, 0, 1, &b); o->blackDc = b != 0; }
        else if (a == "--bite-style") ok = ParseBiteStyle(v, &o->biteStyle);
        else if (a == "--rest-style") ok = ParseRestStyle(v, &o->restStyle);
        else if (a == "--neighbour-gap-ms") { ok = ParseList(v, 2, 0, 600000, t2) && t2[0] <= t2[1]; if (ok) { o->neighbourGapMinMs = t2[0]; o->neighbourGapMaxMs = t2[1]; } }
        else if (a == "--neighbour-bite-ms") { ok = ParseList(v, 2, 0, 600000, t2) && t2[0] <= t2[1]; if (ok) { o->neighbourBiteMinMs = t2[0]; o->neighbourBiteMaxMs = t2[1]; } }
        else return "unknown option " + a + " (see --help)";
        if (!ok) return "bad value '" + v + "' for " + a + " (see --help)";
    }
    if (o->showMaxMs < o->showMinMs) return "--show-max-ms is below --show-min-ms";
    if (o->biteMaxMs < o->biteMinMs) return "--bite-max-ms is below --bite-min-ms";
    return "";
}

// ------------------------------------------------------------------ geometry
struct Rect { int l, t, r, b; };

// The band Fenwater looks at with its default margins, window-relative: 120 px off the left,
// 60 off the top, 140 off the right and (h - 32) / 2 + 30 off the bottom; on a 460 x 373 window
// that is x 120..320, y 60..173.
inline Rect FishingArea(int winW, int winH) {
    return {120, 60, winW - 140, winH - ((winH - 32) / 2 + 30)};
}

struct Spot { int x, y; };  // client coordinates

// Where the lily pads with their flowers (the distractors) sit: inside the fishing area,
// apart from each other, chosen once per layout from the seed.
inline std::vector<Spot> PlaceDistractors(const Rect& areaClient, int count, uint32_t seed) {
    std::vector<Spot> out;
    Rng rng(seed * 2654435761u + 17);
    const int m = 12;
    for (int tries = 0; tries < 500 && static_cast<int>(out.size()) < count; ++tries) {
        Spot s{rng.range(areaClient.l + m, areaClient.r - m), rng.range(areaClient.t + m, areaClient.b - m)};
        bool clear = true;
        for (auto& o : out) if (std::abs(o.x - s.x) + std::abs(o.y - s.y) < 45) clear = false;
        if (clear) out.push_back(s);
    }
    return out;
}

// A random bobber place in the fishing area, fully inside with a margin and well away from
// the distractors, so the two never merge into one colour spot.
inline Spot PlaceBobber(const Rect& areaClient, int radius, const std::vector<Spot>& avoid, Rng& rng) {
    const int m = radius + 12;
    Spot s{(areaClient.l + areaClient.r) / 2, (areaClient.t + areaClient.b) / 2};
    for (int tries = 0; tries < 300; ++tries) {
        Spot c{rng.range(areaClient.l + m, areaClient.r - m), rng.range(areaClient.t + m, areaClient.b - m)};
        bool clear = true;
        for (auto& a : avoid) if (std::hypot(double(a.x - c.x), double(a.y - c.y)) < radius + 24) clear = false;
        if (clear) return c;
        s = c;
    }
    return s;
}

// ------------------------------------------------------------------ how a bobber moves
// At rest it sits still or rocks slowly up and down (rock1: a pixel, rock2: two). Its bite
// shows in one of four ways:
//   plunge: pulled under by a few pixels at once, then bobbing hard for about a second;
//   jitter: a fast jitter of about 2 px in every direction for a few seconds;
//   dip:    down by 5 px and back up within 0.6 s;
//   under:  pulled under the water within 0.2 s and kept out of sight.
// restMs: time since it landed; splashMs: time since its bite began, -1 before; seed: varies the
// jitter per bobber. Positive is down and right (pixels); under: 0 floating, 1 out of sight.
constexpr int kPlungeMs = 120;        // pulled under
constexpr int kPlungePx = 4;
constexpr int kBiteBobMs = 1000;      // plunge and hard bobbing together
constexpr double kBiteBobPeriodMs = 170;
constexpr double kBiteBobPx = 2.5;
constexpr int kJitterMs = 3000, kJitterStepMs = 40, kJitterPx = 2;
constexpr int kDipDownMs = 100, kDipHoldMs = 250, kDipUpMs = 250, kDipPx = 5;
constexpr int kSinkMs = 200;

struct Pose {
    double dx = 0, dy = 0;
    double under = 0;
};

inline double RestDy(RestStyle rest, uint32_t restMs) {
    switch (rest) {
        case RestStyle::Still: return 0;
        case RestStyle::Rock1: return double(std::lround(1.4 * std::sin(restMs * 2 * kPi / 1100.0)));
        case RestStyle::Rock2: return double(std::lround(2.2 * std::sin(restMs * 2 * kPi / 1500.0)));
    }
    return 0;
}

inline Pose BobberPose(BiteStyle bite, RestStyle rest, uint32_t restMs, int splashMs, uint32_t seed = 0) {
    Pose p;
    p.dy = RestDy(rest, restMs);
    if (splashMs < 0) return p;
    switch (bite) {
        case BiteStyle::Plunge:
            if (splashMs < kPlungeMs) p.dy = kPlungePx;
            else if (splashMs < kBiteBobMs)
                p.dy = 3 + double(std::lround(kBiteBobPx * std::sin((splashMs - kPlungeMs) * 2 * kPi / kBiteBobPeriodMs)));
            break;
        case BiteStyle::Jitter:
            if (splashMs < kJitterMs) {
                Rng r(uint64_t(seed) * 1000003u + uint64_t(splashMs / kJitterStepMs));
                p.dx = r.range(-kJitterPx, kJitterPx);
                p.dy += r.range(-kJitterPx, kJitterPx);
            }
            break;
        case BiteStyle::Dip: {
            double k = 0;
            if (splashMs < kDipDownMs) k = double(splashMs) / kDipDownMs;
            else if (splashMs < kDipDownMs + kDipHoldMs) k = 1;
            else if (splashMs < kDipDownMs + kDipHoldMs + kDipUpMs)
                k = 1 - double(splashMs - kDipDownMs - kDipHoldMs) / kDipUpMs;
            p.dy += double(std::lround(kDipPx * k));
            break;
        }
        case BiteStyle::Under:
            p.under = std::min(1.0, double(splashMs) / kSinkMs);
            break;
    }
    return p;
}

// The pond's first look, kept for its callers: plunge at the bite, one pixel of rocking at rest.
inline int BobberDy(uint32_t restMs, int splashMs) {
    return int(BobberPose(BiteStyle::Plunge, RestStyle::Rock1, restMs, splashMs).dy);
}

// A place for the other angler's bobber: in the fishing area, clear of the distractors and of
// our bobber (when one is out), far enough that the two never merge into one colour spot yet
// near enough at times to show in the small window Fenwater watches around its own.
inline Spot PlaceNeighbour(const Rect& areaClient, int radius, const std::vector<Spot>& distractors,
                           bool ours, Spot oursAt, Rng& rng) {
    Spot c = PlaceBobber(areaClient, radius, distractors, rng);
    for (int tries = 0; ours && tries < 300; ++tries) {
        if (std::hypot(double(c.x - oursAt.x), double(c.y - oursAt.y)) >= 2 * radius + 8) break;
        c = PlaceBobber(areaClient, radius, distractors, rng);
    }
    return c;
}

// ------------------------------------------------------------------ the picture
// Everything one frame needs; the window side fills it from its state machine.
struct Frame {
    int w = 0, h = 0;               // client size
    uint32_t tMs = 0;               // time since start, drives the ripples
    uint32_t frameNo = 0;           // seeds the picture noise
    int noiseAmp = 8;
    Rgb colour{230, 50, 25};
    bool changed = false;           // the other picture (loading screen)
    std::vector<Spot> distractors;
    bool bobber = false;
    Spot bobberAt{0, 0};
    double radius = 5;
    double bobDy = 0;               // bobbing offset, pixels (down)
    double bobDx = 0;               // ... and sideways (right)
    double bobUnder = 0;            // 0 floating, 1 pulled out of sight
    int splashMs = -1;              // time since the splash, -1 = none
    uint32_t ringMs = 0;            // time since the bobber landed, for its rings
    // The other angler's bobber, drawn the same way.
    bool neighbour = false;
    Spot neighbourAt{0, 0};
    double neighbourDy = 0;
    double neighbourDx = 0;
    double neighbourUnder = 0;
    int neighbourSplashMs = -1;
    uint32_t neighbourRingMs = 0;
    bool baitPanel = false;
    Rect baitBtn{0, 0, 0, 0}, confirmBtn{0, 0, 0, 0};  // client coordinates
};

inline uint32_t Pack(int r, int g, int b) {
    auto c = [](int v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
    return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
}
inline void Unpack(uint32_t p, int* r, int* g, int* b) { *r = (p >> 16) & 255; *g = (p >> 8) & 255; *b = p & 255; }
inline uint32_t Blend(uint32_t dst, Rgb c, double a) {
    int r, g, b; Unpack(dst, &r, &g, &b);
    return Pack(int(r + (c.r - r) * a + 0.5), int(g + (c.g - g) * a + 0.5), int(b + (c.b - b) * a + 0.5));
}

// Anti-aliased filled disc with colour c and opacity a at its core; rows below yMax are not drawn.
inline void Disc(uint32_t* px, int w, int h, double cx, double cy, double rad, Rgb c, double a = 1.0,
                 double yMax = 1e9) {
    int x0 = std::max(0, int(cx - rad - 1)), x1 = std::min(w - 1, int(cx + rad + 1));
    int y0 = std::max(0, int(cy - rad - 1)), y1 = std::min({h - 1, int(cy + rad + 1), int(std::floor(yMax))});
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            double d = std::hypot(x - cx, y - cy);
            double cov = std::clamp(rad + 0.5 - d, 0.0, 1.0);
            if (cov > 0) px[y * w + x] = Blend(px[y * w + x], c, cov * a);
        }
}

// Ring of width about 1.5 px, for ripples and spray.
inline void Ring(uint32_t* px, int w, int h, double cx, double cy, double rad, Rgb c, double a) {
    int x0 = std::max(0, int(cx - rad - 2)), x1 = std::min(w - 1, int(cx + rad + 2));
    int y0 = std::max(0, int(cy - rad * 0.5 - 2)), y1 = std::min(h - 1, int(cy + rad * 0.5 + 2));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // flattened: the water is seen at a low angle
            double d = std::hypot(x - cx, (y - cy) * 2.0);
            double cov = std::clamp(1.0 - std::fabs(d - rad) / 1.5, 0.0, 1.0);
            if (cov > 0) px[y * w + x] = Blend(px[y * w + x], c, cov * a);
        }
}

inline void FillRect(uint32_t* px, int w, int h, Rect r, Rgb c, double a = 1.0) {
    for (int y = std::max(0, r.t); y < std::min(h, r.b); ++y)
        for (int x = std::max(0, r.l); x < std::min(w, r.r); ++x) px[y * w + x] = Blend(px[y * w + x], c, a);
}

// Water colours: teal, darker far away (top). Their hue sits near 96 on the 0..179 scale, far
// from any red, and stays there under the ripples because those add the same amount to all
// three channels.
constexpr Rgb kWaterFar{16, 50, 62};
constexpr Rgb kWaterNear{34, 92, 106};

inline void RenderWater(uint32_t* px, const Frame& f) {
    static int sinT[1024];
    static bool init = false;
    if (!init) { for (int i = 0; i < 1024; ++i) sinT[i] = int(std::lround(256 * std::sin(i * 2 * kPi / 1024))); init = true; }
    const int w = f.w, h = f.h;
    const int t = static_cast<int>(f.tMs);
    const int shoreMax = std::max(8, h / 22);
    uint64_t noise = 0x9E3779B97F4A7C15ull ^ (uint64_t(f.frameNo) * 0xD1B54A32D192ED03ull);
    const int n = f.noiseAmp;
    for (int y = 0; y < h; ++y) {
        double k = h > 1 ? double(y) / (h - 1) : 0;
        int br = int(kWaterFar.r + (kWaterNear.r - kWaterFar.r) * k);
        int bg = int(kWaterFar.g + (kWaterNear.g - kWaterFar.g) * k);
        int bb = int(kWaterFar.b + (kWaterNear.b - kWaterFar.b) * k);
        // ripple amplitude and wavelength grow towards the viewer; the row phases are smooth
        // functions of y so no seam shows where the wavelength changes
        int amp = 6 + int(10 * k);
        uint32_t* row = px + y * w;
        const int hh = std::max(1, h - 1);
        int p1 = y * 42 - 12 * y * y / hh - t / 9, p2 = y * 28 - 8 * y * y / hh + t / 13, p3 = y * 9 - t / 6;
        for (int x = 0; x < w; ++x) {
            int s = sinT[(p1 + x * 5) & 1023] + sinT[(p2 - x * 4) & 1023];   // -512..512
            int glint = sinT[(p3 + x * 7 + (s >> 2)) & 1023];
            int d = (s * amp) >> 9;
            if (glint > 250 && s > 400) d += 20;                           // sparkle on crests
            if (n > 0) {
                noise ^= noise << 13; noise ^= noise >> 7; noise ^= noise << 17;
                d += int(((noise & 0xFFFF) * uint64_t(2 * n + 1)) >> 16) - n;  // no division per pixel
            }
            row[x] = Pack(br + d, bg + d, bb + d);
        }
    }
    // far shore: a sky strip and a dark tree line, static
    for (int x = 0; x < w; ++x) {
        uint32_t hsh = uint32_t(x / 3) * 2654435761u;
        int treeTop = 3 + int((hsh >> 28) & 3) + int(3 * std::sin(x * 0.05) + 3);
        int shore = std::min(shoreMax, treeTop + 6);
        for (int y = 0; y < std::min(h, shore); ++y) {
            if (y < treeTop) px[y * w + x] = Pack(150 - y * 4, 160 - y * 3, 182 - y * 2);
            else px[y * w + x] = Pack(18 + (int(hsh >> 24) & 7), 40 + (int(hsh >> 20) & 7), 26);
        }
    }
}

inline void RenderLoading(uint32_t* px, const Frame& f) {
    const int w = f.w, h = f.h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = 10 + (y * 30) / std::max(1, h);
            px[y * w + x] = Pack(v + 8, v, v + 14);
        }
    // a bright golden banner and a progress bar: a picture unlike the water in every grey level
    FillRect(px, w, h, {w / 10, h / 5, w - w / 10, h / 2}, {214, 180, 96});
    FillRect(px, w, h, {w / 8, h * 3 / 4, w - w / 8, h * 3 / 4 + 10}, {60, 60, 60});
    int filled = int((w - w / 4) * ((f.tMs / 40) % 100) / 100.0);
    FillRect(px, w, h, {w / 8, h * 3 / 4, w / 8 + filled, h * 3 / 4 + 10}, {240, 220, 170});
}

inline void RenderPad(uint32_t* px, int w, int h, Spot s, Rgb flower) {
    Disc(px, w, h, s.x + 0.5, s.y + 1.5, 9.5, {14, 44, 34}, 0.5);         // shadow
    Disc(px, w, h, s.x, s.y, 9.0, {46, 112, 52});                           // leaf
    Disc(px, w, h, s.x + 3, s.y - 1, 6.0, {62, 132, 64}, 0.6);             // lighter middle
    // the notch of the leaf: a narrow wedge of water from the middle to the lower left rim
    for (int y = std::max(0, s.y); y <= std::min(h - 1, s.y + 9); ++y)
        for (int x = std::max(0, s.x - 9); x <= std::min(w - 1, s.x); ++x) {
            double dx = x - s.x, dy = y - s.y, d = std::hypot(dx, dy);
            double ang = std::atan2(dy, -dx);  // 0 = pointing left, growing downwards
            if (d > 1.5 && d < 9.5 && std::fabs(ang - 0.75) < 0.22) px[y * w + x] = Blend(px[y * w + x], kWaterNear, 0.9);
        }
    Disc(px, w, h, s.x + 1, s.y - 1, 3.0, flower);                          // flower
}

inline void RenderBobberAt(uint32_t* px, const Frame& f, Spot at, double dx, double dy, double under, int splashMs,
                           uint32_t ringMs) {
    const int w = f.w, h = f.h;
    double cx = at.x + dx, cy = at.y + dy;
    double r = f.radius;
    // Pulled under: the float sinks through the water line, the quill last.
    const double line = under > 0 ? cy + r : 1e9;
    if (under > 0) cy += std::min(1.0, under) * (3 * r + 2);
    // rings drifting out from where the line entered the water
    for (int k = 0; k < 2; ++k) {
        double ph = std::fmod((ringMs + k * 800) / 1600.0, 1.0);
        Ring(px, w, h, cx, cy + r * 0.6, r + 3 + ph * 16, {150, 200, 210}, 0.35 * (1 - ph));
    }
    Disc(px, w, h, cx + 1, cy + r * 0.7, r * 0.9, {8, 30, 40}, 0.45 * (1 - std::min(1.0, under)), line);  // shadow
    Disc(px, w, h, cx, cy, r, f.colour, 1.0, line);                         // body
    Rgb hi{f.colour.r + (255 - f.colour.r) / 3, f.colour.g + (255 - f.colour.g) / 3, f.colour.b + (255 - f.colour.b) / 3};
    Disc(px, w, h, cx - r * 0.35, cy - r * 0.35, std::max(1.0, r * 0.3), hi, 0.8, line);  // highlight
    for (int i = 1; i <= int(r) + 1; ++i) {                                // the quill on top
        int yy = int(cy - r - i), xx = int(cx);
        if (yy >= 0 && yy < h && xx >= 0 && xx < w && yy <= line) px[yy * w + xx] = Pack(36, 28, 20);
    }
    if (splashMs >= 0 && splashMs < 900) {
        double ph = splashMs / 900.0;
        Rgb foam{235, 245, 250};
        Ring(px, w, h, cx, cy + r * 0.5, r + 4 + ph * 14, foam, 0.8 * (1 - ph));
        Rng drops(uint64_t(at.x) * 977 + at.y);
        for (int i = 0; i < 9; ++i) {
            double ang = drops.unit() * 2 * kPi, dist = r + 5 + drops.unit() * 6 + ph * 10;
            double up = std::sin(ph * kPi) * (6 + drops.unit() * 8);
            Disc(px, w, h, cx + std::cos(ang) * dist, cy - up + std::sin(ang) * dist * 0.5, 1.2, foam, 0.9 * (1 - ph));
        }
    }
}

inline void RenderBobber(uint32_t* px, const Frame& f) {
    RenderBobberAt(px, f, f.bobberAt, f.bobDx, f.bobDy, f.bobUnder, f.splashMs, f.ringMs);
}

inline void RenderBaitPanel(uint32_t* px, const Frame& f) {
    Rect box{std::min(f.baitBtn.l, f.confirmBtn.l) - 12, std::min(f.baitBtn.t, f.confirmBtn.t) - 12,
             std::max(f.baitBtn.r, f.confirmBtn.r) + 12, std::max(f.baitBtn.b, f.confirmBtn.b) + 12};
    FillRect(px, f.w, f.h, box, {24, 20, 16}, 0.8);
    FillRect(px, f.w, f.h, f.baitBtn, {120, 96, 40});
    FillRect(px, f.w, f.h, f.confirmBtn, {70, 110, 60});
}

// Renders one whole frame into px (f.w x f.h, rows top-down, 0xAARRGGBB).
inline void RenderFrame(uint32_t* px, const Frame& f) {
    if (f.w <= 0 || f.h <= 0) return;
    if (f.changed) { RenderLoading(px, f); return; }
    RenderWater(px, f);
    for (auto& s : f.distractors) RenderPad(px, f.w, f.h, s, f.colour);
    if (f.neighbour)
        RenderBobberAt(px, f, f.neighbourAt, f.neighbourDx, f.neighbourDy, f.neighbourUnder, f.neighbourSplashMs,
                       f.neighbourRingMs);
    if (f.bobber) RenderBobber(px, f);
    if (f.baitPanel) RenderBaitPanel(px, f);
}

// ------------------------------------------------------------------ sounds (22050 Hz mono 16-bit)
constexpr int kRate = 22050;

// Scales so the loudest sample is exactly amp.
inline std::vector<int16_t> Normalise(const std::vector<double>& s, int amp) {
    double peak = 0;
    for (double v : s) peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> out(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        out[i] = static_cast<int16_t>(peak > 0 ? std::lround(s[i] / peak * amp) : 0);
    return out;
}

// A splash: a sharp burst of filtered noise with a falling "bloop" under it and a few late
// droplets. Loudest at its start, so the splash's logged tick is when it is loudest.
inline std::vector<int16_t> MakeSplash(int amp, int ms, Rng& rng) {
    const int n = kRate * ms / 1000;
    std::vector<double> s(n);
    double lp = 0, phase = 0;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        double env = (t < 0.004 ? t / 0.004 : 1.0) * std::exp(-t / 0.16);
        double white = rng.unit() * 2 - 1;
        lp += 0.35 * (white - lp);                        // soften the hiss
        double f = 320 * std::exp(-t * 3) + 110;          // falling bloop
        phase += 2 * kPi * f / kRate;
        s[i] = env * (0.8 * lp + 0.5 * std::sin(phase) * std::exp(-t / 0.25));
    }
    for (int d = 0; d < 6; ++d) {                        // droplets
        int at = rng.range(n / 5, n * 4 / 5);
        double f = 900 + rng.unit() * 1400;
        for (int i = 0; i < kRate / 40 && at + i < n; ++i)
            s[at + i] += 0.12 * std::sin(2 * kPi * f * i / kRate) * std::exp(-i / (kRate * 0.006));
    }
    return Normalise(s, amp);
}

// Gentle lapping water for the background loop; peak exactly amp.
inline std::vector<int16_t> MakeBackground(int amp, int ms, Rng& rng) {
    const int n = kRate * ms / 1000;
    std::vector<double> s(n);
    double lp1 = 0, lp2 = 0;
    for (int i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        lp1 += 0.05 * ((rng.unit() * 2 - 1) - lp1);
        lp2 += 0.05 * (lp1 - lp2);
        // whole periods over the loop, so it wraps without a bump
        double swell = 0.55 + 0.45 * std::sin(2 * kPi * t * 2 / (ms / 1000.0));
        s[i] = lp2 * swell;
    }
    // fade the first and last 20 ms towards the mean so the loop joins quietly
    for (int i = 0; i < kRate / 50 && i < n / 2; ++i) { double a = double(i) / (kRate / 50); s[i] *= a; s[n - 1 - i] *= a; }
    return Normalise(s, amp);
}

}  // namespace pond
