// Hearing the pond through a Core Audio endpoint, as a player on Linux would: the real panel's
// "Audio Device" list offers the null sink's monitor as a recording endpoint; choosing it, the
// choice is remembered by name, and fishing in the pond catches the splashes through it.
#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/win/audio_tone_win.h"
#include "tests/win/e2e_support.h"
#include "tests/win/file_holder.h"
#include "tests/win/panel_driver.h"

namespace {

using e2e::WaitUntil;

constexpr int kDeviceList = 1035;
constexpr int kStatus = 1032;
constexpr wchar_t kQuickBites[] = L"--x 780 --y 380 --bite-min-ms 3600 --bite-max-ms 5500 ";


class E2eEndpoint : public ::testing::Test {
protected:
    void SetUp() override {
        sample_ = e2e::ReadAsset("config.ini");
        ASSERT_FALSE(sample_.empty()) << "assets/config.ini not found (set FW_ASSETS to its folder)";
        const std::string chime = e2e::ReadAsset("Round.wav");
        ASSERT_FALSE(chime.empty());
        p.WriteFile(L"Round.wav", chime);
    }
    void Do(int id) {
        p.Click(id);
        Sleep(120);
        ASSERT_TRUE(p.Sync());
    }
    // The entry of the null sink's monitor as a recording endpoint; -1 if the list lacks it.
    int MonitorEndpointEntry() const {
        for (int i = 0; i < p.ComboCount(kDeviceList); ++i) {
            const std::wstring t = p.ComboText(kDeviceList, i);
            if (t.rfind(L"录音设备: ", 0) == 0 && t.find(L"Monitor") != std::wstring::npos) return i;
        }
        return -1;
    }
    int Counter(int id) const {
        const std::wstring t = p.Text(id);
        return t.empty() ? -1 : _wtoi(t.c_str());
    }
    void FindAndInitialize() {
        Do(1034);
        ASSERT_TRUE(p.SelectGame(pond->Hwnd())) << "查找魔兽 lists the pond";
        Do(1000);
        ASSERT_TRUE(WaitUntil([&] { return p.IsEnabled(1001) || p.AnyMessageBox(); }, 10000));
        ASSERT_FALSE(p.AnyMessageBox()) << e2e::Utf8(PanelDriver::MessageBoxText(p.WaitForMessageBox(0)));
    }

    std::string sample_;
    PanelDriver p;
    std::unique_ptr<PondProcess> pond;
};

}  // namespace

// The list keeps the wave-in devices first and adds the recording endpoints after them; Wine 8
// has no loopback capture, so no "游戏声音" entry is offered. Choosing the monitor endpoint and
// fishing: every splash is looted, the level boxes show "-1" after "结束钓鱼". A choice made
// during the run is announced for the next run; "SaveConfig" remembers the choice by name.
TEST_F(E2eEndpoint, MonitorEndpointHearsTheSplashesAndIsRemembered) {
    constexpr int kCatches = 3;
    p.WriteFile(L"Config.ini", sample_);
    pond = std::make_unique<PondProcess>(std::wstring(L"--seed 21 --bg-amp 3000 ") + kQuickBites);
    ASSERT_TRUE(pond->Ok());
    ASSERT_TRUE(p.Start());
    p.SetChecked(1028, false);  // no bait: the first cast comes once the water has been watched (3 s at most)

    const int waveIns = int(waveInGetNumDevs());
    const int count = p.ComboCount(kDeviceList);
    ASSERT_GT(count, waveIns) << "endpoint entries follow the wave-in entries";
    for (int i = 0; i < count; ++i) {
        const std::wstring t = p.ComboText(kDeviceList, i);
        std::printf("    1035 entry %d: %s\n", i, e2e::Utf8(t).c_str());
        EXPECT_NE(0u, t.rfind(L"游戏声音: ", 0)) << "no loopback under Wine 8: " << e2e::Utf8(t);
        if (i >= waveIns) {
            EXPECT_EQ(0u, t.rfind(L"录音设备: ", 0)) << e2e::Utf8(t);
        }
    }
    EXPECT_EQ(0, p.ComboSelection(kDeviceList)) << "no key: the probe's choice, as before";
    const int monitor = MonitorEndpointEntry();
    ASSERT_NE(-1, monitor);
    const std::wstring monitorName = p.ComboText(kDeviceList, monitor);
    p.SelectCombo(kDeviceList, monitor);
    EXPECT_FALSE(p.AnyMessageBox());

    FindAndInitialize();
    Do(1001);
    ASSERT_TRUE(p.IsEnabled(1002));
    // A choice during the run waits for the next one, and says so.
    p.SelectCombo(kDeviceList, 0);
    EXPECT_EQ(L"下次开始钓鱼时改用：" + p.ComboText(kDeviceList, 0), p.Text(kStatus));
    p.SelectCombo(kDeviceList, monitor);  // and back: this run and the next hear the monitor
    wchar_t shot[MAX_PATH] = L"";
    const bool wantShot = GetEnvironmentVariableW(L"FW_E2E_SHOT", shot, MAX_PATH) > 0;
    ASSERT_TRUE(WaitUntil([&] { return Counter(1023) >= kCatches; }, 120000, 100))
        << "成功 reached " << kCatches << "; it shows " << Counter(1023);
    if (wantShot) {
        EXPECT_TRUE(e2e::SaveScreen(shot));
    }
    Do(1002);
    const DWORD stopped = GetTickCount();
    ASSERT_TRUE(WaitUntil([&] { return p.IsEnabled(1001) && !p.IsEnabled(1002); }, 5000));
    EXPECT_EQ(L"-1", p.Text(1009));
    EXPECT_EQ(L"-1", p.Text(1042));
    EXPECT_FALSE(p.AnyMessageBox());

    int splashes = 0, caught = 0;
    for (const auto& [n, c] : e2e::CastsOf(pond->Events())) {
        if (c.splash && c.splashTick - stopped > 0x7FFFFFFFu) {
            ++splashes;
            EXPECT_TRUE(c.caught) << "the splash of cast " << n << " was not looted";
        }
        if (c.caught) {
            ++caught;
            std::printf("[ cast %d   ] splash -> loot click %lu ms\n", n, static_cast<unsigned long>(c.catchTick - c.splashTick));
        }
    }
    EXPECT_EQ(splashes, caught);
    EXPECT_GE(caught, kCatches);

    // "SaveConfig" writes the entry's name under [config].
    EXPECT_EQ(L"保存成功", p.SaveConfigAs(L"Config.ini"));
    const std::string saved = p.ReadFile(L"Config.ini");
    EXPECT_NE(std::string::npos, saved.find("AudioDevice=" + e2e::Utf8(monitorName))) << saved;
}

