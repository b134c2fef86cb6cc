// The sight cue on the pond's rendered pictures, per variant of the water and per bite: how many
// bites it sees, how many early enough to pair with their splash, how soon, how often it calls a
// bite at rest (and how many of a cell's casts it would count as seen with no bite drawn: its
// chance), and what one pass costs. By default the cells the cue was shaped on or that have been
// opened since (sets 1 to 12); with --sealed only set 2's cells (kept apart from the cue's first shaping); with --sealed3
// set 3's (kept apart until the envelope of the rest's displacements was built); with --sealed4
// set 4's (kept apart until the rest was learnt from the landing watch); with --sealed5 set 5's
// (kept apart until the displacement's second window was built); with --sealed6 set 6's (kept
// apart until the step between two pictures was built); with --sealed7 set 7's (kept apart while
// the work on what set 6 showed was done, measured once after); with --sealed8 set 8's (kept apart
// while the work on what set 7 showed was done, measured once after); with --sealed9 set 9's (kept
// apart while the work on what set 8 showed was done, measured once after); with --sealed10 set
// 10's (kept apart while the work on what set 9 showed was done, measured once after); with
// --sealed11 set 11's (kept apart while the work on what set 10 showed was done, measured once
// after); with --sealed12 set 12's (kept apart while the work on what set 11 showed was done,
// measured once after); with --sealed13 the cells of set 13, kept apart from all later work on the cue
// (tests/native/sight_scenes.h, HELD_OUT.md).
// --only NAME shows only the cells whose variant or bite is named NAME. A variant's rest rows are
// shown with the cells of its own set. With --early the bites come 0 to 1.5 s after the find
// instead of 1.5 to 4.5 s: while the rest is still being learnt or settling, as a game's fish may
// bite that soon. The landing watch's pictures of the bobber before the find teach the cue its
// rest first, as in the cycle (--watched MS: for how long, default 1500; 0: the cue learns from
// the listening passes alone).
// Usage: bench_sight [--sealed|--sealed3|...|--sealed13] [--early] [--only NAME]
//                    [--watched MS] [CASTS_PER_CELL [REST_SECONDS_PER_VARIANT]]
//        (defaults 30 and 120)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "fishing/bite_rule.h"
#include "tests/native/sight_scenes.h"
#include "vision/sight_cue.h"

namespace {

std::string SourceRoot(const char* argv0) {
    // build/native/bench_sight -> the checkout two folders up
    std::string p = argv0;
    const size_t slash = p.rfind('/');
    p = slash == std::string::npos ? "." : p.substr(0, slash);
    return p + "/../..";
}

double Percentile(std::vector<int> v, double q) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * (v.size() - 1) + 0.5))];
}

constexpr uint32_t kPassMs = 5;
// The landing watch sees our bobber this long before the find, a picture every kWatchPeriodMs
// (the cycle's: the bobber lands 0.3 to 1.2 s after the cast key, the watch keeps it from 0.3 s
// after that, and the search begins 3 s after the key).
constexpr int kWatchedMs = 1500;
constexpr uint32_t kWatchPeriodMs = 50;
constexpr int kBiteWindowMs = 2000;

