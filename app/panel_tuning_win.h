#pragma once
// Tuning without a run: "试听" shows the recording levels live, "自动门限" proposes a bite
// threshold from a few seconds of background sound, "取色" takes the bobber's colour from one
// click, and while "测试鱼漂" is ticked between runs the mask frame follows the game picture.
// "试听" and "自动门限" hold the recording through its owner (kHolderListen, kHolderMeasure), as
// a run does. Everything here runs on the user-interface thread and never waits for the worker.
#include <windows.h>

#include <initializer_list>
#include <memory>
#include <string>

#include <opencv2/core.hpp>

#include "app/panel_controls_win.h"
#include "audio/level_watch.h"
#include "audio/recording_owner.h"
#include "common/settings.h"
#include "common/shared_value.h"
#include "fishing/game_list.h"  // SharedWindow
#include "vision/window_capture_win.h"

class PanelAudio;
class PanelRun;

class PanelTuning {
public:
    PanelTuning(ITuningControls& controls, FishingSettings& settings, const SharedWindow& gameWnd,
                const PanelRun& run, PanelAudio& audio)
        : c_(controls), s_(settings), gameWnd_(gameWnd), run_(run), audio_(audio) {}
    PanelTuning(const PanelTuning&) = delete;
    PanelTuning& operator=(const PanelTuning&) = delete;

    void Start();                // end of the start-up: the live-mask timer
    void OnListenClicked();      // 1120 clicked
    void OnAutoThreshold();      // 1121
    void OnPickColour();         // 1122
    bool OnTimer(UINT_PTR id);   // the live mask; false for a timer of someone else
    // New levels of a recording someone holds.
    void OnLevels();
    // A recording "试听" or "自动门限" held has ended (closed, failed or lost).
    void OnRecordingEnded(const RecordingEnding& e);
    void Retext();               // after a language switch
    // Its topmost picture would catch a run's loot clicks; also at the panel's close.
    void ClosePickWindow();

private:
    static constexpr uint32_t kListenPeakHoldMs = 3000;

    void ShowLevels(int32_t left, int32_t right);
    void OnPickAt(POINT client);  // a click in the overlay
    std::wstring FormatStatus() const;  // status_ in the current language
    void ShowStatus(int key, std::initializer_list<int> args = {});
    static LRESULT CALLBACK PickWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

    ITuningControls& c_;
    FishingSettings& s_;
    const SharedWindow& gameWnd_;
    const PanelRun& run_;
    PanelAudio& audio_;
    PeakHold peakHold_{kListenPeakHoldMs};
    BackgroundMeter meter_;
    bool measuring_ = false;  // "自动门限" listens; its button is off meanwhile
    std::shared_ptr<CaptureSet> previewImages_;  // the live mask's own pictures
    HWND pickWnd_ = nullptr;  // the "取色" overlay while it is open
    cv::Mat pickPicture_;     // what the overlay shows (BGRA, capture area)
    // The status line's last tuning text: its key and numbers, so a language switch can say it
    // again in the other language while it is still what the status line shows.
    struct Status {
        int key = 0;
        int args[6] = {};
        std::wstring shown;
    } status_;
};
