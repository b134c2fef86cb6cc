#pragma once
// Whether the game runs with higher rights than this program. Windows keeps a process of a
// lower integrity level from sending window messages and input to a window of a higher one
// (user interface privilege isolation): the game of a player who started it "as administrator"
// silently ignores every key and click, and the run only counts anomalies. The decision is
// portable; the Win32 probe that feeds it is game_rights_win.h.
#include <cstdint>

// Integrity levels as the relative id of the token's mandatory label (winnt.h).
namespace integrity {
constexpr uint32_t kUntrusted = 0x0000;
constexpr uint32_t kLow = 0x1000;
constexpr uint32_t kMedium = 0x2000;
constexpr uint32_t kMediumPlus = 0x2100;
constexpr uint32_t kHigh = 0x3000;
constexpr uint32_t kSystem = 0x4000;
}  // namespace integrity

// The Win32 error a message refused for that reason leaves behind (ERROR_ACCESS_DENIED).
constexpr uint32_t kErrorAccessDenied = 5;

// What "初始化" found out about the game's process and about one harmless message to it.
struct GameRightsProbe {
    bool ownLevelKnown = false;   // this process's integrity level could be read
    uint32_t ownLevel = 0;
    bool gameLevelKnown = false;  // the game's could be read (its token may be closed to us)
    uint32_t gameLevel = 0;
    bool messageSent = false;     // the harmless message was tried (only when a level is unknown)
    bool messageDelivered = false;
    uint32_t messageError = 0;    // GetLastError after a message that was not delivered
};

// True when a message that was not delivered was refused because the receiver runs at a
// higher integrity level: only access denied means that; a time-out (hung game) or an invalid
// window handle (game closed) do not.
inline bool RefusedForRights(bool delivered, uint32_t lastError) {
    return !delivered && lastError == kErrorAccessDenied;
}

// The decision. Both levels known: the game is elevated when its level is strictly higher
// (input only flows to the same or a lower level). Otherwise the harmless message decides.
// Anything unknown and undecided means "not elevated": the warning must never be raised
// without evidence.
inline bool GameRunsElevated(const GameRightsProbe& p) {
    if (p.ownLevelKnown && p.gameLevelKnown) return p.gameLevel > p.ownLevel;
    return p.messageSent && RefusedForRights(p.messageDelivered, p.messageError);
}

// The explanation shown at "初始化" and when a run ends for that reason, in the panel's
// current language.
const wchar_t* GameElevatedMessage();
