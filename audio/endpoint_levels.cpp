/*
 * Turns raw endpoint packets into published channel peaks. SampleLevel maps one sample of any
 * readable format onto the 16-bit scale, and FramePeak applies it to channels 0 and 1. PeakWindow
 * keeps per-slot maxima in a 32-slot ring indexed by time. Poll drains the stream, dates each
 * frame backward from nowUs, adds it to the window and publishes the window's peak. A lost device
 * or a failed release clears the window and zeroes both levels.
 */
#include "audio/endpoint_levels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Rounds toward minus infinity, unlike plain division: FloorDiv(-1, 2902) is -1 rather than 0, so
// times just before zero fall in their own slot.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The comparison is false only for NaN. Full scale 1.0 gives 32767, and anything that would round
// past 32768 is held there.
int32_t FloatLevel(double v) {
    if (!(v == v)) return 0;  // NaN
    const double a = std::fabs(v) * 32767.0;
    return a >= 32768.0 ? 32768 : static_cast<int32_t>(std::lround(a));
}

int32_t SampleLevel(const EndpointFormat& f, const uint8_t* p) {
    if (f.isFloat) {
        if (f.containerBits == 64) {
            double d;
            std::memcpy(&d, p, 8);
            return FloatLevel(d);
        }
        float x;
        std::memcpy(&x, p, 4);
        return FloatLevel(x);
    }
    switch (f.containerBits) {
    case 8:
        // Unsigned with its midpoint at 128: a byte of 0 gives 32768, and 255 gives 32512.
        return std::abs((int32_t(p[0]) - 128) * 256);
    case 16: {
        const int32_t v = int16_t(uint16_t(p[0] | (p[1] << 8)));
        return v < 0 ? -v : v;
    }
    case 24: {
        // Sign-extended through the top byte of a 32-bit value, then the top 16 of the 24 bits.
        const int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24);
        // Widened first, because negating the most negative 32-bit value would overflow; that
        // value then gives 32768.
        const int64_t a = v < 0 ? -int64_t(v) : int64_t(v);
        return int32_t(a >> 16);
    }
    default: {  // 32: also a 24-bit sample left-justified in 32, whose low byte is zero
        int32_t v;
        std::memcpy(&v, p, 4);
        const int64_t a = v < 0 ? -int64_t(v) : int64_t(v);
        return int32_t(a >> 16);
    }
    }
}

}  // namespace

bool IsReadableFormat(const EndpointFormat& f) {
    if (f.channels == 0 || f.sampleRate == 0) return false;
    const bool sizeOk = f.isFloat ? (f.containerBits == 32 || f.containerBits == 64)
                                  : (f.containerBits == 8 || f.containerBits == 16 || f.containerBits == 24 ||
                                     f.containerBits == 32);
    return sizeOk && f.blockAlign >= uint32_t(f.channels) * (f.containerBits / 8);
}

FramePeaks FramePeak(const EndpointFormat& f, const uint8_t* frame) {
    FramePeaks p;
    p.left = SampleLevel(f, frame);
    p.right = f.channels >= 2 ? SampleLevel(f, frame + f.containerBits / 8) : p.left;
    return p;
}

void PeakWindow::Add(int64_t timeUs, FramePeaks p) {
    const int64_t index = FloorDiv(timeUs, kSlotUs);
    // The double modulo maps negative indexes into the ring: index -1 uses slot 31.
    Slot& s = ring_[size_t(((index % kSlots) + kSlots) % kSlots)];
    if (s.index > index) return;  // the slot already holds a later time: this frame is too old
    if (s.index != index) s = Slot{index, FramePeaks{}};
    s.peaks.left = std::max(s.peaks.left, p.left);
    s.peaks.right = std::max(s.peaks.right, p.right);
}

FramePeaks PeakWindow::Peak(int64_t nowUs) const {
    const int64_t current = FloorDiv(nowUs, kSlotUs);
    FramePeaks out;
    for (const Slot& s : ring_) {
        // Unwritten slots keep INT64_MIN and stale ones fall outside this range, so neither
        // counts.
        if (s.index > current - kSlots && s.index <= current) {
            out.left = std::max(out.left, s.peaks.left);
            out.right = std::max(out.right, s.peaks.right);
        }
    }
    return out;
}

bool EndpointLevelMeter::Poll(IEndpointStream& stream, int64_t nowUs, SharedInt& left, SharedInt& right) {
    // Collect this poll's frame peaks first: their times are known only once the total is.
    scratch_.clear();
    for (;;) {
        const uint8_t* data = nullptr;
        uint32_t frames = 0;
        bool silent = false;
        const IEndpointStream::Read r = stream.NextPacket(&data, &frames, &silent);
        if (r == IEndpointStream::Read::Empty) break;
        if (r == IEndpointStream::Read::Lost) {
            window_.Clear();
            left = 0;
            right = 0;
            return false;
        }
        for (uint32_t i = 0; i < frames; ++i)
            scratch_.push_back(silent || !data ? FramePeaks{} : FramePeak(format_, data + size_t(i) * format_.blockAlign));
        framesRead_ += frames;
        if (!stream.ReleasePacket(frames)) {
            window_.Clear();
            left = 0;
            right = 0;
            return false;
        }
    }
    const size_t n = scratch_.size();
    for (size_t i = 0; i < n; ++i) {
        // Example: 480 frames at 48000 Hz put the first frame 479·1000000/48000 = 9979 µs before
        // nowUs.
        const int64_t ago = int64_t((n - 1 - i) * 1000000ull / format_.sampleRate);
        window_.Add(nowUs - ago, scratch_[i]);
    }
    const FramePeaks p = window_.Peak(nowUs);
    left = p.left;
    right = p.right;
    return true;
}
