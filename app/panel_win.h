#pragma once
// The control panel: one modal dialog (template 102) that owns the settings and every
// long-lived object of the program. The handlers of each area live in a file of their own
// (panel_*_win.cpp) so that the work on one area touches only its file; the sections below
// follow the same split.
#include <windows.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// The fishing headers name some of the same controls as resource.h (as enumerators); they come
// first so the resource macros cannot rewrite those names.
#include "audio/audio_engine_win.h"
#include "audio/device_list.h"
#include "audio/endpoint_engine_win.h"
#include "audio/recording_owner.h"
#include "fishing/cast_log_win.h"
#include "fishing/game_list.h"  // WM_REFRESH_GAMELIST, SharedWindow
#include "fishing/run_control.h"
#include "fishing/worker_win.h"
#include "vision/window_capture_win.h"

#include "app/data_exchange.h"
#include "app/panel_font_win.h"
#include "audio/level_watch.h"
#include "common/resource.h"
#include "app/settings_file.h"
#include "common/settings.h"
#include "common/shared_value.h"
#include "app/unique_handle_win.h"

// "查找魔兽" (1034) sends WM_REFRESH_GAMELIST (WM_USER + 123, fishing/game_list.h) to the panel.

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
    PanelFont m_font;        // the captions' font where the template's lacks their glyphs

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
    SharedWindow m_hGameWnd{0};  // target of every capture, key and click (an HWND)
    int m_iGameCount = 0;        // user-interface thread only
    void OnFindGame();          // "查找魔兽": sends WM_REFRESH_GAMELIST to the panel
    void RefreshGameList();     // WM_REFRESH_GAMELIST
    void OnSelectGameWindow();  // 1033 selection changed

    // ---- capture geometry and screen (filled by "初始化" and the start-up)
    // The game window's rectangle recorded by "初始化"; before the first one, the rectangle it
    // will produce (kGameRectBeforeInit), so margins are judged against the real capture area.
    RECT m_rcGame{kGameRectBeforeInit.left, kGameRectBeforeInit.top, kGameRectBeforeInit.right,
                  kGameRectBeforeInit.bottom};
    SharedInt m_iScreenW{0};
    SharedInt m_iScreenH{0};

    // ---- audio (panel_audio_win.cpp)
    SharedInt m_iLeftLevel{0};   // shown in 1009
    SharedInt m_iRightLevel{0};  // shown in 1042
    // Shows a level in 1009 or 1042 and keeps its member in step. Such a write is the program's,
    // not the player's: it runs no handler, so it never reads (or complains about) the other
    // bound edits, which the player may be in the middle of typing.
    void ShowLevel(int id, int32_t value);
    int m_iLevelWrites = 0;      // > 0 while ShowLevel writes
    int m_iAudioDevice = -1;     // index in 1035 of the device the engines record from
    CAudioPlayRec m_audio;       // the wave-in engine, a small child window at 1036
    CEndpointRecorder m_endpointAudio;  // the Core Audio engine (endpoint entries of 1035)
    WaveInRecording m_waveInRecording{m_audio};
    IRecordingEngine* m_recording = &m_waveInRecording;  // the engine of the chosen entry
    std::vector<AudioDeviceEntry> m_audioEntries;  // entry i of 1035
    RememberedDevice m_rememberedDevice;  // key AudioDevice: read at start-up and by "LoadConfig"
    void InitAudioDevices();     // start-up: fill 1035, preselect, create the engines
    void OnSelectAudioDevice();  // 1035 selection changed
    // Selects the entry of a remembered name, or the probe's entry (and says so) when it is gone.
    void SelectRememberedDevice();
    void ChooseAudioDevice(int index);      // now when idle, else when the device is next opened
    void ApplyAudioDevice(int index);       // the engines record from entry `index` next
    // The entry selected in 1035 takes effect, unless an engine is still recording with the old.
    void ApplyChosenAudioDevice();
    std::wstring AudioDeviceName() const;   // the entry the recording is made from
    int m_iProbedAudioDevice = 0;           // the start-up probe's entry
    // Both engines' reports, in the common words; the wave-in engine's own notification.
    static void OnRecordingEvent(RecordingEvent event, const std::string& detail, void* owner);
    static void OnWaveInNotify(UINT message, void* owner);
    // The panel's side of the recording's owner: it opens and closes the chosen engine and hands
    // the owner's reports to the run control and the tuning.
    class RecordingPort final : public IRecordingDevice, public IRecordingWatcher {
    public:
        explicit RecordingPort(CBrimlowDlg& dlg) : dlg_(dlg) {}
        void Open() override;
        void Close() override;
        void RecordingOpens(unsigned holders) override;
        void RecordingEnded(const RecordingEnding& e) override;
        void RecordingWarning(const std::string& detail) override;

    private:
        CBrimlowDlg& dlg_;
    };
    RecordingPort m_recordingPort{*this};
    // Who holds the recording (a run, "试听", "自动门限"), its state and why it ended.
    RecordingOwner m_recordingOwner{m_recordingPort, m_recordingPort};
    // A message box shown from the panel's own message loop, after the handler that asks for it.
    void ShowMessageLater(const std::wstring& text);
    bool OnShownLaterMessage(UINT msg, LPARAM lp);  // false for any other message
    bool m_bDestroying = false;  // set once the panel's destruction has begun

    // ---- run control (panel_run_win.cpp)
    // The panel as run control sees it.
    class RunPort final : public IRunPanelPort {
    public:
        explicit RunPort(CBrimlowDlg& dlg) : dlg_(dlg) {}
        uint32_t TickCount() override;
        void EnableControl(int id, bool enable) override;
        void SetControlText(int id, const std::wstring& text) override;
        bool InitializeCapture() override;
        CycleRect GameRect() override;
        bool ExchangeFromControls() override;
        void ExchangeToControls() override;
        bool StartWorker(uint32_t runId, std::shared_ptr<FishingRunState> run) override;
        void StopWorker(CastResult line) override;
        void ShowRunSummary(const FishingRunState& run, uint32_t elapsedMs) override;
        std::wstring RecordingDeviceName() override;
        void ShowMessageLater(const std::wstring& text) override;

    private:
        CBrimlowDlg& dlg_;
    };
    // The images of the last "初始化"; a run keeps its own set. Declared after the engine, so
    // the destruction releases the images before the engine.
    WindowCapture m_capture{*this};
    WorkerThread m_hFishThread;      // the recorded worker, at most one
    DWORD m_dwFishThreadId = 0;
    uint32_t m_uLiveRunId = 0;       // run whose texts the panel still shows; 0 after a stop
    std::vector<WorkerThread> m_retiring;  // stopped workers that may not have returned yet
    RunPort m_runPort{*this};
    RunControl m_run{m_runPort, *this, m_recordingOwner};
    void OnInitialize();             // 1000 "初始化"
    void OnStart();                  // 1001 "开始钓鱼"
    void OnStop();                   // 1002 "结束钓鱼"
    void OnCropEdgeChanged(int id);  // 1011..1014 text changed
    // Messages of the worker (WM_FISHING_*); returns false for any other message.
    bool OnWorkerMessage(UINT msg, WPARAM wp, LPARAM lp);
    void ShowDeafRunMessage();        // after a run stopped for hearing nothing
    void OnPanelClosing();           // WM_DESTROY: ask the run to stop, wait for nothing
    void EndRunForExit();            // first step of the panel's destruction

    // ---- tuning without a run (panel_tuning_win.cpp): "试听", "自动门限", "取色" and the live
    // mask of "测试鱼漂". All of it runs on the user-interface thread.
    // Who listens is the recording owner's to say (kHolderListen, kHolderMeasure).
    bool m_bWritingLevels = false;     // the level boxes are being written by the tuning code
    PeakHold m_peakHold{kListenPeakHoldMs};
    BackgroundMeter m_meter;
    std::shared_ptr<CaptureSet> m_previewImages;  // the live mask's own pictures
    HWND m_hPickWnd = nullptr;         // the "取色" overlay while it is open
    cv::Mat m_pickPicture;             // what the overlay shows (BGRA, capture area)
    static constexpr uint32_t kListenPeakHoldMs = 3000;
    void StartTuning();                // end of the start-up: the live-mask timer
    void OnListenClicked();            // 1120 clicked
    void OnAutoThreshold();            // 1121
    void OnPickColour();               // 1122
    void OnTuningLevels();             // new levels of a recording someone holds
    // A recording "试听" or "自动门限" held has ended (closed, failed or lost).
    void OnTuningRecordingEnded(const RecordingEnding& e);
    bool OnTuningTimer(UINT_PTR id);   // the live mask; false for a timer of someone else
    void ShowTuningLevels(int32_t left, int32_t right);
    void OnPickAt(POINT client);       // a click in the overlay
    // The status line's last tuning text: its key and numbers, so a language switch can say it
    // again in the other language while it is still what the status line shows.
    struct TuningStatus {
        int key = 0;
        int args[6] = {};
        std::wstring shown;
    } m_tuningStatus;
    std::wstring FormatTuningStatus() const;  // m_tuningStatus in the current language
    void ShowTuningStatus(int key, std::initializer_list<int> args = {});
    void RetextTuning();               // after a language switch
    void ClosePickWindow();
    static LRESULT CALLBACK PickWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    // ---- settings (panel_win.cpp)
    void LoadConfigAtStartup();
    void SaveConfig();               // 1040
    void LoadConfig();               // 1007
    void UpdateFromControls();       // clicked / text changed of the bound controls
    void OnSliderScroll();           // WM_HSCROLL of any slider
    void OnSelectLootKey();          // 1047 selection changed
    void OnSelectCaptureSource();    // 1161 selection changed: used by the next "初始化"
    // The bite rule (panel_bite_rule_win.cpp): 1191 changed takes effect at the next listen pass.
    void OnSelectBiteRule();
    void FillBiteRuleList();         // in the current language, keeping the rule selected

    // ---- a player's comfort (panel_comfort_win.cpp): the start/stop hot key, the panel's
    // language, the record of casts and the summary of a run
    bool m_bHotKey = false;          // the start/stop key is registered
    // The record of casts, shared with the runs' workers (made at the first run).
    std::shared_ptr<CastLogBook> m_castLog;
    std::size_t m_uCastLogLostBefore = 0;  // lines the record had lost when the live run began
    void OnCastLogNote(bool live, LPARAM note);  // WM_FISHING_LOG_NOTE
    void WriteCastLogAtClose();      // last step of the panel's destruction
    // Labels without an ID and their caption in the template (Chinese), which keys their text.
    std::vector<std::pair<HWND, std::wstring>> m_labelCaptions;
    void InitComfort();              // end of the start-up: language, menu entry, hot key
    void ApplyLanguage();            // every player-visible text in the current language
    void OnSwitchLanguage();         // system menu "English" / "中文"
    void OnHotKey();                 // WM_HOTKEY: whichever of "开始钓鱼"/"结束钓鱼" is enabled
    void EndComfort();               // WM_DESTROY: give the hot key back
    std::wstring CastLogPath() const;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
    BOOL OnInitDialog();
    void OnCommand(int id, int code);
    bool OnSysCommand(WPARAM id);
    bool OnPaint();
    void OnOK();
    void ShowAboutBox();
public:
    void FillLootKeyList();          // in the current language, keeping m_iGetKey selected
    void FillCaptureSourceList();    // in the current language, keeping the choice selected
private:
    void SetSliderRanges();
    void SetSliderPositions();

    DataExchange m_exchange{*this, m_iLeftLevel, m_iRightLevel};
};

// The one panel of the process, set by its constructor.
extern CBrimlowDlg* g_pMainDlg;

// The program's folder (no trailing backslash).
std::wstring ModuleDirectory();
