// The Core Audio recording path under Wine with the private PulseAudio null sink: the sink's
// monitor is a recording endpoint, so a tone played through waveOut reaches the endpoint engine.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "audio/audio_text_win.h"
#include "audio/endpoint_engine_win.h"
#include "tests/win/audio_tone_win.h"

namespace {

constexpr int kTone = 20000;
constexpr int kTolerance = kTone * 3 / 100;

bool NearTone(int v) { return v >= kTone - kTolerance && v <= kTone + kTolerance; }
bool Quiet(int v) { return v < 100; }

// The recording endpoint that hears what the default playback device plays: the null sink's
// monitor. Empty entry when there is none.
AudioDeviceEntry MonitorEntry(const std::vector<AudioDeviceEntry>& entries) {
    for (const auto& e : entries)
        if (e.kind == AudioDeviceEntry::Kind::Capture && e.name.find("Monitor") != std::string::npos) return e;
    return {};
}

class EndpointWinTest : public ::testing::Test {
protected:
    HWND host = nullptr;
    std::unique_ptr<CEndpointRecorder> rec;
    std::atomic<int> closes{0};   // every end: closed, lost or failed to open
    std::atomic<int> opened{0};
    RecordingEvent lastEnd = RecordingEvent::Closed;
    std::string lastDetail;

    static void OnNotify(RecordingEvent e, const std::string& detail, void* owner) {
        auto* self = static_cast<EndpointWinTest*>(owner);
        if (e == RecordingEvent::Opened) ++self->opened;
        if (e == RecordingEvent::Closed || e == RecordingEvent::Lost || e == RecordingEvent::OpenFailed) {
            self->lastEnd = e;
            self->lastDetail = detail;
            ++self->closes;
        }
    }
    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FwEndpointTestHost";
        RegisterClassExW(&wc);
        host = CreateWindowExW(0, wc.lpszClassName, L"Endpoint test host", WS_OVERLAPPEDWINDOW, 40, 40, 300, 100,
                               nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(nullptr, host);
        rec.reset(new CEndpointRecorder);
        ASSERT_TRUE(rec->Create(host, &EndpointWinTest::OnNotify, this));
        EXPECT_EQ(EngineState::Ready, rec->GetState());
    }
    void TearDown() override {
        rec.reset();
        if (host) DestroyWindow(host);
        AudioPumpUntil(50, [] { return false; });
    }
    bool WaitLevels(DWORD ms, bool (*ok)(int)) {
        return AudioPumpUntil(ms, [&] { return ok(rec->LeftLevel()) && ok(rec->RightLevel()); });
    }
    void StopAndWaitClose() {
        const int before = closes;
        rec->Stop();
        ASSERT_TRUE(AudioPumpUntil(5000, [&] { return closes > before; }));
        EXPECT_EQ(EngineState::Ready, rec->GetState());
        EXPECT_EQ(RecordingEvent::Closed, lastEnd);
    }
};


}  // namespace

// Under Wine 8 loopback capture does not open, so no "游戏声音" entry may be offered; every entry
// that is offered must record. The recording endpoints are listed, the monitor among them.
TEST_F(EndpointWinTest, ListOffersOnlyWhatRecords) {
    const auto entries = ListEndpointEntries();
    int loopbacks = 0, captures = 0;
    for (const auto& e : entries) {
        std::printf("    %s\n", e.name.c_str());
        if (e.kind == AudioDeviceEntry::Kind::Loopback) {
            ++loopbacks;
            EXPECT_EQ(0u, e.name.rfind("游戏声音: ", 0)) << e.name;
        } else {
            ++captures;
            EXPECT_EQ(0u, e.name.rfind("录音设备: ", 0)) << e.name;
        }
        EXPECT_FALSE(e.endpointId.empty());
    }
    std::printf("    %d loopback, %d recording endpoints\n", loopbacks, captures);
    EXPECT_GE(captures, 1);
    ASSERT_FALSE(MonitorEntry(entries).endpointId.empty()) << "the null sink's monitor is a recording endpoint";
    // Each listed entry opens and closes without a message.
    for (const auto& e : entries) {
        rec->SetEndpoint(e.endpointId, e.kind == AudioDeviceEntry::Kind::Loopback);
        opened = 0;
        const int32_t before = rec->Publications();
        rec->Open();
        ASSERT_TRUE(AudioPumpUntil(5000, [&] { return (opened > 0 && rec->Publications() > before + 3) || closes > 0; }))
            << e.name;
        EXPECT_EQ(0, closes.load()) << e.name << " ended by itself";
        EXPECT_EQ(1, opened.load()) << e.name << ": its open is reported once";
        StopAndWaitClose();
        closes = 0;
    }
}

