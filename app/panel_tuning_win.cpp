// Tuning without a run: "试听", "自动门限", "取色" and the live mask of "测试鱼漂".
#include "app/panel_tuning_win.h"

#include "app/panel_audio_win.h"
#include "app/panel_run_win.h"
#include "common/resource.h"
#include "common/window_object_win.h"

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

void PanelTuning::ShowLevels(int32_t left, int32_t right) {
    c_.ShowLevel(IDC_LEFT_LEVEL, left);
    c_.ShowLevel(IDC_RIGHT_LEVEL, right);
}

// "试听" and "自动门限" hold the recording through its owner, as a run does: a box unticked and
// ticked again while the device still closes is opened again once it has closed, and a device
// that fails or goes away unticks the box (the owner reports it as the end of the recording).
void PanelTuning::OnListenClicked() {
    RecordingOwner& recording = audio_.Owner();
    const bool on = c_.IsItemChecked(IDC_LISTEN);
    if (on == recording.Holds(kHolderListen)) return;
    if (!on) {
        recording.Release(kHolderListen);
        return;
    }
    peakHold_.Clear();
    recording.Acquire(kHolderListen);
}

void PanelTuning::OnAutoThreshold() {
    RecordingOwner& recording = audio_.Owner();
    if (recording.Holds(kHolderMeasure)) return;
    meter_ = BackgroundMeter();
    measuring_ = true;
    c_.EnableItem(IDC_AUTO_THRESHOLD, false);
    ShowStatus(TXT_MEASURING);
    recording.Acquire(kHolderMeasure);
}

void PanelTuning::OnLevels() {
    // The engine has just published the levels of the block that came back.
    RecordingOwner& recording = audio_.Owner();
    const uint32_t now = GetTickCount();
    const int32_t left = audio_.Engine().LeftLevel(), right = audio_.Engine().RightLevel();
    const int32_t level = left > right ? left : right;
    peakHold_.Add(now, level);
    wchar_t t[64];
    if (recording.Holds(kHolderMeasure)) {
        meter_.Add(now, level);
        if (meter_.Done(now)) {
            measuring_ = false;
            c_.EnableItem(IDC_AUTO_THRESHOLD, true);
            if (meter_.updates() < kBackgroundMinUpdates) {
                ShowStatus(TXT_NOTHING_HEARD);
            } else {
                const int32_t threshold = ProposeThreshold(meter_.peak());
                std::swprintf(t, 64, L"%d", static_cast<int>(threshold));
                c_.SetItemText(IDC_THRESHOLD, t);  // a text change: the exchange takes it in
                ShowStatus(TXT_PROPOSED, {static_cast<int>(meter_.peak()), static_cast<int>(threshold)});
            }
            recording.Release(kHolderMeasure);
            return;
        }
    }
    // While a run holds the recording its bite check shows the levels.
    if (recording.Holds(kHolderListen) && !run_.WorkerRecorded()) {
        ShowLevels(left, right);
        ShowStatus(TXT_LISTEN_PEAK, {static_cast<int>(peakHold_.Peak(now))});
    }
}

void PanelTuning::OnRecordingEnded(const RecordingEnding& e) {
    if (!(e.held & (kHolderListen | kHolderMeasure))) return;
    const RecordingOwner& recording = audio_.Owner();
    // A holder that is no longer the owner's has lost its recording (a failure, or a close it
    // did not ask for); one that holds again waits for the reopen.
    if (!recording.Holds(kHolderListen) && c_.IsItemChecked(IDC_LISTEN)) c_.SetItemChecked(IDC_LISTEN, false);
    if (!recording.Holds(kHolderMeasure) && measuring_) {
        measuring_ = false;
        c_.EnableItem(IDC_AUTO_THRESHOLD, true);
        ShowStatus(TXT_MEASURE_CANCELLED);
    }
    // A run's close shows its "-1" itself.
    if (!(e.held & kHolderRun) && recording.Holders() == 0) ShowLevels(-1, -1);
}

// ------------------------------------------------------------------ the status line

std::wstring PanelTuning::FormatStatus() const {
    const wchar_t* format = PanelTextOf(status_.key);
    if (!format) return std::wstring();
    const int* a = status_.args;
    wchar_t t[160];
    // Every format takes its numbers in the same order in both languages; unused ones are ignored.
    std::swprintf(t, 160, format, a[0], a[1], a[2], a[3], a[4], a[5]);
    return t;
}