// Start-up with a remembered name: the named entry is chosen; a name that is gone falls back to the
// probe's choice and the status line says so; a file without the key keeps the probe's choice.
TEST_F(E2eEndpoint, StartupTakesTheRememberedDeviceOrSaysItIsGone) {
    // First learn the monitor endpoint's name from a panel started without the key.
    p.WriteFile(L"Config.ini", sample_);
    ASSERT_TRUE(p.Start());
    const int monitor = MonitorEndpointEntry();
    ASSERT_NE(-1, monitor);
    const std::string name = e2e::Utf8(p.ComboText(kDeviceList, monitor));
    const std::wstring probed = p.ComboText(kDeviceList, 0);
    p.Cancel();
    ASSERT_TRUE(p.WaitForExit());

    p.WriteFile(L"Config.ini", e2e::WithKey(sample_, "AudioDevice", name));
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(monitor, p.ComboSelection(kDeviceList));
    EXPECT_EQ(L"", p.Text(kStatus));
    p.Cancel();
    ASSERT_TRUE(p.WaitForExit());

    p.WriteFile(L"Config.ini", e2e::WithKey(sample_, "AudioDevice", "USB Headset (gone)"));
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(0, p.ComboSelection(kDeviceList));
    EXPECT_EQ(L"找不到音频设备：USB Headset (gone)，改用：" + probed, p.Text(kStatus));
    wchar_t shot[MAX_PATH] = L"";
    if (GetEnvironmentVariableW(L"FW_E2E_SHOT2", shot, MAX_PATH) > 0) {
        RedrawWindow(p.Panel(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        p.Sync();
        Sleep(500);  // only for the picture: let the panel finish painting
        EXPECT_TRUE(e2e::SaveScreen(shot));
    }
    p.Cancel();
    ASSERT_TRUE(p.WaitForExit());
}

// "试听" records through the chosen entry as well: with the monitor endpoint chosen, a tone
// played here shows in the level boxes while the box is ticked, and unticking closes it ("-1").
TEST_F(E2eEndpoint, ListenBoxHearsThroughTheChosenEndpoint) {
    constexpr int kListen = 1120;
    p.WriteFile(L"Config.ini", sample_);
    ASSERT_TRUE(p.Start());
    const int monitor = MonitorEndpointEntry();
    ASSERT_NE(-1, monitor);
    p.SelectCombo(kDeviceList, monitor);
    Do(kListen);
    ASSERT_TRUE(p.IsChecked(kListen));
    ASSERT_FALSE(p.AnyMessageBox());
    ASSERT_TRUE(WaitUntil([&] { return p.Text(kStatus).find(L"试听") != std::wstring::npos; }, 10000))
        << "levels arrive once per block time";
    AudioTonePlayer tone;
    ASSERT_TRUE(tone.ok());
    ASSERT_TRUE(tone.Play(20000, 3000));
    EXPECT_TRUE(WaitUntil([&] { return Counter(1009) > 15000 && Counter(1042) > 15000; }, 10000))
        << e2e::Utf8(p.Text(1009));
    tone.Silence();
    Do(kListen);
    ASSERT_TRUE(WaitUntil([&] { return p.Text(1009) == L"-1"; }, 10000)) << "recording closed";
    EXPECT_FALSE(p.AnyMessageBox());
}

namespace {

// Two PulseAudio null sinks with one description, as two headsets of one make look: the list
// then has two recording endpoints of the same text. Unloaded again at the end.
class TwinSinks {
public:
    TwinSinks() {
        ok_ = Pactl(L"load-module module-null-sink sink_name=fw_twin_a sink_properties=device.description=FenwaterTwin") &&
              Pactl(L"load-module module-null-sink sink_name=fw_twin_b sink_properties=device.description=FenwaterTwin");
    }
    ~TwinSinks() {
        for (const wchar_t* sink : {L"fw_twin_a", L"fw_twin_b"})
            RunShell(L"pactl list short modules | grep " + std::wstring(sink) + L" | cut -f1 | xargs -r -n1 pactl unload-module");
    }
    bool Ok() const { return ok_; }
    // Plays a steady tone into each sink for `seconds`, a quiet one into a and a loud one into
    // b, and returns once both have ended: what a recording hears tells which sink it listens to.
    static bool PlayBoth(int seconds) {
        const std::wstring tone = L"sox -n -r 44100 -b 16 -c 1 -e signed -t raw - synth " + std::to_wstring(seconds) +
                                  L" sine 1000 vol ";
        const std::wstring play = L" | pacat --format=s16le --rate=44100 --channels=1 -d ";
        return RunShell(L"(" + tone + L"0.18" + play + L"fw_twin_a) & (" + tone + L"0.55" + play + L"fw_twin_b) & wait",
                        (seconds + 30) * 1000) == 0;
    }

private:
    static bool Pactl(const std::wstring& args) { return RunShell(L"pactl " + args + L" > /dev/null") == 0; }
    bool ok_ = false;
};

}  // namespace

// Two entries of one text: the one the player chose is remembered by its identity, so after
// "SaveConfig" and a restart it is chosen again, also when it is the second of the two (the
// name alone would pick the first). Which one is chosen shows in what it hears: a quiet tone
// plays into one sink, a loud one into the other, while "试听" listens.
TEST_F(E2eEndpoint, TwoEntriesOfOneNameAreToldApartAfterARestart) {
    constexpr int kListen = 1120;
    TwinSinks twins;
    ASSERT_TRUE(twins.Ok()) << "two null sinks could not be loaded";
    const std::wstring twinName = L"录音设备: Monitor of FenwaterTwin";
    const auto twinEntries = [&] {
        std::vector<int> out;
        for (int i = 0; i < p.ComboCount(kDeviceList); ++i)
            if (p.ComboText(kDeviceList, i) == twinName) out.push_back(i);
        return out;
    };
    // Which sink the listen box hears: 1 the quiet one (a), 2 the loud one (b), 0 neither.
    const auto heard = [&] {
        Do(kListen);
        EXPECT_TRUE(p.IsChecked(kListen));
        std::thread tones([] { TwinSinks::PlayBoth(8); });
        int which = 0;
        WaitUntil([&] {
            const int level = Counter(1009);
            which = level > 3000 && level < 9000 ? 1 : level > 14000 && level < 24000 ? 2 : 0;
            return which != 0;
        }, 20000, 50);
        tones.join();
        Do(kListen);
        EXPECT_TRUE(WaitUntil([&] { return p.Text(1009) == L"-1"; }, 10000)) << "recording closed";
        return which;
    };

    p.WriteFile(L"Config.ini", sample_);
    ASSERT_TRUE(p.Start());
    const std::vector<int> twinsListed = twinEntries();
    ASSERT_EQ(2u, twinsListed.size()) << "two entries of the same text";
    p.SelectCombo(kDeviceList, twinsListed[1]);
    const int chosen = heard();
    ASSERT_NE(0, chosen) << "the chosen entry hears one of the sinks";
    // And the first entry of that text hears the other one: the two really are told apart.
    p.SelectCombo(kDeviceList, twinsListed[0]);
    EXPECT_EQ(3 - chosen, heard());
    p.SelectCombo(kDeviceList, twinsListed[1]);

    EXPECT_EQ(L"保存成功", p.SaveConfigAs(L"Config.ini"));
    const std::string saved = p.ReadFile(L"Config.ini");
    std::printf("%s\n", saved.c_str());
    EXPECT_NE(std::string::npos, saved.find("AudioDevice=" + e2e::Utf8(twinName) + "\r\nAudioDeviceId=")) << saved;
    p.Cancel();
    ASSERT_TRUE(p.WaitForExit());

    ASSERT_TRUE(p.Start());
    // The list's order may change between two starts (the sound server lists its sources as it
    // likes): the entry is one of the two of that text, and what it hears says which one.
    const int selected = p.ComboSelection(kDeviceList);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(twinName, p.ComboText(kDeviceList, selected));
    EXPECT_EQ(L"", p.Text(kStatus)) << "nothing missing";
    EXPECT_EQ(chosen, heard()) << "the same sink as before the restart";
    p.Cancel();
    ASSERT_TRUE(p.WaitForExit());
}
