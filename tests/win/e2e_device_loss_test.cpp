// A recording device that fails or goes away, made for real: a second PulseAudio null sink that
// the pond plays into, chosen in the real panel as its "录音设备: Monitor of …" entry, and unloaded
// before "开始钓鱼" or during a run. Whatever the system reports, the run ends, its buttons and
// level boxes say so while the message is still up, and the record's last line says why.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/win/e2e_support.h"
#include "tests/win/panel_driver.h"

namespace {

using e2e::WaitUntil;

constexpr int kDeviceList = 1035;
constexpr int kStatus = 1032;
constexpr wchar_t kQuickBites[] = L"--x 780 --y 380 --bite-min-ms 3600 --bite-max-ms 5500 ";



// Runs a shell command on the Linux side (Wine's "start /unix"), with the test's environment and
// so its PulseAudio server; waits for it and returns what it printed.
std::string RunUnix(const std::string& command) {
    static int serial = 0;
    const std::string base = "/tmp/fw-loss-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    const std::wstring winBase = L"Z:" + std::wstring(base.begin(), base.end());
    std::wstring script = winBase + L".sh";
    for (auto& c : script) if (c == L'/') c = L'\\';
    std::wstring outPath = winBase + L".out";
    for (auto& c : outPath) if (c == L'/') c = L'\\';
    FILE* f = _wfopen(script.c_str(), L"wb");
    if (!f) return "(no script)";
    // "start /wait" does not wait for a Linux program: the script says it is done by renaming its
    // output into place.
    std::fprintf(f, "{ %s; } > %s.tmp 2>&1; mv %s.tmp %s.out\n", command.c_str(), base.c_str(), base.c_str(),
                 base.c_str());
    fclose(f);
    std::wstring cmd = L"start.exe /wait /unix /bin/sh " + std::wstring(base.begin(), base.end()) + L".sh";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi))
        return "(no process)";
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (!WaitUntil([&] { return GetFileAttributesW(outPath.c_str()) != INVALID_FILE_ATTRIBUTES; }, 30000))
        return "(no answer)";
    std::string out = e2e::ReadWhole(outPath);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    DeleteFileW(script.c_str());
    DeleteFileW(outPath.c_str());
    return out;
}

// The last line of the record of casts, without its line end.
std::string LastRecordLine(const std::string& csv) {
    size_t end = csv.size();
    while (end > 0 && (csv[end - 1] == '\n' || csv[end - 1] == '\r')) --end;
    const size_t start = csv.rfind('\n', end == 0 ? 0 : end - 1);
    return csv.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}

class E2eDeviceLoss : public ::testing::Test {
protected:
    void SetUp() override {
        sample_ = e2e::ReadAsset("config.ini");
        ASSERT_FALSE(sample_.empty()) << "assets/config.ini not found (set FW_ASSETS to its folder)";
        const std::string chime = e2e::ReadAsset("Round.wav");
        ASSERT_FALSE(chime.empty());
        p.WriteFile(L"Round.wav", chime);
    }
    void TearDown() override {
        if (!module_.empty()) RunUnix("pactl unload-module " + module_);
        RunUnix("pactl set-default-sink pond");
    }
    // A second null sink, made the default one so that the pond (started afterwards) plays into it.
    void LoadSink(const std::string& name) {
        module_ = RunUnix("pactl load-module module-null-sink sink_name=" + name +
                          " sink_properties=device.description=" + name);
        ASSERT_FALSE(module_.empty());
        ASSERT_NE(std::string::npos, module_.find_first_of("0123456789")) << module_;
        ASSERT_EQ("", RunUnix("pactl set-default-sink " + name));
    }
    void UnloadSink() {
        ASSERT_EQ("", RunUnix("pactl unload-module " + module_));
        module_.clear();
    }
    void Do(int id) {
        p.Click(id);
        Sleep(120);
        ASSERT_TRUE(p.Sync());
    }
    int EntryOf(const std::wstring& text) const {
        for (int i = 0; i < p.ComboCount(kDeviceList); ++i)
            if (p.ComboText(kDeviceList, i) == text) return i;
        return -1;
    }
    int Counter(int id) const {
        const std::wstring t = p.Text(id);
        return t.empty() ? -1 : _wtoi(t.c_str());
    }
    void StartPanelOn(const std::wstring& entryText) {
        p.WriteFile(L"Config.ini", sample_);
        pond = std::make_unique<PondProcess>(std::wstring(L"--seed 23 --bg-amp 3000 ") + kQuickBites);
        ASSERT_TRUE(pond->Ok());
        ASSERT_TRUE(p.Start());
        p.SetChecked(1028, false);  // no bait: the first cast comes once the water has been watched (3 s at most)
        const int entry = EntryOf(entryText);
        ASSERT_NE(-1, entry) << "the list offers " << e2e::Utf8(entryText);
        p.SelectCombo(kDeviceList, entry);
        Do(1034);
        ASSERT_TRUE(p.SelectGame(pond->Hwnd())) << "查找魔兽 lists the pond";
        Do(1000);
        ASSERT_TRUE(WaitUntil([&] { return p.IsEnabled(1001) || p.AnyMessageBox(); }, 10000));
        ASSERT_FALSE(p.AnyMessageBox()) << e2e::Utf8(PanelDriver::MessageBoxText(p.WaitForMessageBox(0)));
    }
    // The message is up: the run has already ended, as the panel shows and the pond sees. Once
    // the record's last line says `result`, the worker has returned; from the message on, for
    // at least 3 s, no key reaches the pond.
    void ExpectTheRunEndedBehind(HWND box, const char* result) {
        const DWORD shown = GetTickCount();
        EXPECT_TRUE(p.IsEnabled(1001)) << "开始钓鱼 on while the message is up";
        EXPECT_FALSE(p.IsEnabled(1002)) << "结束钓鱼 off while the message is up";
        EXPECT_EQ(L"-1", p.Text(1009));
        EXPECT_EQ(L"-1", p.Text(1042));
        EXPECT_EQ(0u, p.Text(kStatus).rfind(L"翻页", 0)) << "the run's summary: " << e2e::Utf8(p.Text(kStatus));
        std::string last;
        EXPECT_TRUE(WaitUntil([&] {
            last = LastRecordLine(p.ReadFile(L"Fenwater-log.csv"));
            return last.find(std::string(",") + result + ",") != std::string::npos;
        }, 15000)) << "the record's last line: " << last;
        WaitUntil([&] { return GetTickCount() - shown >= 3000; }, 10000);
        for (const auto& e : pond->Events()) {
            if (PondProcess::Field(e, "event") != "key") continue;
            const DWORD tick = static_cast<DWORD>(PondProcess::IntField(e, "tick"));
            EXPECT_GT(shown - tick, 0u) << "a key reached the pond after the message: " << PondProcess::Field(e, "key");
            EXPECT_LT(shown - tick, 0x80000000u) << "a key reached the pond after the message: " << PondProcess::Field(e, "key");
        }
        EXPECT_TRUE(p.Answer(box));
        EXPECT_TRUE(p.IsEnabled(1001));
        EXPECT_FALSE(p.IsEnabled(1002));
    }

