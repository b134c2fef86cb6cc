// Tuning without a run: "试听" shows the recording levels live, "自动门限" proposes a bite
// threshold from a few seconds of background sound, "取色" takes the bobber's colour from one
// click, and while "测试鱼漂" is ticked between runs the mask frame follows the game picture.
// Everything here runs on the user-interface thread and never waits for the worker.
#include "app/panel_win.h"

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "common/panel_texts.h"
#include "fishing/input_win.h"
#include "vision/bobber_finder.h"
#include "vision/colour_pick.h"
#include "vision/preview_win.h"

namespace {

// The player's texts of this file are in common/panel_texts.cpp (TXT_LISTEN_PEAK ...).
namespace text {
constexpr const wchar_t* kPickWindowClass = L"FenwaterPickColour";
}  // namespace text

constexpr UINT_PTR kLiveMaskTimer = 0x7113;
constexpr UINT kLiveMaskPeriodMs = 100;  // about ten pictures a second

// The capture of the current game picture for the previews: the set's rectangle, its picture
// source (the window, or the screen at its place, as the last "初始化" chose: a game that only
// the screen shows gives a black window picture) and the current margins. Reuses `images` when
// it still fits. False when the window moved, closed or the margins no longer fit the last
// "初始化".
bool CapturePreview(const std::shared_ptr<CaptureSet>& current, std::shared_ptr<CaptureSet>& images,
                    HWND game, const FishingSettings& s) {
    if (!current) return false;
    const CaptureArea area =
        ComputeCaptureArea(current->m_rcGame, s.m_iCropL, s.m_iCropT, s.m_iCropR, s.m_iCropB);
    if (!MarginsValid(current->m_rcGame, s.m_iCropL, s.m_iCropT, s.m_iCropR, s.m_iCropB)) return false;
    if (!images || images->m_rcGame != current->m_rcGame || images->m_source != current->m_source ||
        images->m_pImgAfterCast.cols != area.width || images->m_pImgAfterCast.rows != area.height)
        images = std::make_shared<CaptureSet>(current->m_rcGame, area.width, area.height, current->m_source);
    static const BobberBox kNoBox;
    return CaptureGameWindow(*images, game, CaptureKind::AfterCast, s, kNoBox) == CaptureStatus::Ok;
}

void DrawMaskOf(HWND dialog, const cv::Mat& picture, const FishingSettings& s) {
    cv::Mat copy = picture.clone();
    const cv::Mat mask = BuildColourMask(copy, 1, s);  // as the bobber search sees the picture
    if (!mask.empty()) DrawImageToControl(GetDlgItem(dialog, IDC_PREVIEW_TEST), mask);
}

}  // namespace

// ------------------------------------------------------------------ the recording

void CBrimlowDlg::ShowTuningLevels(int32_t left, int32_t right) {
    m_iLeftLevel = left;
    m_iRightLevel = right;
    wchar_t t[16];
    m_bWritingLevels = true;
    std::swprintf(t, 16, L"%d", static_cast<int>(left));
    if (GetItemText(IDC_LEFT_LEVEL) != t) SetItemText(IDC_LEFT_LEVEL, t);
    std::swprintf(t, 16, L"%d", static_cast<int>(right));
    if (GetItemText(IDC_RIGHT_LEVEL) != t) SetItemText(IDC_RIGHT_LEVEL, t);
    m_bWritingLevels = false;
}

// "试听" and "自动门限" hold the recording through its owner, as a run does: a box unticked and
// ticked again while the device still closes is opened again once it has closed, and a device
// that fails or goes away unticks the box (the owner reports it as the end of the recording).
void CBrimlowDlg::OnListenClicked() {
    const bool on = IsItemChecked(IDC_LISTEN);
    if (on == m_recordingOwner.Holds(kHolderListen)) return;
    if (!on) {
        m_recordingOwner.Release(kHolderListen);
        return;
    }
    m_peakHold.Clear();
    m_recordingOwner.Acquire(kHolderListen);
}

void CBrimlowDlg::OnAutoThreshold() {
    if (m_recordingOwner.Holds(kHolderMeasure)) return;
    m_meter = BackgroundMeter();
    EnableItem(IDC_AUTO_THRESHOLD, false);
    ShowTuningStatus(TXT_MEASURING);
    m_recordingOwner.Acquire(kHolderMeasure);
}

