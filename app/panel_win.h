#pragma once
// The control panel: one modal dialog (template 102) that owns the settings and every
// long-lived object of the program. The handlers of each area live in a file of their own
// (panel_*_win.cpp) so that the work on one area touches only its file; the sections below
// follow the same split.
#include <windows.h>

#include <string>

#include "app/data_exchange.h"
#include "app/resource.h"
#include "app/settings.h"
#include "app/shared_value.h"
#include "app/unique_handle_win.h"

// Sent to the panel by "查找魔兽" (1034): rebuild the game window list.
constexpr UINT WM_REFRESH_GAMELIST = WM_USER + 123;

class CBrimlowDlg : public FishingSettings {
public:
    CBrimlowDlg();
    ~CBrimlowDlg();
    CBrimlowDlg(const CBrimlowDlg&) = delete;
    CBrimlowDlg& operator=(const CBrimlowDlg&) = delete;

    // Runs the panel modally; returns IDOK or IDCANCEL (or -1 if the dialog could not be made).
    INT_PTR DoModal();

    HWND m_hWnd = nullptr;   // the panel's window while it is open
    HICON m_hIcon = nullptr; // icon 128

    // ---- data exchange (every bound edit and check box, in the table's order)
    void UpdateDataToControls();    // members -> controls
    bool UpdateDataFromControls();  // controls -> members; false after the "请输入一个整数。" message
    bool IsExchangeRunning() const { return m_exchange.Running(); }

    // ---- control helpers (all on the user-interface thread)
    HWND Item(int id) const { return GetDlgItem(m_hWnd, id); }
    void SetItemText(int id, const wchar_t* text);
    std::wstring GetItemText(int id) const;
    void EnableItem(int id, bool enable);
    bool IsItemChecked(int id) const;
    void SetItemChecked(int id, bool checked);
    int GetSliderPos(int id) const;
    void SetSliderPos(int id, int pos);  // redraws the slider
    int ShowMessage(const wchar_t* text, UINT type = MB_OK);

    // ---- game window list (panel_gamelist_win.cpp)
    Shared<HWND> m_hGameWnd{nullptr};  // target of every capture, key and click
    SharedInt m_iGameCount{0};
    void OnFindGame();          // "查找魔兽": sends WM_REFRESH_GAMELIST to the panel
    void RefreshGameList();     // WM_REFRESH_GAMELIST
    void OnSelectGameWindow();  // 1033 selection changed

    // ---- capture geometry and screen (filled by "初始化" and the start-up)
    RECT m_rcGame{};            // the game window's rectangle recorded by "初始化"
    SharedInt m_iScreenW{0};
    SharedInt m_iScreenH{0};

    // ---- audio (panel_audio_win.cpp); the engine object joins here
    SharedInt m_iLeftLevel{0};   // shown in 1009
    SharedInt m_iRightLevel{0};  // shown in 1042
    int m_iAudioDevice = -1;     // index in 1035
    void InitAudioDevices();     // start-up: fill 1035, preselect, create the engine on it

    // ---- run control (panel_run_win.cpp)
    UniqueHandle m_hFishThread;      // the worker, at most one
    DWORD m_dwFishThreadId = 0;
    UniqueHandle m_hStopFishing;     // manual-reset event that asks the worker to stop
    void OnInitialize();             // 1000 "初始化"
    void OnStart();                  // 1001 "开始钓鱼"
    void OnStop();                   // 1002 "结束钓鱼"
    void OnCropEdgeChanged(int id);  // 1011..1014 text changed
    void OnAudioClosed();            // the audio engine's close notification
    void EndRunForExit();            // first step of the panel's destruction

    // ---- settings (panel_win.cpp)
    void LoadConfigAtStartup();
    void SaveConfig();               // 1040
    void LoadConfig();               // 1007
    void UpdateFromControls();       // clicked / text changed of the bound controls
    void OnSliderScroll();           // WM_HSCROLL of any slider
    void OnSelectLootKey();          // 1047 selection changed

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    BOOL OnInitDialog();
    void OnCommand(int id, int code);
    bool OnSysCommand(WPARAM id);
    bool OnPaint();
    void OnOK();
    void ShowAboutBox();
    void FillLootKeyList();
    void SetSliderRanges();
    void SetSliderPositions();

    DataExchange m_exchange{*this, m_iLeftLevel, m_iRightLevel};
};

// The one panel of the process, set by its constructor.
extern CBrimlowDlg* g_pMainDlg;

// The program's folder (no trailing backslash).
std::wstring ModuleDirectory();
