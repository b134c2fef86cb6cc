#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "audio/endpoint_levels.h"

namespace {

// Interleaved frames of a format, built from per-channel sample values in [-1, 1] (floats) or raw
// integers (integer formats).
struct Frames {
    EndpointFormat format;
    std::vector<uint8_t> bytes;

    void AddFloat(const std::vector<double>& channels) {
        for (double v : channels) {
            const float f = float(v);
            Append(&f, 4);
        }
        Pad(channels.size());
    }
    void AddInt(const std::vector<int64_t>& channels) {
        for (int64_t v : channels) {
            const uint64_t u = uint64_t(v);
            uint8_t b[8];
            for (int i = 0; i < 8; ++i) b[i] = uint8_t(u >> (8 * i));
            Append(b, format.containerBits / 8);
        }
        Pad(channels.size());
    }
    uint32_t Count() const { return uint32_t(bytes.size() / format.blockAlign); }

private:
    void Append(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void Pad(size_t channels) { bytes.resize(bytes.size() + format.blockAlign - channels * format.containerBits / 8); }
};

EndpointFormat Float32(uint16_t channels, uint32_t rate) {
    return EndpointFormat{true, channels, rate, 32, uint16_t(4 * channels)};
}
EndpointFormat Int(uint16_t bits, uint16_t channels, uint32_t rate) {
    return EndpointFormat{false, channels, rate, bits, uint16_t(bits / 8 * channels)};
}

}  // namespace

// Every format a shared-mode mix format can reasonably have reads onto the 16-bit scale of the
// wave-in path: a full-scale float is 32767, the top 16 bits of wider integers are kept.
TEST(EndpointLevels, FramePeakReadsEachFormatOnTheSixteenBitScale) {
    struct Case {
        const char* name;
        EndpointFormat format;
        std::vector<double> floats;   // used when the format is float
        std::vector<int64_t> ints;    // otherwise
        int32_t left, right;
    };
    const std::vector<Case> cases = {
        {"float32 stereo 48k full scale", Float32(2, 48000), {1.0, -0.5}, {}, 32767, 16384},
        {"float32 stereo 44.1k 0.61", Float32(2, 44100), {0.61, 0.0}, {}, 19988, 0},
        {"float32 negative full scale", Float32(2, 48000), {-1.0, 0.25}, {}, 32767, 8192},
        {"float32 beyond full scale stops at 32768", Float32(2, 48000), {3.0, -2.0}, {}, 32768, 32768},
        {"float32 NaN reads as silence", Float32(2, 48000), {std::nan(""), 0.1}, {}, 0, 3277},
        {"float32 mono gives both channels", Float32(1, 48000), {0.5}, {}, 16384, 16384},
        {"float32 5.1: front left and right only", Float32(6, 48000), {0.1, 0.2, 0.9, 0.9, 0.9, 0.9}, {}, 3277, 6553},
        {"int16 mono", Int(16, 1, 44100), {}, {-12345}, 12345, 12345},
        {"int16 most negative", Int(16, 2, 48000), {}, {-32768, 32767}, 32768, 32767},
        {"24-bit in 32, left-justified", EndpointFormat{false, 2, 48000, 32, 8}, {}, {int64_t(0x123456) << 8, -(int64_t(0x7FFFFF) << 8)}, 0x1234, 0x7FFF},
        {"24-bit in 32 most negative", EndpointFormat{false, 2, 48000, 32, 8}, {}, {-(int64_t(1) << 31), 0}, 32768, 0},
        {"packed 24-bit", Int(24, 2, 48000), {}, {0x123456, -0x100000}, 0x1234, 0x1000},
        {"8-bit unsigned, 128 is silence", Int(8, 2, 22050), {}, {0, 128}, 32768, 0},
    };
    for (const Case& c : cases) {
        Frames f{c.format, {}};
        if (c.format.isFloat) f.AddFloat(c.floats);
        else f.AddInt(c.ints);
        ASSERT_TRUE(IsReadableFormat(c.format)) << c.name;
        const FramePeaks p = FramePeak(c.format, f.bytes.data());
        EXPECT_EQ(c.left, p.left) << c.name;
        EXPECT_EQ(c.right, p.right) << c.name;
    }
}

TEST(EndpointLevels, UnreadableFormatsAreRefused) {
    EXPECT_FALSE(IsReadableFormat(EndpointFormat{true, 2, 48000, 16, 4}));   // 16-bit float
    EXPECT_FALSE(IsReadableFormat(EndpointFormat{false, 2, 48000, 12, 4}));  // odd container
    EXPECT_FALSE(IsReadableFormat(EndpointFormat{true, 0, 48000, 32, 0}));   // no channels
    EXPECT_FALSE(IsReadableFormat(EndpointFormat{true, 2, 0, 32, 8}));       // no rate
    EXPECT_FALSE(IsReadableFormat(EndpointFormat{true, 2, 48000, 32, 4}));   // frame too small
    EXPECT_TRUE(IsReadableFormat(EndpointFormat{true, 2, 48000, 64, 16}));
}

// The window covers the most recent ~93 ms: a peak is seen from the moment it is added until it
// is between 90 and 93 ms old, never longer.
TEST(EndpointLevels, PeakWindowKeepsAPeakForOneBlockTime) {
    PeakWindow w;
    const int64_t t0 = 1000000;
    w.Add(t0, FramePeaks{5000, 7000});
    EXPECT_EQ(5000, w.Peak(t0).left);
    EXPECT_EQ(7000, w.Peak(t0).right);
    EXPECT_EQ(5000, w.Peak(t0 + 89999).left);
    EXPECT_EQ(0, w.Peak(t0 + PeakWindow::kWindowUs).left);
    EXPECT_EQ(0, w.Peak(t0 + 10 * PeakWindow::kWindowUs).left);
    // A slot reused much later does not bring the old peak back.
    w.Add(t0 + 40 * PeakWindow::kSlotUs, FramePeaks{10, 10});
    EXPECT_EQ(10, w.Peak(t0 + 40 * PeakWindow::kSlotUs).left);
}

TEST(EndpointLevels, PeakWindowTakesTheLoudestOfTheWindowAndDropsFramesOlderThanIt) {
    PeakWindow w;
    const int64_t t0 = 5000000;
    w.Add(t0, FramePeaks{3000, 100});
    w.Add(t0 + 30000, FramePeaks{1000, 9000});
    w.Add(t0 + 60000, FramePeaks{2000, 50});
    EXPECT_EQ(3000, w.Peak(t0 + 60000).left);
    EXPECT_EQ(9000, w.Peak(t0 + 60000).right);
    // Past the first frame's window: the later ones remain.
    EXPECT_EQ(2000, w.Peak(t0 + 100000).left);
    // A frame whose slot has since been reused by a newer time is too old to count.
    w.Add(t0 + 60000 - PeakWindow::kSlots * PeakWindow::kSlotUs, FramePeaks{30000, 30000});
    EXPECT_EQ(2000, w.Peak(t0 + 100000).left);
}

namespace {

// A capture client that hands out queued packets; a test clock drives the polls.
class FakeStream : public IEndpointStream {
public:
    struct Packet {
        std::vector<uint8_t> bytes;
        uint32_t frames;
        bool silent;
    };
    std::deque<Packet> packets;
    bool lost = false;
    bool releaseFails = false;
    int released = 0;