void CBrimlowDlg::OnTuningLevels() {
    // The engine has just published the levels of the block that came back.
    const uint32_t now = GetTickCount();
    const int32_t left = m_recording->LeftLevel(), right = m_recording->RightLevel();
    const int32_t level = left > right ? left : right;
    m_peakHold.Add(now, level);
    wchar_t t[64];
    if (m_recordingOwner.Holds(kHolderMeasure)) {
        m_meter.Add(now, level);
        if (m_meter.Done(now)) {
            EnableItem(IDC_AUTO_THRESHOLD, true);
            if (m_meter.updates() < kBackgroundMinUpdates) {
                ShowTuningStatus(TXT_NOTHING_HEARD);
            } else {
                const int32_t threshold = ProposeThreshold(m_meter.peak());
                std::swprintf(t, 64, L"%d", static_cast<int>(threshold));
                SetItemText(IDC_THRESHOLD, t);  // a text change: the exchange takes it in
                ShowTuningStatus(TXT_PROPOSED, {static_cast<int>(m_meter.peak()), static_cast<int>(threshold)});
            }
            m_recordingOwner.Release(kHolderMeasure);
            return;
        }
    }
    // While a run holds the recording its bite check shows the levels.
    if (m_recordingOwner.Holds(kHolderListen) && !m_run.WorkerRecorded()) {
        ShowTuningLevels(left, right);
        ShowTuningStatus(TXT_LISTEN_PEAK, {static_cast<int>(m_peakHold.Peak(now))});
    }
}

void CBrimlowDlg::OnTuningRecordingEnded(const RecordingEnding& e) {
    if (!(e.held & (kHolderListen | kHolderMeasure))) return;
    // A holder that is no longer the owner's has lost its recording (a failure, or a close it
    // did not ask for); one that holds again waits for the reopen.
    if (!m_recordingOwner.Holds(kHolderListen) && IsItemChecked(IDC_LISTEN)) SetItemChecked(IDC_LISTEN, false);
    if (!m_recordingOwner.Holds(kHolderMeasure) && !IsWindowEnabled(Item(IDC_AUTO_THRESHOLD))) {
        EnableItem(IDC_AUTO_THRESHOLD, true);
        ShowTuningStatus(TXT_MEASURE_CANCELLED);
    }
    // A run's close shows its "-1" itself.
    if (!(e.held & kHolderRun) && m_recordingOwner.Holders() == 0) ShowTuningLevels(-1, -1);
}

// ------------------------------------------------------------------ the status line

std::wstring CBrimlowDlg::FormatTuningStatus() const {
    const wchar_t* format = PanelTextOf(m_tuningStatus.key);
    if (!format) return std::wstring();
    const int* a = m_tuningStatus.args;
    wchar_t t[160];
    // Every format takes its numbers in the same order in both languages; unused ones are ignored.
    std::swprintf(t, 160, format, a[0], a[1], a[2], a[3], a[4], a[5]);
    return t;
}

void CBrimlowDlg::ShowTuningStatus(int key, std::initializer_list<int> args) {
    m_tuningStatus.key = key;
    std::fill(std::begin(m_tuningStatus.args), std::end(m_tuningStatus.args), 0);
    std::copy_n(args.begin(), std::min<size_t>(args.size(), 6), m_tuningStatus.args);
    m_tuningStatus.shown = FormatTuningStatus();
    // The listen text comes with every block of sound: written only when it changes.
    if (GetItemText(IDC_STATUS) != m_tuningStatus.shown) SetItemText(IDC_STATUS, m_tuningStatus.shown.c_str());
}

void CBrimlowDlg::RetextTuning() {
    // Only while the status line still shows the tuning's text: a run or a message may have
    // written it since.
    if (m_tuningStatus.key && GetItemText(IDC_STATUS) == m_tuningStatus.shown) {
        m_tuningStatus.shown = FormatTuningStatus();
        SetItemText(IDC_STATUS, m_tuningStatus.shown.c_str());
    }
    if (m_hPickWnd) SetWindowTextW(m_hPickWnd, PanelTextOf(IDC_PICK_COLOUR));
}

// ------------------------------------------------------------------ the live mask

void CBrimlowDlg::StartTuning() { SetTimer(m_hWnd, kLiveMaskTimer, kLiveMaskPeriodMs, nullptr); }

bool CBrimlowDlg::OnTuningTimer(UINT_PTR id) {
    if (id != kLiveMaskTimer) return false;
    // During a run the bobber search shows its own mask; the overlay shows a still picture.
    if (!m_bTestFloat || m_run.WorkerRecorded() || m_hPickWnd) return true;
    if (!CapturePreview(m_capture.CurrentImages(), m_previewImages, ToHwnd(m_hGameWnd), *this)) return true;
    DrawMaskOf(m_hWnd, m_previewImages->m_pImgAfterCast, *this);
    return true;
}

// ------------------------------------------------------------------ "取色"

