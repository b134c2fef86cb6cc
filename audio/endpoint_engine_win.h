#pragma once
// Recording from a Core Audio endpoint in shared mode: a recording endpoint, or a playback
// endpoint in loopback (what the PC plays through it). A capture thread polls the endpoint every
// few milliseconds and publishes the peak of the most recent ~93 ms (audio/endpoint_levels.h);
// a message-only window on the owner's thread takes the thread's reports (opened, failed to open,
// lost, ended) and tells the owner in the common words of audio/recording_engine_win.h.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/device_list.h"
#include "audio/recording_engine_win.h"

// The active endpoints as list entries: first one loopback entry per playback endpoint on which
// loopback capture really opens (probed; Wine 8 refuses it), then one entry per recording endpoint.
// Runs its COM work on a thread of its own, so the caller's COM state is left alone.
std::vector<AudioDeviceEntry> ListEndpointEntries();

class CEndpointRecorder final : public IRecordingEngine {
public:
    CEndpointRecorder();
    ~CEndpointRecorder() override;
    CEndpointRecorder(const CEndpointRecorder&) = delete;
    CEndpointRecorder& operator=(const CEndpointRecorder&) = delete;

    // Once, on the owner's thread: the window that receives the capture thread's reports, which
    // go on to `notify` (may be null).
    bool Create(HWND parent, RecordingEventFn notify, void* owner);
    // The endpoint of the next recording (its id from ListEndpointEntries).
    void SetEndpoint(const std::wstring& endpointId, bool loopback);

    // The device is opened on the capture thread, never on the owner's: its result comes as
    // Opened or OpenFailed. Recording from the moment it is asked for until the end comes.
    void Open() override;
    void Stop() override;
    EngineState GetState() const override;
    const SharedInt& LeftLevel() const override;
    const SharedInt& RightLevel() const override;

    // Level publications so far (for measurements).
    int32_t Publications() const;

private:
    struct Shared;
    struct EndInfo;
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static DWORD WINAPI ThreadProc(void* param);
    void OnEnded(EndInfo* info);
    void Report(RecordingEvent e, const std::string& detail = std::string());

    std::shared_ptr<Shared> m_shared;  // also held by a running capture thread
    HWND m_hWnd = nullptr;
    HWND m_hParent = nullptr;
    DWORD m_dwWndThread = 0;
    RecordingEventFn m_notify = nullptr;
    void* m_owner = nullptr;
    HANDLE m_hThread = nullptr;
    std::wstring m_endpointId;
    bool m_bLoopback = false;
};
