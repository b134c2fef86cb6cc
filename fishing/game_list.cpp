#include "fishing/game_list.h"

#include "fishing/cast_log.h"

#include "common/panel_texts.h"

const wchar_t* const kGameWindowTitle = L"魔兽世界";

bool IsGameWindowTitle(const std::wstring& title) { return title == kGameWindowTitle; }

std::wstring GameListEntryText(int32_t number) {
    return PanelTextOf(TXT_GAME_ENTRY) + std::to_wstring(number);
}

std::wstring PanelTitleFor(const std::wstring& pickedEntry) {
    return pickedEntry.empty() ? std::wstring(L"Fenwater") : L"Fenwater - " + pickedEntry;
}

std::wstring CastLogFileNameFor(const std::wstring& pickedEntry) {
    size_t digits = pickedEntry.size();
    while (digits > 0 && pickedEntry[digits - 1] >= L'0' && pickedEntry[digits - 1] <= L'9') --digits;
    const std::wstring number = pickedEntry.substr(digits);
    // Up to six digits: a number that long is no client of this desktop, and a name stays short.
    if (number.empty() || number.size() > 6) return kCastLogFileName;
    const long n = std::stol(number);
    if (n < 2) return kCastLogFileName;
    return L"Fenwater-log-" + std::to_wstring(n) + L".csv";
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
