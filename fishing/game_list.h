#pragma once
// The list of running game clients: the rules of a search ("查找魔兽") and of a selection in
// the list, against a small combo-box interface. The Win32 side (game_list_win.h) enumerates
// the top-level windows and drives the real combo box 1033.
#include <cstdint>
#include <string>

#include "fishing/input.h"  // WindowHandle, SharedWindow

// The panel's private message that starts a search (WM_USER + 123), wParam 0, lParam 0.
#ifndef WM_REFRESH_GAMELIST
#define WM_REFRESH_GAMELIST (0x0400 + 123)
#endif

// The game client's main window title, compared exactly. Compared as UTF-16, which on a
// Chinese system equals the byte comparison of the GBK title and is right on every other.
extern const wchar_t* const kGameWindowTitle;  // "魔兽世界"

bool IsGameWindowTitle(const std::wstring& title);
// "本地魔兽-%d": the list text of the number-th game window found.
std::wstring GameListEntryText(int32_t number);

// Several panels may fish several clients on one desktop, started from one folder: each names the
// client it fishes in its title and keeps its record of casts apart.
// The panel's title: "Fenwater", or "Fenwater - 本地魔兽-2" while the entry "本地魔兽-2" is picked.
std::wstring PanelTitleFor(const std::wstring& pickedEntry);
// The record of casts of the client picked (fishing/cast_log.h): the entry's number N at its end
// gives "Fenwater-log-N.csv" for N of 2 and more; the first client, and a panel with none picked,
// keep "Fenwater-log.csv", so the record of a player who fishes one client goes on in its file.
std::wstring CastLogFileNameFor(const std::wstring& pickedEntry);

// The combo box of the game window list (drop-down list, unsorted).
class IGameListCombo {
public:
    virtual ~IGameListCombo() = default;
    virtual void ResetContent() = 0;
    // Inserts at index 0; false when the list refused the entry.
    virtual bool InsertAtTop(const std::wstring& text) = 0;
    virtual void SetCurSel(int index) = 0;
    virtual void SetItemData(int index, WindowHandle wnd) = 0;
    virtual int GetCurSel() = 0;  // below 0: nothing selected
    // False when index names no entry.
    virtual bool GetItemData(int index, WindowHandle& wnd) = 0;
};

// One search: Begin, then Offer for every top-level window in enumeration order, then Finish.
// Each window titled exactly "魔兽世界" goes to the top of the list, numbered from 1 in the
// order found, and is selected; the last one found, at the top, becomes the game window.
class GameListSearch {
public:
    // gameCount: the panel's m_iGameCount, reset by Begin and counted up by Offer.
    GameListSearch(IGameListCombo& combo, int& gameCount) : m_combo(combo), m_gameCount(gameCount) {}

    void Begin();
    void Offer(WindowHandle wnd, const std::wstring& title);
    // Stores the window of the top entry in gameWnd. A search that found nothing leaves gameWnd
    // as it was. Stored once, at the end, so a running worker never sees a window that the
    // search is about to replace.
    void Finish(SharedWindow& gameWnd);

private:
    IGameListCombo& m_combo;
    int& m_gameCount;
    WindowHandle m_hFound = 0;
};

// The user picked an entry: its window becomes the game window. With nothing selected, or an
// entry without a window, the game window stays as it was; returns whether it was set.
bool SelectGameWindow(IGameListCombo& combo, SharedWindow& gameWnd);
