/*
 * Connects the game-list rules to Win32. CComboGameList turns each list operation into one
 * combo-box message. EnumGameWindowProc hands every top-level window's title to a GameListSearch.
 * RefreshGameList calls Begin, the enumeration and Finish in that order, so the game window is
 * stored only after the whole list is built. PickedGameEntry reads the selected entry's text for
 * the panel title.
 */
#include "fishing/game_list_win.h"

#include "fishing/input_win.h"  // ToHwnd, FromHwnd

void CComboGameList::ResetContent() { ::SendMessageW(m_hCombo, CB_RESETCONTENT, 0, 0); }

bool CComboGameList::InsertAtTop(const std::wstring& text) {
    const LRESULT r = ::SendMessageW(m_hCombo, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return r >= 0;  // CB_ERR or CB_ERRSPACE otherwise
}

void CComboGameList::SetCurSel(int index) { ::SendMessageW(m_hCombo, CB_SETCURSEL, index, 0); }

void CComboGameList::SetItemData(int index, WindowHandle wnd) {
    ::SendMessageW(m_hCombo, CB_SETITEMDATA, index, static_cast<LPARAM>(wnd));
}

int CComboGameList::GetCurSel() { return static_cast<int>(::SendMessageW(m_hCombo, CB_GETCURSEL, 0, 0)); }

bool CComboGameList::GetItemData(int index, WindowHandle& wnd) {
    const LRESULT r = ::SendMessageW(m_hCombo, CB_GETITEMDATA, index, 0);
    if (r == CB_ERR) return false;
    wnd = static_cast<WindowHandle>(r);
    return true;
}

BOOL CALLBACK EnumGameWindowProc(HWND hwnd, LPARAM lParam) {
    auto* search = reinterpret_cast<GameListSearch*>(lParam);
    wchar_t title[255] = {};
    const int len = ::GetWindowTextW(hwnd, title, 255);
    // A failed or empty read gives len 0, so the search is offered an empty title, which never
    // matches the game title.
    search->Offer(FromHwnd(hwnd), std::wstring(title, len > 0 ? static_cast<size_t>(len) : 0));
    return TRUE;
}

LRESULT RefreshGameList(HWND combo, SharedWindow& gameWnd, int& gameCount) {
    CComboGameList list(combo);
    GameListSearch search(list, gameCount);
    search.Begin();
    ::EnumWindows(EnumGameWindowProc, reinterpret_cast<LPARAM>(&search));
    search.Finish(gameWnd);
    return 0;
}

void OnSelectGameWindow(HWND combo, SharedWindow& gameWnd) {
    CComboGameList list(combo);
    SelectGameWindow(list, gameWnd);
}

std::wstring PickedGameEntry(HWND combo) {
    const LRESULT sel = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (sel < 0) return std::wstring();
    const LRESULT len = ::SendMessageW(combo, CB_GETLBTEXTLEN, sel, 0);
    if (len <= 0) return std::wstring();
    // One extra character leaves room for the terminating null that CB_GETLBTEXT writes. The
    // resize then trims to the count it returned, so len 6 gives a 7-character buffer cut back to
    // 6.
    std::wstring text(static_cast<size_t>(len) + 1, L'\0');
    const LRESULT got = ::SendMessageW(combo, CB_GETLBTEXT, sel, reinterpret_cast<LPARAM>(text.data()));
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

void ShowPickedGameInTitle(HWND panel, HWND combo) {
    const std::wstring title = PanelTitleFor(PickedGameEntry(combo));
    ::SetWindowTextW(panel, title.c_str());
}
