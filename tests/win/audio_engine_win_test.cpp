// The recording engine and the device list under Wine, with the private PulseAudio null sink:
// a test window of our own hosts the engine and an "Audio Device" combo box, as the panel does.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <string>
#include <memory>
#include <thread>
#include <vector>

#include "audio/audio_engine_win.h"
#include "audio/device_choice_win.h"
#include "tests/win/audio_tone_win.h"
#include "box_answerer.h"

namespace {

constexpr int kComboId = 1035;
constexpr int kTone = 20000;
// With kTone at 20000, this is 600, so NearTone accepts levels from 19400 to 20600 inclusive.
constexpr int kTolerance = kTone * 3 / 100;  // "within a few percent"
// The helper thread finds the message box by this title, with FindWindowW on the dialog class, so
// that it can dismiss it.
constexpr wchar_t kBoxTitle[] = L"audio test box";

bool NearTone(int v) { return v >= kTone - kTolerance && v <= kTone + kTolerance; }

// Each test gets a visible host window holding a drop-down combo box; the engine is created per
// test and released in TearDown before the host is destroyed.
class AudioWinTest : public ::testing::Test {
protected:
    HWND host = nullptr;
    HWND combo = nullptr;
    std::unique_ptr<CAudioPlayRec> engine;
    // Written on the window thread by the notification, read by helper threads.
    std::atomic<int> opens{0}, datas{0}, closes{0};
    // Every notification is kept in arrival order, so a test can check that the first is an open
    // and the last a close.
    std::vector<UINT> order;

    // owner is the fixture's `this`, handed to CreateAudioWnd together with this callback and
    // passed back on each notification.
    static void OnNotify(UINT msg, void* owner) {
        auto* self = static_cast<AudioWinTest*>(owner);
        self->order.push_back(msg);
        if (msg == MM_WIM_OPEN) ++self->opens;
        if (msg == MM_WIM_DATA) ++self->datas;
        if (msg == MM_WIM_CLOSE) ++self->closes;
    }

    void SetUp() override {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"FwAudioTestHost";
        // System-colour brushes are given as the colour index plus one, as Win32 requires.
        wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
        // The result is not checked, so a class left registered by an earlier test in the same
        // process does not stop SetUp.
        RegisterClassExW(&wc);
        host = CreateWindowExW(0, wc.lpszClassName, L"Audio test host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                               420, 200, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(nullptr, host);
        combo = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, 10, 10,
                                300, 200, host, HMENU(INT_PTR(kComboId)), wc.hInstance, nullptr);
        ASSERT_NE(nullptr, combo);
    }
    void TearDown() override {
        // The engine is released while its parent still exists; the 50 ms pump then dispatches
        // what teardown left queued on this thread.
        engine.reset();
        if (host) DestroyWindow(host);
        AudioPumpUntil(50, [] { return false; });
    }