void PanelTuning::ShowStatus(int key, std::initializer_list<int> args) {
    status_.key = key;
    std::fill(std::begin(status_.args), std::end(status_.args), 0);
    std::copy_n(args.begin(), std::min<size_t>(args.size(), 6), status_.args);
    status_.shown = FormatStatus();
    // The listen text comes with every block of sound: written only when it changes.
    if (c_.GetItemText(IDC_STATUS) != status_.shown) c_.SetItemText(IDC_STATUS, status_.shown.c_str());
}

void PanelTuning::Retext() {
    // Only while the status line still shows the tuning's text: a run or a message may have
    // written it since.
    if (status_.key && c_.GetItemText(IDC_STATUS) == status_.shown) {
        status_.shown = FormatStatus();
        c_.SetItemText(IDC_STATUS, status_.shown.c_str());
    }
    if (pickWnd_) SetWindowTextW(pickWnd_, PanelTextOf(IDC_PICK_COLOUR));
}

// ------------------------------------------------------------------ the live mask

void PanelTuning::Start() { SetTimer(c_.Window(), kLiveMaskTimer, kLiveMaskPeriodMs, nullptr); }

bool PanelTuning::OnTimer(UINT_PTR id) {
    if (id != kLiveMaskTimer) return false;
    // During a run the bobber search shows its own mask; the overlay shows a still picture.
    if (!s_.m_bTestFloat || run_.WorkerRecorded() || pickWnd_) return true;
    if (!CapturePreview(run_.Images(), previewImages_, ToHwnd(gameWnd_), s_)) return true;
    DrawMaskOf(c_.Window(), previewImages_->m_pImgAfterCast, s_);
    return true;
}

// ------------------------------------------------------------------ "取色"

void PanelTuning::OnPickColour() {
    // Its picture lies topmost over the game where a run clicks: a loot click would land on it.
    if (run_.WorkerRecorded()) {
        ShowStatus(TXT_PICK_DURING_RUN);
        return;
    }
    if (pickWnd_) {  // already open: bring it back to the front
        SetForegroundWindow(pickWnd_);
        return;
    }
    const auto current = run_.Images();
    if (!current) {
        c_.ShowMessage(PanelTextOf(TXT_PICK_NEEDS_INIT), MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::shared_ptr<CaptureSet> shot;
    if (!CapturePreview(current, shot, ToHwnd(gameWnd_), s_)) {
        c_.ShowMessage(PanelTextOf(TXT_PICK_WINDOW_GONE), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    pickPicture_ = shot->m_pImgAfterCast.clone();
    if (!RegisterWindowClass(text::kPickWindowClass, &PanelTuning::PickWndProc, LoadCursorW(nullptr, IDC_CROSS)))
        return;
    // Exactly over the capture area of the game window, showing the picture just taken there: the
    // player clicks the bobber where it is, and the click reaches neither the game nor a cast.
    const GameRect& g = current->m_rcGame;
    pickWnd_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, text::kPickWindowClass, PanelTextOf(IDC_PICK_COLOUR),
                               WS_POPUP, g.left + s_.m_iCropL, g.top + s_.m_iCropT, pickPicture_.cols,
                               pickPicture_.rows, c_.Window(), nullptr, GetModuleHandleW(nullptr), this);
    if (!pickWnd_) return;
    ShowWindow(pickWnd_, SW_SHOW);
    SetForegroundWindow(pickWnd_);
    SetFocus(pickWnd_);
    ShowStatus(TXT_PICK_CLICK);
}

void PanelTuning::ClosePickWindow() {
    if (!pickWnd_) return;
    const HWND w = pickWnd_;
    pickWnd_ = nullptr;
    DestroyWindow(w);
}

void PanelTuning::OnPickAt(POINT client) {
    const PickResult r = PickColourAt(pickPicture_, cv::Point(client.x, client.y));
    if (!r.ok) {
        ShowStatus(TXT_PICK_NOTHING);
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
    for (const auto& v : set) {
        s_.*v.member = v.value;
        c_.SetSliderPos(v.id, v.value);
    }
    ShowStatus(TXT_PICK_DONE, {b.hueL, b.hueH, b.satL, b.satH, b.valL, b.valH});
    SetForegroundWindow(c_.Window());
    // At once the mask of the picture the player clicked in; "测试鱼漂" keeps it live.
    DrawMaskOf(c_.Window(), pickPicture_, s_);
}

LRESULT CALLBACK PanelTuning::PickWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = WindowObject<PanelTuning>(hwnd, msg, lp);
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (self && !self->pickPicture_.empty()) {
            const cv::Mat& p = self->pickPicture_;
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
            self->ShowStatus(TXT_PICK_CANCELLED);
        }
        return 0;
    case WM_DESTROY:
        if (self && self->pickWnd_ == hwnd) self->pickWnd_ = nullptr;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}
