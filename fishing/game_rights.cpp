/*
 * Looks up the elevated-game explanation among the panel texts by its text id.
 */
#include "fishing/game_rights.h"

#include "common/panel_texts.h"

const wchar_t* GameElevatedMessage() { return PanelTextOf(TXT_GAME_ELEVATED); }