// A waveOut tone reaches the levels through the monitor endpoint at its own amplitude on the
// 16-bit scale, both channels alike; silence brings them back down.
TEST_F(EndpointWinTest, ToneThroughTheMonitorReachesTheLevels) {
    const AudioDeviceEntry monitor = MonitorEntry(ListEndpointEntries());
    ASSERT_FALSE(monitor.endpointId.empty());
    rec->SetEndpoint(monitor.endpointId, false);
    AudioTonePlayer tone;
    ASSERT_TRUE(tone.ok());
    rec->Open();
    EXPECT_EQ(EngineState::Recording, rec->GetState());
    rec->Open();  // already recording: nothing happens
    EXPECT_EQ(0, closes.load());
    ASSERT_TRUE(WaitLevels(5000, Quiet)) << rec->LeftLevel().get();
    const double t0 = AudioNowMs();
    ASSERT_TRUE(tone.Play(kTone, 1500));
    ASSERT_TRUE(WaitLevels(5000, NearTone)) << rec->LeftLevel().get() << " " << rec->RightLevel().get();
    std::printf("    both levels near %d after %.0f ms (%d, %d)\n", kTone, AudioNowMs() - t0, rec->LeftLevel().get(),
                rec->RightLevel().get());
    tone.Silence();
    ASSERT_TRUE(WaitLevels(5000, Quiet)) << rec->LeftLevel().get();
    StopAndWaitClose();
    // Stopped: the state allows a new recording, which hears again.
    rec->Open();
    ASSERT_TRUE(tone.Play(kTone, 1500));
    EXPECT_TRUE(WaitLevels(5000, NearTone)) << rec->LeftLevel().get();
    tone.Silence();
    StopAndWaitClose();
}

// An endpoint that is not there (unplugged since the list was made) reports a failed open with
// the system's code, off the owner's thread and without a message box of its own.
TEST_F(EndpointWinTest, MissingEndpointReportsAFailedOpen) {
    rec->SetEndpoint(L"{0.0.1.00000000}.{00000000-0000-0000-0000-000000000000}", false);
    rec->Open();
    ASSERT_TRUE(AudioPumpUntil(10000, [&] { return closes > 0; }));
    EXPECT_EQ(RecordingEvent::OpenFailed, lastEnd);
    EXPECT_EQ(0u, lastDetail.rfind("WASAPI:", 0)) << lastDetail;
    EXPECT_NE(std::string::npos, lastDetail.find("failed")) << lastDetail;
    EXPECT_EQ(0, opened.load());
    EXPECT_EQ(EngineState::Ready, rec->GetState());
    EXPECT_EQ(0, rec->LeftLevel().get());
}

TEST_F(EndpointWinTest, StopFromAnotherThreadEndsOnlyTheRecordingItSaw) {
    const AudioDeviceEntry monitor = MonitorEntry(ListEndpointEntries());
    ASSERT_FALSE(monitor.endpointId.empty());
    rec->SetEndpoint(monitor.endpointId, false);
    std::thread([&] { rec->Stop(); }).join();  // before any recording: no effect
    rec->Open();
    // Any stop request of the earlier call would have been handled by the time levels come.
    ASSERT_TRUE(AudioPumpUntil(5000, [&] { return rec->Publications() > 5; }));
    EXPECT_EQ(EngineState::Recording, rec->GetState());
    EXPECT_EQ(0, closes.load());
    std::thread([&] { rec->Stop(); }).join();
    ASSERT_TRUE(AudioPumpUntil(5000, [&] { return closes > 0; }));
    EXPECT_EQ(EngineState::Ready, rec->GetState());
}
