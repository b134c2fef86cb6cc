#pragma once
// The levels of the endpoint (Core Audio) recording path, free of any platform header: reading
// whatever sample format the endpoint's mix format has, the peak window over the most recent
// block's time, and one poll of the capture loop. audio/endpoint_engine_win.cpp drives it with
// the real capture client; the tests drive it with a fake stream and their own clock.
#include <array>
#include <cstdint>
#include <vector>

#include "common/shared_value.h"

// The shared-mode mix format as far as the levels care.
struct EndpointFormat {
    bool isFloat = true;         // IEEE float samples; otherwise signed integers (8 bits: unsigned)
    uint16_t channels = 2;
    uint32_t sampleRate = 48000;
    uint16_t containerBits = 32; // bits each sample occupies (a 24-bit sample in 32 has 32 here)
    uint16_t blockAlign = 8;     // bytes per frame
};

// True when FramePeak can read this format.
bool IsReadableFormat(const EndpointFormat& f);

// The levels of one frame on the 16-bit scale that the wave-in path has always used: the absolute
// value of channel 0 as left and channel 1 as right (a mono frame gives both the same; further
// channels are not looked at). A full-scale float sample (1.0) is 32767, louder floats stop at
// 32768 like the most negative 16-bit sample; integers wider than 16 bits keep their top 16 bits.
struct FramePeaks {
    int32_t left = 0;
    int32_t right = 0;
};
FramePeaks FramePeak(const EndpointFormat& f, const uint8_t* frame);

// Peak of each channel over the most recent ~93 ms, the time one wave-in block of 2048 samples at
// 22050 Hz takes. Time is kept in slots of 1/32 of that; the window is the current slot and the
// 31 before it, so its length stays between 90 and 93 ms. Levels are placed by time, not counted
// in frames: when no data comes (loopback of a silent PC delivers nothing) the old peaks leave the
// window by themselves and the levels reach 0 one window after the last sound.
class PeakWindow {
public:
    static constexpr int64_t kWindowUs = 92880;  // 2048 / 22050 s
    static constexpr int kSlots = 32;
    static constexpr int64_t kSlotUs = kWindowUs / kSlots;

    // The peaks of a frame heard at timeUs. Frames older than the window are dropped.
    void Add(int64_t timeUs, FramePeaks p);
    // The window ending at nowUs.
    FramePeaks Peak(int64_t nowUs) const;
    void Clear() { ring_ = {}; }

private:
    struct Slot {
        int64_t index = INT64_MIN;
        FramePeaks peaks;
    };
    std::array<Slot, kSlots> ring_{};
};

// The capture client as one poll sees it.
class IEndpointStream {
public:
    enum class Read { Packet, Empty, Lost };
    virtual ~IEndpointStream() = default;
    // The next packet waiting, if any. `silent` packets carry no valid data and count as zeros.
    // Lost: the device has gone (unplugged, disabled, its format changed).
    virtual Read NextPacket(const uint8_t** data, uint32_t* frames, bool* silent) = 0;
    // Gives back the packet NextPacket handed out.
    virtual bool ReleasePacket(uint32_t frames) = 0;
};

// One poll of the capture loop: takes every packet waiting, lays their frames out in time so the
// last one ends at nowUs (the moment they were read), and publishes the window's peaks. Polling
// every few milliseconds publishes the levels far more often than the wave-in path's one block.
class EndpointLevelMeter {
public:
    explicit EndpointLevelMeter(const EndpointFormat& f) : format_(f) {}
    // False when the device is lost; the levels are then 0 (nothing is heard any more).
    bool Poll(IEndpointStream& stream, int64_t nowUs, SharedInt& left, SharedInt& right);
    uint64_t FramesRead() const { return framesRead_; }

private:
    EndpointFormat format_;
    PeakWindow window_;
    std::vector<FramePeaks> scratch_;
    uint64_t framesRead_ = 0;
};
