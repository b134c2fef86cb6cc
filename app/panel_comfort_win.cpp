// A player's comfort: the global start/stop key and the panel in English or Chinese. The
// texts themselves live in common/panel_texts.cpp.
#include "app/panel_win.h"

#include "app/ini_file.h"
#include "app/module_path.h"
#include "common/resource.h"
#include "common/panel_texts.h"
#include "fishing/cast_log.h"
#include "fishing/game_list_win.h"

namespace {

// Ctrl+Shift+F10: function keys are the ones games leave free most often, F10 alone opens a
// window's menu and Shift+F10 its context menu, so with both modifiers it does nothing anywhere
// else; F12 is reserved for debuggers. MOD_NOREPEAT: holding the keys down toggles once.
constexpr int kHotKeyId = 1;
constexpr UINT kHotKeyMods = MOD_CONTROL | MOD_SHIFT | MOD_NOREPEAT;
constexpr UINT kHotKeyVk = VK_F10;

constexpr const char* kLanguageKey = "Language";

BOOL CALLBACK CollectLabel(HWND child, LPARAM param) {
    auto* labels = reinterpret_cast<std::vector<std::pair<HWND, std::wstring>>*>(param);
    // Controls without an ID of their own (-1 in the template) are the labels and group boxes.
    if (static_cast<int16_t>(GetDlgCtrlID(child)) != -1) return TRUE;
    const int n = GetWindowTextLengthW(child);
    if (n <= 0) return TRUE;
    std::wstring text(static_cast<size_t>(n) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(child, text.data(), n + 1)));
    labels->emplace_back(child, text);
    return TRUE;
}

BOOL CALLBACK TranslateControl(HWND child, LPARAM) {
    const int id = GetDlgCtrlID(child);
    if (static_cast<int16_t>(id) == -1) return TRUE;  // labels go by their caption
    if (const wchar_t* text = PanelTextOf(id)) SetWindowTextW(child, text);
    return TRUE;
}

// The game list's entries carry their number after the prefix of either language.
std::wstring RetextGameEntry(const std::wstring& entry) {
    for (Language lang : {Language::Chinese, Language::English}) {
        const std::wstring prefix = PanelTextIn(TXT_GAME_ENTRY, lang);
        if (entry.compare(0, prefix.size(), prefix) == 0)
            return PanelTextOf(TXT_GAME_ENTRY) + entry.substr(prefix.size());
    }
    return entry;
}

}  // namespace

void CBrimlowDlg::InitComfort() {
    IniDocument doc;
    CIniFile(ModuleDirectory() + L"\\Config.ini").Load(doc);  // missing file or key: Chinese
    SetLanguage(LanguageFromSetting(doc.GetInt(kConfigSection, kLanguageKey)));

    EnumChildWindows(m_hWnd, CollectLabel, reinterpret_cast<LPARAM>(&m_labelCaptions));
    if (HMENU sys = GetSystemMenu(m_hWnd, FALSE))
        AppendMenuW(sys, MF_STRING, IDM_LANGUAGE, PanelTextOf(TXT_LANGUAGE_MENU));
    ApplyLanguage();

    m_bHotKey = RegisterHotKey(m_hWnd, kHotKeyId, kHotKeyMods, kHotKeyVk) != FALSE;
    if (!m_bHotKey) SetItemText(IDC_STATUS, PanelTextOf(TXT_HOTKEY_TAKEN));  // once; the panel works on
}

void CBrimlowDlg::ApplyLanguage() {
    EnumChildWindows(m_hWnd, TranslateControl, 0);
    for (const auto& [label, caption] : m_labelCaptions)
        if (const wchar_t* text = LabelTextIn(caption, CurrentLanguage())) SetWindowTextW(label, text);

    // The loot-key list keeps its selection (and so m_iGetKey) while its texts change.
    FillLootKeyList();
    FillCaptureSourceList();
    FillBiteRuleList();
    m_tuning.Retext();  // the status line's tuning text, if it is still there

    HWND games = Item(IDC_GAME_LIST);
    const LRESULT sel = SendMessageW(games, CB_GETCURSEL, 0, 0);
    const LRESULT count = SendMessageW(games, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT len = SendMessageW(games, CB_GETLBTEXTLEN, i, 0);
        if (len < 0) continue;
        std::wstring entry(static_cast<size_t>(len) + 1, L'\0');
        entry.resize(static_cast<size_t>(SendMessageW(games, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()))));
        const std::wstring now = RetextGameEntry(entry);
        if (now == entry) continue;
        const LRESULT data = SendMessageW(games, CB_GETITEMDATA, i, 0);
        SendMessageW(games, CB_DELETESTRING, i, 0);
        SendMessageW(games, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(now.c_str()));
        SendMessageW(games, CB_SETITEMDATA, i, data);
    }
    if (sel >= 0) SendMessageW(games, CB_SETCURSEL, sel, 0);  // no CBN_SELCHANGE: the game stays
    if (sel >= 0) ShowPickedGameInTitle(m_hWnd, games);

    if (HMENU sys = GetSystemMenu(m_hWnd, FALSE)) {
        ModifyMenuW(sys, IDM_LANGUAGE, MF_BYCOMMAND | MF_STRING, IDM_LANGUAGE, PanelTextOf(TXT_LANGUAGE_MENU));
        if (GetMenuState(sys, IDM_ABOUTBOX, MF_BYCOMMAND) != static_cast<UINT>(-1))
            ModifyMenuW(sys, IDM_ABOUTBOX, MF_BYCOMMAND | MF_STRING, IDM_ABOUTBOX, PanelTextOf(TXT_ABOUT_MENU));
    }
}

void CBrimlowDlg::OnSwitchLanguage() {
    const Language next = CurrentLanguage() == Language::English ? Language::Chinese : Language::English;
    SetLanguage(next);
    ApplyLanguage();
    // Remembered at once in Config.ini beside the program (only this key is written, the file
    // replaced whole or not at all). If it cannot be written the switch still holds for this
    // session, and the status line says it was not kept.
    if (!CIniFile(ModuleDirectory() + L"\\Config.ini").WriteConfigInt(kLanguageKey, static_cast<int32_t>(next)))
        SetItemText(IDC_STATUS, PanelTextOf(TXT_LANGUAGE_NOT_SAVED));
}

void CBrimlowDlg::OnHotKey() {
    // Exactly a click on whichever run button is enabled: nothing while a box of the panel is
    // up (the panel is disabled then and its buttons cannot be clicked either).
    if (!IsWindowEnabled(m_hWnd)) return;
    for (int id : {IDC_START_FISHING, IDC_STOP_FISHING}) {
        HWND button = Item(id);
        if (IsWindowEnabled(button)) {
            SendMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
            return;
        }
    }
}

void CBrimlowDlg::EndComfort() {
    if (m_bHotKey) UnregisterHotKey(m_hWnd, kHotKeyId);
    m_bHotKey = false;
}
