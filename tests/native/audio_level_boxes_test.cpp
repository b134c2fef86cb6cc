// The run's level boxes: at most one write per 100 ms, each showing the loudest level of each
// side since the previous write, nothing rewritten that would show the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/level_boxes.h"

namespace {

// One step: a reading offered at `tick`, or (due) only the check a worker pass makes.
struct Step {
    uint32_t tick;
    bool due;
    int32_t left, right;
};
Step At(uint32_t tick, int32_t left, int32_t right) { return {tick, false, left, right}; }
Step Pass(uint32_t tick) { return {tick, true, 0, 0}; }

struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string written;  // "tick:left/right" per write, blank-separated
};

std::string Written(const std::vector<Step>& steps) {
    LevelBoxes boxes;
    std::string out;
    for (const Step& s : steps) {
        const LevelBoxes::Write w = s.due ? boxes.Due(s.tick) : boxes.Offer(s.left, s.right, s.tick);
        if (!w.due) continue;
        if (!out.empty()) out += ' ';
        out += std::to_string(s.tick) + ":" + std::to_string(w.left) + "/" + std::to_string(w.right);
    }
    return out;
}

TEST(LevelBoxes, WritesAtMostEvery100msShowingThePeakSinceTheLastWrite) {
    const Case cases[] = {
        {"the first reading shows at once", {At(1000, 300, 310)}, "1000:300/310"},
        // Wave-in blocks every 93 ms: every other one waits, and shows with the next.
        {"blocks 93 ms apart", {At(0, 10, 10), At(93, 20, 20), At(186, 15, 15), At(279, 30, 30), At(372, 5, 5)},
         "0:10/10 186:20/20 372:30/30"},
        // A splash between two writes is held and shown, even when quieter readings follow it.
        {"a splash between writes is not hidden",
         {At(0, 3000, 3000), At(40, 21000, 20500), At(80, 4000, 4000), At(100, 3500, 3600)},
         "0:3000/3000 100:21000/20500"},
        // Each side keeps its own loudest level.
        {"peaks per side", {At(0, 1, 1), At(30, 900, 2), At(60, 3, 800), At(120, 4, 4)}, "0:1/1 120:900/800"},
        // No new reading after the splash: the worker's next pass writes it once the gap is over.
        {"a held splash shows at the next pass", {At(0, 100, 100), At(20, 20000, 20000), Pass(60), Pass(100), Pass(150)},
         "0:100/100 100:20000/20000"},
        // The same numbers again are not written, and do not spend the gap.
        {"unchanged is not rewritten", {At(0, 7, 7), At(100, 7, 7), At(200, 7, 7), At(230, 8, 8)}, "0:7/7 230:8/8"},
        {"a held peak equal to what shows is not written", {At(0, 50, 50), At(10, 50, 50), Pass(200)}, "0:50/50"},
        // Endpoint readings every 5 ms: ten writes a second, each the loudest of its 100 ms.
        {"endpoint readings",
         {At(0, 1, 1), At(5, 2, 2), At(50, 9, 9), At(95, 3, 3), At(100, 4, 4), At(150, 2, 2), At(205, 1, 1)},
         "0:1/1 100:9/9 205:2/2"},
        // The stopped recording's -1 after the last level.
        {"minus one after the run", {At(0, 500, 500), At(30, -1, -1), Pass(130)}, "0:500/500 130:-1/-1"},
        {"across the tick counter's wrap",
         {At(0xFFFFFFC0u, 10, 10), At(0xFFFFFFF0u, 99, 99), At(0x00000010u, 20, 20), At(0x00000024u, 5, 5)},
         "4294967232:10/10 36:99/99"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.written, Written(c.steps)) << c.name;
}

TEST(LevelBoxes, ResetWritesTheNextReadingAtOnce) {
    LevelBoxes boxes;
    EXPECT_TRUE(boxes.Offer(5, 5, 0).due);
    EXPECT_FALSE(boxes.Offer(6, 6, 10).due);
    boxes.Reset();
    const LevelBoxes::Write w = boxes.Offer(5, 5, 20);  // the boxes may show something else now
    EXPECT_TRUE(w.due);
    EXPECT_EQ(5, w.left);
}

}  // namespace
