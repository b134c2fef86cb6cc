#include "audio/level_boxes.h"

#include <algorithm>

LevelBoxes::Write LevelBoxes::Offer(int32_t left, int32_t right, uint32_t now) {
    if (held_) {
        heldLeft_ = std::max(heldLeft_, left);
        heldRight_ = std::max(heldRight_, right);
    } else {
        heldLeft_ = left;
        heldRight_ = right;
        held_ = true;
    }
    return Due(now);
}

LevelBoxes::Write LevelBoxes::Due(uint32_t now) {
    if (!held_) return Write{};
    if (shownAny_ && static_cast<uint32_t>(now - lastWrite_) < kMinGapMs) return Write{};
    return WriteHeld(now);
}

LevelBoxes::Write LevelBoxes::WriteHeld(uint32_t now) {
    held_ = false;
    // The same numbers again would repaint nothing a person could see; the gap is not spent, so
    // the next change shows at once.
    if (shownAny_ && heldLeft_ == shownLeft_ && heldRight_ == shownRight_) return Write{};
    shownAny_ = true;
    shownLeft_ = heldLeft_;
    shownRight_ = heldRight_;
    lastWrite_ = now;
    return Write{true, heldLeft_, heldRight_};
}
