// The game window list of the panel: "查找魔兽" (1034) and the list 1033.
#include "app/panel_win.h"

#include "common/resource.h"
#include "fishing/game_list_win.h"

void CBrimlowDlg::OnFindGame() { SendMessageW(m_hWnd, WM_REFRESH_GAMELIST, 0, 0); }

// The title follows the pick: with several panels on one desktop it tells which client each fishes.
void CBrimlowDlg::RefreshGameList() {
    ::RefreshGameList(Item(IDC_GAME_LIST), m_hGameWnd, m_iGameCount);
    ShowPickedGameInTitle(m_hWnd, Item(IDC_GAME_LIST));
}

void CBrimlowDlg::OnSelectGameWindow() {
    ::OnSelectGameWindow(Item(IDC_GAME_LIST), m_hGameWnd);
    ShowPickedGameInTitle(m_hWnd, Item(IDC_GAME_LIST));
}
