#include <gtest/gtest.h>

#include <cstdint>

#include "fishing/game_rights.h"

namespace {

constexpr uint32_t kTimeout = 1460;        // ERROR_TIMEOUT: a hung game
constexpr uint32_t kInvalidWindow = 1400;  // ERROR_INVALID_WINDOW_HANDLE: the game closed

GameRightsProbe Levels(uint32_t own, uint32_t game) {
    GameRightsProbe p;
    p.ownLevelKnown = p.gameLevelKnown = true;
    p.ownLevel = own;
    p.gameLevel = game;
    return p;
}

GameRightsProbe Message(bool delivered, uint32_t error, bool ownKnown = true) {
    GameRightsProbe p;
    p.ownLevelKnown = ownKnown;
    p.ownLevel = integrity::kMedium;
    p.messageSent = true;
    p.messageDelivered = delivered;
    p.messageError = error;
    return p;
}

}  // namespace

// Both integrity levels read: only a strictly higher game level blocks our input.
TEST(GameRights, IntegrityLevelsDecide) {
    using namespace integrity;
    struct Row { uint32_t own, game; bool elevated; };
    const Row rows[] = {
        {kMedium, kHigh, true},         // the usual case: game "as administrator"
        {kMedium, kSystem, true},
        {kMedium, kMediumPlus, true},   // any step up is isolated
        {kLow, kMedium, true},
        {kMedium, kMedium, false},      // both started normally
        {kHigh, kHigh, false},          // both as administrator
        {kHigh, kMedium, false},        // we may send down
        {kMediumPlus, kMedium, false},
        {kUntrusted, kUntrusted, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.own << " -> " << r.game);
        EXPECT_EQ(r.elevated, GameRunsElevated(Levels(r.own, r.game)));
    }
}

// Known levels win over a message result (the message is then not even sent by the probe,
// but a stale field must not change the verdict).
TEST(GameRights, LevelsOutweighTheMessage) {
    GameRightsProbe p = Levels(integrity::kMedium, integrity::kMedium);
    p.messageSent = true;
    p.messageError = kErrorAccessDenied;
    EXPECT_FALSE(GameRunsElevated(p));
}

// A level that cannot be read (the elevated game's token is closed to us): the harmless
// message decides, and only access denied means higher rights.
TEST(GameRights, RefusalCodesDecideWhenALevelIsUnknown) {
    struct Row { bool delivered; uint32_t error; bool ownKnown; bool elevated; };
    const Row rows[] = {
        {false, kErrorAccessDenied, true, true},
        {false, kErrorAccessDenied, false, true},  // neither level known
        {true, 0, true, false},
        {false, kTimeout, true, false},
        {false, kInvalidWindow, true, false},
        {false, 0, true, false},                   // failed without a reason: no evidence
        {true, kErrorAccessDenied, true, false},   // a stale error of a delivered message
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.delivered << " " << r.error << " " << r.ownKnown);
        EXPECT_EQ(r.elevated, GameRunsElevated(Message(r.delivered, r.error, r.ownKnown)));
    }
}

// Nothing known, nothing sent: never a warning without evidence.
TEST(GameRights, NoEvidenceNoWarning) {
    EXPECT_FALSE(GameRunsElevated(GameRightsProbe{}));
    GameRightsProbe own;
    own.ownLevelKnown = true;
    own.ownLevel = integrity::kLow;
    EXPECT_FALSE(GameRunsElevated(own));
}

// The same rule for a key message during a run.
TEST(GameRights, RefusedForRightsOnlyOnAccessDenied) {
    EXPECT_TRUE(RefusedForRights(false, kErrorAccessDenied));
    EXPECT_FALSE(RefusedForRights(true, kErrorAccessDenied));
    EXPECT_FALSE(RefusedForRights(false, kTimeout));
    EXPECT_FALSE(RefusedForRights(false, kInvalidWindow));
    EXPECT_FALSE(RefusedForRights(false, 0));
}
