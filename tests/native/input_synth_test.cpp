// Input synthesis: the event sequences and the cursor-path arithmetic, against a sink that
// records every call and a random source that plays back a script.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "fishing/input.h"

namespace {

using namespace input_code;

// One recorded call, as text, so a whole sequence compares and prints in one line.
class RecordingSink : public IInputSink {
public:
    std::vector<std::string> log;
    ScreenRect desk{0, 0, 1024, 1024};
    int stopAtPause = -1;  // the pause with this number (1-based) reports a stop
    int pauses = 0;

    void MouseEvent(uint32_t flags, int32_t dx, int32_t dy) override {
        log.push_back("mouse " + Hex(flags) + " " + std::to_string(dx) + "," + std::to_string(dy));
    }
    void KeyEvent(uint8_t vk, uint32_t flags) override {
        log.push_back("key " + Hex(vk) + (flags & kKeyUp ? " up" : " down"));
    }
    void SendWindowMessage(WindowHandle wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override {
        log.push_back("msg " + std::to_string(wnd) + " " + Hex(msg) + " " + Hex(wParam) + " " +
                      std::to_string(lParam));
    }
    void SetActiveWindow(WindowHandle wnd) override { log.push_back("active " + std::to_string(wnd)); }
    void SetForegroundWindow(WindowHandle wnd) override { log.push_back("foreground " + std::to_string(wnd)); }
    WindowHandle GetForegroundWindow() override { return 0; }
    void SetCursorPos(int32_t x, int32_t y) override {
        log.push_back("setcursor " + std::to_string(x) + "," + std::to_string(y));
    }
    bool GetCursorPos(int32_t&, int32_t&) override { return false; }
    ScreenRect VirtualScreen() override { return desk; }
    bool PauseOneMs() override {
        ++pauses;
        log.push_back("pause");
        return pauses != stopAtPause;
    }

    static std::string Hex(uintptr_t v) {
        std::ostringstream s;
        s << "0x" << std::hex << v;
        return s.str();
    }
};

class ScriptedRandom : public IRandomSource {
public:
    std::deque<int> values;
    int Next() override {
        if (values.empty()) {
            ADD_FAILURE() << "random source drawn more often than scripted";
            return 0;
        }
        const int v = values.front();
        values.pop_front();
        return v;
    }
};

// A 1024 x 1024 primary screen: 256, 320, 384, 512 and 768 pixels convert to absolute values
// with a known fraction (x / 1024 * 65535), so the expected values below are hand-checked.
struct InputSynthTest : ::testing::Test {
    RecordingSink sink;
    ScriptedRandom random;
    InputSynth synth{sink, random, 1024, 1024};
};

TEST_F(InputSynthTest, SendGameKeyIsKeyDownThenKeyUpWithLParamZero) {
    synth.SendGameKey(77, 0x31);
    EXPECT_EQ((std::vector<std::string>{"msg 77 0x100 0x31 0", "msg 77 0x101 0x31 0"}), sink.log);
}

TEST_F(InputSynthTest, ActivateIsActiveThenForeground) {
    synth.ActivateGameWindow(5);
    EXPECT_EQ((std::vector<std::string>{"active 5", "foreground 5"}), sink.log);
}

TEST_F(InputSynthTest, LootKeyIndexTable) {
    const std::string ld = "mouse 0x2 0,0", lu = "mouse 0x4 0,0", rd = "mouse 0x8 0,0", ru = "mouse 0x10 0,0";
    const struct {
        int index;
        std::vector<std::string> events;
    } cases[] = {
        {-1, {}},  // no selection in the list
        {0, {ld, lu}},
        {1, {rd, ru}},
        {2, {"key 0x10 down", ld, lu, "key 0x10 up"}},
        {3, {"key 0x10 down", rd, ru, "key 0x10 up"}},
        {4, {"key 0x11 down", ld, lu, "key 0x11 up"}},
        {5, {"key 0x11 down", rd, ru, "key 0x11 up"}},
        {6, {"key 0x12 down", ld, lu, "key 0x12 up"}},
        {7, {"key 0x12 down", rd, ru, "key 0x12 up"}},
        {8, {}},
        {-2, {}},  // modifier -1
    };
    for (const auto& c : cases) {
        sink.log.clear();
        synth.PressLootKeyIndex(c.index);
        EXPECT_EQ(c.events, sink.log) << "index " << c.index;
    }
}

TEST_F(InputSynthTest, LootKeyModifierWithBadButtonStillReleasesTheModifier) {
    synth.PressLootKey(2, 5);
    EXPECT_EQ((std::vector<std::string>{"key 0x11 down", "key 0x11 up"}), sink.log);
    sink.log.clear();
    synth.PressLootKey(0, -1);
    EXPECT_TRUE(sink.log.empty());
}

TEST_F(InputSynthTest, LootKeyTextsNameTheirModifierAndButton) {
    EXPECT_STREQ(L"左键", kLootKeyTexts[0]);
    EXPECT_STREQ(L"SHIFT+右键", kLootKeyTexts[3]);
    EXPECT_STREQ(L"ALT+右键", kLootKeyTexts[7]);
}

TEST_F(InputSynthTest, PlainLeftClickIsDownThenUp) {
    synth.ClickLeftButton();
    EXPECT_EQ((std::vector<std::string>{"mouse 0x2 0,0", "mouse 0x4 0,0"}), sink.log);
}

TEST_F(InputSynthTest, SteppedPathDrawsYJitterFirstAndEndsOnTheExactTarget) {
    // (256,256) -> (384,320): X0 = Y0 = 16383 (16383.75), X1 = 24575 (24575.625),
    // Y1 = 20479 (20479.6875); dX = 8192, dY = 4096. m = 2000 + 999 = 2999 gives
    // n = 12288 / 2999 = 4, steps of 2048 and 1024. Jitter pairs (r1, r2) drawn per step:
    // (10,20) (30,40) (50,60) (70,99); r2 goes to x, r1 to y.
    random.values = {999, 110, 220, 330, 440, 550, 660, 770, 899};
    EXPECT_TRUE(synth.MoveCursorTo(256, 256, 384, 320, 0));
    EXPECT_EQ((std::vector<std::string>{
                  "mouse 0x8001 18451,17417", "pause",  // 20 + 2048 + 16383, 10 + 1024 + 16383
                  "mouse 0x8001 20519,18461", "pause",
                  "mouse 0x8001 22587,19505", "pause",
                  "mouse 0x8001 24674,20549", "pause",
                  "mouse 0x8001 24575,20479",  // the exact target, no jitter
              }),
              sink.log);
    EXPECT_TRUE(random.values.empty());
}

TEST_F(InputSynthTest, StepCountUsesTheFreshlyDrawnDivisor) {
    // The same move with m = 2000 has n = 12288 / 2000 = 6 steps.
    random.values = {1000};
    for (int i = 0; i < 12; ++i) random.values.push_back(0);
    synth.MoveCursorTo(256, 256, 384, 320, 0);
    EXPECT_EQ(6, sink.pauses);
    EXPECT_EQ("mouse 0x8001 24575,20479", sink.log.back());
    // Step i without jitter is x0 + i * dX / n: 16383 + 8192 / 6 = 17748.33.
    EXPECT_EQ("mouse 0x8001 17748,17065", sink.log.front());
}

TEST_F(InputSynthTest, DirectAndShortMovesAreOneJump) {
    const struct {
        const char* what;
        int fromX, fromY, toX, toY, direct;
        std::string event;
    } cases[] = {
        {"direct across the screen", 0, 0, 768, 768, 1, "mouse 0x8001 49151,49151"},
        {"shorter than m, not direct", 256, 256, 270, 280, 0, "mouse 0x8001 17279,17919"},
        {"target equals start", 512, 512, 512, 512, 0, "mouse 0x8001 32767,32767"},
    };
    for (const auto& c : cases) {
        sink.log.clear();
        random.values = {999};
        EXPECT_TRUE(synth.MoveCursorTo(c.fromX, c.fromY, c.toX, c.toY, c.direct)) << c.what;
        EXPECT_EQ(std::vector<std::string>{c.event}, sink.log) << c.what;
        EXPECT_TRUE(random.values.empty()) << c.what << ": m is drawn for every move";
    }
}

TEST_F(InputSynthTest, JustUnderTheDivisorIsOneJumpAndAtTheDivisorOneStep) {
    // Pure x moves on a 65535-wide screen convert nearly one to one; pick the distance from
    // the converted values so the test does not depend on the rounding of the conversion.
    InputSynth wide{sink, random, 65535, 1024};
    for (int extra : {0, 1, 2}) {
        sink.log.clear();
        sink.pauses = 0;
        random.values = {0, 0, 0, 0, 0};  // m = 2000
        const int toX = 1000 + 1999 + extra;
        wide.MoveCursorTo(1000, 0, toX, 0, 0);
        const int dX = static_cast<int>(toX / 65535.0 * 65535) - static_cast<int>(1000 / 65535.0 * 65535);
        EXPECT_EQ(dX >= 2000 ? 1 : 0, sink.pauses) << "dX " << dX;
    }
}

TEST_F(InputSynthTest, StopDuringAPathSendsNothingMore) {
    random.values = {999, 110, 220, 330, 440, 550, 660, 770, 899};
    sink.stopAtPause = 2;
    EXPECT_FALSE(synth.MoveCursorTo(256, 256, 384, 320, 0));
    EXPECT_EQ((std::vector<std::string>{"mouse 0x8001 18451,17417", "pause",
                                        "mouse 0x8001 20519,18461", "pause"}),
              sink.log);
}

// Two monitors: the primary 1024 x 1024 at (0,0) and a second one, 1280 x 1024, to its left,
// so the virtual desktop is (-1280, 0) 2304 x 1024.
struct InputSynthMultiMonitorTest : InputSynthTest {
    InputSynthMultiMonitorTest() { sink.desk = {-1280, 0, 2304, 1024}; }

