#include "fishing/run_control.h"

void RunControl::SetRunButtons(bool start, bool stop) {
    port_.EnableControl(IDC_START_FISHING, start);
    port_.EnableControl(IDC_STOP_FISHING, stop);
}

void RunControl::ShowIdleButtons() { SetRunButtons(capture_ == CaptureReadiness::Ready, false); }

void RunControl::ShowClosedLevels() {
    port_.SetControlText(IDC_LEFT_LEVEL, L"-1");
    port_.SetControlText(IDC_RIGHT_LEVEL, L"-1");
}

void RunControl::EndWorker(bool summary, CastResult line) {
    workerWaits_ = false;
    if (!workerRecorded_) return;
    port_.StopWorker(line);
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

void RunControl::ReleaseRecording(RecordingEnd why) {
    if (!rec_.Holds(kHolderRun)) return;
    if (!rec_.Release(kHolderRun, why)) ShowIdleButtons();
}

void RunControl::OnInitialize() {
    if (Running()) {
        ReleaseRecording(RecordingEnd::PlayerStopped);
        EndWorker();
    }
    if (!port_.InitializeCapture()) return;  // its message has been shown; buttons unchanged
    capture_ = CaptureReadiness::Ready;
    ShowIdleButtons();
}

void RunControl::OnStart() {
    // The button is off without a fitting capture, but a click queued before it went off, or a
    // BM_CLICK from another program, can still reach us: a run started on stale images would
    // cast, then look for the bobber in a picture of a window that has moved.
    if (capture_ != CaptureReadiness::Ready) return;
    // A fresh run state per run: the counters start at 0 and a worker of an earlier run, if it
    // is still finishing its last step, writes only into its own old object.
    run_ = std::make_shared<FishingRunState>(port_.TickCount());
    ShowCounters(*run_, [this](int id, const std::wstring& t) { port_.SetControlText(id, t); });
    SetRunButtons(false, true);
    EndWorker(false);  // a worker still recorded here is replaced, not summed up
    ++runId_;
    workerWaits_ = true;
    // The worker starts just before the device opens (OnRecordingOpens), so it reads the levels
    // of the engine that records; a recording already open for "试听" or "自动门限" is shared.
    // While the last recording is still closing, the run waits for that close: its buttons
    // already say "running", and the old close leaves them alone. A stop before that close
    // settles the buttons at once (no close of the run's own is on its way).
    if (rec_.Acquire(kHolderRun) == RecordingOwner::Join::Joined && workerWaits_) StartRunWorker();
}

void RunControl::StartRunWorker() {
    workerWaits_ = false;
    workerRecorded_ = port_.StartWorker(runId_, run_);
    if (workerRecorded_) return;
    // No thread, no run: the recording is let go, the buttons are those before "开始钓鱼", and the
    // player learns why nothing happens. Called while the owner opens the device, the close then
    // follows its open, and that close settles the buttons again to the same.
    if (rec_.Holds(kHolderRun)) rec_.Release(kHolderRun, RecordingEnd::PlayerStopped);
    ShowIdleButtons();
    port_.ShowMessageLater(PanelTextIn(TXT_WORKER_NOT_STARTED, CurrentLanguage()));
}

void RunControl::OnRecordingOpens(unsigned holders) {
    if ((holders & kHolderRun) && workerWaits_) StartRunWorker();
}

bool RunControl::OnRecordingEnded(const RecordingEnding& e) {
    if (!(e.held & kHolderRun)) return false;
    const bool failure = e.why == RecordingEnd::OpenFailed || e.why == RecordingEnd::DeviceLost;
    if (failure && (e.dropped & kHolderRun)) {
        // A run that cannot hear a bite would cast in vain until someone came back: it ends here,
        // completely, before the player is told (a message box may wait for hours).
        const bool wasRunning = Running();
        EndWorker(true, e.why == RecordingEnd::OpenFailed ? CastResult::DeviceFailed : CastResult::DeviceLost);
        ShowIdleButtons();
        ShowClosedLevels();
        port_.ShowMessageLater(RecordingFailureMessage(e.why, port_.RecordingDeviceName(), wasRunning, e.detail,
                                                       CurrentLanguage()));
        return true;
    }
    // The close of a recording the run had let go: the buttons follow it, unless a newer run
    // already holds the recording again (it waited for exactly this close).
    if (rec_.Holds(kHolderRun)) return false;
    ShowIdleButtons();
    ShowClosedLevels();
    return false;
}

void RunControl::OnStop() {
    ReleaseRecording(RecordingEnd::PlayerStopped);
    EndWorker();
}

void RunControl::OnCropEdgeChanged(int editId) {
    SharedInt* margin = nullptr;
    bool width = true;
    switch (editId) {
        case IDC_CROP_L: margin = &s_.m_iCropL; break;
        case IDC_CROP_R: margin = &s_.m_iCropR; break;
        case IDC_CROP_T: margin = &s_.m_iCropT; width = false; break;
        case IDC_CROP_B: margin = &s_.m_iCropB; width = false; break;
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
        capture_ = CaptureReadiness::NeedsInitialize;
        ReleaseRecording(RecordingEnd::PlayerStopped);
        EndWorker();
        ShowIdleButtons();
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
            ReleaseRecording(RecordingEnd::RunEnded);
            break;
        case CycleEnd::CaptureAbort:
            // The game window moved or went: only a new "初始化" makes a run possible again,
            // whatever the recording's close does meanwhile.
            capture_ = CaptureReadiness::NeedsInitialize;
            ReleaseRecording(RecordingEnd::RunEnded);
            ShowIdleButtons();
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
    ReleaseRecording(RecordingEnd::PlayerStopped);
    EndWorker();
}
