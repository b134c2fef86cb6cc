#pragma once
// The recording engine's logic, free of any platform header: the state machine, the ring of
// blocks on the device, the level computation and the close rules. The Win32 window that owns
// the real wave-in device (audio_engine_win.h) forwards every call and device notification here;
// the tests drive the same logic with a fake device.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "common/shared_value.h"

// Device index meaning "the system's default recording device" (all bits set).
constexpr uint32_t kWaveMapper = 0xFFFFFFFFu;

// Notification codes of the wave-in service, passed on to the owner unchanged.
constexpr uint32_t kMmWimOpen = 0x3BE;
constexpr uint32_t kMmWimClose = 0x3BF;
constexpr uint32_t kMmWimData = 0x3C0;

// The capture format: PCM mono, 22050 samples per second, 16 bits.
struct CaptureFormat {
    uint16_t formatTag = 1;  // PCM
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint32_t avgBytesPerSec = 44100;
    uint16_t blockAlign = 2;
    uint16_t bitsPerSample = 16;
};

// One call per wave-in service function. Results are the service's error codes (0 = success).
// Blocks are named by index; the implementation keeps header i pointing at block i.
class IWaveInDevice {
public:
    virtual ~IWaveInDevice() = default;
    virtual uint32_t NumInputDevices() = 0;
    virtual uint32_t Open(uint32_t deviceId, const CaptureFormat& format) = 0;
    virtual bool IsOpen() const = 0;
    virtual uint32_t Start() = 0;
    virtual uint32_t Reset() = 0;
    // Forgets the handle whatever the result.
    virtual uint32_t Close() = 0;
    // Makes `count` cleared headers; FreeHeaders drops them (the device must not hold any).
    virtual void AllocHeaders(uint16_t count) = 0;
    virtual void FreeHeaders() = 0;
    // Clears header i and points it at `data`, `length` bytes.
    virtual void InitHeader(int i, uint8_t* data, uint32_t length) = 0;
    virtual uint32_t Prepare(int i) = 0;
    virtual uint32_t Unprepare(int i) = 0;
    virtual uint32_t Add(int i) = 0;
    virtual uint32_t BytesRecorded(int i) const = 0;
    // The service's text for an error code (UTF-8), at most 99 characters.
    virtual std::string ErrorText(uint32_t code) = 0;
};

// What the engine needs from its window: the one-second close timer, a short wait and a message box.
class IEngineHost {
public:
    virtual ~IEngineHost() = default;
    virtual void StartCloseTimer(uint32_t ms) = 0;
    virtual void KillCloseTimer() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
    virtual void ShowMessage(const std::string& utf8) = 0;
    // Tells the owner that a device notification (kMmWim*) has been handled.
    virtual void NotifyOwner(uint32_t message) = 0;
};

// "WAVEIN:%x:%s %s" with the code in lower-case hex, the service's text and what failed.
std::string FormatWaveError(uint32_t code, const std::string& systemText, const char* what);

// Peak absolute sample of samples 1..s-1 of `bytes` bytes of 16-bit little-endian PCM
// (0 when s <= 1). Sample 0 is skipped; -32768 gives 32768.
int32_t PeakLevel(const uint8_t* data, uint32_t bytes);

// The state of a recording engine, whichever engine it is (the wave-in engine here, the endpoint
// engine in audio/endpoint_engine_win.h): the one word for it everywhere.
enum class EngineState : int32_t { Unopened = 0, Ready = 1, Recording = 2, Stopping = 3 };

// True when CreateAudioWnd may use this device index.
bool IsUsableDeviceId(uint32_t deviceId, uint32_t numInputDevices);

class AudioCaptureCore {
public:
    static constexpr uint32_t kBufSize = 4096;       // bytes per block: 2048 samples, 92.9 ms
    static constexpr uint32_t kCloseTimerMs = 1000;  // longest wait from Stop to the close
    static constexpr uint32_t kResetSettleMs = 10;   // pause between reset and close

    AudioCaptureCore(IWaveInDevice& device, IEngineHost& host) : dev_(device), host_(host) {}
    ~AudioCaptureCore();
    AudioCaptureCore(const AudioCaptureCore&) = delete;
    AudioCaptureCore& operator=(const AudioCaptureCore&) = delete;

    // Read by any thread, written only by the thread that owns the engine window.
    SharedInt m_nLeftLevel{0};
    SharedInt m_nRightLevel{0};
    SharedInt m_nState{int32_t(EngineState::Unopened)};  // an EngineState
    EngineState State() const { return static_cast<EngineState>(m_nState.get()); }
    // Counts successful starts; a stop asked for by another thread names the recording it meant.
    SharedInt m_nSession{0};

    // ---- the owner thread's operations
    // Ends a recording in progress, releases the blocks and stores the index.
    void SetDevice(uint32_t deviceId);
    // SetDevice, then checks the index; false after "Error audio device".
    bool Create(uint32_t deviceId);
    // The engine window exists: Ready.
    void Created();
    // The window could not be made: "Create window failed" (state stays Unopened).
    void ReportCreateWindowFailed();
    bool StartRecord();
    void Stop();
    // A stop asked for by another thread while `session` was recording.
    void StopSession(int32_t session);
    // Before the engine window goes: closes a device that is still open, releases everything and
    // returns to Unopened.
    void Shutdown();

    // ---- device notifications and the timer; the owner is told after each notification.
    void OnWaveOpen() { host_.NotifyOwner(kMmWimOpen); }
    // `block` is the index of the returned header, or -1 when it is none of ours (a stale one).
    void OnWaveInData(int block);
    void OnWaveClose();
    void OnCloseTimer();

    // ---- for tests and diagnostics
    uint32_t DeviceId() const { return deviceId_; }
    int32_t QueuedBuffers() const { return queued_; }
    uint16_t BufCount() const { return bufCount_; }
    int32_t PendingCloses() const { return pendingCloses_; }
    const CaptureFormat& Format() const { return format_; }

private:
    void SetState(EngineState s) { m_nState = static_cast<int32_t>(s); }
    void QueueBuffer(int i);
    void CloseRecord();
    void ForceClose();
    void FinishClose();
    void AllocBuffers();
    void FreeBuffers();
    void ComputeLevels(uint32_t bytesPerChannel);
    void ReportWaveError(const char* what, uint32_t code);
    void Report(std::string text) { pending_.push_back(std::move(text)); }
    // Shows the messages, then tells the owner of a close that no notification will announce.
    void Finish();

    IWaveInDevice& dev_;
    IEngineHost& host_;
    uint32_t deviceId_ = kWaveMapper;
    CaptureFormat format_;
    int32_t queued_ = 0;
    // Closes issued whose close notification has not come yet. The device's notifications arrive
    // in order, so while one is outstanding every returned buffer belongs to a closed device.
    int32_t pendingCloses_ = 0;
    uint16_t bufCount_ = 0;
    std::unique_ptr<uint8_t[]> blocks_;  // bufCount_ blocks of kBufSize bytes
    std::unique_ptr<uint8_t[]> left_;    // channel copies of the latest buffer
    std::unique_ptr<uint8_t[]> right_;
    // Messages are shown once an operation has finished, so a message box's own message loop
    // (which dispatches further device notifications to us) never sees a half-done step.
    std::deque<std::string> pending_;
    bool closedWithoutNotice_ = false;
};