    Read NextPacket(const uint8_t** data, uint32_t* frames, bool* silent) override {
        if (lost) return Read::Lost;
        if (packets.empty()) return Read::Empty;
        current_ = packets.front();
        packets.pop_front();
        *data = current_.bytes.data();
        *frames = current_.frames;
        *silent = current_.silent;
        return Read::Packet;
    }
    bool ReleasePacket(uint32_t) override {
        ++released;
        return !releaseFails;
    }

private:
    Packet current_;
};

// `ms` of a constant float tone level (both channels) at 48 kHz stereo.
FakeStream::Packet Tone(double level, int ms, bool silent = false) {
    Frames f{Float32(2, 48000), {}};
    for (int i = 0; i < 48 * ms; ++i) f.AddFloat({(i % 2) ? level : -level, level / 2});
    return FakeStream::Packet{f.bytes, f.Count(), silent};
}

}  // namespace

class EndpointMeter : public ::testing::Test {
protected:
    FakeStream stream;
    EndpointLevelMeter meter{Float32(2, 48000)};
    SharedInt left{-1}, right{-1};
    int64_t now = 10000000;
    bool Poll() { return meter.Poll(stream, now, left, right); }
};

TEST_F(EndpointMeter, PublishesThePeakOfEveryPacketReadInAPoll) {
    stream.packets.push_back(Tone(0.25, 10));
    stream.packets.push_back(Tone(0.5, 10));
    ASSERT_TRUE(Poll());
    EXPECT_EQ(16384, left.get());
    EXPECT_EQ(8192, right.get());
    EXPECT_EQ(2, stream.released);
    EXPECT_EQ(960u, meter.FramesRead());
}

// Loopback of a silent PC delivers no packets at all: the levels must not freeze at the last
// sound but reach 0 within one block's time of it.
TEST_F(EndpointMeter, LevelsFallToZeroWhenNoPacketsArrive) {
    stream.packets.push_back(Tone(0.5, 10));
    ASSERT_TRUE(Poll());
    EXPECT_EQ(16384, left.get());
    bool fell = false;
    int64_t fellAfter = 0;
    for (int64_t t = 5000; t <= 200000; t += 5000) {
        now += 5000;
        ASSERT_TRUE(Poll());
        if (left.get() == 0 && right.get() == 0) {
            fell = true;
            fellAfter = t;
            break;
        }
    }
    ASSERT_TRUE(fell);
    EXPECT_LE(fellAfter, PeakWindow::kWindowUs + 5000);
    EXPECT_GE(fellAfter, 85000);  // but the sound was held for about a block
}

// A splash is seen at the first poll after its packet, not a block later, and once the splash is
// over the quiet packets that follow bring the level down within a block's time.
TEST_F(EndpointMeter, ASplashAmidQuietIsSeenAtOnceAndLeavesWithinABlock) {
    for (int i = 0; i < 10; ++i) {
        stream.packets.push_back(Tone(0.01, 10));
        ASSERT_TRUE(Poll());
        now += 10000;
    }
    EXPECT_EQ(328, left.get());
    stream.packets.push_back(Tone(0.8, 10));
    ASSERT_TRUE(Poll());
    EXPECT_EQ(26214, left.get());
    int polls = 0;
    while (left.get() != 328 && polls < 20) {
        now += 10000;
        stream.packets.push_back(Tone(0.01, 10));
        ASSERT_TRUE(Poll());
        ++polls;
    }
    EXPECT_EQ(328, left.get());
    EXPECT_LE(polls, 10);
}

TEST_F(EndpointMeter, SilentPacketsCountAsZerosWhateverTheirBytes) {
    stream.packets.push_back(Tone(0.9, 10, /*silent=*/true));
    ASSERT_TRUE(Poll());
    EXPECT_EQ(0, left.get());
    EXPECT_EQ(0, right.get());
}

// A device that goes away ends the loop and leaves no stale level behind; so does a packet that
// cannot be given back.
TEST_F(EndpointMeter, DeviceLossEndsThePollWithLevelsAtZero) {
    for (bool viaRelease : {false, true}) {
        SCOPED_TRACE(viaRelease ? "release fails" : "stream lost");
        FakeStream s;
        EndpointLevelMeter m{Float32(2, 48000)};
        SharedInt l{0}, r{0};
        s.packets.push_back(Tone(0.5, 10));
        ASSERT_TRUE(m.Poll(s, now, l, r));
        EXPECT_EQ(16384, l.get());
        s.packets.push_back(Tone(0.5, 10));
        if (viaRelease) s.releaseFails = true;
        else s.lost = true;
        EXPECT_FALSE(m.Poll(s, now + 5000, l, r));
        EXPECT_EQ(0, l.get());
        EXPECT_EQ(0, r.get());
    }
}

TEST(EndpointMeterRates, TheWindowIsTheSameTimeAtEveryRate) {
    // 93 ms of sound at any rate, then silence: the level holds for one window and then goes.
    for (uint32_t rate : {22050u, 44100u, 48000u, 96000u}) {
        SCOPED_TRACE(rate);
        FakeStream s;
        const EndpointFormat f = Float32(1, rate);
        Frames fr{f, {}};
        for (uint32_t i = 0; i < rate / 100; ++i) fr.AddFloat({i == 0 ? 0.5 : 0.0});  // peak at the start
        s.packets.push_back(FakeStream::Packet{fr.bytes, fr.Count(), false});
        EndpointLevelMeter m{f};
        SharedInt l{0}, r{0};
        const int64_t t = 20000000;
        ASSERT_TRUE(m.Poll(s, t, l, r));
        EXPECT_EQ(16384, l.get());
        ASSERT_TRUE(m.Poll(s, t + 75000, l, r));  // the peak is 85 ms old
        EXPECT_EQ(16384, l.get());
        ASSERT_TRUE(m.Poll(s, t + 95000, l, r));  // 105 ms old
        EXPECT_EQ(0, l.get());
    }
}