    // How the system maps a virtual-desktop absolute value back to a pixel.
    static int ToPixel(int a, int origin, int size) { return origin + static_cast<int>((int64_t{a} * size) >> 16); }
};

TEST_F(InputSynthMultiMonitorTest, TargetOnTheSecondMonitorUsesVirtualDesktopCoordinates) {
    random.values = {999};
    synth.MoveCursorTo(100, 100, -640, 512, 1);
    // 640 * 65536 / 2304 = 18204.4 rounded up; 512 * 65536 / 1024 = 32768.
    EXPECT_EQ(std::vector<std::string>{"mouse 0xc001 18205,32768"}, sink.log);
}

TEST_F(InputSynthMultiMonitorTest, PrimaryMovesKeepThePrimaryConversion) {
    random.values = {999};
    synth.MoveCursorTo(0, 0, 768, 768, 1);
    EXPECT_EQ(std::vector<std::string>{"mouse 0x8001 49151,49151"}, sink.log);
}

TEST_F(InputSynthMultiMonitorTest, StartOnTheSecondMonitorMovesTheWholePathInVirtualSpace) {
    random.values = {999};
    for (int i = 0; i < 200; ++i) random.values.push_back(0);
    synth.MoveCursorTo(-1000, 200, 500, 600, 0);
    ASSERT_GT(sink.pauses, 0);
    for (const auto& e : sink.log)
        if (e != "pause") {
            EXPECT_EQ(0u, e.find("mouse 0xc001 ")) << e;
        }
}

TEST_F(InputSynthMultiMonitorTest, EveryPixelOfOddSizedMonitorsIsHitExactly) {
    // Virtual desktops of awkward sizes and origins: every column (and a row for each) must
    // map back to itself; the truncating primary formula would miss by one almost everywhere.
    const ScreenRect desks[] = {{-1280, 0, 2304, 1024}, {0, -1080, 1921, 2105}, {-3, -7, 5763, 1201}};
    for (const auto& d : desks) {
        sink.desk = d;
        for (int x = d.left; x < d.left + d.width; x += 1) {
            sink.log.clear();
            random.values = {0};
            const int y = d.top + (x - d.left) % d.height;
            synth.MoveCursorTo(-100000, 0, x, y, 1);  // a start off every screen forces the desk
            int ax = 0, ay = 0;
            ASSERT_EQ(2, sscanf(sink.log.back().c_str(), "mouse 0xc001 %d,%d", &ax, &ay));
            ASSERT_EQ(x, ToPixel(ax, d.left, d.width)) << "x " << x;
            ASSERT_EQ(y, ToPixel(ay, d.top, d.height)) << "y " << y;
        }
    }
}

TEST_F(InputSynthMultiMonitorTest, TargetsBeyondTheDesktopAreClampedToItsEdge) {
    random.values = {999};
    synth.MoveCursorTo(0, 0, 5000, -50, 1);
    EXPECT_EQ(std::vector<std::string>{"mouse 0xc001 65535,0"}, sink.log);
}

// Scaled displays: the program is DPI-aware, so the primary screen's size is its physical size
// (a 150 % laptop reports 2880 x 1800, a 200 % monitor 3840 x 2160) and so are the targets.
// The truncating primary conversion still lands every column and row on its pixel or on the
// one up-left of it when the system maps it back.
TEST_F(InputSynthTest, PhysicalSizesOfScaledDisplaysConvertWithinOnePixel) {
    const int sizes[][2] = {{1920, 1080}, {2560, 1600}, {2880, 1800}, {3840, 2160}, {7680, 4320}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        InputSynth screen(sink, random, size[0], size[1]);
        for (int x = 0; x < size[0]; ++x) {
            sink.log.clear();
            random.values = {0};
            const int y = x % size[1];
            screen.MoveCursorTo(0, 0, x, y, 1);
            int ax = 0, ay = 0;
            ASSERT_EQ(2, sscanf(sink.log.back().c_str(), "mouse 0x8001 %d,%d", &ax, &ay)) << sink.log.back();
            const int px = static_cast<int>((int64_t{ax} * size[0]) >> 16);
            const int py = static_cast<int>((int64_t{ay} * size[1]) >> 16);
            ASSERT_TRUE(px == x || px == x - 1) << "x " << x << " -> " << px;
            ASSERT_TRUE(py == y || py == y - 1) << "y " << y << " -> " << py;
        }
    }
}

TEST(InputSynthScreen, UnknownScreenSizeSendsNothing) {
    RecordingSink sink;
    sink.desk = {0, 0, 0, 0};
    ScriptedRandom random;
    InputSynth synth{sink, random, 0, 0};
    EXPECT_TRUE(synth.MoveCursorTo(0, 0, 10, 10, 1));
    EXPECT_TRUE(sink.log.empty());
}

}  // namespace
