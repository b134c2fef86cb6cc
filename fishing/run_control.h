#pragma once
// Run control: the commands that prepare, start and stop a fishing run, the bookkeeping of the
// worker, the two run buttons, and the crop-margin handler that stops a run. Portable: it
// talks to the panel, the capture and the worker thread through IRunPanelPort, holds the
// recording through RecordingOwner, and runs on the user-interface thread only. Nothing here
// ever waits for the worker.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/recording_owner.h"
#include "common/resource.h"
#include "common/settings.h"
#include "fishing/cast_log.h"
#include "fishing/cycle.h"

// m_rcGame before the first "初始化" has recorded it: the size "初始化" will give the game
// window (460 x 373) at the origin. The margin test then judges a margin against the capture
// area it will really produce, so margins can be set sensibly before initialising, whereas an
// all-zero rectangle would refuse every margin edit until then.
constexpr CycleRect kGameRectBeforeInit{0, 0, 460, 373};

class IRunPanelPort {
public:
    virtual ~IRunPanelPort() = default;
    virtual uint32_t TickCount() = 0;
    virtual void EnableControl(int id, bool enable) = 0;
    virtual void SetControlText(int id, const std::wstring& text) = 0;
    // Resizes the game window, records m_rcGame, creates the images, takes the reference
    // capture; shows its own message and returns false without a game window.
    virtual bool InitializeCapture() = 0;
    virtual CycleRect GameRect() = 0;              // m_rcGame
    // The panel's data exchange (with its notification lock-out).
    virtual bool ExchangeFromControls() = 0;
    virtual void ExchangeToControls() = 0;
    // Creates the worker thread for run `runId`, running the cycle on `run`. The worker's own
    // endings come back through RunControl::OnWorkerEnded with the same id.
    virtual bool StartWorker(uint32_t runId, std::shared_ptr<FishingRunState> run) = 0;
    // Asks the recorded worker to stop at once and forgets it; never waits. The line its record
    // writes for the cast that was out (or, for a device's end, in any case) gets result `line`.
    virtual void StopWorker(CastResult line) = 0;
    // A run has ended (any way): its one-line summary goes into the status line.
    virtual void ShowRunSummary(const FishingRunState& run, uint32_t elapsedMs) = 0;
    // The entry of "Audio Device" the recording is made from, as the list shows it.
    virtual std::wstring RecordingDeviceName() = 0;
    // A message box, shown once the current handler has returned: never from inside an engine's
    // report, and never before the run it speaks of has ended.
    virtual void ShowMessageLater(const std::wstring& text) = 0;
};

// Whether the images of the last "初始化" still fit the game window and the margins: a capture
// that found the window moved (or a margin accepted) makes a run impossible until the next
// "初始化", so "开始钓鱼" stays off whatever else happens meanwhile.
enum class CaptureReadiness { NeedsInitialize, Ready };

class RunControl {
public:
    // The run holds the recording through `recording` (as kHolderRun); the owner's watcher
    // hands its reports for the run to OnRecordingOpens and OnRecordingEnded.
    RunControl(IRunPanelPort& port, FishingSettings& settings, RecordingOwner& recording)
        : port_(port), s_(settings), rec_(recording) {}

    void OnInitialize();                 // "初始化"
    void OnStart();                      // "开始钓鱼"
    void OnStop();                       // "结束钓鱼"
    // The recording is about to be opened for `holders`: a run waiting for it starts its worker
    // now, so the worker reads the levels of the engine that will record.
    void OnRecordingOpens(unsigned holders);
    // A recording the run held has ended. A failure while the run counts on it ends the run:
    // worker, buttons, "-1", summary, the record's last line, then the message (true). A close
    // makes the buttons follow, unless a newer run already waits for the device (false).
    bool OnRecordingEnded(const RecordingEnding& e);
    // Text change of a margin edit (1011..1014): width test for 1011/1013, height for 1012/1014.
    void OnCropEdgeChanged(int editId);
    // The worker of `runId` ended itself (FinishRun, capture abort or after a shutdown
    // request), delivered on the user-interface thread. Ignored unless that run is still the
    // recorded one, so a late message of an old run never stops its successor.
    void OnWorkerEnded(uint32_t runId, CycleEnd how);
    // The worker of `runId` ended by a failure (an exception) instead of one of the cycle's own
    // endings. Ends the run as a capture abort does; true when it was the recorded run, so the
    // panel then says what failed.
    bool OnWorkerFailed(uint32_t runId);
    // The panel is closing: stop the run. Once its window is gone the panel waits for the worker
    // to return (WorkerThread::WaitForExitPumping) before its settings members go away.
    void OnPanelClosing();

    bool WorkerRecorded() const { return workerRecorded_; }
    CaptureReadiness Capture() const { return capture_; }
    // A run is on: its worker runs, or it waits for the last recording's close to start.
    bool Running() const { return workerRecorded_ || workerWaits_; }
    uint32_t CurrentRunId() const { return runId_; }
    // The run whose counters the panel shows (the last one started); null before the first.
    std::shared_ptr<FishingRunState> CurrentRun() const { return run_; }

private:
    void SetRunButtons(bool start, bool stop);
    // No run: "开始钓鱼" as the capture allows, "结束钓鱼" off.
    void ShowIdleButtons();
    void ShowClosedLevels();
    void StartRunWorker();
    // The run lets go of the recording. The buttons follow its close; when no close will come
    // (another holder keeps it open, or it had already ended) they follow at once.
    void ReleaseRecording(RecordingEnd why);
    // Forgets the recorded worker; `summary`: the run has ended, show its summary.
    void EndWorker(bool summary = true, CastResult line = CastResult::Stopped);
    // The ended run's counters and its summary over `elapsedMs`, remembered as shown.
    void ShowEndedRun(uint32_t elapsedMs);

    IRunPanelPort& port_;
    FishingSettings& s_;
    RecordingOwner& rec_;
    std::shared_ptr<FishingRunState> run_;
    uint32_t runId_ = 0;
    bool workerRecorded_ = false;
    bool workerWaits_ = false;  // started, but its worker waits for the recording to be opened
    CaptureReadiness capture_ = CaptureReadiness::NeedsInitialize;
    // What the last summary showed. The worker of a stopped run may still count the catch whose
    // loot click was already out; its own end (a moment after the stop) then corrects both.
    const FishingRunState* summedRun_ = nullptr;
    std::array<std::wstring, 4> summedCounters_;
    uint32_t summedElapsed_ = 0;
};
