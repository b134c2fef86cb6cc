#include <initguid.h>  // once in the program: defines the Core Audio GUIDs used below

#include "audio/endpoint_engine_win.h"
#include "common/window_object_win.h"

#include <audioclient.h>
#include <functiondiscoverykeys_devpkey.h>
#include <mmdeviceapi.h>
#include <mmreg.h>
#include <mmsystem.h>

#include <cstdio>
#include <thread>

#include "audio/audio_text_win.h"
#include "audio/endpoint_levels.h"

namespace {

constexpr wchar_t kWndClass[] = L"FenwaterEndpointAudioWnd";
constexpr UINT kMsgStopRequest = WM_APP + 0x3A1;  // wParam: the recording it was meant for
constexpr UINT kMsgEnded = WM_APP + 0x3A2;        // lParam: EndInfo*, the thread's last word
constexpr UINT kMsgOpened = WM_APP + 0x3A4;       // wParam: the recording whose device now records
// Levels published over one block's time: the owner hears MM_WIM_DATA at the wave-in pace, so
// what follows the levels per block (the tuning's peak hold and background meter) works alike.
constexpr UINT kMsgData = WM_APP + 0x3A3;
constexpr int64_t kDataTickUs = 92880;
constexpr DWORD kPollMs = 5;                      // capture poll: levels published ~200 times a second
constexpr REFERENCE_TIME kBufferHns = 1000000;    // 100 ms of shared-mode buffer
constexpr DWORD kThreadExitWaitMs = 5000;         // the thread ends within one poll once asked
// A recording endpoint in shared mode delivers packets all the time, silence included; one that
// has delivered nothing for this long has gone away without a word (under Wine a PulseAudio
// source that is removed does exactly that). Loopback delivers nothing while the PC is silent,
// so it is never judged by this.
constexpr int64_t kNoDataLostUs = 3000000;

template <class T>
void SafeRelease(T*& p) {
    if (p) { p->Release(); p = nullptr; }
}

// Releases the COM library of the calling thread when it was started here.
struct ComScope {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ~ComScope() { if (SUCCEEDED(hr)) CoUninitialize(); }
};

std::wstring FriendlyName(IMMDevice* dev) {
    std::wstring name;
    IPropertyStore* props = nullptr;
    if (SUCCEEDED(dev->OpenPropertyStore(STGM_READ, &props))) {
        PROPVARIANT pv;
        PropVariantInit(&pv);
        if (SUCCEEDED(props->GetValue(PKEY_Device_FriendlyName, &pv)) && pv.vt == VT_LPWSTR && pv.pwszVal)
            name = pv.pwszVal;
        PropVariantClear(&pv);
        props->Release();
    }
    return name;
}

std::wstring DeviceId(IMMDevice* dev) {
    std::wstring id;
    LPWSTR s = nullptr;
    if (SUCCEEDED(dev->GetId(&s)) && s) {
        id = s;
        CoTaskMemFree(s);
    }
    return id;
}

// The mix format as the level meter reads it.
bool ToEndpointFormat(const WAVEFORMATEX* w, EndpointFormat* out) {
    if (!w) return false;
    bool isFloat = false;
    if (w->wFormatTag == WAVE_FORMAT_IEEE_FLOAT) {
        isFloat = true;
    } else if (w->wFormatTag == WAVE_FORMAT_EXTENSIBLE && w->cbSize >= 22) {
        const auto* x = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(w);
        // The sub-formats of PCM and float are the format tag in the audio base GUID
        // {tag-0000-0010-8000-00aa00389b71}.
        GUID base = x->SubFormat;
        const DWORD tag = base.Data1;
        base.Data1 = 0;
        const GUID kAudioBase = {0, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
        if (!IsEqualGUID(base, kAudioBase)) return false;
        if (tag == WAVE_FORMAT_IEEE_FLOAT) isFloat = true;
        else if (tag != WAVE_FORMAT_PCM) return false;
    } else if (w->wFormatTag != WAVE_FORMAT_PCM) {
        return false;
    }
    out->isFloat = isFloat;
    out->channels = w->nChannels;
    out->sampleRate = w->nSamplesPerSec;
    out->containerBits = w->wBitsPerSample;
    out->blockAlign = w->nBlockAlign;
    return IsReadableFormat(*out);
}

// An endpoint opened in shared mode with its capture client; everything released on the way out.
struct OpenEndpoint {
    IMMDeviceEnumerator* enumerator = nullptr;
    IMMDevice* device = nullptr;
    IAudioClient* client = nullptr;
    IAudioCaptureClient* capture = nullptr;
    WAVEFORMATEX* mix = nullptr;
    EndpointFormat format;
    bool started = false;

    ~OpenEndpoint() {
        if (started && client) client->Stop();
        SafeRelease(capture);
        SafeRelease(client);
        if (mix) CoTaskMemFree(mix);
        SafeRelease(device);
        SafeRelease(enumerator);
    }

    // The step that failed ("" on success) and its result.
    const char* Open(IMMDevice* dev, bool loopback, HRESULT* hr) {
        device = dev;
        device->AddRef();
        *hr = device->Activate(IID_IAudioClient, CLSCTX_ALL, nullptr, reinterpret_cast<void**>(&client));
        if (FAILED(*hr)) return "IMMDevice::Activate()";
        *hr = client->GetMixFormat(&mix);
        if (FAILED(*hr)) return "IAudioClient::GetMixFormat()";
        if (!ToEndpointFormat(mix, &format)) {
            *hr = AUDCLNT_E_UNSUPPORTED_FORMAT;
            return "IAudioClient::GetMixFormat()";
        }
        *hr = client->Initialize(AUDCLNT_SHAREMODE_SHARED, loopback ? AUDCLNT_STREAMFLAGS_LOOPBACK : 0, kBufferHns,
                                 0, mix, nullptr);
        if (FAILED(*hr)) return "IAudioClient::Initialize()";
        *hr = client->GetService(IID_IAudioCaptureClient, reinterpret_cast<void**>(&capture));
        if (FAILED(*hr)) return "IAudioClient::GetService()";
        return "";
    }
};

// The capture client behind the level meter: one forwarding call per operation. Every failure
// counts as a lost device: after AUDCLNT_E_DEVICE_INVALIDATED (unplugged, disabled, format
// changed) and anything else the stream will not deliver again.
class CaptureStream : public IEndpointStream {
public:
    explicit CaptureStream(IAudioCaptureClient* c) : c_(c) {}
    Read NextPacket(const uint8_t** data, uint32_t* frames, bool* silent) override {
        UINT32 next = 0;
        if (FAILED(lastHr = c_->GetNextPacketSize(&next))) return Read::Lost;
        if (next == 0) return Read::Empty;
        BYTE* p = nullptr;
        UINT32 n = 0;
        DWORD flags = 0;
        const HRESULT hr = c_->GetBuffer(&p, &n, &flags, nullptr, nullptr);
        if (hr == AUDCLNT_S_BUFFER_EMPTY) return Read::Empty;
        if (FAILED(hr)) {
            lastHr = hr;
            return Read::Lost;
        }
        *data = p;
        *frames = n;
        *silent = (flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0;
        return Read::Packet;
    }
    bool ReleasePacket(uint32_t frames) override { return SUCCEEDED(lastHr = c_->ReleaseBuffer(frames)); }
    HRESULT lastHr = S_OK;  // the failure that ended the stream

private:
    IAudioCaptureClient* c_;
};

int64_t NowUs() {
    static const LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return int64_t(c.QuadPart / freq.QuadPart * 1000000 + (c.QuadPart % freq.QuadPart) * 1000000 / freq.QuadPart);
}

std::string FormatEndpointError(HRESULT hr, const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "WASAPI:%lx:%s failed", static_cast<unsigned long>(hr), what);
    return text;
}

}  // namespace

// ------------------------------------------------------------------ the list

std::vector<AudioDeviceEntry> ListEndpointEntries() {
    std::vector<AudioDeviceEntry> out;
    // COM in a thread of its own: the panel's thread keeps whatever COM state it has.
    std::thread([&out] {
        ComScope com;
        if (FAILED(com.hr)) return;
        IMMDeviceEnumerator* en = nullptr;
        if (FAILED(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                                    reinterpret_cast<void**>(&en))))
            return;
        std::vector<AudioDeviceEntry> capture;
        for (EDataFlow flow : {eRender, eCapture}) {
            IMMDeviceCollection* col = nullptr;
            if (FAILED(en->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, &col))) continue;
            UINT count = 0;
            col->GetCount(&count);
            for (UINT i = 0; i < count; ++i) {
                IMMDevice* dev = nullptr;
                if (FAILED(col->Item(i, &dev))) continue;
                AudioDeviceEntry e;
                e.kind = flow == eRender ? AudioDeviceEntry::Kind::Loopback : AudioDeviceEntry::Kind::Capture;
                e.endpointId = DeviceId(dev);
                e.name = EndpointEntryName(e.kind, AudioUtf8(FriendlyName(dev)));
                bool usable = !e.endpointId.empty();
                if (usable && flow == eRender) {
                    // Offered only where loopback really opens: the capture client is the step
                    // that fails on systems without it.
                    OpenEndpoint probe;
                    HRESULT hr = S_OK;
                    usable = probe.Open(dev, true, &hr)[0] == '\0';
                }
                if (usable) out.push_back(e);
                dev->Release();
            }
            col->Release();
        }
        en->Release();
    }).join();
    return out;
}

