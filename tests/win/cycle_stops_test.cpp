// The cast cycle's own ways to stop, with the real Fenwater.exe and pond.exe, as a player meets
// them: "结束钓鱼" pressed a few ms after the pond has taken a fish, and a run that hears nothing
// stopping by itself after "无声停" casts with its message, the run already over behind it.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/panel_texts.h"
#include "tests/win/e2e_support.h"
#include "tests/win/panel_driver.h"

namespace {

using e2e::WaitUntil;

constexpr wchar_t kPondPlace[] = L"--x 780 --y 380 ";
constexpr wchar_t kQuickBites[] = L"--bite-min-ms 3600 --bite-max-ms 5500 ";
constexpr int kStatus = 1032;
constexpr int kDeafCasts = 1181;

int Number(const std::wstring& s) { return s.empty() ? -1 : _wtoi(s.c_str()); }

std::vector<std::string> Results(const std::string& record) {
    std::vector<std::string> out;
    std::istringstream in(record);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t a = line.find(',');
        const size_t b = a == std::string::npos ? a : line.find(',', a + 1);
        const size_t c = b == std::string::npos ? b : line.find(',', b + 1);
        if (c != std::string::npos) out.push_back(line.substr(b + 1, c - b - 1));
    }
    return out;
}

int ThreadCount(DWORD pid) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 te{};
    te.dwSize = sizeof te;
    int n = 0;
    for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te)) n += te.th32OwnerProcessID == pid;
    CloseHandle(snap);
    return n;
}

// Runs a shell line on the Unix side (Wine starts Unix programs by their Z: path) and waits
// until it has created `marker`, its last step; false if it has not after `timeoutMs`.
bool RunShell(const std::string& line, const std::wstring& marker, bool present, DWORD timeoutMs = 20000) {
    std::wstring cmd = L"Z:\\bin\\sh -c \"" + std::wstring(line.begin(), line.end()) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return WaitUntil([&] { return (GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES) == present; },
                     timeoutMs);
}

// A second null sink that nothing plays into (the pond plays into the default one): its monitor
// is a Core Audio endpoint that hears exactly nothing. Gone again with the object.
class QuietSink {
public:
    QuietSink() : mark_("/tmp/fw-quiet-" + std::to_string(GetCurrentProcessId())) {
        ok_ = RunShell("pactl load-module module-null-sink sink_name=fwquiet sink_properties=device.description=fwquiet"
                       " && touch " + mark_, Marker(), true);
    }
    ~QuietSink() {
        RunShell("pactl unload-module $(pactl list short modules | grep sink_name=fwquiet | cut -f1); rm -f " + mark_,
                 Marker(), false);
    }
    bool Ok() const { return ok_; }

private:
    std::wstring Marker() const { return L"Z:" + std::wstring(mark_.begin(), mark_.end()); }
    std::string mark_;
    bool ok_ = false;
};

class CycleStops : public ::testing::Test {
protected:
    void SetUp() override {
        sample_ = e2e::ReadAsset("config.ini");
        ASSERT_FALSE(sample_.empty()) << "assets/config.ini not found (set FW_ASSETS to its folder)";
    }
    void Do(int id) {
        p.Click(id);
        ASSERT_TRUE(p.Sync());
    }
    // The sample settings with `keys` changed, the pond, 查找魔兽, "Auto鱼饵" off, 初始化.
    void ReadyToFish(const std::vector<std::pair<std::string, std::string>>& keys) {
        std::string ini = sample_;
        for (const auto& [k, v] : keys) ini = e2e::WithKey(ini, k, v);
        p.WriteFile(L"Config.ini", ini);
        pond = std::make_unique<PondProcess>(std::wstring(kPondPlace) + L"--seed 5 --bg-amp 3000 " + kQuickBites);
        ASSERT_TRUE(pond->Ok()) << "pond.exe did not start";
        ASSERT_TRUE(p.Start()) << "the panel did not show";
        p.SetChecked(1028, false);  // no bait: the casts come at once
        Do(1034);
        ASSERT_TRUE(p.SelectGame(pond->Hwnd())) << "查找魔兽 lists the pond";
        Do(1000);
        ASSERT_TRUE(WaitUntil([&] { return p.IsEnabled(1001) || p.AnyMessageBox(); }, 20000));
        ASSERT_FALSE(p.AnyMessageBox()) << PanelDriver::MessageBoxText(p.WaitForMessageBox(0));
        idleThreads_ = ThreadCount(p.Pid());
    }
    std::pair<bool, bool> Buttons() const { return {p.IsEnabled(1001), p.IsEnabled(1002)}; }
    bool Idle(DWORD ms = 20000) {
        return WaitUntil([&] { return Buttons() == std::make_pair(true, false); }, ms);
    }
    // The worker and the recording's threads have ended and the pond has handled whatever had
    // reached it: after this, nothing of the run can still arrive, however slow the machine.
    bool RunGone() {
        const bool gone = WaitUntil([&] { return ThreadCount(p.Pid()) <= idleThreads_; }, 20000);
        DWORD_PTR r = 0;
        SendMessageTimeoutW(pond->Hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 20000, &r);
        return gone && p.Sync();
    }
    int Counter(int id) const { return Number(p.Text(id)); }

