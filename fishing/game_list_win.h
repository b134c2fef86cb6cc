#pragma once
// The Win32 side of the game window list: enumeration of the top-level windows and the real
// combo box. The panel calls RefreshGameList from its WM_REFRESH_GAMELIST handler and
// OnSelectGameWindow on CBN_SELCHANGE of the list.
#include <windows.h>

#include "fishing/game_list.h"

// The game window list as a Win32 combo box (drop-down list, unsorted).
class CComboGameList final : public IGameListCombo {
public:
    explicit CComboGameList(HWND combo) : m_hCombo(combo) {}
    void ResetContent() override;
    bool InsertAtTop(const std::wstring& text) override;
    void SetCurSel(int index) override;
    void SetItemData(int index, WindowHandle wnd) override;
    int GetCurSel() override;
    bool GetItemData(int index, WindowHandle& wnd) override;

private:
    HWND m_hCombo;
};

// EnumWindows callback: lParam is the GameListSearch under way. Reads the title (at most 254
// characters) and offers the window to the search; always TRUE, so every window is visited.
BOOL CALLBACK EnumGameWindowProc(HWND hwnd, LPARAM lParam);

// The search of "查找魔兽": resets gameCount and the list in `combo`, lists every window titled
// exactly "魔兽世界" and makes the last one found the game window (gameWnd unchanged when none
// is found). Runs on the user-interface thread; returns 0, the message result.
LRESULT RefreshGameList(HWND combo, SharedWindow& gameWnd, int& gameCount);

// CBN_SELCHANGE of the list: the selected entry's window becomes the game window; with no
// valid selection the game window stays as it was.
void OnSelectGameWindow(HWND combo, SharedWindow& gameWnd);

// The text of the entry selected in `combo`; empty with none selected.
std::wstring PickedGameEntry(HWND combo);
// The panel's title names the client picked in `combo` (PanelTitleFor).
void ShowPickedGameInTitle(HWND panel, HWND combo);