// ------------------------------------------------------------------ the recorder

struct CEndpointRecorder::Shared {
    SharedInt left{0};
    SharedInt right{0};
    SharedInt state{int32_t(EngineState::Unopened)};
    SharedInt session{0};
    SharedInt publications{0};
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // manual reset
    ~Shared() { if (stop) CloseHandle(stop); }
};

struct CEndpointRecorder::EndInfo {
    enum Kind { Stopped, Lost, OpenFailed } kind = Stopped;
    HRESULT hr = S_OK;
    std::string what;
    std::string words;  // the whole detail, when no call failed
};

namespace {
struct ThreadStart {
    std::shared_ptr<void> keep;  // the recorder's shared state, alive while the thread runs
    void* shared = nullptr;
    HWND wnd = nullptr;
    std::wstring endpointId;
    bool loopback = false;
};
}  // namespace

CEndpointRecorder::CEndpointRecorder() : m_shared(std::make_shared<Shared>()) {}

CEndpointRecorder::~CEndpointRecorder() {
    if (m_hThread) {
        SetEvent(m_shared->stop);
        // The thread ends within one poll; should it not, it only touches the shared state it
        // holds itself, and its last message goes to a window that no longer exists.
        WaitForSingleObject(m_hThread, kThreadExitWaitMs);
        CloseHandle(m_hThread);
    }
    if (m_hWnd) DestroyWindow(m_hWnd);
}

