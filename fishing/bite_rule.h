#pragma once
// Which cues make a bite: the player's choice beside "门限" (key BiteRule in the settings file).
//   声音        the sound alone (above the threshold): the rule of every older settings file;
//   声音+画面    the sound and the bobber's own movement within a short time of each other, so a
//               splash of another angler's bobber or a loud sound of the game is no bite of ours;
//   声音或画面    either: fishing with the sound off, or with a device that went silent.
// Portable; the listen pass of the fishing cycle owns one judge and resets it at every cast.
#include <cstdint>

enum class BiteRule : int32_t { Sound = 0, SoundAndSight = 1, SoundOrSight = 2 };
constexpr int32_t kBiteRuleCount = 3;
// The settings value as a rule: anything outside 0..2 is the sound alone.
BiteRule BiteRuleFromSetting(int32_t value);

// Which of the two cues came first in a cast, as the record names it.
enum class FirstCue : int { None, Sound, Sight, Together };
const char* FirstCueName(FirstCue c);  // "", "sound", "sight", "both"

class BiteJudge {
public:
    // Sound and sight count as one bite when each was on within this long of the other. The
    // bobber's plunge shows in the picture at once while the splash waits for its sound buffer
    // (about 93 ms), and the hard bobbing after it lasts about a second.
    static constexpr uint32_t kPairWindowMs = 500;

    void Reset() { *this = BiteJudge(); }
    // One listen pass: each cue as it is now (sight false while the cue is still learning).
    // True when the rule makes it a bite.
    bool Pass(BiteRule rule, bool sound, bool sight, uint32_t nowMs);

    // The cue that came on first, of the latest onsets of each in this cast, and the time between
    // the two onsets (ms); -1 unless both came on.
    FirstCue First() const;
    int32_t GapMs() const;

private:
    static bool Within(uint32_t a, uint32_t b) {
        return static_cast<uint32_t>(a - b) <= kPairWindowMs || static_cast<uint32_t>(b - a) <= kPairWindowMs;
    }
    bool soundOn_ = false, sightOn_ = false;          // in the previous pass
    bool soundSeen_ = false, sightSeen_ = false;      // at all in this cast
    uint32_t soundOnset_ = 0, sightOnset_ = 0;        // latest pass each came on
    uint32_t soundLast_ = 0, sightLast_ = 0;          // latest pass each was on
};
