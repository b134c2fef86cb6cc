#include "audio/audio_engine_win.h"

#include <mmsystem.h>

#include <string>

#include "audio/audio_engine.h"
#include "common/latency_marks_win.h"
#include "common/window_object_win.h"
#include "audio/audio_text_win.h"
#include "audio/wave_format_win.h"

namespace {

constexpr wchar_t kEngineClass[] = L"FenwaterAudioEngineWnd";
constexpr wchar_t kAppTitle[] = L"Fenwater";
constexpr UINT_PTR kCloseTimerId = 1;
// A stop asked for by another thread; wParam names the recording it was meant for.
constexpr UINT kMsgStopRequest = WM_APP + 0x3A0;

// Owns an open wave-in handle; a handle that is still open when it goes is reset and closed, so
// the device never writes into blocks that are about to be freed.
class WaveInHandle {
public:
    WaveInHandle() = default;
    ~WaveInHandle() { Drop(); }
    WaveInHandle(WaveInHandle&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    WaveInHandle& operator=(WaveInHandle&& o) noexcept {
        if (this != &o) { Drop(); h_ = o.h_; o.h_ = nullptr; }
        return *this;
    }
    WaveInHandle(const WaveInHandle&) = delete;
    WaveInHandle& operator=(const WaveInHandle&) = delete;

    HWAVEIN get() const { return h_; }
    HWAVEIN* out() { Drop(); return &h_; }
    HWAVEIN release() { HWAVEIN h = h_; h_ = nullptr; return h; }

private:
    void Drop() {
        if (h_) { waveInReset(h_); waveInClose(h_); h_ = nullptr; }
    }
    HWAVEIN h_ = nullptr;
};

// The wave-in service behind the engine's logic: one forwarding call per operation.
class WinWaveIn : public IWaveInDevice {
public:
    HWND target = nullptr;  // the engine window that receives the device's notifications

    uint32_t NumInputDevices() override { return waveInGetNumDevs(); }
    uint32_t Open(uint32_t deviceId, const CaptureFormat& f) override {
        WAVEFORMATEX wfx = ToWaveFormat(f);
        return waveInOpen(handle_.out(), deviceId, &wfx, DWORD_PTR(target), 0, CALLBACK_WINDOW);
    }
    bool IsOpen() const override { return handle_.get() != nullptr; }
    uint32_t Start() override { return waveInStart(handle_.get()); }
    uint32_t Reset() override { return waveInReset(handle_.get()); }
    uint32_t Close() override { return waveInClose(handle_.release()); }
    void AllocHeaders(uint16_t count) override {
        headers_.reset(new WAVEHDR[count]());
        count_ = count;
    }
    void FreeHeaders() override {
        headers_.reset();
        count_ = 0;
    }
    void InitHeader(int i, uint8_t* data, uint32_t length) override {
        headers_[i] = WAVEHDR{};
        headers_[i].lpData = reinterpret_cast<LPSTR>(data);
        headers_[i].dwBufferLength = length;
    }
    uint32_t Prepare(int i) override { return waveInPrepareHeader(handle_.get(), &headers_[i], sizeof(WAVEHDR)); }
    uint32_t Unprepare(int i) override { return waveInUnprepareHeader(handle_.get(), &headers_[i], sizeof(WAVEHDR)); }
    uint32_t Add(int i) override { return waveInAddBuffer(handle_.get(), &headers_[i], sizeof(WAVEHDR)); }
    uint32_t BytesRecorded(int i) const override { return headers_[i].dwBytesRecorded; }
    std::string ErrorText(uint32_t code) override {
        wchar_t text[100] = L"";
        if (waveInGetErrorTextW(code, text, 100) != MMSYSERR_NOERROR) text[0] = L'\0';
        text[99] = L'\0';
        return AudioUtf8(text);
    }
    // The block a returned header stands for; -1 for a header that is not (or no longer) ours.
    // Only the address is compared: a stale header may point into memory already released.
    int IndexOf(const void* header) const {
        for (int i = 0; i < count_; ++i)
            if (static_cast<const void*>(&headers_[i]) == header) return i;
        return -1;
    }

private:
    WaveInHandle handle_;
    std::unique_ptr<WAVEHDR[]> headers_;
    int count_ = 0;
};

class WinEngineHost : public IEngineHost {
public:
    HWND wnd = nullptr;
    HWND parent = nullptr;
    CAudioPlayRec::NotifyFn notify = nullptr;
    void* owner = nullptr;

