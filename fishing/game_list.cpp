#include "fishing/game_list.h"

#include "common/panel_texts.h"

const wchar_t* const kGameWindowTitle = L"魔兽世界";

bool IsGameWindowTitle(const std::wstring& title) { return title == kGameWindowTitle; }

std::wstring GameListEntryText(int32_t number) {
    return PanelTextOf(TXT_GAME_ENTRY) + std::to_wstring(number);
}

void GameListSearch::Begin() {
    m_gameCount = 0;
    m_hFound = 0;
    m_combo.ResetContent();
}

void GameListSearch::Offer(WindowHandle wnd, const std::wstring& title) {
    if (!IsGameWindowTitle(title)) return;
    ++m_gameCount;
    // If the list refused the text, index 0 is still the previous entry: giving it this
    // window would make the list lie, so the window is counted but not listed.
    if (!m_combo.InsertAtTop(GameListEntryText(m_gameCount))) return;
    m_combo.SetCurSel(0);
    m_combo.SetItemData(0, wnd);
    m_hFound = wnd;
}

void GameListSearch::Finish(SharedWindow& gameWnd) {
    if (m_hFound != 0) gameWnd = m_hFound;
}

bool SelectGameWindow(IGameListCombo& combo, SharedWindow& gameWnd) {
    const int index = combo.GetCurSel();
    if (index < 0) return false;
    WindowHandle wnd = 0;
    if (!combo.GetItemData(index, wnd) || wnd == 0) return false;
    gameWnd = wnd;
    return true;
}