    // The start-up order of the panel: list, probe, preselect, then the engine on the selection.
    void CreateEngineLikeThePanel() {
        FillRecordingDeviceList(combo);
        // The engine is created on whichever device FillRecordingDeviceList preselected, as its
        // index in the list.
        const int sel = int(SendMessageW(combo, CB_GETCURSEL, 0, 0));
        engine.reset(new CAudioPlayRec);
        // The engine's window is placed right of the combo box, which ends at x = 310.
        const RECT placeholder{320, 10, 340, 30};
        ASSERT_TRUE(engine->CreateAudioWnd(UINT(sel), host, &placeholder, &AudioWinTest::OnNotify, this));
        // These tests expect state 1 after creation and after a stop, 2 while recording, and 0
        // after a failed creation.
        ASSERT_EQ(1, engine->GetState());
    }
    void StartAndSettle() {
        const int opens0 = opens, datas0 = datas;
        // Zeroing closes lets StopAndWaitClose simply wait for closes > 0.
        closes = 0;
        const double t0 = AudioNowMs();
        ASSERT_TRUE(engine->StartRecord());
        // The start counts as settled only once this thread has dispatched an open and at least
        // two returned blocks.
        ASSERT_TRUE(AudioPumpUntil(3000, [&] { return opens > opens0 && datas >= datas0 + 2; }))
            << "no blocks come back";
        std::printf("    second block back %.0f ms after the start\n", AudioNowMs() - t0);
    }
    bool WaitLevels(DWORD ms, bool (*ok)(int)) {
        // Both channels must pass the same test in the same poll.
        return AudioPumpUntil(ms, [&] { return ok(engine->m_nLeftLevel) && ok(engine->m_nRightLevel); });
    }
    void StopAndWaitClose() {
        const double t0 = AudioNowMs();
        engine->Stop();
        ASSERT_TRUE(AudioPumpUntil(3000, [&] { return closes > 0; }));
        std::printf("    closed %.0f ms after Stop\n", AudioNowMs() - t0);
        EXPECT_EQ(1, engine->GetState());
    }
};

// Levels are on the 16-bit scale, so under 100 is close to silence.
bool Quiet(int v) { return v < 100; }

TEST_F(AudioWinTest, DeviceListFollowsDeviceIndexAndPreselectsTheProbedDevice) {
    const int kept = FillRecordingDeviceList(combo);
    const UINT n = waveInGetNumDevs();
    ASSERT_GE(n, 1u) << "the PulseAudio server gives Wine recording devices";
    // The combo box holds exactly one entry per waveIn device, in device-index order.
    ASSERT_EQ(LRESULT(n), SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (UINT i = 0; i < n; ++i) {
        wchar_t text[64] = L"";
        SendMessageW(combo, CB_GETLBTEXT, i, LPARAM(text));
        EXPECT_EQ(GetInputDeviceName(i), std::wstring(text)) << i;
        std::printf("    device %u: %ls\n", i, text);
    }
    const int probed = FindDefaultInputDevice();
    std::printf("    probe chose %d\n", probed);
    EXPECT_EQ(0, probed) << "every Wine device has an enabled volume on source line 0";
    // If the probe finds no device (negative result), the list falls back to index 0.
    EXPECT_EQ(probed < 0 ? 0 : probed, kept);
    EXPECT_EQ(LRESULT(kept), SendMessageW(combo, CB_GETCURSEL, 0, 0));
    // Nothing of the probe survives it.
    EXPECT_EQ(nullptr, FindWindowW(L"Input Volume Msg Wnd Class", L"Input Volume Msg Wnd"));
    // An index past the devices gives an empty name.
    EXPECT_EQ(std::wstring(), GetInputDeviceName(n + 5));
}

TEST_F(AudioWinTest, ToneRaisesBothLevelsAndSilenceBringsThemDown) {
    CreateEngineLikeThePanel();
    AudioTonePlayer tone;
    ASSERT_TRUE(tone.ok());
    StartAndSettle();
    ASSERT_TRUE(WaitLevels(2000, Quiet));
    const double t0 = AudioNowMs();
    ASSERT_TRUE(tone.Play(kTone, 1500));
    ASSERT_TRUE(WaitLevels(2000, NearTone)) << engine->m_nLeftLevel.get();
    std::printf("    both levels near %d after %.0f ms\n", kTone, AudioNowMs() - t0);
    // The tone is mono, so both recorded channels should read the same level.
    EXPECT_EQ(engine->m_nLeftLevel.get(), engine->m_nRightLevel.get());
    tone.Silence();
    ASSERT_TRUE(WaitLevels(2000, Quiet)) << engine->m_nLeftLevel.get();
    StopAndWaitClose();
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(UINT(MM_WIM_OPEN), order.front());
    EXPECT_EQ(UINT(MM_WIM_CLOSE), order.back());
}

TEST_F(AudioWinTest, DefaultDeviceRecordsWhenTheListIsEmpty) {
    engine.reset(new CAudioPlayRec);
    // WAVE_MAPPER records from the default device, and a null placement leaves the engine's window
    // hidden.
    ASSERT_TRUE(engine->CreateAudioWnd(WAVE_MAPPER, host, nullptr, &AudioWinTest::OnNotify, this));
    EXPECT_FALSE(IsWindowVisible(engine->GetSafeHwnd()));  // no placement: hidden
    AudioTonePlayer tone;
    ASSERT_TRUE(tone.ok());
    StartAndSettle();
    ASSERT_TRUE(tone.Play(kTone, 1500));
    EXPECT_TRUE(WaitLevels(2000, NearTone)) << engine->m_nLeftLevel.get();
    tone.Silence();
    StopAndWaitClose();
}

TEST_F(AudioWinTest, MisuseIsToldInAMessageBox) {
    struct Case { const char* name; std::function<bool(CAudioPlayRec&)> act; const wchar_t* text; };
    // Each case must fail, show exactly its text in a message box, and leave the engine in state
    // 0.
    const std::vector<Case> cases = {
        {"index past the devices",
         [&](CAudioPlayRec& e) { return e.CreateAudioWnd(waveInGetNumDevs(), host, nullptr, &OnNotify, this); },
         L"Error audio device"},
        {"no parent window", [&](CAudioPlayRec& e) { return e.CreateAudioWnd(0, nullptr, nullptr, &OnNotify, this); },
         L"Create window failed"},
        {"start before the window exists", [](CAudioPlayRec& e) { return e.StartRecord(); }, L"Class status error"},
    };
    for (const Case& c : cases) {
        // A fresh engine per case, so no case sees state left by another.
        CAudioPlayRec e;
        BoxAnswerer answer;
        EXPECT_FALSE(c.act(e)) << c.name;
        EXPECT_EQ(std::wstring(c.text), answer.Text()) << c.name;
        EXPECT_EQ(0, e.GetState()) << c.name;
    }
}

TEST_F(AudioWinTest, StopFromAnotherThreadClosesWithinASecond) {
    CreateEngineLikeThePanel();
    // A worker's stop that comes before the recording has started has no effect.
    std::thread([&] { engine->Stop(); }).join();
    // The 100 ms pump lets the early stop be handled before recording starts.
    AudioPumpUntil(100, [] { return false; });
    StartAndSettle();
    EXPECT_EQ(2, engine->GetState());
    const double t0 = AudioNowMs();
    // The stop comes from a thread without the engine's window, so the close is awaited on this
    // thread's pump.
    std::thread([&] { engine->Stop(); }).join();
    ASSERT_TRUE(AudioPumpUntil(3000, [&] { return closes > 0; }));
    const double ms = AudioNowMs() - t0;
    std::printf("    closed %.0f ms after a worker's Stop\n", ms);
    // The 1500 ms limit leaves half a second of slack over the one-second close timer.
    EXPECT_LE(ms, 1500.0) << "the close timer bounds it at one second";
    EXPECT_EQ(1, engine->GetState());
    // And it records again afterwards.
    const int before = datas;
    StartAndSettle();
    EXPECT_GT(datas.load(), before);
    StopAndWaitClose();
}

TEST_F(AudioWinTest, MessageBoxDuringRecordingDoesNotFreezeTheLevels) {
    CreateEngineLikeThePanel();
    StartAndSettle();
    // -1 means that level was never seen.
    std::atomic<int> peakSeen{-1}, quietSeen{-1}, blocksDuringBox{0};
    std::thread helper([&] {
        HWND box = nullptr;
        // The box is searched for up to 500 times, 10 ms apart, about five seconds.
        for (int k = 0; k < 500 && !box; ++k) {
            box = FindWindowW(L"#32770", kBoxTitle);
            if (!box) Sleep(10);
        }
        if (!box) return;
        // Blocks are counted from the moment the box is found, so only those handled during the
        // modal loop count.
        const int blocksAtOpen = datas;
        AudioTonePlayer tone;
        if (tone.ok() && tone.Play(kTone, 2000)) {
            // Up to 300 polls 10 ms apart, about three seconds for the levels to reach the tone.
            for (int k = 0; k < 300; ++k, Sleep(10)) {
                if (NearTone(engine->m_nLeftLevel) && NearTone(engine->m_nRightLevel)) { peakSeen = engine->m_nLeftLevel; break; }
            }
            tone.Silence();
            for (int k = 0; k < 300; ++k, Sleep(10)) {
                if (Quiet(engine->m_nLeftLevel) && Quiet(engine->m_nRightLevel)) { quietSeen = engine->m_nLeftLevel; break; }
            }
        }
        blocksDuringBox = datas - blocksAtOpen;
        // Posting IDOK ends the modal loop, so MessageBoxW below returns and the join can finish.
        PostMessageW(box, WM_COMMAND, IDOK, 0);  // the player dismisses it
    });
    // MessageBoxW runs its own modal loop on this thread, which keeps dispatching the engine's
    // messages while the helper plays the tone and watches the levels.
    MessageBoxW(host, L"The engine keeps hearing while this box is up.", kBoxTitle, MB_OK);
    helper.join();
    std::printf("    blocks handled while the box was up: %d\n", blocksDuringBox.load());
    EXPECT_TRUE(NearTone(peakSeen)) << "levels did not follow the tone while the box was up";
    EXPECT_GE(quietSeen.load(), 0) << "levels did not fall back while the box was up";
    EXPECT_GE(blocksDuringBox.load(), 2);
    StopAndWaitClose();
}

}  // namespace
