#pragma once
// CAudioPlayRec: the recording engine as a small child window of the control panel. It owns one
// wave-in device, keeps five blocks cycling on it while recording and publishes the peak input
// levels after every block. The device reports to this window (CALLBACK_WINDOW) and the window's
// own procedure handles the reports, so message boxes and move loops, which dispatch messages
// but never call into the application's loop, cannot hold them up.
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "common/shared_value.h"

class AudioCaptureCore;

class CAudioPlayRec {
public:
    // Called on the engine window's thread after each handled device notification, with its code
    // (MM_WIM_OPEN, MM_WIM_DATA, MM_WIM_CLOSE) and the owner given to CreateAudioWnd.
    using NotifyFn = void (*)(UINT message, void* owner);

    CAudioPlayRec();
    ~CAudioPlayRec();
    CAudioPlayRec(const CAudioPlayRec&) = delete;
    CAudioPlayRec& operator=(const CAudioPlayRec&) = delete;

    // Once, on the user-interface thread. deviceId is a wave-in index or WAVE_MAPPER; placement
    // is in the parent's client coordinates (null: the window stays hidden). Messages "Error audio
    // device" or "Create window failed" on failure.
    bool CreateAudioWnd(UINT deviceId, HWND parent, const RECT* placement, NotifyFn notify, void* owner);
    // Ends a recording in progress, releases the blocks and records from deviceId next time.
    void SetDevice(UINT deviceId);
    // Opens the device and starts recording (true also when already recording). On the window's
    // thread. "Class status error" while a stop is still closing the device.
    bool StartRecord();
    // The same, but the words of a refused start are handed back in `failure`, and those of a
    // start that succeeded with warnings in `warnings` (when given; else they are reported as
    // any other), instead of being shown: the owner says them once the state is settled.
    bool StartRecord(std::string* failure, std::string* warnings = nullptr);
    // Where the engine's words of a failed step go (on the window's thread, once the step has
    // finished): to `fn` when set, in a message box of the engine's own otherwise.
    using ReportFn = void (*)(const std::string& words, void* owner);
    void SetReportSink(ReportFn fn, void* owner);
    // Asks for the end of the recording and returns at once; the device closes within a second on
    // the window's thread, and the owner then receives MM_WIM_CLOSE. Callable from any thread.
    void Stop();

    HWND GetSafeHwnd() const { return m_hWnd; }
    // Unopened 0, Ready 1, Recording 2, Stopping 3.
    int GetState() const;

private:
    struct Impl;
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    std::unique_ptr<Impl> m_impl;
    std::atomic<HWND> m_hWnd{nullptr};  // read by Stop on any thread
    DWORD m_dwWndThread = 0;

public:
    // Peak absolute sample of the latest block (0..32768), left and right always equal with the
    // mono capture. Readable from any thread; they keep their values after a recording ends.
    const SharedInt& m_nLeftLevel;
    const SharedInt& m_nRightLevel;
};
