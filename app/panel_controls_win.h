#pragma once
// What each part of the control panel may do with the dialog's controls: one small face per
// part, all served by the dialog (CBrimlowDlg). A part reaches a control by its ID through
// these calls and nothing else of the dialog, so what it touches is written here.
#include <windows.h>

#include <cstdint>
#include <string>

// The run (PanelRun): the run buttons, the counters and the status line, the level boxes, the
// margins' data exchange, "试听" when a run takes its recording over, and messages.
class IRunControls {
public:
    virtual HWND Window() const = 0;
    virtual void EnableItem(int id, bool enable) = 0;
    virtual void SetItemText(int id, const wchar_t* text) = 0;
    virtual void SetItemChecked(int id, bool checked) = 0;
    // A level box written by the program: runs no handler, so it never reads the other edits.
    virtual void ShowLevel(int id, int32_t value) = 0;
    virtual int ShowMessage(const wchar_t* text, UINT type) = 0;
    // Shown by the panel's own message loop once the current handler has returned.
    virtual void ShowMessageLater(const std::wstring& text) = 0;
    // The panel's data exchange, with its notification lock-out.
    virtual bool ExchangeFromControls() = 0;
    virtual void ExchangeToControls() = 0;

protected:
    ~IRunControls() = default;
};

// The recording (PanelAudio): the device list, the engine's place, the status line, messages.
class IAudioControls {
public:
    virtual HWND Window() const = 0;
    virtual void SetItemText(int id, const wchar_t* text) = 0;
    virtual int ShowMessage(const wchar_t* text, UINT type) = 0;
    virtual void ShowMessageLater(const std::wstring& text) = 0;

protected:
    ~IAudioControls() = default;
};

// The tuning (PanelTuning): "试听", "自动门限", "取色", the colour sliders, the threshold, the
// level boxes, the status line and the mask frame.
class ITuningControls {
public:
    virtual HWND Window() const = 0;
    virtual void SetItemText(int id, const wchar_t* text) = 0;
    virtual std::wstring GetItemText(int id) const = 0;
    virtual void EnableItem(int id, bool enable) = 0;
    virtual bool IsItemChecked(int id) const = 0;
    virtual void SetItemChecked(int id, bool checked) = 0;
    virtual void SetSliderPos(int id, int pos) = 0;
    virtual void ShowLevel(int id, int32_t value) = 0;
    virtual int ShowMessage(const wchar_t* text, UINT type) = 0;

protected:
    ~ITuningControls() = default;
};