// One cast as a cell watches it: the landing watch's pictures (`w` ms, from the scene's start)
// teach the rest, then a pass every kPassMs from the find until kBiteWindowMs after `biteAt`. The
// first cue or gone at or after `biteAt`, in ms after it; -1 if none. A bobber that leaves counts
// when it is gone: the judge pairs that with the splash.
int FirstSeen(sightscenes::Cast& cast, int w, int biteAt) {
    SightCue cue;
    for (uint32_t t = 0; t < uint32_t(w); t += kWatchPeriodMs) cue.TeachRest(cast.Mask(t), 100000 + t);
    for (uint32_t t = 0; t <= uint32_t(biteAt + kBiteWindowMs); t += kPassMs) {
        const SightReading r = cue.Observe(cast.Mask(w + t), 100000 + w + t);
        if (int(t) >= biteAt && (r.cue || r.gone)) return int(t) - biteAt;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    // The sets shown: [lo, hi].
    int lo = sightscenes::kShapedSet, hi = sightscenes::kTwelfthSet;
    std::vector<const char*> nums;
    bool early = false;
    std::string only;
    int watched = kWatchedMs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--early") == 0) early = true;
        else if (std::strcmp(argv[i], "--sealed") == 0) lo = hi = sightscenes::kSecondSet;
        else if (std::strcmp(argv[i], "--sealed3") == 0) lo = hi = sightscenes::kThirdSet;
        else if (std::strcmp(argv[i], "--sealed4") == 0) lo = hi = sightscenes::kFourthSet;
        else if (std::strcmp(argv[i], "--sealed5") == 0) lo = hi = sightscenes::kFifthSet;
        else if (std::strcmp(argv[i], "--sealed6") == 0) lo = hi = sightscenes::kSixthSet;
        else if (std::strcmp(argv[i], "--sealed7") == 0) lo = hi = sightscenes::kSeventhSet;
        else if (std::strcmp(argv[i], "--sealed8") == 0) lo = hi = sightscenes::kEighthSet;
        else if (std::strcmp(argv[i], "--sealed9") == 0) lo = hi = sightscenes::kNinthSet;
        else if (std::strcmp(argv[i], "--sealed10") == 0) lo = hi = sightscenes::kTenthSet;
        else if (std::strcmp(argv[i], "--sealed11") == 0) lo = hi = sightscenes::kEleventhSet;
        else if (std::strcmp(argv[i], "--sealed12") == 0) lo = hi = sightscenes::kTwelfthSet;
        else if (std::strcmp(argv[i], "--sealed13") == 0) lo = hi = sightscenes::kSealedSet;
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) only = argv[++i];
        else if (std::strcmp(argv[i], "--watched") == 0 && i + 1 < argc) watched = std::atoi(argv[++i]);
        else if (argv[i][0] >= '0' && argv[i][0] <= '9' && nums.size() < 2) nums.push_back(argv[i]);
        else {
            // An unknown option would otherwise be read as a count of 0 and print a table of NaNs.
            std::fprintf(stderr,
                         "usage: bench_sight [--sealed|--sealed3|--sealed4|--sealed5|--sealed6|--sealed7|--sealed8\n"
                         "                    |--sealed9|--sealed10|--sealed11|--sealed12|--sealed13]\n"
                         "                   [--early]\n"
                         "                   [--only NAME] [--watched MS]\n"
                         "                   [CASTS_PER_CELL [REST_SECONDS_PER_VARIANT]]\n");
            return 2;
        }
    }
    const char* title = lo == sightscenes::kSealedSet   ? "set 13, kept apart"
                        : lo == sightscenes::kTwelfthSet ? "set 12, measured once while kept apart"
                        : lo == sightscenes::kEleventhSet ? "set 11, measured once while kept apart"
                        : lo == sightscenes::kTenthSet  ? "set 10, measured once while kept apart"
                        : lo == sightscenes::kNinthSet  ? "set 9, measured once while kept apart"
                        : lo == sightscenes::kEighthSet ? "set 8, measured once while kept apart"
                        : lo == sightscenes::kSeventhSet ? "set 7, measured once while kept apart"
                        : lo == sightscenes::kSixthSet  ? "set 6, measured once while kept apart"
                        : lo == sightscenes::kFifthSet  ? "set 5, measured once while kept apart"
                        : lo == sightscenes::kFourthSet ? "set 4, measured once while kept apart"
                        : lo == sightscenes::kThirdSet  ? "set 3, measured once while kept apart"
                        : lo == hi                     ? "set 2, measured once while kept apart"
                                                       : "the sets the cue was shaped on";
    const int casts = nums.size() > 0 ? std::atoi(nums[0]) : 30;
    const int restSeconds = nums.size() > 1 ? std::atoi(nums[1]) : 120;
    if (casts < 1) {
        std::fprintf(stderr, "bench_sight: at least one cast per cell\n");
        return 2;
    }
    FishingSettings s;
    if (!sightscenes::LoadSampleFilter(SourceRoot(argv[0]), s)) {
        std::fprintf(stderr, "cannot read assets/config.ini beside the build tree\n");
        return 1;
    }
    const int biteFrom = early ? 0 : 1500, biteSpan = early ? 1500 : 3000;
    std::printf("sight cue on the pond's pictures (%s): %d casts per cell (bite %.1f to %.1f s after the find),\n"
                "%d s of rest per variant, a pass every %u ms; 'paired' = seen within %u ms of the bite's start;\n"
                "'no bite seen' = a cell's casts with no bite drawn, a cue in the bite's window all the same;\n"
                "the rest taught first by %d ms of the landing watch's pictures, one every %u ms\n\n",
                title, casts, biteFrom / 1000.0, (biteFrom + biteSpan) / 1000.0, restSeconds, kPassMs,
                BiteJudge::kPairWindowMs, watched, kWatchPeriodMs);
    std::printf("%-40s %-7s %-7s %9s %8s %9s %9s\n", "variant", "rest", "bite", "detected", "paired", "p50 (ms)",
                "p95 (ms)");
    struct Rest { std::string name; double cuesPerMin; int goneOnsets; double share, stepShare, chance; };
    std::vector<Rest> rests;
    for (const sightscenes::Variant& v : sightscenes::Variants()) {
        // Whole frames of the game: a bite then meets the frames at the same moments as with no
        // watch before the find, so the cells of two --watched figures differ by the cue alone
        // (a short bite such as the bob shows its full height only in some frame phases).
        const int frameMs = std::max(1, 1000 / std::max(1, v.look.fps));
        const int w = watched / frameMs * frameMs;
        for (const sightscenes::BiteKind& b : sightscenes::Bites()) {
            const int set = std::max(v.set, b.set);
            if (set < lo || set > hi) continue;
            if (!only.empty() && only != v.name && only != b.name) continue;
            int seen = 0, paired = 0;
            std::vector<int> lat;
            for (int c = 0; c < casts; ++c) {
                pond::Rng rng(uint64_t(c) * 31 + int(b.bite) * 7 + 1);
                const int biteAt = biteFrom + rng.range(0, biteSpan);
                // The scene's clock starts with the landing watch's first picture; the find comes
                // `w` ms later.
                sightscenes::Cast cast(s, b.bite, v.rest, v.look, uint32_t(c * 13 + int(b.bite) + 1), w + biteAt);
                const int first = FirstSeen(cast, w, biteAt);
                if (first >= 0) {
                    ++seen;
                    paired += first <= int(BiteJudge::kPairWindowMs);
                    lat.push_back(first);
                }
            }
            std::printf("%-40s %-7s %-7s %8.1f%% %7.1f%% %9.0f %9.0f\n", v.name,
                        v.look.rockMs ? "own" : pond::RestStyleName(v.rest), b.name, 100.0 * seen / casts,
                        100.0 * paired / casts, Percentile(lat, 0.5), Percentile(lat, 0.95));
        }
        if (v.set < lo || v.set > hi) continue;
        if (!only.empty() && only != v.name) continue;
        // A long rest: cue onsets and gone onsets (there must be none).
        int onsets = 0, gone = 0;
        double share = 0;  // the largest share of a limit the rest reached
        double stepShare = 0;  // ... of the frame step's (one picture past it is no cue yet)
        const int runs = std::max(1, restSeconds / 20);
        for (int k = 0; k < runs; ++k) {
            sightscenes::Cast cast(s, sightscenes::Bite::Plunge, v.rest, v.look, uint32_t(900 + k), -1);
            SightCue cue;
            for (uint32_t t = 0; t < uint32_t(w); t += kWatchPeriodMs) cue.TeachRest(cast.Mask(t), 100000 + t);
            bool was = false, wasGone = false;
            for (uint32_t t = w; t < uint32_t(w) + 20000; t += kPassMs) {
                const SightReading r = cue.Observe(cast.Mask(t), 100000 + t);
                onsets += r.cue && !was;
                gone += r.gone && !wasGone;
                if (r.ready && r.speedLimitPx > 0)
                    share = std::max({share, r.speedPx / r.speedLimitPx, r.reachPx / r.reachLimitPx, r.moveShare});
                stepShare = std::max(stepShare, r.stepShare);
                was = r.cue;
                wasGone = r.gone;
            }
        }
        // Chance: the same casts with no bite drawn, watched over a bite's window as a cell is. A
        // cue there is the rest's own, so a cell of this water "sees" at least about this share
        // of its bites whether the cue saw them or not.
        int chance = 0;
        for (int c = 0; c < casts; ++c) {
            pond::Rng rng(uint64_t(c) * 31 + 1);
            const int biteAt = biteFrom + rng.range(0, biteSpan);
            sightscenes::Cast cast(s, sightscenes::Bite::Plunge, v.rest, v.look, uint32_t(c * 13 + 1), -1);
            chance += FirstSeen(cast, w, biteAt) >= 0;
        }
        rests.push_back({v.name, onsets / (runs * 20.0 / 60.0), gone, share, stepShare, 100.0 * chance / casts});
    }
    std::printf("\n%-40s %16s %12s %18s %18s %14s\n", "at rest", "false cues/min", "gone onsets", "most of a limit",
                "most of the step's", "no bite seen");
    for (const Rest& r : rests)
        std::printf("%-40s %16.2f %12d %17.0f%% %17.0f%% %13.1f%%\n", r.name.c_str(), r.cuesPerMin, r.goneOnsets,
                    100 * r.share, 100 * r.stepShare, r.chance);

    // The cost of one pass on a 20 x 20 mask (the mask itself is the bite check's, built anyway).
    sightscenes::Cast cast(s, sightscenes::Bite::Plunge, pond::RestStyle::Rock1, {}, 5, -1);
    std::vector<cv::Mat> masks;
    for (uint32_t t = 0; t < 4000; t += 40) masks.push_back(cast.Mask(t).clone());
    SightCue cue;
    uint32_t tick = 0;
    size_t i = 0;
    for (; tick < 400; tick += kPassMs) cue.Observe(masks[(tick / 40) % masks.size()], tick);
    const double us = BestMicrosPerCall([&] {
        cue.Observe(masks[(i++ / 8) % masks.size()], tick);
        tick += kPassMs;
    }, 4000, 7, 200);
    std::printf("\none pass of the sight cue: %.2f us\n", us);
    return 0;
}
