// Run control of the panel: "初始化", "开始钓鱼", "结束钓鱼", the crop margins, the audio close
// notification, the worker's messages and the end of a run when the panel closes. The rules
// live in RunControl (fishing/run_control.h); this file is the panel's side of it.
#include "app/panel_win.h"

#include <algorithm>
#include <cwchar>

#include "fishing/cycle_host_win.h"
#include "fishing/input_win.h"

namespace {
// Longest wait at the panel's destruction for stopped workers to return. A worker notices a
// stop within one pause step; only a game that hangs in a key message holds it (1 s at most).
constexpr DWORD kExitWaitMs = 3000;
}  // namespace

// ------------------------------------------------------------------ the port

uint32_t CBrimlowDlg::RunPort::TickCount() { return GetTickCount(); }

void CBrimlowDlg::RunPort::EnableControl(int id, bool enable) { dlg_.EnableItem(id, enable); }

void CBrimlowDlg::RunPort::SetControlText(int id, const std::wstring& text) {
    dlg_.SetItemText(id, text.c_str());
}

void CBrimlowDlg::RunPort::StopAudio() { dlg_.m_audio.Stop(); }

void CBrimlowDlg::RunPort::StartRecord() { dlg_.m_audio.StartRecord(); }

bool CBrimlowDlg::RunPort::InitializeCapture() {
    const InitResult r = dlg_.m_capture.InitializeCapture(ToHwnd(dlg_.m_hGameWnd));
    if (r.status == InitStatus::NoWindow) {
        dlg_.ShowMessage(r.message.c_str(), MB_OK);
        return false;
    }
    // The window was resized: its size in the status line and the new bottom margin in 1014,
    // also when the window then turns out too small for the margins.
    dlg_.SetItemText(IDC_STATUS, r.statusText.c_str());
    dlg_.UpdateDataToControls();
    if (!r.ok()) {
        dlg_.ShowMessage(r.message.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (const auto images = dlg_.m_capture.CurrentImages()) {
        const ::GameRect& g = images->m_rcGame;
        dlg_.m_rcGame = RECT{g.left, g.top, g.right, g.bottom};
    }
    return true;
}

CycleRect CBrimlowDlg::RunPort::GameRect() {
    const RECT& r = dlg_.m_rcGame;
    return CycleRect{r.left, r.top, r.right, r.bottom};
}

bool CBrimlowDlg::RunPort::ExchangeFromControls() { return dlg_.UpdateDataFromControls(); }

void CBrimlowDlg::RunPort::ExchangeToControls() { dlg_.UpdateDataToControls(); }

bool CBrimlowDlg::RunPort::StartWorker(uint32_t runId, std::shared_ptr<FishingRunState> run) {
    if (dlg_.m_hFishThread) StopWorker();  // never two recorded workers

    CycleHostSetup setup;
    setup.panel = dlg_.m_hWnd;
    setup.runId = runId;
    setup.settings = &dlg_;
    setup.gameWnd = &dlg_.m_hGameWnd;
    setup.images = dlg_.m_capture.CurrentImages();
    setup.leftLevel = &dlg_.m_audio.m_nLeftLevel;
    setup.rightLevel = &dlg_.m_audio.m_nRightLevel;
    setup.screenW = dlg_.m_iScreenW;
    setup.screenH = dlg_.m_iScreenH;
    const HWND panel = dlg_.m_hWnd;

    WorkerThread worker = StartFishingWorker(
        [setup](const StopToken& stop) -> std::unique_ptr<ICycleHost> {
            return std::make_unique<CWin32CycleHost>(setup, stop);
        },
        dlg_, std::move(run),
        [panel, runId](CycleEnd how) { PostRunEnded(panel, runId, how); });
    if (!worker) return false;
    dlg_.m_dwFishThreadId = worker.ThreadId();
    dlg_.m_hFishThread = std::move(worker);
    dlg_.m_uLiveRunId = runId;
    return true;
}

void CBrimlowDlg::RunPort::StopWorker() {
    // From here on nothing of that run reaches the panel, even a text already on its way.
    dlg_.m_uLiveRunId = 0;
    dlg_.m_dwFishThreadId = 0;
    if (dlg_.m_hFishThread) {
        dlg_.m_hFishThread.RequestStop();
        dlg_.m_retiring.push_back(std::move(dlg_.m_hFishThread));
    }
    auto& r = dlg_.m_retiring;
    r.erase(std::remove_if(r.begin(), r.end(), [](const WorkerThread& w) { return w.Ended(); }), r.end());
}

// ------------------------------------------------------------------ commands

void CBrimlowDlg::OnInitialize() { m_run.OnInitialize(); }

void CBrimlowDlg::OnStart() { m_run.OnStart(); }

void CBrimlowDlg::OnStop() { m_run.OnStop(); }

void CBrimlowDlg::OnCropEdgeChanged(int id) { m_run.OnCropEdgeChanged(id); }

void CBrimlowDlg::OnAudioClosed(UINT message) { m_run.OnAudioClosed(message); }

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
            // Each rewrite of 1009 is a text change that runs the exchange (and so may show the
            // validation message), as every text change of 1009 does. Posted by the worker, so
            // a level of a run stopped meanwhile is dropped here.
            const CycleLevels levels = UnpackLevels(lp);
            const CycleLevels* l = &levels;
            wchar_t text[16];
            m_iLeftLevel = l->left;
            std::swprintf(text, 16, L"%d", static_cast<int>(l->left));
            SetItemText(IDC_LEFT_LEVEL, text);
            if (!live()) return true;
            m_iRightLevel = l->right;
            std::swprintf(text, 16, L"%d", static_cast<int>(l->right));
            SetItemText(IDC_RIGHT_LEVEL, text);
        }
        return true;
    case WM_FISHING_FINISH:
        // The worker's own ending, while it waits: the audio stop and the buttons of that
        // ending happen now, and only if the run is still the panel's.
        if (live()) m_run.OnWorkerEnded(runId, static_cast<CycleEnd>(lp));
        return true;
    case WM_FISHING_RUN_ENDED:
        m_run.OnWorkerEnded(runId, static_cast<CycleEnd>(lp));
        m_retiring.erase(std::remove_if(m_retiring.begin(), m_retiring.end(),
                                        [](const WorkerThread& w) { return w.Ended(); }),
                         m_retiring.end());
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ the end

void CBrimlowDlg::OnPanelClosing() { m_run.OnPanelClosing(); }

void CBrimlowDlg::EndRunForExit() {
    m_bDestroying = true;
    m_run.OnPanelClosing();  // also when the window never got as far as WM_DESTROY
    // The workers read the panel's settings: they must have returned before those go. A worker
    // blocked in a message to the panel is released by the pumping wait (the panel window is
    // gone by now, so such a message fails at once and the worker sees its stop).
    const DWORD start = GetTickCount();
    for (const WorkerThread& w : m_retiring) {
        const DWORD spent = GetTickCount() - start;
        w.WaitForExitPumping(spent >= kExitWaitMs ? 0 : kExitWaitMs - spent);
    }
    m_retiring.clear();
}