void CBrimlowDlg::OnPickColour() {
    // Its picture lies topmost over the game where a run clicks: a loot click would land on it.
    if (m_run.WorkerRecorded()) {
        ShowTuningStatus(TXT_PICK_DURING_RUN);
        return;
    }
    if (m_hPickWnd) {  // already open: bring it back to the front
        SetForegroundWindow(m_hPickWnd);
        return;
    }
    const auto current = m_capture.CurrentImages();
    if (!current) {
        ShowMessage(PanelTextOf(TXT_PICK_NEEDS_INIT), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const HWND game = ToHwnd(m_hGameWnd);
    std::shared_ptr<CaptureSet> shot;
    if (!CapturePreview(current, shot, game, *this)) {
        ShowMessage(PanelTextOf(TXT_PICK_WINDOW_GONE), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_pickPicture = shot->m_pImgAfterCast.clone();

    static bool registered = false;
    const HINSTANCE inst = GetModuleHandleW(nullptr);
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &CBrimlowDlg::PickWndProc;
        wc.hInstance = inst;
        wc.hCursor = LoadCursorW(nullptr, IDC_CROSS);
        wc.lpszClassName = text::kPickWindowClass;
        registered = RegisterClassW(&wc) != 0;
    }
    // Exactly over the capture area of the game window, showing the picture just taken there: the
    // player clicks the bobber where it is, and the click reaches neither the game nor a cast.
    const GameRect& g = current->m_rcGame;
    m_hPickWnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, text::kPickWindowClass, PanelTextOf(IDC_PICK_COLOUR),
                                 WS_POPUP, g.left + m_iCropL, g.top + m_iCropT, m_pickPicture.cols,
                                 m_pickPicture.rows, m_hWnd, nullptr, inst, this);
    if (!m_hPickWnd) return;
    ShowWindow(m_hPickWnd, SW_SHOW);
    SetForegroundWindow(m_hPickWnd);
    SetFocus(m_hPickWnd);
    ShowTuningStatus(TXT_PICK_CLICK);
}

void CBrimlowDlg::ClosePickWindow() {
    if (!m_hPickWnd) return;
    const HWND w = m_hPickWnd;
    m_hPickWnd = nullptr;
    DestroyWindow(w);
}

void CBrimlowDlg::OnPickAt(POINT client) {
    const PickResult r = PickColourAt(m_pickPicture, cv::Point(client.x, client.y));
    if (!r.ok) {
        ShowTuningStatus(TXT_PICK_NOTHING);
        return;
    }
    ClosePickWindow();
    const ColourBounds& b = r.bounds;
    struct { int id; SharedInt FishingSettings::*member; int value; } const set[] = {
        {IDC_SLIDER_COLOR_L, &FishingSettings::m_iColorL, b.hueL},
        {IDC_SLIDER_COLOR_H, &FishingSettings::m_iColorH, b.hueH},
        {IDC_SLIDER_SL, &FishingSettings::m_iSL, b.satL},
        {IDC_SLIDER_SH, &FishingSettings::m_iSH, b.satH},
        {IDC_SLIDER_VL, &FishingSettings::m_iVL, b.valL},
        {IDC_SLIDER_VH, &FishingSettings::m_iVH, b.valH},
    };
    for (const auto& s : set) {
        this->*s.member = s.value;
        SetSliderPos(s.id, s.value);
    }
    ShowTuningStatus(TXT_PICK_DONE, {b.hueL, b.hueH, b.satL, b.satH, b.valL, b.valH});
    SetForegroundWindow(m_hWnd);
    // At once the mask of the picture the player clicked in; "测试鱼漂" keeps it live.
    DrawMaskOf(m_hWnd, m_pickPicture, *this);
}

LRESULT CALLBACK CBrimlowDlg::PickWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<CBrimlowDlg*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (self && !self->m_pickPicture.empty()) {
            const cv::Mat& p = self->m_pickPicture;
            BitmapInfo256 info{};
            FillBitmapInfo(info.get(), 32, p.cols, p.rows);
            SetDIBitsToDevice(dc, 0, 0, p.cols, p.rows, 0, 0, 0, p.rows, p.data, info.get(), DIB_RGB_COLORS);
            // A frame around the area, so the player sees where a click counts.
            RECT rc;
            GetClientRect(hwnd, &rc);
            HBRUSH frame = CreateSolidBrush(RGB(255, 220, 0));
            FrameRect(dc, &rc, frame);
            DeleteObject(frame);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        if (self) self->OnPickAt(POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))});
        return 0;
    case WM_RBUTTONDOWN:
    case WM_KEYDOWN:
        if (msg == WM_KEYDOWN && wp != VK_ESCAPE) break;
        if (self) {
            self->ClosePickWindow();
            self->ShowTuningStatus(TXT_PICK_CANCELLED);
        }
        return 0;
    case WM_DESTROY:
        if (self && self->m_hPickWnd == hwnd) self->m_hPickWnd = nullptr;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}