    std::string sample_;
    PanelDriver p;
    std::unique_ptr<PondProcess> pond;
    int idleThreads_ = 0;
};

}  // namespace

// "结束钓鱼" a few ms after the pond has logged a catch, i.e. inside the second after the loot
// click in which the worker used to count it: the fish is in "成功" as often as the pond has
// it, the summary says so, and the record's line for that cast is `catch`, not `stopped`.
TEST_F(CycleStops, StopRightAfterTheLootClickKeepsTheCatch) {
    ReadyToFish({});
    Do(1001);
    DWORD caughtSeen = 0;
    ASSERT_TRUE(WaitUntil([&] { return pond->Count("catch") >= 1; }, 90000, 2)) << "no catch in 90 s";
    caughtSeen = GetTickCount();
    p.Click(1002);
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(RunGone());
    const auto casts = e2e::CastsOf(pond->Events());
    int catches = 0;
    DWORD catchTick = 0;
    for (const auto& [n, c] : casts)
        if (c.caught) { ++catches; catchTick = c.catchTick; }
    std::printf("[ timing     ] loot click at %lu, seen in the pond's log at %lu, stop pressed then\n",
                static_cast<unsigned long>(catchTick), static_cast<unsigned long>(caughtSeen));
    EXPECT_EQ(catches, Counter(1023)) << "成功 against the pond's catches";
    const std::wstring summary = p.Text(kStatus);
    EXPECT_NE(std::wstring::npos, summary.find(L" 成功" + std::to_wstring(catches) + L" ")) << "summary";

    const std::string record = p.ReadFile(L"Fenwater-log.csv");
    std::printf("[ record     ]\n%s", record.c_str());
    const auto results = Results(record);
    ASSERT_EQ(casts.size(), results.size()) << "one line per cast the pond saw\n" << record;
    size_t i = 0;
    for (const auto& [n, c] : casts) {
        // Only a cast that went out after the catch (a stop later than a second and a half
        // after it, on a very slow machine) can be `stopped`.
        EXPECT_EQ(c.caught ? "catch" : "stopped", results[i]) << "cast " << n;
        ++i;
    }
    if (casts.rbegin()->second.caught) {
        EXPECT_EQ("catch", results.back()) << "the stop came before the next cast: the last line is the catch";
    }
}

// A run that cannot hear: "门限" above any level the recording can give. After "无声停" casts
// (2 here, from Config.ini) it stops by itself. Its message is in the panel's language (English
// here; the silent-endpoint test below sees the Chinese one), and while it shows the run is
// already over: no worker, no further key in the pond, the buttons offer a new start, "-1" in
// both level boxes, the summary in the status line. The record holds one "no bite in time" line
// per cast.
TEST_F(CycleStops, DeafRunStopsByItselfWithItsMessage) {
    ReadyToFish({{"m_iMoveDistance3", "40000"}, {"m_iKeepTime", "4000"}, {"DeafCasts", "2"}, {"Language", "1"}});
    EXPECT_EQ(L"2", p.Text(kDeafCasts)) << "DeafCasts from Config.ini";
    EXPECT_EQ(L"Deaf stop:", p.Text(1180));
    Do(1001);
    HWND box = p.WaitForMessageBox(90000);
    ASSERT_NE(nullptr, box) << "the run did not stop by itself";
    wchar_t want[512];
    std::swprintf(want, 512, PanelTextIn(TXT_DEAF_RUN, Language::English), 2);
    std::wstring expected = want;
    for (size_t at; (at = expected.find(L"\r\n")) != std::wstring::npos;) expected.replace(at, 2, L"\n");
    std::wstring shown = PanelDriver::MessageBoxText(box);
    for (size_t at; (at = shown.find(L"\r\n")) != std::wstring::npos;) shown.replace(at, 2, L"\n");
    EXPECT_EQ(expected, shown);

    // Behind the open box: the run is over.
    EXPECT_TRUE(WaitUntil([&] { return Buttons() == std::make_pair(true, false); }, 20000))
        << "开始钓鱼 on, 结束钓鱼 off while the message shows";
    EXPECT_TRUE(WaitUntil([&] { return ThreadCount(p.Pid()) <= idleThreads_; }, 20000))
        << "the worker and the recording have ended";
    DWORD_PTR r = 0;
    SendMessageTimeoutW(pond->Hwnd(), WM_NULL, 0, 0, SMTO_NORMAL, 20000, &r);
    EXPECT_EQ(2, pond->Count("cast"));
    EXPECT_EQ(L"2", p.Text(1022));
    EXPECT_EQ(L"2", p.Text(1024));
    EXPECT_EQ(L"-1", p.Text(1009));
    EXPECT_EQ(L"-1", p.Text(1042));
    EXPECT_EQ(0u, p.Text(kStatus).find(L"2 casts 0 fish ")) << "the summary in the status line";
    EXPECT_EQ((std::vector<std::string>{"no bite in time", "no bite in time"}), Results(p.ReadFile(L"Fenwater-log.csv")));

    EXPECT_TRUE(p.Answer(box));
    ASSERT_TRUE(p.Sync());
    EXPECT_EQ(std::make_pair(true, false), Buttons());
    EXPECT_EQ(2, pond->Count("cast")) << "nothing was cast after the message";
}

