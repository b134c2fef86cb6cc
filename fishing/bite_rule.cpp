#include "fishing/bite_rule.h"

BiteRule BiteRuleFromSetting(int32_t value) {
    return value >= 0 && value < kBiteRuleCount ? static_cast<BiteRule>(value) : BiteRule::Sound;
}

const char* FirstCueName(FirstCue c) {
    switch (c) {
        case FirstCue::Sound: return "sound";
        case FirstCue::Sight: return "sight";
        case FirstCue::Together: return "both";
        case FirstCue::None: break;
    }
    return "";
}

BiteVerdict BiteJudge::Pass(BiteRule rule, BiteCues c, uint32_t now) {
    if (rule == BiteRule::Sound) c.sight = c.gone = false;  // the picture is not watched
    // Only a cue coming on is an event: one that has stayed on since an earlier pass says nothing
    // about now (a vanished bobber stays gone while another angler's splash comes and goes).
    const bool soundOnset = c.sound && !prev_.sound;
    const bool goneOnset = c.gone && !prev_.gone;
    const bool sightOnset = (c.sight && !prev_.sight) || goneOnset;
    if (soundOnset) { soundSeen_ = true; soundOnset_ = now; }
    if (sightOnset) { sightSeen_ = true; sightOnset_ = now; }
    if (goneOnset) { goneSeen_ = true; goneOnset_ = now; }
    prev_ = c;

    switch (rule) {
        case BiteRule::SoundAndSight:
            // Whichever comes on second makes the bite, when the other came on lately.
            if ((soundOnset && sightSeen_ && Within(now, sightOnset_)) ||
                (sightOnset && soundSeen_ && Within(now, soundOnset_)))
                return BiteVerdict::Bite;
            break;
        case BiteRule::SoundOrSight:
            // The motion alone is a bite; a bobber that merely went is not (below).
            if (c.sound || c.sight) return BiteVerdict::Bite;
            break;
        case BiteRule::Sound: return c.sound ? BiteVerdict::Bite : BiteVerdict::None;
    }
    // Gone for the whole pair window and nothing made it a bite: the cast is over.
    if (c.gone && goneSeen_ && !Within(now, goneOnset_)) return BiteVerdict::CastOver;
    return BiteVerdict::None;
}

FirstCue BiteJudge::First() const {
    if (soundSeen_ && sightSeen_) {
        if (soundOnset_ == sightOnset_) return FirstCue::Together;
        return static_cast<int32_t>(soundOnset_ - sightOnset_) < 0 ? FirstCue::Sound : FirstCue::Sight;
    }
    if (soundSeen_) return FirstCue::Sound;
    if (sightSeen_) return FirstCue::Sight;
    return FirstCue::None;
}

int32_t BiteJudge::GapMs() const {
    if (!soundSeen_ || !sightSeen_) return -1;
    const int32_t d = static_cast<int32_t>(soundOnset_ - sightOnset_);
    return d < 0 ? -d : d;
}
