// The panel's run: the Win32 side of RunControl (fishing/run_control.h), the worker thread and
// its messages, the record of casts, and the end of the run when the panel closes.
#include "app/panel_run_win.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>

#include "app/data_exchange.h"
#include "app/module_path.h"
#include "app/panel_audio_win.h"
#include "common/fonted_message_box_win.h"
#include "common/panel_texts.h"
#include "common/resource.h"
#include "fishing/cycle_host_win.h"
#include "fishing/game_list_win.h"
#include "fishing/game_rights_win.h"
#include "fishing/input_win.h"

PanelRun::PanelRun(IRunControls& controls, FishingSettings& settings, const SharedWindow& gameWnd, PanelAudio& audio)
    : c_(controls), s_(settings), gameWnd_(gameWnd), audio_(audio), control_(*this, settings, audio.Owner()) {}

// ------------------------------------------------------------------ commands

void PanelRun::OnInitialize() { control_.OnInitialize(); }

void PanelRun::OnStart() {
    RecordingOwner& recording = audio_.Owner();
    const bool listening = recording.Holds(kHolderListen);
    control_.OnStart();
    if (listening) {
        c_.SetItemChecked(IDC_LISTEN, false);
        recording.Release(kHolderListen);
    }
}

void PanelRun::OnStop() { control_.OnStop(); }

void PanelRun::OnCropEdgeChanged(int id) { control_.OnCropEdgeChanged(id); }

// ------------------------------------------------------------------ the port

void PanelRun::SetControlText(int id, const std::wstring& text) {
    int32_t level = 0;
    if ((id == IDC_LEFT_LEVEL || id == IDC_RIGHT_LEVEL) && ParseExchangeInt(text, level))
        c_.ShowLevel(id, level);  // the "-1" of a closed recording
    else
        c_.SetItemText(id, text.c_str());
}