EngineState CEndpointRecorder::GetState() const { return static_cast<EngineState>(m_shared->state.get()); }
const SharedInt& CEndpointRecorder::LeftLevel() const { return m_shared->left; }
const SharedInt& CEndpointRecorder::RightLevel() const { return m_shared->right; }
int32_t CEndpointRecorder::Publications() const { return m_shared->publications; }

bool CEndpointRecorder::Create(HWND parent, RecordingEventFn notify, void* owner) {
    m_hParent = parent;
    m_notify = notify;
    m_owner = owner;
    if (m_hWnd) return true;
    HINSTANCE inst = GetModuleHandleW(nullptr);
    if (!RegisterWindowClass(kWndClass, &CEndpointRecorder::WndProc)) return false;
    m_dwWndThread = GetCurrentThreadId();
    m_hWnd = CreateWindowExW(0, kWndClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, inst, this);
    if (m_hWnd) m_shared->state = int32_t(EngineState::Ready);
    return m_hWnd != nullptr;
}

void CEndpointRecorder::SetEndpoint(const std::wstring& endpointId, bool loopback) {
    m_endpointId = endpointId;
    m_bLoopback = loopback;
}

void CEndpointRecorder::Report(RecordingEvent e, const std::string& detail) {
    if (m_notify) m_notify(e, detail, m_owner);
}

void CEndpointRecorder::Open() {
    Shared& s = *m_shared;
    const EngineState state = GetState();
    if (state == EngineState::Recording) return;
    if (state != EngineState::Ready || m_hThread) {
        Report(RecordingEvent::OpenFailed, "Class status error");
        return;
    }
    ResetEvent(s.stop);
    auto* start = new ThreadStart;
    start->keep = m_shared;
    start->shared = &s;
    start->wnd = m_hWnd;
    start->endpointId = m_endpointId;
    start->loopback = m_bLoopback;
    ++s.session;
    s.state = int32_t(EngineState::Recording);  // the open itself happens on the capture thread
    DWORD id = 0;
    m_hThread = CreateThread(nullptr, 0, &CEndpointRecorder::ThreadProc, start, 0, &id);
    if (!m_hThread) {
        delete start;
        s.state = int32_t(EngineState::Ready);
        Report(RecordingEvent::OpenFailed, "CreateThread() failed");
    }
}

void CEndpointRecorder::Stop() {
    Shared& s = *m_shared;
    if (!m_hWnd) return;
    if (GetCurrentThreadId() == m_dwWndThread) {
        if (GetState() != EngineState::Recording) return;
        s.state = int32_t(EngineState::Stopping);  // until the thread's end arrives
        SetEvent(s.stop);
        return;
    }
    // Another thread only asks, naming the recording it saw (as the wave-in engine does).
    const int32_t session = s.session;
    if (GetState() != EngineState::Recording) return;
    PostMessageW(m_hWnd, kMsgStopRequest, WPARAM(uint32_t(session)), 0);
}

