#pragma once
// Which cues make a bite: the player's choice beside "门限" (key BiteRule in the settings file).
//   声音        the sound alone (above the threshold): the rule of every older settings file; the
//               picture is not watched at all;
//   声音+画面    the sound and the bobber's own movement (or its going under) coming on within a
//               short time of each other, so a splash of another angler's bobber or a loud sound of
//               the game is no bite of ours;
//   声音或画面    either: fishing with the sound off, or with a device that went silent.
// Under both rules that watch the picture, a bobber that vanishes with no sound coming on near it
// is no bite: the fish escaped or the line ran out, and the cast is over (BiteVerdict::CastOver).
// Portable; the listen pass of the fishing cycle owns one judge and resets it at every cast.
#include <cstdint>

enum class BiteRule : int32_t { Sound = 0, SoundAndSight = 1, SoundOrSight = 2 };
constexpr int32_t kBiteRuleCount = 3;
// The settings value as a rule: anything outside 0..2 is the sound alone.
BiteRule BiteRuleFromSetting(int32_t value);

// Which of the two cues came first in a cast, as the record names it.
enum class FirstCue : int { None, Sound, Sight, Together };
const char* FirstCueName(FirstCue c);  // "", "sound", "sight", "both"

// What one listen pass makes of the cues.
enum class BiteVerdict { None, Bite, CastOver };

// The cues of one listen pass.
struct BiteCues {
    bool sound = false;  // a level above the threshold
    bool sight = false;  // our bobber's motion departs from its rest (false while still learning)
    bool gone = false;   // our bobber has gone from the watched patch after it was seen there
};

class BiteJudge {
public:
    // Two cues count as one bite when each came on within this long of the other. The bobber's
    // plunge shows in the picture at once while the splash waits for its sound buffer (about
    // 93 ms); a bobber that has gone stays gone, a splash is loud for about a second, so only the
    // moment a cue comes on says when it happened.
    static constexpr uint32_t kPairWindowMs = 500;

    void Reset() { *this = BiteJudge(); }
    // One listen pass: each cue as it is now. Bite when the rule makes it a bite; CastOver when the
    // rule watches the picture and our bobber has been gone for kPairWindowMs with no sound coming
    // on within that time of its going.
    BiteVerdict Pass(BiteRule rule, BiteCues cues, uint32_t nowMs);

    // The cue that came on first, of the latest onsets of each in this cast (sight: its motion or
    // its going, whichever came on later), and the time between the two onsets (ms); -1 unless
    // both came on.
    FirstCue First() const;
    int32_t GapMs() const;

private:
    static bool Within(uint32_t later, uint32_t earlier) {
        return static_cast<uint32_t>(later - earlier) <= kPairWindowMs;
    }
    BiteCues prev_;                                   // the previous pass
    bool soundSeen_ = false, sightSeen_ = false;      // came on at all in this cast
    uint32_t soundOnset_ = 0, sightOnset_ = 0;        // latest pass each came on
    bool goneSeen_ = false;
    uint32_t goneOnset_ = 0;                          // the pass the bobber went
};