bool PanelRun::InitializeCapture() {
    const InitResult r = capture_.InitializeCapture(ToHwnd(gameWnd_));
    if (r.status == InitStatus::NoWindow) {
        c_.ShowMessage(r.message.c_str(), MB_OK);
        return false;
    }
    // A refused initialisation changes nothing the player sees but its message: the status line,
    // the bottom margin and the images stay those of the last good one.
    if (!r.ok()) {
        c_.ShowMessage(r.message.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The window's size in the status line and the new bottom margin in 1014.
    c_.SetItemText(IDC_STATUS, r.statusText.c_str());
    c_.ExchangeToControls();
    if (const auto images = capture_.CurrentImages()) {
        const ::GameRect& g = images->m_rcGame;
        rcGame_ = CycleRect{g.left, g.top, g.right, g.bottom};
    }
    // A game started as administrator would silently ignore every key and click of the run:
    // say so now, while the player can still do something about it. Only a warning: the
    // initialisation stands and the player may go on.
    if (GameWindowRunsElevated(ToHwnd(gameWnd_))) c_.ShowMessage(GameElevatedMessage(), MB_OK | MB_ICONWARNING);
    return true;
}

bool PanelRun::StartWorker(uint32_t runId, std::shared_ptr<FishingRunState> run) {
    if (worker_) StopWorker(CastResult::Stopped);  // never two recorded workers

    CycleHostSetup setup;
    setup.panel = c_.Window();
    setup.runId = runId;
    setup.settings = &s_;
    setup.gameWnd = &gameWnd_;
    setup.images = capture_.CurrentImages();
    // The engine the owner is about to open: a choice made while the last recording ran takes
    // effect now that it has closed.
    audio_.ApplyChosenDevice();
    setup.leftLevel = &audio_.Engine().LeftLevel();
    setup.rightLevel = &audio_.Engine().RightLevel();
    setup.endpointLevels = audio_.EndpointChosen();
    // The primary screen in physical pixels (the program is DPI-aware), read afresh for every
    // run: the player may have changed the resolution since the panel opened, and the absolute
    // mouse coordinates are fractions of exactly that size.
    setup.screenW = GetSystemMetrics(SM_CXSCREEN);
    setup.screenH = GetSystemMetrics(SM_CYSCREEN);
    // A client picked anew since the last run has a record of its own.
    if (!castLog_ || castLog_->Path() != CastLogPath()) {
        if (castLog_) castLog_->Flush();
        castLog_ = std::make_shared<CastLogBook>(CastLogPath());
    }
    castLog_->NewRun();
    setup.castLog = castLog_;
    setup.startTick = run->m_dwStartTick;
    const HWND panel = c_.Window();

    WorkerThread worker = StartFishingWorker(
        [setup](const StopToken& stop) -> std::unique_ptr<ICycleHost> {
            return std::make_unique<CWin32CycleHost>(setup, stop);
        },
        s_, std::move(run),
        [panel, runId](CycleEnd how) { PostRunEnded(panel, runId, how); },
        [panel, runId](const std::string& what) { PostRunFailed(panel, runId, what); });
    if (!worker) return false;
    worker_ = std::move(worker);
    liveRunId_ = runId;
    castLogLostBefore_ = castLog_->Lost();
    return true;
}

void PanelRun::StopWorker(CastResult line) {
    // From here on nothing of that run reaches the panel, even a text already on its way.
    liveRunId_ = 0;
    if (worker_) {
        worker_.RequestStop(line == CastResult::Stopped ? 0 : static_cast<int>(line));
        retiring_.push_back(std::move(worker_));
    }
    ForgetEndedWorkers();
}

void PanelRun::ForgetEndedWorkers() {
    retiring_.erase(std::remove_if(retiring_.begin(), retiring_.end(), [](const WorkerThread& w) { return w.Ended(); }),
                    retiring_.end());
}

void PanelRun::ShowRunSummary(const FishingRunState& run, uint32_t elapsedMs) {
    // Lines the run could not keep at all make it "not logged". Lines that only wait are not said
    // here (the status line has no room; that they wait was said when it began): they are written
    // later, or named when the panel closes.
    const bool lost = castLog_ && castLog_->Lost() > castLogLostBefore_;
    c_.SetItemText(IDC_STATUS,
                   FormatRunSummary(run.m_iCastCount, run.m_iSuccessCount, elapsedMs, lost, CurrentLanguage()).c_str());
}

std::wstring PanelRun::RecordingDeviceName() { return audio_.DeviceName(); }

// ------------------------------------------------------------------ the worker's messages

bool PanelRun::OnWorkerMessage(UINT msg, WPARAM wp, LPARAM lp) {
    const auto runId = static_cast<uint32_t>(wp);
    const bool live = liveRunId_ != 0 && runId == liveRunId_;
    switch (msg) {
    case WM_FISHING_SET_TEXT:
        if (live) {
            const auto* u = reinterpret_cast<const CycleTextUpdate*>(lp);
            c_.SetItemText(u->id, u->text);
        }
        return true;
    case WM_FISHING_LEVELS:
        if (live) {
            // Posted by the worker, so a level of a run stopped meanwhile is dropped here.
            const CycleLevels l = UnpackLevels(lp);
            c_.ShowLevel(IDC_LEFT_LEVEL, l.left);
            c_.ShowLevel(IDC_RIGHT_LEVEL, l.right);
        }
        return true;
    case WM_FISHING_LOG_NOTE:
        OnCastLogNote(live, lp);
        return true;
    case WM_FISHING_RUN_FAILED: {
        const std::unique_ptr<std::wstring> what(reinterpret_cast<std::wstring*>(lp));
        // Ended like a capture abort; the message comes after, so the buttons already say so.
        if (control_.OnWorkerFailed(runId)) {
            const std::wstring text = std::wstring(PanelTextOf(TXT_WORKER_FAILED)) + (what ? *what : std::wstring());
            c_.ShowMessage(text.c_str(), MB_OK | MB_ICONERROR);
        }
        ForgetEndedWorkers();
        return true;
    }
    case WM_FISHING_RUN_ENDED: {
        // Sent by the worker when its cycle ends the run (the audio stop and the buttons happen
        // while it waits), and posted once more when its thread returns: the first ends the run,
        // the second only settles a catch counted after it and forgets the thread.
        const auto how = static_cast<CycleEnd>(lp);
        const bool ours = control_.WorkerRecorded() && runId == control_.CurrentRunId();
        control_.OnWorkerEnded(runId, how);
        ForgetEndedWorkers();
        // A deaf run has ended (worker, audio stop, summary) before its message goes up, so a
        // player who is away finds it stopped, not casting on behind a box.
        if (ours && how == CycleEnd::Deaf) ShowDeafRunMessage();
        return true;
    }
    }
    return false;
}

void PanelRun::ShowDeafRunMessage() {
    const auto run = control_.CurrentRun();
    wchar_t text[512];
    std::swprintf(text, 512, PanelTextOf(TXT_DEAF_RUN), run ? static_cast<int>(run->m_iQuietCasts) : 0);
    c_.ShowMessage(text, MB_OK | MB_ICONWARNING);
}

// ------------------------------------------------------------------ the record of casts

// Each client's record apart (fishing/game_list.h), so panels started from one folder never mix
// their casts.
std::wstring PanelRun::CastLogPath() const {
    return ModuleDirectory() + L"\\" + CastLogFileNameFor(PickedGameEntry(GetDlgItem(c_.Window(), IDC_GAME_LIST)));
}

void PanelRun::OnCastLogNote(bool live, LPARAM note) {
    // A stopped run's last lines may still be written (or not): its summary stays in the status line.
    if (!live) return;
    const PendingCastLines::Outcome o = UnpackLogNote(note);
    int key = 0;
    switch (o.note) {
    case PendingCastLines::Note::Waiting: key = o.busy ? TXT_LOG_WAITING_BUSY : TXT_LOG_WAITING; break;
    case PendingCastLines::Note::CaughtUp: key = TXT_LOG_CAUGHT_UP; break;
    case PendingCastLines::Note::Full: key = TXT_LOG_FULL; break;
    case PendingCastLines::Note::None: return;
    }
    wchar_t text[160];
    std::swprintf(text, 160, PanelTextOf(key), static_cast<int>(o.count));
    c_.SetItemText(IDC_STATUS, text);
}

void PanelRun::WriteCastLogAtClose() {
    if (!castLog_ || castLog_->Waiting() == 0) return;
    castLog_->Flush();
    const std::size_t left = castLog_->Waiting();
    if (left == 0) return;
    // Said once, with the count and the file, so the player knows which casts the record lacks.
    wchar_t count[160];
    std::swprintf(count, 160, PanelTextOf(TXT_LOG_LOST_AT_CLOSE), static_cast<int>(left));
    const std::wstring text =
        std::wstring(count) + L"\n" + castLog_->Path() + L"\n" + PanelTextOf(TXT_LOG_LOST_AT_CLOSE_END);
    // The panel's window is gone by now; its font (for the Chinese glyphs) is not yet.
    FontedMessageBox(nullptr, text.c_str(), L"Fenwater", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

// ------------------------------------------------------------------ the end

void PanelRun::EndForExit() {
    control_.OnPanelClosing();  // also when the window never got as far as WM_DESTROY
    // The workers read the panel's settings, the game window's handle and the engines' levels:
    // they must have returned before those go, however long their last step takes (a key sent
    // to a game that hangs gives up after its own time-out). The panel's window is gone, so
    // nobody waits on a visible panel, and a message a worker sends to it fails at once; the
    // pumping wait also answers any it sends to other windows of this thread.
    for (const WorkerThread& w : retiring_) w.WaitForExitPumping(INFINITE);
    retiring_.clear();
    // The runs are over: what still waits of their record is written now, or named.
    WriteCastLogAtClose();
}
