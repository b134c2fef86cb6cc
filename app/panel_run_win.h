#pragma once
// The panel's run: "初始化", "开始钓鱼", "结束钓鱼", the crop margins that stop a run, the worker
// thread and the id of its live run, the record of casts, the worker's messages, and the end of
// the run when the panel closes. The rules (buttons, the recording's hold, what every ending
// does) are RunControl's (fishing/run_control.h); this object is their Win32 side. On the
// user-interface thread only; it never waits for a worker while the panel shows.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/panel_controls_win.h"
#include "common/settings.h"
#include "common/shared_value.h"
#include "fishing/game_list.h"  // SharedWindow
#include "fishing/cast_log_win.h"
#include "fishing/run_control.h"
#include "fishing/worker_win.h"
#include "vision/window_capture_win.h"

class PanelAudio;

class PanelRun final : private IRunPanelPort {
public:
    PanelRun(IRunControls& controls, FishingSettings& settings, const SharedWindow& gameWnd, PanelAudio& audio);
    PanelRun(const PanelRun&) = delete;
    PanelRun& operator=(const PanelRun&) = delete;

    void OnInitialize();             // 1000 "初始化"
    // 1001 "开始钓鱼". A recording "试听" holds is taken over: the run joins it before "试听"
    // lets go, so it goes on without a close.
    void OnStart();
    void OnStop();                   // 1002 "结束钓鱼"
    void OnCropEdgeChanged(int id);  // 1011..1014 text changed
    // The worker's messages (WM_FISHING_*); false for any other message.
    bool OnWorkerMessage(UINT msg, WPARAM wp, LPARAM lp);
    // The recording's owner reports (PanelAudio hands them on).
    void OnRecordingOpens(unsigned holders) { control_.OnRecordingOpens(holders); }
    bool OnRecordingEnded(const RecordingEnding& e) { return control_.OnRecordingEnded(e); }
    // WM_DESTROY: ask the run to stop, wait for nothing.
    void OnPanelClosing() { control_.OnPanelClosing(); }
    // The panel's window is gone: stop the run and wait until every stopped worker has returned
    // (they read the settings, the game window's handle and the engines' levels), then write or
    // name what is left of the record of casts.
    void EndForExit();

    // What the tuning may read.
    bool WorkerRecorded() const { return control_.WorkerRecorded(); }
    std::shared_ptr<CaptureSet> Images() const { return capture_.CurrentImages(); }

private:
    // IRunPanelPort: the panel as the run's rules see it.
    uint32_t TickCount() override { return GetTickCount(); }
    void EnableControl(int id, bool enable) override { c_.EnableItem(id, enable); }
    void SetControlText(int id, const std::wstring& text) override;
    bool InitializeCapture() override;
    CycleRect GameRect() override { return rcGame_; }
    bool ExchangeFromControls() override { return c_.ExchangeFromControls(); }
    void ExchangeToControls() override { c_.ExchangeToControls(); }
    bool StartWorker(uint32_t runId, std::shared_ptr<FishingRunState> run) override;
    void StopWorker(CastResult line) override;
    void ShowRunSummary(const FishingRunState& run, uint32_t elapsedMs) override;
    std::wstring RecordingDeviceName() override;
    void ShowMessageLater(const std::wstring& text) override { c_.ShowMessageLater(text); }

    void ShowDeafRunMessage();           // after a run stopped for hearing nothing
    void OnCastLogNote(bool live, LPARAM note);  // WM_FISHING_LOG_NOTE
    void WriteCastLogAtClose();
    std::wstring CastLogPath() const;    // one record per picked client
    void ForgetEndedWorkers();

    IRunControls& c_;
    FishingSettings& s_;
    const SharedWindow& gameWnd_;
    PanelAudio& audio_;
    // The images of the last "初始化"; a run keeps its own set.
    WindowCapture capture_{s_};
    // The game window's rectangle recorded by "初始化"; before the first one, the rectangle it
    // will produce, so margins are judged against the real capture area.
    CycleRect rcGame_ = kGameRectBeforeInit;
    WorkerThread worker_;                // the recorded worker, at most one
    uint32_t liveRunId_ = 0;             // run whose texts the panel still shows; 0 after a stop
    std::vector<WorkerThread> retiring_; // stopped workers that may not have returned yet
    // The record of casts, shared with the runs' workers (made at the first run).
    std::shared_ptr<CastLogBook> castLog_;
    std::size_t castLogLostBefore_ = 0;  // lines the record had lost when the live run began
    RunControl control_;
};