    std::string sample_;
    std::string module_;
    PanelDriver p;
    std::unique_ptr<PondProcess> pond;
};

}  // namespace

// Unplugged after the panel listed it, before "开始钓鱼": the open fails (under Wine
// IAudioClient::Initialize says 0x8889000f). One message in the panel's language names the
// device and what to do, the system's words after it; the run has ended before it shows.
TEST_F(E2eDeviceLoss, GoneBeforeStartEndsTheRunBeforeItsMessage) {
    LoadSink("lossy1");
    StartPanelOn(L"录音设备: Monitor of lossy1");
    UnloadSink();
    p.Click(1001);
    HWND box = p.WaitForMessageBox(20000);
    ASSERT_NE(nullptr, box) << "no message; 开始钓鱼 " << p.IsEnabled(1001) << ", 结束钓鱼 " << p.IsEnabled(1002);
    const std::wstring text = PanelDriver::MessageBoxText(box);
    std::printf("    message: %s\n", e2e::Utf8(text).c_str());
    EXPECT_EQ(0u, text.find(L"无法打开录音设备“录音设备: Monitor of lossy1”。钓鱼已停止。")) << e2e::Utf8(text);
    EXPECT_NE(std::wstring::npos, text.find(L"请在“Audio Device”中选择另一个录音设备")) << e2e::Utf8(text);
    EXPECT_NE(std::wstring::npos, text.find(L"WASAPI:")) << e2e::Utf8(text);
    wchar_t shot[MAX_PATH] = L"";
    if (GetEnvironmentVariableW(L"FW_LOSS_SHOT", shot, MAX_PATH) > 0) {
        EXPECT_TRUE(e2e::SaveScreen(shot));
    }
    ExpectTheRunEndedBehind(box, "device failed");
}

// Unplugged during a run that has caught a fish through it: whatever the system reports (an
// error, or a stream that simply stops delivering), the run ends with the message of a lost
// device, the buttons, the level boxes and the record telling the truth.
TEST_F(E2eDeviceLoss, GoneDuringARunEndsTheRun) {
    LoadSink("lossy2");
    StartPanelOn(L"录音设备: Monitor of lossy2");
    Do(1001);
    ASSERT_TRUE(p.IsEnabled(1002));
    ASSERT_TRUE(WaitUntil([&] { return Counter(1023) >= 1; }, 120000, 100))
        << "a catch through the sink's monitor first; 成功 shows " << Counter(1023);
    const DWORD unplugged = GetTickCount();
    UnloadSink();
    HWND box = p.WaitForMessageBox(60000);
    ASSERT_NE(nullptr, box) << "no message; 开始钓鱼 " << p.IsEnabled(1001) << ", 结束钓鱼 " << p.IsEnabled(1002);
    std::printf("    the run ended %lu ms after the sink was unloaded\n",
                static_cast<unsigned long>(GetTickCount() - unplugged));
    const std::wstring text = PanelDriver::MessageBoxText(box);
    std::printf("    message: %s\n", e2e::Utf8(text).c_str());
    EXPECT_EQ(0u, text.find(L"录音设备“录音设备: Monitor of lossy2”已断开或不再工作。钓鱼已停止。")) << e2e::Utf8(text);
    EXPECT_NE(std::wstring::npos, text.find(L"Audio Device")) << e2e::Utf8(text);
    ExpectTheRunEndedBehind(box, "device lost");
}
