// Run control of the panel: "初始化", "开始钓鱼", "结束钓鱼", the crop margins, the audio close
// notification, the worker's messages and the end of a run when the panel closes. The rules
// live in RunControl (fishing/run_control.h); this file is the panel's side of it.
#include "app/panel_win.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>

#include "common/fonted_message_box_win.h"
#include "common/panel_texts.h"
#include "fishing/cycle_host_win.h"
#include "fishing/game_rights_win.h"
#include "fishing/input_win.h"

// ------------------------------------------------------------------ the port

uint32_t CBrimlowDlg::RunPort::TickCount() { return GetTickCount(); }

void CBrimlowDlg::RunPort::EnableControl(int id, bool enable) { dlg_.EnableItem(id, enable); }

void CBrimlowDlg::RunPort::SetControlText(int id, const std::wstring& text) {
    int32_t level = 0;
    if ((id == IDC_LEFT_LEVEL || id == IDC_RIGHT_LEVEL) && ParseExchangeInt(text, level))
        dlg_.ShowLevel(id, level);  // the "-1" of a closed recording
    else
        dlg_.SetItemText(id, text.c_str());
}

bool CBrimlowDlg::RunPort::InitializeCapture() {
    const InitResult r = dlg_.m_capture.InitializeCapture(ToHwnd(dlg_.m_hGameWnd));
    if (r.status == InitStatus::NoWindow) {
        dlg_.ShowMessage(r.message.c_str(), MB_OK);
        return false;
    }
    // A refused initialisation changes nothing the player sees but its message: the status line,
    // the bottom margin and the images stay those of the last good one.
    if (!r.ok()) {
        dlg_.ShowMessage(r.message.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The window's size in the status line and the new bottom margin in 1014.
    dlg_.SetItemText(IDC_STATUS, r.statusText.c_str());
    dlg_.UpdateDataToControls();
    if (const auto images = dlg_.m_capture.CurrentImages()) {
        const ::GameRect& g = images->m_rcGame;
        dlg_.m_rcGame = RECT{g.left, g.top, g.right, g.bottom};
    }
    // A game started as administrator would silently ignore every key and click of the run:
    // say so now, while the player can still do something about it. Only a warning: the
    // initialisation stands and the player may go on.
    if (GameWindowRunsElevated(ToHwnd(dlg_.m_hGameWnd)))
        dlg_.ShowMessage(GameElevatedMessage(), MB_OK | MB_ICONWARNING);
    return true;
}

CycleRect CBrimlowDlg::RunPort::GameRect() {
    const RECT& r = dlg_.m_rcGame;
    return CycleRect{r.left, r.top, r.right, r.bottom};
}

bool CBrimlowDlg::RunPort::ExchangeFromControls() { return dlg_.UpdateDataFromControls(); }

void CBrimlowDlg::RunPort::ExchangeToControls() { dlg_.UpdateDataToControls(); }

bool CBrimlowDlg::RunPort::StartWorker(uint32_t runId, std::shared_ptr<FishingRunState> run) {
    if (dlg_.m_hFishThread) StopWorker(CastResult::Stopped);  // never two recorded workers

    CycleHostSetup setup;
    setup.panel = dlg_.m_hWnd;
    setup.runId = runId;
    setup.settings = &dlg_;
    setup.gameWnd = &dlg_.m_hGameWnd;
    setup.images = dlg_.m_capture.CurrentImages();
    // The engine the owner is about to open: a choice made while the last recording ran takes
    // effect now that it has closed.
    dlg_.ApplyChosenAudioDevice();
    setup.leftLevel = &dlg_.m_recording->LeftLevel();
    setup.rightLevel = &dlg_.m_recording->RightLevel();
    setup.endpointLevels = dlg_.m_recording != &dlg_.m_waveInRecording;
    // The primary screen in physical pixels (the program is DPI-aware), read afresh for every
    // run: the player may have changed the resolution since the panel opened, and the absolute
    // mouse coordinates are fractions of exactly that size.
    dlg_.m_iScreenW = GetSystemMetrics(SM_CXSCREEN);
    dlg_.m_iScreenH = GetSystemMetrics(SM_CYSCREEN);
    setup.screenW = dlg_.m_iScreenW;
    setup.screenH = dlg_.m_iScreenH;
    // A client picked anew since the last run has a record of its own.
    if (!dlg_.m_castLog || dlg_.m_castLog->Path() != dlg_.CastLogPath()) {
        if (dlg_.m_castLog) dlg_.m_castLog->Flush();
        dlg_.m_castLog = std::make_shared<CastLogBook>(dlg_.CastLogPath());
    }
    dlg_.m_castLog->NewRun();
    setup.castLog = dlg_.m_castLog;
    setup.startTick = run->m_dwStartTick;
    const HWND panel = dlg_.m_hWnd;

    WorkerThread worker = StartFishingWorker(
        [setup](const StopToken& stop) -> std::unique_ptr<ICycleHost> {
            return std::make_unique<CWin32CycleHost>(setup, stop);
        },
        dlg_, std::move(run),
        [panel, runId](CycleEnd how) { PostRunEnded(panel, runId, how); },
        [panel, runId](const std::string& what) { PostRunFailed(panel, runId, what); });
    if (!worker) return false;
    dlg_.m_dwFishThreadId = worker.ThreadId();
    dlg_.m_hFishThread = std::move(worker);
    dlg_.m_uLiveRunId = runId;
    dlg_.m_uCastLogLostBefore = dlg_.m_castLog->Lost();
    return true;
}

void CBrimlowDlg::RunPort::StopWorker(CastResult line) {
    // From here on nothing of that run reaches the panel, even a text already on its way.
    dlg_.m_uLiveRunId = 0;
    dlg_.m_dwFishThreadId = 0;
    if (dlg_.m_hFishThread) {
        dlg_.m_hFishThread.RequestStop(line == CastResult::Stopped ? 0 : static_cast<int>(line));
        dlg_.m_retiring.push_back(std::move(dlg_.m_hFishThread));
    }
    auto& r = dlg_.m_retiring;
    r.erase(std::remove_if(r.begin(), r.end(), [](const WorkerThread& w) { return w.Ended(); }), r.end());
}

void CBrimlowDlg::RunPort::ShowRunSummary(const FishingRunState& run, uint32_t elapsedMs) {
    // Lines the run could not keep at all make it "not logged". Lines that only wait are not said
    // here (the status line has no room; that they wait was said when it began): they are written
    // later, or named when the panel closes.
    const CastLogBook* log = dlg_.m_castLog.get();
    const bool lost = log && log->Lost() > dlg_.m_uCastLogLostBefore;
    dlg_.SetItemText(IDC_STATUS, FormatRunSummary(run.m_iCastCount, run.m_iSuccessCount, elapsedMs, lost,
                                                  CurrentLanguage()).c_str());
}

std::wstring CBrimlowDlg::RunPort::RecordingDeviceName() { return dlg_.AudioDeviceName(); }

void CBrimlowDlg::RunPort::ShowMessageLater(const std::wstring& text) { dlg_.ShowMessageLater(text); }

// ------------------------------------------------------------------ commands

void CBrimlowDlg::OnInitialize() { m_run.OnInitialize(); }

void CBrimlowDlg::OnStart() {
    ClosePickWindow();  // its topmost picture would catch the run's loot clicks
    // A recording that "试听" holds is simply taken over: the run joins it before "试听" lets go,
    // so it goes on without a close.
    const bool listening = m_recordingOwner.Holds(kHolderListen);
    m_run.OnStart();
    if (listening) {
        SetItemChecked(IDC_LISTEN, false);
        m_recordingOwner.Release(kHolderListen);
    }
}

void CBrimlowDlg::OnStop() { m_run.OnStop(); }

void CBrimlowDlg::OnCropEdgeChanged(int id) { m_run.OnCropEdgeChanged(id); }

// ------------------------------------------------------------------ the worker's messages

bool CBrimlowDlg::OnWorkerMessage(UINT msg, WPARAM wp, LPARAM lp) {
    const auto runId = static_cast<uint32_t>(wp);
    auto live = [&] { return m_uLiveRunId != 0 && runId == m_uLiveRunId; };
    switch (msg) {
    case WM_FISHING_SET_TEXT:
        if (live()) {
            const auto* u = reinterpret_cast<const CycleTextUpdate*>(lp);
            SetItemText(u->id, u->text);
        }
        return true;
    case WM_FISHING_LEVELS:
        if (live()) {
            // Posted by the worker, so a level of a run stopped meanwhile is dropped here.
            // Writing the boxes runs no handler, so it never validates the player's other edits.
            const CycleLevels l = UnpackLevels(lp);
            ShowLevel(IDC_LEFT_LEVEL, l.left);
            ShowLevel(IDC_RIGHT_LEVEL, l.right);
        }
        return true;
    case WM_FISHING_LOG_NOTE:
        OnCastLogNote(live(), lp);
        return true;
    case WM_FISHING_FINISH:
        // The worker's own ending, while it waits: the audio stop and the buttons of that
        // ending happen now, and only if the run is still the panel's.
        if (live()) m_run.OnWorkerEnded(runId, static_cast<CycleEnd>(lp));
        return true;
    case WM_FISHING_RUN_FAILED: {
        const std::unique_ptr<std::wstring> what(reinterpret_cast<std::wstring*>(lp));
        // Ended like a capture abort; the message comes after, so the buttons already say so.
        if (m_run.OnWorkerFailed(runId)) {
            const std::wstring text = std::wstring(PanelTextOf(TXT_WORKER_FAILED)) + (what ? *what : std::wstring());
            ShowMessage(text.c_str(), MB_OK | MB_ICONERROR);
        }
        m_retiring.erase(std::remove_if(m_retiring.begin(), m_retiring.end(),
                                        [](const WorkerThread& w) { return w.Ended(); }),
                         m_retiring.end());
        return true;
    }
    case WM_FISHING_RUN_ENDED: {
        const auto how = static_cast<CycleEnd>(lp);
        const bool ours = m_run.WorkerRecorded() && runId == m_run.CurrentRunId();
        m_run.OnWorkerEnded(runId, how);
        m_retiring.erase(std::remove_if(m_retiring.begin(), m_retiring.end(),
                                        [](const WorkerThread& w) { return w.Ended(); }),
                         m_retiring.end());
        // A deaf run has ended (worker, audio stop, summary) before its message goes up, so a
        // player who is away finds it stopped, not casting on behind a box.
        if (ours && how == CycleEnd::Deaf) ShowDeafRunMessage();
        return true;
    }
    }
    return false;
}

void CBrimlowDlg::ShowDeafRunMessage() {
    const auto run = m_run.CurrentRun();
    wchar_t text[512];
    std::swprintf(text, 512, PanelTextOf(TXT_DEAF_RUN), run ? static_cast<int>(run->m_iQuietCasts) : 0);
    ShowMessage(text, MB_OK | MB_ICONWARNING);
}

// ------------------------------------------------------------------ the record of casts

void CBrimlowDlg::OnCastLogNote(bool live, LPARAM note) {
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
    SetItemText(IDC_STATUS, text);
}

void CBrimlowDlg::WriteCastLogAtClose() {
    if (!m_castLog || m_castLog->Waiting() == 0) return;
    m_castLog->Flush();
    const std::size_t left = m_castLog->Waiting();
    if (left == 0) return;
    // Said once, with the count and the file, so the player knows which casts the record lacks.
    wchar_t count[160];
    std::swprintf(count, 160, PanelTextOf(TXT_LOG_LOST_AT_CLOSE), static_cast<int>(left));
    const std::wstring text = std::wstring(count) + L"\n" + m_castLog->Path() + L"\n" + PanelTextOf(TXT_LOG_LOST_AT_CLOSE_END);
    // The panel's window is gone by now; its font (for the Chinese glyphs) is not yet.
    FontedMessageBox(nullptr, text.c_str(), L"Fenwater", MB_OK | MB_ICONWARNING | MB_SETFOREGROUND);
}

// ------------------------------------------------------------------ the end

void CBrimlowDlg::OnPanelClosing() { m_run.OnPanelClosing(); }

void CBrimlowDlg::EndRunForExit() {
    m_bDestroying = true;
    m_run.OnPanelClosing();  // also when the window never got as far as WM_DESTROY
    // The workers read the panel's settings, the game window's handle and the engines' levels:
    // they must have returned before those go, however long their last step takes (a key sent
    // to a game that hangs gives up after its own time-out). The panel's window is gone, so
    // nobody waits on a visible panel, and a message a worker sends to it fails at once; the
    // pumping wait also answers any it sends to other windows of this thread.
    for (const WorkerThread& w : m_retiring) w.WaitForExitPumping(INFINITE);
    m_retiring.clear();
    // The runs are over: what still waits of their record is written now, or named.
    WriteCastLogAtClose();
}
