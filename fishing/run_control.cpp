#include "fishing/run_control.h"

void RunControl::SetRunButtons(bool start, bool stop) {
    port_.EnableControl(IDC_START_FISHING, start);
    port_.EnableControl(IDC_STOP_FISHING, stop);
}

void RunControl::EndWorker(bool summary) {
    if (!workerRecorded_) return;
    port_.StopWorker();
    workerRecorded_ = false;
    if (summary && run_) ShowEndedRun(port_.TickCount() - run_->m_dwStartTick);
}

void RunControl::ShowEndedRun(uint32_t elapsedMs) {
    summedRun_ = run_.get();
    summedCounters_ = FormatCounters(*run_);
    summedElapsed_ = elapsedMs;
    // The worker's own counter texts stop with the run: the panel writes the final ones.
    ShowCounters(*run_, [this](int id, const std::wstring& t) { port_.SetControlText(id, t); });
    port_.ShowRunSummary(*run_, elapsedMs);
}

void RunControl::OnInitialize() {
    if (workerRecorded_) {
        StopAudio();
        EndWorker();
    }
    if (!port_.InitializeCapture()) return;  // its message has been shown; buttons unchanged
    SetRunButtons(true, false);
}

void RunControl::OnStart() {
    // A fresh run state per run: the counters start at 0 and a worker of an earlier run, if it
    // is still finishing its last step, writes only into its own old object.
    run_ = std::make_shared<FishingRunState>(port_.TickCount());
    ShowCounters(*run_, [this](int id, const std::wstring& t) { port_.SetControlText(id, t); });
    SetRunButtons(false, true);
    EndWorker(false);  // a worker still recorded here is replaced, not summed up
    ++runId_;
    workerRecorded_ = port_.StartWorker(runId_, run_);
    // Opening the device lets messages of other threads in, so the run may end by itself right
    // here (its first capture found the game window moved) and its audio stop arrive before
    // the recording has started, where a stop does nothing. That stop is repeated below, or
    // the device would record on after the run with nobody to close it.
    startingRecord_ = true;
    stopDuringStart_ = false;
    const bool recording = port_.StartRecord();
    startingRecord_ = false;
    if (recording && stopDuringStart_) port_.StopAudio();
    if (!recording) {
        // The device refused to record: a run that cannot hear a bite would cast in vain and the
        // close of the device it opened must not leave that run unstoppable. The worker stops
        // too and the buttons say so.
        EndWorker();
        SetRunButtons(true, false);
    }
}

void RunControl::StopAudio() {
    if (startingRecord_) stopDuringStart_ = true;
    port_.StopAudio();
}

void RunControl::OnStop() {
    StopAudio();
    EndWorker();
}

void RunControl::OnAudioClosed(unsigned message) {
    if (message != kWaveInCloseMessage) return;
    SetRunButtons(true, false);
    port_.SetControlText(IDC_LEFT_LEVEL, L"-1");
    port_.SetControlText(IDC_RIGHT_LEVEL, L"-1");
}

void RunControl::OnCropEdgeChanged(int editId) {
    SharedInt* margin = nullptr;
    bool width = true;
    switch (editId) {
        case IDC_CROP_LEFT: margin = &s_.m_iCropL; break;
        case IDC_CROP_RIGHT: margin = &s_.m_iCropR; break;
        case IDC_CROP_TOP: margin = &s_.m_iCropT; width = false; break;
        case IDC_CROP_BOTTOM: margin = &s_.m_iCropB; width = false; break;
        default: return;
    }
    const int32_t old = *margin;
    port_.ExchangeFromControls();  // may show the validation message; result not needed

    // Wide sums, so two huge margins cannot wrap around into a "valid" small one.
    const CycleRect game = port_.GameRect();
    const bool fits =
        width ? int64_t{s_.m_iCropL} + s_.m_iCropR < int64_t{game.right} - game.left
              : int64_t{s_.m_iCropT} + s_.m_iCropB < int64_t{game.bottom} - game.top;
    if (fits) {
        // The capture area no longer matches the images: the same stop as the capture abort,
        // also when the value is unchanged and also on an idle panel.
        StopAudio();
        EndWorker();
        SetRunButtons(false, false);
    } else {
        *margin = old;
        port_.ExchangeToControls();
    }
}

void RunControl::OnWorkerEnded(uint32_t runId, CycleEnd how) {
    if (!workerRecorded_ || runId != runId_) {
        // The worker of the run last summed up has returned: a catch it counted after the stop
        // (its loot click was already out) belongs in the counters and the summary.
        if (!workerRecorded_ && runId == runId_ && run_ && summedRun_ == run_.get() &&
            FormatCounters(*run_) != summedCounters_)
            ShowEndedRun(summedElapsed_);
        return;
    }
    switch (how) {
        case CycleEnd::TimedStop:
        case CycleEnd::ScreenChange:
        case CycleEnd::GameElevated:
        case CycleEnd::Deaf:
            StopAudio();
            break;
        case CycleEnd::CaptureAbort:
            StopAudio();
            SetRunButtons(false, false);
            break;
        case CycleEnd::Shutdown:  // the buttons stay as they were, the audio keeps running
        case CycleEnd::Stopped:
            break;
    }
    // The thread is ending by itself; stopping it again is harmless and releases its handle.
    EndWorker();
}

bool RunControl::OnWorkerFailed(uint32_t runId) {
    if (!workerRecorded_ || runId != runId_) return false;
    OnWorkerEnded(runId, CycleEnd::CaptureAbort);
    return true;
}

void RunControl::OnPanelClosing() {
    StopAudio();
    EndWorker();
}
