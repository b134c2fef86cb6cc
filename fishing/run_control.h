#pragma once
// Run control: the commands that prepare, start and stop a fishing run, the bookkeeping of the
// worker, the two run buttons, and the crop-margin handler that stops a run. Portable: it
// talks to the panel, the audio engine, the capture and the worker thread through
// IRunPanelPort, and runs on the user-interface thread only. Nothing here ever waits for the
// worker.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "common/settings.h"
#include "fishing/cycle.h"

enum : int {
    IDC_INITIALIZE = 1000,     // "初始化"
    IDC_START_FISHING = 1001,  // "开始钓鱼"
    IDC_STOP_FISHING = 1002,   // "结束钓鱼"
    IDC_LEFT_LEVEL = 1009,     // "左声："
    IDC_CROP_LEFT = 1011,
    IDC_CROP_TOP = 1012,
    IDC_CROP_RIGHT = 1013,
    IDC_CROP_BOTTOM = 1014,
    IDC_RIGHT_LEVEL = 1042,    // "右音："
};

// The wave-in close message after which the run buttons follow the stopped recording.
constexpr unsigned kWaveInCloseMessage = 0x3BF;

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
    // Audio engine: Stop completes asynchronously (its close notification follows).
    virtual void StopAudio() = 0;
    // False when the recording device refused to record (its message has been shown by the
    // engine); true when recording started, and also when the engine was not ready to start
    // (a stop still closing the device): that run goes on with the levels it has.
    virtual bool StartRecord() = 0;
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
    // Asks the recorded worker to stop at once and forgets it; never waits for it.
    virtual void StopWorker() = 0;
    // A run has ended (any way): its one-line summary goes into the status line.
    virtual void ShowRunSummary(const FishingRunState& run, uint32_t elapsedMs) = 0;
};

class RunControl {
public:
    RunControl(IRunPanelPort& port, FishingSettings& settings) : port_(port), s_(settings) {}

    void OnInitialize();                 // "初始化"
    void OnStart();                      // "开始钓鱼"
    void OnStop();                       // "结束钓鱼"
    void OnAudioClosed(unsigned message);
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
    // The panel is closing: stop the run. The panel then gives the worker a bounded, message-
    // pumping wait (WorkerThread::WaitForExitPumping) before its settings members go away.
    void OnPanelClosing();

    bool WorkerRecorded() const { return workerRecorded_; }
    uint32_t CurrentRunId() const { return runId_; }
    // The run whose counters the panel shows (the last one started); null before the first.
    std::shared_ptr<FishingRunState> CurrentRun() const { return run_; }

private:
    void SetRunButtons(bool start, bool stop);
    // Every audio stop of the run control goes through here: a stop while the device is still
    // being opened does nothing to it, so it is remembered and repeated once the start is done.
    void StopAudio();
    // Forgets the recorded worker; `summary`: the run has ended, show its summary.
    void EndWorker(bool summary = true);
    // The ended run's counters and its summary over `elapsedMs`, remembered as shown.
    void ShowEndedRun(uint32_t elapsedMs);

    IRunPanelPort& port_;
    FishingSettings& s_;
    std::shared_ptr<FishingRunState> run_;
    uint32_t runId_ = 0;
    bool workerRecorded_ = false;
    bool startingRecord_ = false;   // inside port_.StartRecord()
    bool stopDuringStart_ = false;  // an audio stop came meanwhile
    // What the last summary showed. The worker of a stopped run may still count the catch whose
    // loot click was already out; its own end (a moment after the stop) then corrects both.
    const FishingRunState* summedRun_ = nullptr;
    std::array<std::wstring, 4> summedCounters_;
    uint32_t summedElapsed_ = 0;
};