// Listening on a Core Audio endpoint that hears nothing at all (the monitor of a sink nothing
// plays into): after the first whole cast at level 0 the status line says "听不到声音", and it
// keeps saying it (the next casts do not write their comparison values over it) until the run
// stops as deaf after "无声停" casts; then its summary takes the line.
TEST_F(CycleStops, SilentEndpointIsSaidOnceAndTheRunStopsDeaf) {
    QuietSink quiet;
    ASSERT_TRUE(quiet.Ok()) << "could not load a second null sink";
    ReadyToFish({{"m_iKeepTime", "4000"}, {"DeafCasts", "3"}});
    int entry = -1;
    for (int i = 0; i < p.ComboCount(1035); ++i)
        if (p.ComboText(1035, i) == L"录音设备: Monitor of fwquiet") entry = i;
    ASSERT_NE(-1, entry) << "the quiet sink's monitor is offered";
    p.SelectCombo(1035, entry);
    ASSERT_TRUE(p.Sync());
    Do(1001);
    const std::wstring note = L"听不到声音";
    ASSERT_TRUE(WaitUntil([&] { return p.Text(kStatus) == note; }, 60000)) << "the note after a silent cast";
    EXPECT_LE(pond->Count("cast"), 2) << "said after the first whole cast";
    std::vector<std::wstring> seen{note};
    HWND box = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        const std::wstring t = p.Text(kStatus);
        if (t != seen.back()) seen.push_back(t);
        box = p.WaitForMessageBox(0);
        return box != nullptr;
    }, 60000)) << "the run did not stop by itself";
    const std::wstring shown = PanelDriver::MessageBoxText(box);
    EXPECT_EQ(0u, shown.find(L"连续 3 次抛竿都没有听到声音")) << "message";
    EXPECT_TRUE(WaitUntil([&] { return Buttons() == std::make_pair(true, false); }, 20000));
    EXPECT_EQ(L"-1", p.Text(1009));
    EXPECT_EQ(L"-1", p.Text(1042));
    const std::wstring summary = p.Text(kStatus);
    if (seen.back() != summary) seen.push_back(summary);
    // Each text the status line showed in turn is told when the sequence is wrong, and the
    // record is checked whatever it shows: a cast that heard something would explain a third text.
    std::string shownInTurn;
    for (const std::wstring& t : seen) shownInTurn += "\n  \"" + e2e::Utf8(t) + "\"";
    EXPECT_EQ(2u, seen.size()) << "the note, then the summary, nothing between; the status line showed:" << shownInTurn;
    EXPECT_EQ(0u, seen.back().find(L"翻页3 成功0 "));
    EXPECT_EQ(3, pond->Count("cast"));
    const std::string record = p.ReadFile(L"Fenwater-log.csv");
    EXPECT_EQ((std::vector<std::string>{"no bite in time", "no bite in time", "no bite in time"}), Results(record));
    std::istringstream lines(record);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The sixth field is the loudest level heard.
        size_t at = 0;
        for (int comma = 0; comma < 5 && at != std::string::npos; ++comma) at = line.find(',', at + (comma ? 1 : 0));
        ASSERT_NE(std::string::npos, at) << line;
        EXPECT_EQ(0u, line.compare(at, 3, ",0,")) << "loudest level 0: " << line;
    }
    EXPECT_TRUE(p.Answer(box));
}
