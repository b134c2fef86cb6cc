// The game window list of the panel: "查找魔兽" (1034) and the list 1033.
// Placeholders until the game window search lands; this file is replaced as a whole then.
#include "app/panel_win.h"

void CBrimlowDlg::OnFindGame() { SendMessageW(m_hWnd, WM_REFRESH_GAMELIST, 0, 0); }

void CBrimlowDlg::RefreshGameList() {}

void CBrimlowDlg::OnSelectGameWindow() {}