    void StartCloseTimer(uint32_t ms) override { if (wnd) SetTimer(wnd, kCloseTimerId, ms, nullptr); }
    void KillCloseTimer() override { if (wnd) KillTimer(wnd, kCloseTimerId); }
    void SleepMs(uint32_t ms) override { Sleep(ms); }
    std::string* collect = nullptr;  // set: messages are kept here instead of shown
    CAudioPlayRec::ReportFn report = nullptr;
    void* reportOwner = nullptr;
    void ShowMessage(const std::string& utf8) override {
        if (collect) {
            if (!collect->empty()) *collect += "\r\n";
            *collect += utf8;
            return;
        }
        if (report) {
            report(utf8, reportOwner);
            return;
        }
        MessageBoxW(parent, AudioWide(utf8).c_str(), kAppTitle, MB_OK);
    }
    void NotifyOwner(uint32_t message) override {
        if (notify) notify(message, owner);
    }
};

}  // namespace

struct CAudioPlayRec::Impl {
    WinWaveIn device;
    WinEngineHost host;
    AudioCaptureCore core{device, host};  // last: it goes first
};

CAudioPlayRec::CAudioPlayRec()
    : m_impl(new Impl), m_nLeftLevel(m_impl->core.m_nLeftLevel), m_nRightLevel(m_impl->core.m_nRightLevel) {}

CAudioPlayRec::~CAudioPlayRec() {
    m_impl->core.Shutdown();
    if (m_hWnd) DestroyWindow(m_hWnd);
}

int CAudioPlayRec::GetState() const { return m_impl->core.m_nState; }

bool CAudioPlayRec::CreateAudioWnd(UINT deviceId, HWND parent, const RECT* placement, NotifyFn notify,
                                   void* owner) {
    Impl& im = *m_impl;
    im.host.parent = parent;
    if (m_hWnd) {  // made once; a second call starts over on the new device
        im.core.Shutdown();
        DestroyWindow(m_hWnd);
    }
    if (!im.core.Create(deviceId)) return false;
    im.host.notify = notify;
    im.host.owner = owner;

    HINSTANCE inst = GetModuleHandleW(nullptr);
    if (!RegisterWindowClass(kEngineClass, &CAudioPlayRec::WndProc)) {
        im.core.ReportCreateWindowFailed();
        return false;
    }
    const RECT r = placement ? *placement : RECT{0, 0, 0, 0};
    m_dwWndThread = GetCurrentThreadId();
    HWND hwnd = CreateWindowExW(0, kEngineClass, L"", WS_CHILD | WS_TABSTOP, r.left, r.top, r.right - r.left,
                                r.bottom - r.top, parent, nullptr, inst, this);
    if (!hwnd) {
        im.core.ReportCreateWindowFailed();
        return false;
    }
    m_hWnd = hwnd;
    im.device.target = hwnd;
    im.host.wnd = hwnd;
    ShowWindow(hwnd, placement ? SW_SHOW : SW_HIDE);
    im.core.Created();
    return true;
}

void CAudioPlayRec::SetDevice(UINT deviceId) { m_impl->core.SetDevice(deviceId); }

bool CAudioPlayRec::StartRecord() { return m_impl->core.StartRecord(); }

bool CAudioPlayRec::StartRecord(std::string* failure, std::string* warnings) {
    WinEngineHost& host = m_impl->host;
    std::string words;
    host.collect = &words;
    const bool ok = m_impl->core.StartRecord();
    host.collect = nullptr;
    if (!ok) {
        if (failure) *failure = words;
    } else if (!words.empty()) {
        if (warnings) *warnings = words;
        else host.ShowMessage(words);
    }
    return ok;
}

void CAudioPlayRec::SetReportSink(ReportFn fn, void* owner) {
    m_impl->host.report = fn;
    m_impl->host.reportOwner = owner;
}

void CAudioPlayRec::Stop() {
    HWND hwnd = m_hWnd;
    if (!hwnd) return;
    AudioCaptureCore& core = m_impl->core;
    if (GetCurrentThreadId() == m_dwWndThread) {
        core.Stop();
        return;
    }
    // Another thread may not start a timer on our window, nor touch the engine's state while the
    // window's thread handles a block: it only asks. The request names the recording it saw, so
    // it never ends a later one, and a stop before the recording has started has no effect.
    // The session is read first: should a new recording begin between the two reads, the request
    // names the older one and leaves the new one alone.
    const int32_t session = core.m_nSession;
    if (core.State() != EngineState::Recording) return;
    PostMessageW(hwnd, kMsgStopRequest, WPARAM(uint32_t(session)), 0);
}

LRESULT CALLBACK CAudioPlayRec::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = WindowObject<CAudioPlayRec>(hwnd, msg, lParam);
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    AudioCaptureCore& core = self->m_impl->core;
    switch (msg) {
    case MM_WIM_OPEN:
        core.OnWaveOpen();
        return 0;
    case MM_WIM_DATA:
        core.OnWaveInData(self->m_impl->device.IndexOf(reinterpret_cast<const void*>(lParam)));
        // The message's own time is when the device handed the block back.
        if (latency_marks::Enabled())
            latency_marks::Mark("levels", "returned=%lu level=%d", static_cast<unsigned long>(GetMessageTime()),
                                static_cast<int>(core.m_nLeftLevel));
        return 0;
    case MM_WIM_CLOSE:
        core.OnWaveClose();
        return 0;
    case WM_TIMER:
        if (wParam == kCloseTimerId) {
            core.OnCloseTimer();
            return 0;
        }
        break;
    case kMsgStopRequest:
        core.StopSession(int32_t(uint32_t(wParam)));
        return 0;
    case WM_SETCURSOR:
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        break;
    case WM_NCDESTROY:
        // The parent may take us with it before the engine object goes.
        self->m_hWnd = nullptr;
        self->m_impl->host.wnd = nullptr;
        self->m_impl->device.target = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