DWORD WINAPI CEndpointRecorder::ThreadProc(void* param) {
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(param));
    Shared& s = *static_cast<Shared*>(start->shared);
    auto* end = new EndInfo;
    timeBeginPeriod(1);  // polls of a few ms also on Windows, whose default tick is 15.6 ms
    // A late poll delays the levels; the thread does little, so it may go before the others.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    {
        ComScope com;
        IMMDeviceEnumerator* en = nullptr;
        IMMDevice* dev = nullptr;
        OpenEndpoint ep;
        HRESULT hr = com.hr;
        const char* failed = FAILED(hr) ? "CoInitializeEx()" : "";
        if (!failed[0]) {
            hr = CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                                  reinterpret_cast<void**>(&en));
            if (FAILED(hr)) failed = "CoCreateInstance(MMDeviceEnumerator)";
        }
        if (!failed[0]) {
            hr = en->GetDevice(start->endpointId.c_str(), &dev);
            if (FAILED(hr)) failed = "IMMDeviceEnumerator::GetDevice()";
        }
        if (!failed[0]) failed = ep.Open(dev, start->loopback, &hr);
        if (!failed[0]) {
            hr = ep.client->Start();
            if (FAILED(hr)) failed = "IAudioClient::Start()";
            else ep.started = true;
        }
        if (failed[0]) {
            end->kind = EndInfo::OpenFailed;
            end->hr = hr;
            end->what = failed;
        } else {
            PostMessageW(start->wnd, kMsgOpened, WPARAM(uint32_t(s.session.get())), 0);
            CaptureStream stream(ep.capture);
            EndpointLevelMeter meter(ep.format);
            int64_t nextTick = NowUs() + kDataTickUs;
            int64_t lastData = NowUs();
            uint64_t framesSeen = 0;
            for (;;) {
                const int64_t now = NowUs();
                bool alive = meter.Poll(stream, now, s.left, s.right);
                if (meter.FramesRead() != framesSeen) {
                    framesSeen = meter.FramesRead();
                    lastData = now;
                } else if (alive && !start->loopback && now - lastData > kNoDataLostUs) {
                    alive = false;
                    end->words = "WASAPI: no sound data from the device for 3 s";
                    s.left = 0;
                    s.right = 0;
                }
                ++s.publications;
                if (alive && now >= nextTick) {
                    nextTick = now + kDataTickUs;
                    PostMessageW(start->wnd, kMsgData, 0, 0);
                }
                if (!alive) {
                    end->kind = EndInfo::Lost;
                    end->hr = stream.lastHr;
                    end->what = "IAudioCaptureClient";
                    break;
                }
                if (WaitForSingleObject(s.stop, kPollMs) != WAIT_TIMEOUT) break;
            }
        }
        SafeRelease(dev);
        SafeRelease(en);
    }
    timeEndPeriod(1);
    if (!PostMessageW(start->wnd, kMsgEnded, 0, LPARAM(end))) delete end;
    return 0;
}

void CEndpointRecorder::OnEnded(EndInfo* info) {
    std::unique_ptr<EndInfo> end(info);
    if (m_hThread) {
        // Its last step was the message we are handling.
        WaitForSingleObject(m_hThread, kThreadExitWaitMs);
        CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    if (end->kind != EndInfo::Stopped) {
        // Nothing is heard any more: no stale peak may pass for a splash.
        m_shared->left = 0;
        m_shared->right = 0;
    }
    m_shared->state = int32_t(EngineState::Ready);
    switch (end->kind) {
        case EndInfo::OpenFailed: Report(RecordingEvent::OpenFailed, FormatEndpointError(end->hr, end->what.c_str())); break;
        case EndInfo::Lost:
            Report(RecordingEvent::Lost, end->words.empty() ? FormatEndpointError(end->hr, end->what.c_str()) : end->words);
            break;
        case EndInfo::Stopped: Report(RecordingEvent::Closed); break;
    }
}

LRESULT CALLBACK CEndpointRecorder::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = WindowObject<CEndpointRecorder>(hwnd, msg, lParam);
    if (!self) {
        if (msg == kMsgEnded) delete reinterpret_cast<EndInfo*>(lParam);
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    switch (msg) {
    case kMsgEnded:
        self->OnEnded(reinterpret_cast<EndInfo*>(lParam));
        return 0;
    case kMsgOpened:
        // Only the recording still running: one stopped meanwhile reports its end instead.
        if (self->GetState() == EngineState::Recording && int32_t(uint32_t(wParam)) == self->m_shared->session)
            self->Report(RecordingEvent::Opened);
        return 0;
    case kMsgData:
        // Only while the recording runs: a tick still queued behind a stop is not news.
        if (self->GetState() == EngineState::Recording) self->Report(RecordingEvent::Data);
        return 0;
    case kMsgStopRequest:
        // A stop meant for an earlier recording never ends a later one.
        if (int32_t(uint32_t(wParam)) == self->m_shared->session) self->Stop();
        return 0;
    case WM_NCDESTROY:
        self->m_hWnd = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}
