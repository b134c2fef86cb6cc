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

bool BiteJudge::Pass(BiteRule rule, bool sound, bool sight, uint32_t now) {
    if (sound) {
        if (!soundOn_ || !soundSeen_) soundOnset_ = now;
        soundSeen_ = true;
        soundLast_ = now;
    }
    if (sight) {
        if (!sightOn_ || !sightSeen_) sightOnset_ = now;
        sightSeen_ = true;
        sightLast_ = now;
    }
    soundOn_ = sound;
    sightOn_ = sight;
    switch (rule) {
        case BiteRule::SoundAndSight:
            // Whichever comes second makes the bite, as long as the other was on lately.
            return (sound && sightSeen_ && Within(now, sightLast_)) ||
                   (sight && soundSeen_ && Within(now, soundLast_));
        case BiteRule::SoundOrSight: return sound || sight;
        case BiteRule::Sound: break;
    }
    return sound;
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
