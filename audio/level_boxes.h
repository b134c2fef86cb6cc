#pragma once
// What the panel's two level boxes ("左声", "右音") show while a run listens. Levels arrive with
// every block of the recording (about 11 a second from wave-in, up to 200 from an endpoint),
// but a person reads a number at most a few times a second, and under Wine every write of a box
// is a paint and a round trip to the display. So the boxes are written at most once per
// kMinGapMs, and each write shows, side by side, the loudest level each side reached since the
// previous write: a splash between two writes is never hidden. A write that would show what
// the boxes already show is left out.
#include <cstdint>

class LevelBoxes {
public:
    static constexpr uint32_t kMinGapMs = 100;

    struct Write {
        bool due = false;  // write these now
        int32_t left = 0, right = 0;
    };

    // A new reading at `now` (the 32-bit tick counter; wrap-safe). Says what to write now.
    Write Offer(int32_t left, int32_t right, uint32_t now);
    // A reading held back that may be written now (call it on the way, e.g. on every pass of
    // the worker, so a held-back splash shows even when no new reading follows).
    Write Due(uint32_t now);
    // Nothing shown yet: the next reading is written at once (a new run, boxes written by others).
    void Reset() { *this = LevelBoxes(); }

private:
    Write WriteHeld(uint32_t now);
    bool held_ = false;          // a peak waits for its write
    int32_t heldLeft_ = 0, heldRight_ = 0;
    bool shownAny_ = false;      // something has been written
    int32_t shownLeft_ = 0, shownRight_ = 0;
    uint32_t lastWrite_ = 0;
};
