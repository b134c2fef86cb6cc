#pragma once
// The control panel: one modal dialog (template 102) that owns the settings and every
// long-lived object of the program. Its three working parts are objects of their own, each
// with the small face of the dialog it needs (app/panel_controls_win.h):
//   - the run (app/panel_run_win.h): "初始化", "开始钓鱼", "结束钓鱼", the worker, the record;
//   - the recording (app/panel_audio_win.h): the device list, the engines, the recording's owner;
//   - the tuning (app/panel_tuning_win.h): "试听", "自动门限", "取色", the live mask.
// The dialog itself keeps its life (creation, start-up, closing), the data exchange, the
// settings file and sliders, the game list, the bite rule and a player's comfort (the hot key,
// the language); each area's handlers live in a panel_*_win.cpp file of their own.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "app/data_exchange.h"
#include "app/panel_audio_win.h"
#include "app/panel_controls_win.h"
#include "app/panel_font_win.h"
#include "app/panel_run_win.h"
#include "app/panel_tuning_win.h"
#include "common/settings.h"
#include "common/shared_value.h"
#include "fishing/game_list.h"  // WM_REFRESH_GAMELIST, SharedWindow

class CBrimlowDlg final : public FishingSettings,
                          private IRunControls,
                          private IAudioControls,
                          private ITuningControls {
public:
    CBrimlowDlg();
    // The run ends first (its workers have returned), then the rest.
    ~CBrimlowDlg();
    CBrimlowDlg(const CBrimlowDlg&) = delete;
    CBrimlowDlg& operator=(const CBrimlowDlg&) = delete;

    // Runs the panel modally; returns IDOK or IDCANCEL (or -1 if the dialog could not be made).
    INT_PTR DoModal();

private:
    class ExchangeControls;  // the controls as the data exchange sees them

    // ---- the faces the parts see (panel_win.cpp); all on the user-interface thread
    HWND Window() const override { return m_hWnd; }
    void SetItemText(int id, const wchar_t* text) override;
    std::wstring GetItemText(int id) const override;
    void EnableItem(int id, bool enable) override;
    bool IsItemChecked(int id) const override;
    void SetItemChecked(int id, bool checked) override;
    void SetSliderPos(int id, int pos) override;  // redraws the slider
    // Shows a level in 1009 or 1042 and keeps its member in step. Such a write is the program's,
    // not the player's: it runs no handler, so it never reads (or complains about) the other
    // bound edits, which the player may be in the middle of typing.
    void ShowLevel(int id, int32_t value) override;
    int ShowMessage(const wchar_t* text, UINT type) override;
    // A message box shown from the panel's own message loop, after the handler that asks for it.
    void ShowMessageLater(const std::wstring& text) override;
    // The data exchange (every bound edit and check box, in the table's order).
    bool ExchangeFromControls() override;  // false after the "请输入一个整数。" message
    void ExchangeToControls() override;

    HWND Item(int id) const { return GetDlgItem(m_hWnd, id); }
    int GetSliderPos(int id) const;

    // ---- life (panel_win.cpp)
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    BOOL OnInitDialog();
    void OnCommand(int id, int code);
    bool OnSysCommand(WPARAM id);
    bool OnPaint();
    void OnOK();
    void ShowAboutBox();
    void OnStart();  // 1001: the pick picture goes, then the run starts
    bool OnShownLaterMessage(UINT msg, LPARAM lp);  // false for any other message

    // ---- settings (panel_win.cpp)
    void LoadConfigAtStartup();
    void SaveConfig();               // 1040
    void LoadConfig();               // 1007
    void OnSliderScroll();           // WM_HSCROLL of any slider
    void OnSelectLootKey();          // 1047 selection changed
    void OnSelectCaptureSource();    // 1161 selection changed: used by the next "初始化"
    void FillLootKeyList();          // in the current language, keeping m_iGetKey selected
    void FillCaptureSourceList();    // in the current language, keeping the choice selected
    void SetSliderRanges();
    void SetSliderPositions();

    // ---- the bite rule (panel_bite_rule_win.cpp): 1191 takes effect at the next listen pass
    void OnSelectBiteRule();
    void FillBiteRuleList();         // in the current language, keeping the rule selected

    // ---- game window list (panel_gamelist_win.cpp)
    void OnFindGame();          // "查找魔兽": sends WM_REFRESH_GAMELIST to the panel
    void RefreshGameList();     // WM_REFRESH_GAMELIST
    void OnSelectGameWindow();  // 1033 selection changed

    // ---- a player's comfort (panel_comfort_win.cpp): the start/stop hot key, the language
    void InitComfort();              // end of the start-up: language, menu entry, hot key
    void ApplyLanguage();            // every player-visible text in the current language
    void OnSwitchLanguage();         // system menu "English" / "中文"
    void OnHotKey();                 // WM_HOTKEY: whichever of "开始钓鱼"/"结束钓鱼" is enabled
    void EndComfort();               // WM_DESTROY: give the hot key back

    HWND m_hWnd = nullptr;        // the panel's window while it is open
    HICON m_hIcon = nullptr;      // icon 128
    PanelFont m_font;             // the captions' font where the template's lacks their glyphs
    SharedWindow m_hGameWnd{0};   // target of every capture, key and click (an HWND)
    int m_iGameCount = 0;         // entries of the game list
    SharedInt m_iLeftLevel{0};    // shown in 1009
    SharedInt m_iRightLevel{0};   // shown in 1042
    int m_iLevelWrites = 0;       // > 0 while ShowLevel writes
    bool m_bDestroying = false;   // set once the panel's destruction has begun
    bool m_bHotKey = false;       // the start/stop key is registered
    // Labels without an ID and their caption in the template (Chinese), which keys their text.
    std::vector<std::pair<HWND, std::wstring>> m_labelCaptions;
    DataExchange m_exchange{*this, m_iLeftLevel, m_iRightLevel};

    PanelAudio m_audio{*this};
    PanelRun m_run{*this, *this, m_hGameWnd, m_audio};
    PanelTuning m_tuning{*this, *this, m_hGameWnd, m_run, m_audio};
};

// The one panel of the process, set by its constructor.
extern CBrimlowDlg* g_pMainDlg;
