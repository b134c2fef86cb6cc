#pragma once
// The Win32 probe behind GameRunsElevated (fishing/game_rights.h).
#include <windows.h>

#include "fishing/game_rights.h"

// Reads the integrity level of this process and of the process that owns `game`; only when
// one of them cannot be read, sends the game window one harmless message (a message of our
// own registered name, which no game handles, above WM_USER so the isolation filters it).
GameRightsProbe ProbeGameRights(HWND game);

// ProbeGameRights + GameRunsElevated.
bool GameWindowRunsElevated(HWND game);
