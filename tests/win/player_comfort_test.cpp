// A player's comfort, tested as a player meets it: the record of casts beside the program held
// against the pond's own log, the summary of a run, the start/stop hot key pressed on the X
// display while the pond has the focus, and the panel in English and in Chinese with every text
// measured against its control.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/panel_texts.h"
#include "tests/win/e2e_support.h"
#include "tests/win/file_holder.h"
#include "tests/win/panel_driver.h"

namespace {

using e2e::WaitUntil;

constexpr wchar_t kPondPlace[] = L"--x 780 --y 380 ";
constexpr wchar_t kQuickBites[] = L"--bite-min-ms 3600 --bite-max-ms 5500 ";
constexpr WPARAM kLanguageCommand = 0x0020;  // the system menu's "English" / "中文"
constexpr int kStatus = 1032;

int Number(const std::wstring& s) { return s.empty() ? -1 : _wtoi(s.c_str()); }

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> f;
    size_t start = 0;
    for (size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1)
        f.push_back(line.substr(start, comma - start));
    f.push_back(line.substr(start));
    return f;
}

// Runs an X program (xdotool) from inside Wine; Wine starts Unix programs by their Z: path.
bool RunUnix(const std::wstring& args) {
    std::wstring cmd = L"Z:\\usr\\bin\\xdotool " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return true;
}

// Gives the pond the keyboard focus on the X display, then presses Ctrl+Shift+F10 there.
bool PressHotKeyInPond() {
    return RunUnix(L"search --name ^魔兽世界$ windowfocus --sync %1 sleep 0.3 key --clearmodifiers ctrl+shift+F10");
}

// Width of a text in the panel's dialog font (as the dialog manager makes it).
int TextWidth(HWND panel, const std::wstring& text) {
    HDC dc = GetDC(panel);
    HFONT font = CreateFontW(-MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                             DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(panel, dc);
    return r.right;
}

// The status line's room for text: its client width less the edit's margins.
int StatusRoom(const PanelDriver& p) {
    RECT rc;
    GetClientRect(p.Item(kStatus), &rc);
    const LRESULT margins = SendMessageW(p.Item(kStatus), EM_GETMARGINS, 0, 0);
    return rc.right - LOWORD(margins) - HIWORD(margins);
}

void Shot(const wchar_t* name);  // a picture of the screen when asked for (below)


class Comfort : public ::testing::Test {
protected:
    void SetUp() override {
        sample_ = e2e::ReadAsset("config.ini");
        ASSERT_FALSE(sample_.empty()) << "assets/config.ini not found (set FW_ASSETS to its folder)";
    }
    void StartPond() {
        pond = std::make_unique<PondProcess>(std::wstring(kPondPlace) + L"--seed 5 --bg-amp 3000 " + kQuickBites);
        ASSERT_TRUE(pond->Ok()) << "pond.exe did not start";
    }
    void Do(int id) {
        p.Click(id);
        Sleep(120);
        ASSERT_TRUE(p.Sync());
    }
    // The sample settings beside the program (read at start-up), the pond, 查找魔兽, 初始化.
    void ReadyToFish(const std::string& extraKey = "") {
        std::string ini = sample_;
        if (!extraKey.empty()) ini = e2e::WithKey(ini, extraKey.substr(0, extraKey.find('=')), extraKey.substr(extraKey.find('=') + 1));
        p.WriteFile(L"Config.ini", ini);
        StartPond();
        ASSERT_TRUE(p.Start()) << "the panel did not show";
        Do(1034);
        ASSERT_TRUE(p.SelectGame(pond->Hwnd())) << "查找魔兽 lists the pond";
        Do(1000);
        ASSERT_TRUE(WaitUntil([&] { return p.IsEnabled(1001) || p.AnyMessageBox(); }, 10000));
        ASSERT_FALSE(p.AnyMessageBox()) << PanelDriver::MessageBoxText(p.WaitForMessageBox(0));
    }
    bool Idle(DWORD ms = 10000) {
        return WaitUntil([&] { return p.IsEnabled(1001) && !p.IsEnabled(1002); }, ms);
    }
    int Counter(int id) const { return Number(p.Text(id)); }

    std::string sample_;
    PanelDriver p;
    std::unique_ptr<PondProcess> pond;
};

}  // namespace

// Three catches, "结束钓鱼", a second run, then a third that cannot write the record. The file has one
// line per cast the pond saw: each catch at the bobber the pond drew, louder than the threshold,
// its loot click no sooner than 100 ms after the level crossed it and no later than the pond's
// own splash-to-click time; the cast still out at the stop says "stopped". The status line sums
// the run up. The second run appends below the first; the third reports the failed write once,
// fishes on, and its summary says it was not logged.
TEST_F(Comfort, RecordOfEveryCastMatchesThePondsLog) {
    ReadyToFish();
    const DWORD started = GetTickCount();
    Do(1001);
    ASSERT_TRUE(WaitUntil([&] { return Counter(1023) >= 3; }, 120000, 100)) << "成功 shows " << Counter(1023);
    // Let the next cast go out, so the stop finds a cast in the water.
    const int before = Counter(1022);
    ASSERT_TRUE(WaitUntil([&] { return Counter(1022) > before; }, 30000, 50));
    Do(1002);
    ASSERT_TRUE(Idle());
    const std::wstring summary = p.Text(kStatus);
    EXPECT_EQ(0u, summary.find(L"翻页" + std::to_wstring(Counter(1022)) + L" 成功" +
                                std::to_wstring(Counter(1023)) + L" "))
        << "summary: " << e2e::Utf8(summary);
    EXPECT_EQ(summary.size() - 3, summary.find(L"条/时")) << e2e::Utf8(summary);
    // The whole summary shows in the status line, also with hundreds of casts.
    for (const wchar_t* longest : {L"翻页888 成功888 100% 888条/时", L"888 casts 888 fish 100% 888/h"})
        EXPECT_LE(TextWidth(p.Panel(), longest), StatusRoom(p)) << e2e::Utf8(longest);

    // The panel shows the run stopped at once; the worker writes the line of the cast still out
    // when it sees the stop, a moment later. Wait for that line (the checks below say what is
    // wrong if it never comes).
    std::string text;
    WaitUntil([&] {
        text = p.ReadFile(L"Fenwater-log.csv");
        return SplitLines(text).size() >= e2e::CastsOf(pond->Events()).size() + 1;
    }, 10000, 50);
    std::printf("[ record     ]\n%s", text.c_str());
    const auto lines = SplitLines(text);
    ASSERT_GE(lines.size(), 2u) << text;
    EXPECT_EQ("date_time,elapsed_s,result,bobber_x,bobber_y,peak_level,bite_to_click_ms,first_cue,cue_gap_ms",
              lines[0]);
    const auto casts = e2e::CastsOf(pond->Events());
    ASSERT_EQ(casts.size(), lines.size() - 1) << "one line per cast the pond saw\n" << text;
    SYSTEMTIME now;
    GetLocalTime(&now);
    double lastElapsed = -1;
    int catches = 0;
    size_t row = 1;
    for (const auto& [n, c] : casts) {
        SCOPED_TRACE(lines[row]);
        const auto f = SplitFields(lines[row++]);
        ASSERT_EQ(9u, f.size());
        EXPECT_EQ(std::to_string(now.wYear), f[0].substr(0, 4));
        EXPECT_EQ(19u, f[0].size()) << "YYYY-MM-DD hh:mm:ss";
        const double elapsed = std::atof(f[1].c_str());
        EXPECT_GE(elapsed, lastElapsed);
        EXPECT_LE(elapsed, (GetTickCount() - started) / 1000.0 + 1);
        lastElapsed = elapsed;
        const bool last = n == casts.rbegin()->first;
        if (c.caught) {
            ++catches;
            EXPECT_EQ("catch", f[2]);
            const auto bobber = pond->WaitFor("bobber", 0, n - 1);
            const double dx = std::atoi(f[3].c_str()) - PondProcess::IntField(bobber, "sx");
            const double dy = std::atoi(f[4].c_str()) - PondProcess::IntField(bobber, "sy");
            EXPECT_LE(std::sqrt(dx * dx + dy * dy), 12.0) << "bobber position against the pond's";
            EXPECT_GT(std::atoi(f[5].c_str()), 8000) << "peak level above the sample's threshold";
            const int biteToClick = std::atoi(f[6].c_str());
            EXPECT_GE(biteToClick, 100) << "the loot click waits 100 ms after hearing";
            EXPECT_LE(static_cast<DWORD>(biteToClick), c.catchTick - c.splashTick)
                << "the level can only cross the threshold after the pond's splash began";
        } else {
            EXPECT_TRUE(last) << "only the cast out at the stop went uncaught";
            EXPECT_EQ("stopped", f[2]);
            EXPECT_EQ("", f[6]);
        }
    }
    EXPECT_EQ(Counter(1023), catches);

    // A second run adds its lines below the first run's, without a second header.
    Do(1001);
    ASSERT_TRUE(WaitUntil([&] { return SplitLines(p.ReadFile(L"Fenwater-log.csv")).size() > lines.size(); }, 60000, 50));
    Do(1002);
    ASSERT_TRUE(Idle());
    const std::string appended = p.ReadFile(L"Fenwater-log.csv");
    EXPECT_EQ(0u, appended.find(text)) << "old lines are never rewritten";
    EXPECT_EQ(std::string::npos, appended.find("date_time", 1));

    // A third run cannot write its record (a folder has taken the file's name; a read-only file
    // would do on Windows, but Wine running as root writes those all the same).
    ASSERT_TRUE(MoveFileW(p.PathOf(L"Fenwater-log.csv").c_str(), p.PathOf(L"kept.csv").c_str()));
    ASSERT_TRUE(CreateDirectoryW(p.PathOf(L"Fenwater-log.csv").c_str(), nullptr));
    Do(1001);
    const std::wstring failed = L"无法写入记录，1 行等待写入";
    ASSERT_TRUE(WaitUntil([&] { return p.Text(kStatus) == failed; }, 60000, 20)) << "the failed write is reported";
    // The run goes on: two more casts, and the report is not repeated (the casts leave their
    // comparison values in the status line).
    const int castsNow = Counter(1022);
    ASSERT_TRUE(WaitUntil([&] { return Counter(1022) >= castsNow + 2; }, 60000, 50));
    EXPECT_NE(failed, p.Text(kStatus));
    Do(1002);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(0u, p.Text(kStatus).find(L"翻页")) << "the summary";
    // Closing the panel with the lines still unwritable names them once, with the file.
    p.Cancel();
    HWND box = p.WaitForMessageBox(20000);
    ASSERT_NE(nullptr, box) << "the lines still waiting at the close are named";
    const std::wstring lost = PanelDriver::MessageBoxText(box);
    EXPECT_NE(std::wstring::npos, lost.find(p.PathOf(L"Fenwater-log.csv"))) << e2e::Utf8(lost);
    EXPECT_NE(std::wstring::npos, lost.find(L" 行钓鱼记录无法写入文件")) << e2e::Utf8(lost);
    EXPECT_GE(_wtoi(lost.c_str()), 3) << "the casts of the third run: " << e2e::Utf8(lost);
    ASSERT_TRUE(p.Answer(box));
    EXPECT_TRUE(p.WaitForExit());
    RemoveDirectoryW(p.PathOf(L"Fenwater-log.csv").c_str());
}

// The player opens the record in a spreadsheet during a run: the spreadsheet shares no writing
// (a helper process holds the file that way) for three casts. The status line says once that
// lines wait, the file is left alone meanwhile, and the next cast after the spreadsheet lets go
// writes the waiting lines before its own: one line per cast, in order, none twice. Held once
// more until after "结束钓鱼", the close of the panel writes what waits.
TEST_F(Comfort, RecordWaitsWhileASpreadsheetHoldsIt) {
    ReadyToFish();
    const std::wstring log = p.PathOf(L"Fenwater-log.csv");
    const auto lineCount = [&] { return SplitLines(p.ReadFile(L"Fenwater-log.csv")).size(); };
    Do(1001);
    ASSERT_TRUE(WaitUntil([&] { return lineCount() >= 2; }, 60000, 50)) << "the first cast's line";
    {
        FileHolder spreadsheet(log);
        ASSERT_TRUE(spreadsheet.Holding());
        const std::string before = p.ReadFile(L"Fenwater-log.csv");
        const int castsAtHold = Counter(1022);
        ASSERT_TRUE(WaitUntil([&] { return p.Text(kStatus) == L"记录文件被占用，1 行等待写入"; }, 60000, 20))
            << "said once that the record waits; now " << e2e::Utf8(p.Text(kStatus));
        Shot(L"record-waiting");
        // Four casts begin: at least three have ended while held, whenever the hold began.
        ASSERT_TRUE(WaitUntil([&] { return Counter(1022) >= castsAtHold + 4; }, 120000, 50));
        EXPECT_EQ(before, p.ReadFile(L"Fenwater-log.csv")) << "nothing was written while held";
        EXPECT_NE(L"记录文件被占用，1 行等待写入", p.Text(kStatus)) << "and it was not said again";
    }
    // Let go: the next line brings the waiting ones with it, and that is said once.
    ASSERT_TRUE(WaitUntil([&] { return p.Text(kStatus).rfind(L"记录文件已补写 ", 0) == 0; }, 60000, 20))
        << e2e::Utf8(p.Text(kStatus));
    const int caughtUp = _wtoi(p.Text(kStatus).c_str() + std::wstring(L"记录文件已补写 ").size());
    EXPECT_GE(caughtUp, 3) << "the lines of the three casts";

    // Held again across the stop: the end of the run cannot write either.
    const size_t linesNow = lineCount();
    {
        FileHolder spreadsheet(log);
        ASSERT_TRUE(spreadsheet.Holding());
        const int castsAtHold = Counter(1022);
        ASSERT_TRUE(WaitUntil([&] { return Counter(1022) >= castsAtHold + 2; }, 60000, 50));
        Do(1002);
        ASSERT_TRUE(Idle());
        EXPECT_EQ(linesNow, lineCount());
    }
    p.Cancel();
    ASSERT_TRUE(p.WaitForExit(20000)) << "no message: the lines could be written at the close";

    const std::string text = p.ReadFile(L"Fenwater-log.csv");
    std::printf("[ record     ]\n%s", text.c_str());
    const auto lines = SplitLines(text);
    const auto casts = e2e::CastsOf(pond->Events());
    ASSERT_EQ(casts.size() + 1, lines.size()) << "one line per cast the pond saw, and the header";
    EXPECT_EQ(0u, lines[0].rfind("date_time,elapsed_s,result,", 0)) << "the header first";
    EXPECT_EQ(std::string::npos, text.find("date_time", 1)) << "and once";
    const size_t fields = SplitFields(lines[0]).size();
    double lastElapsed = -1;
    int catches = 0;
    for (size_t row = 1; row < lines.size(); ++row) {
        SCOPED_TRACE(lines[row]);
        const auto f = SplitFields(lines[row]);
        ASSERT_EQ(fields, f.size()) << "whole lines";
        const double elapsed = std::atof(f[1].c_str());
        EXPECT_GT(elapsed, lastElapsed) << "in the order of the casts, none twice";
        lastElapsed = elapsed;
        catches += f[2] == "catch";
    }
    EXPECT_EQ(std::count_if(casts.begin(), casts.end(), [](const auto& c) { return c.second.caught; }), catches);
}

// Config.ini is read-only: a switch of the language holds for the session and the status line
// says it could not be kept; the file is as it was. The texts about the player's files, with
// the largest numbers they carry, fit the status line in both languages.
TEST_F(Comfort, LanguageSwitchThatCannotBeSavedSaysSo) {
    const std::string ini = "[config]\r\nm_iGetKey=3\r\n";
    p.WriteFile(L"Config.ini", ini);
    ASSERT_TRUE(SetFileAttributesW(p.PathOf(L"Config.ini").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(p.Start());
    p.SysCommand(kLanguageCommand);
    ASSERT_TRUE(p.Sync());
    EXPECT_EQ(L"Start", p.Text(1001)) << "the switch holds";
    EXPECT_EQ(L"Language not saved in Config.ini", p.Text(kStatus));
    SetFileAttributesW(p.PathOf(L"Config.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ini, p.ReadFile(L"Config.ini"));
    EXPECT_FALSE(p.FileExists(L"Config.ini.saving"));

    // Waiting begins with the one line that failed; the other counts can reach the bound.
    const struct { int key, count; } texts[] = {{TXT_LANGUAGE_NOT_SAVED, 0}, {TXT_LOG_WAITING_BUSY, 999},
                                                 {TXT_LOG_WAITING, 999}, {TXT_LOG_CAUGHT_UP, 5000}, {TXT_LOG_FULL, 5000}};
    for (Language lang : {Language::Chinese, Language::English}) {
        for (const auto& t : texts) {
            wchar_t text[160];
            swprintf(text, 160, PanelTextIn(t.key, lang), t.count);
            EXPECT_LE(TextWidth(p.Panel(), text), StatusRoom(p)) << e2e::Utf8(text);
        }
    }
    p.Cancel();
    EXPECT_TRUE(p.WaitForExit());
}

// Ctrl+Shift+F10 pressed while the pond has the keyboard focus: it does what the enabled one of
// "开始钓鱼"/"结束钓鱼" does. Switching the panel to English meanwhile leaves the run alone, and
// the summary comes in English.
TEST_F(Comfort, HotKeyStartsAndStopsFromTheGame) {
    ReadyToFish();
    EXPECT_TRUE(p.Text(kStatus).find(L"占用") == std::wstring::npos) << "the key was free";
    ASSERT_TRUE(PressHotKeyInPond());
    ASSERT_TRUE(WaitUntil([&] { return !p.IsEnabled(1001) && p.IsEnabled(1002); }, 15000)) << "the key started the run";
    ASSERT_TRUE(WaitUntil([&] { return Counter(1022) >= 1; }, 20000));

    p.SysCommand(kLanguageCommand);
    ASSERT_TRUE(p.Sync());
    EXPECT_EQ(L"Stop", p.Text(1002));
    EXPECT_TRUE(p.IsEnabled(1002)) << "the switch leaves the run alone";
    EXPECT_EQ(0u, p.ComboText(1033, p.ComboSelection(1033)).find(L"Local game-")) << "the game stays chosen";
    ASSERT_TRUE(WaitUntil([&] { return Counter(1022) >= 2 || Counter(1023) >= 1; }, 30000, 50)) << "fishing goes on";

    ASSERT_TRUE(PressHotKeyInPond());
    ASSERT_TRUE(Idle(15000)) << "the key stopped the run";
    const std::wstring summary = p.Text(kStatus);
    EXPECT_EQ(0u, summary.find(std::to_wstring(Counter(1022)) + L" casts " + std::to_wstring(Counter(1023)) + L" fish "));
    EXPECT_NE(std::string::npos, p.ReadFile(L"Config.ini").find("Language=1"));
}

// Another program holds Ctrl+Shift+F10: the panel says so once and works on without it.
TEST_F(Comfort, HotKeyTakenIsSaidInTheStatusLine) {
    ASSERT_TRUE(RegisterHotKey(nullptr, 7, MOD_CONTROL | MOD_SHIFT, VK_F10));
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(L"Ctrl+Shift+F10 已被其他程序占用，热键不可用。", p.Text(kStatus));
    EXPECT_EQ(L"Ctrl+Shift+F10：开始/结束钓鱼", p.Text(1140));
    UnregisterHotKey(nullptr, 7);
}

namespace {

// Every text of the panel that does not fit its control, measured in the dialog's font: a label
// must wrap into its height, a check box's text fit beside its box, a button's and a group
// box's caption inside its frame, and every entry of the loot-key list into the closed list.
std::vector<std::wstring> TextsThatDoNotFit(HWND panel) {
    std::vector<std::wstring> bad;
    HDC dc = GetDC(panel);
    HFONT font = CreateFontW(-MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                             DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
    HGDIOBJ old = SelectObject(dc, font);
    const auto extent = [&](const std::wstring& t, int wrapWidth) {
        RECT r{0, 0, wrapWidth > 0 ? wrapWidth : 10000, 0};
        DrawTextW(dc, t.c_str(), -1, &r, DT_CALCRECT | DT_NOPREFIX | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE));
        // The extent ends with the last glyph's advance, which includes a pixel of blank beyond
        // its ink: a text one pixel wider than its room still shows whole.
        if (r.right > 0) r.right -= 1;
        return r;
    };
    for (HWND c = GetWindow(panel, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        const std::wstring cls = PanelDriver::ClassOf(c);
        const std::wstring text = PanelDriver::Text(c);
        RECT rc;
        GetClientRect(c, &rc);
        // A control that a later one overlaps (the template has a few) shows only up to it.
        RECT me;
        GetWindowRect(c, &me);
        const auto isGroup = [](HWND h) {
            return lstrcmpiW(PanelDriver::ClassOf(h).c_str(), L"Button") == 0 &&
                   (GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
        };
        for (HWND o = GetWindow(panel, GW_CHILD); o && !isGroup(c); o = GetWindow(o, GW_HWNDNEXT)) {
            RECT other, both;
            if (o == c || !IsWindowVisible(o)) continue;
            GetWindowRect(o, &other);
            if (!isGroup(o) && other.left > me.left && IntersectRect(&both, &me, &other))
                rc.right = std::min<LONG>(rc.right, other.left - me.left);
            // A control reaching past the right side of its group box is cut a few pixels
            // inside the box's frame (seen on the panel: the text stops 5 px before the line).
            if (isGroup(o) && me.left > other.left && me.left < other.right && me.top > other.top &&
                me.top < other.bottom && me.right > other.right - 5)
                rc.right = std::min<LONG>(rc.right, other.right - 5 - me.left);
        }
        const int id = GetDlgCtrlID(c);
        const LONG style = GetWindowLongW(c, GWL_STYLE);
        auto fail = [&](int need, int have) {
            bad.push_back(std::to_wstring(static_cast<int16_t>(id)) + L" \"" + text + L"\" needs " +
                          std::to_wstring(need) + L" px, has " + std::to_wstring(have));
        };
        if (lstrcmpiW(cls.c_str(), L"Static") == 0 && !text.empty() && id != 1022 && id != 1023 &&
            id != 1024 && id != 1025 && id != 1026) {
            const RECT e = extent(text, rc.right + 1);  // the same pixel of slack as above
            const RECT one = extent(text, 0);
            // Too wide for a line, or wrapped onto more lines than the label shows.
            if (e.right > rc.right || e.bottom > rc.bottom) fail(one.right, rc.right);
        } else if (lstrcmpiW(cls.c_str(), L"Button") == 0 && !text.empty()) {
            const int type = style & BS_TYPEMASK;
            const int w = extent(text, 0).right;
            if (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX) {
                const int room = rc.right - GetSystemMetrics(SM_CXMENUCHECK) - 3;
                if (w > room) fail(w, room);
            } else if (type == BS_GROUPBOX) {
                if (w + 16 > rc.right) fail(w + 16, rc.right);
            } else if (w + 6 > rc.right) {
                fail(w + 6, rc.right);
            }
        } else if (id == 1047) {
            const int room = rc.right - GetSystemMetrics(SM_CXVSCROLL) - 6;
            const int n = static_cast<int>(SendMessageW(c, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                wchar_t item[64] = L"";
                SendMessageW(c, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item));
                const int w = extent(item, 0).right;
                if (w > room) bad.push_back(L"1047 \"" + std::wstring(item) + L"\" needs " + std::to_wstring(w) +
                                            L" px, has " + std::to_wstring(room));
            }
        }
    }
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(panel, dc);
    return bad;
}


std::string Join(const std::vector<std::wstring>& v) {
    std::string s;
    for (const auto& w : v) s += "  " + e2e::Utf8(w) + "\n";
    return s;
}

// A picture of the screen when FW_COMFORT_SHOT names a folder: <folder>\<name>.bmp.
void Shot(const wchar_t* name) {
    wchar_t dir[MAX_PATH] = L"";
    if (GetEnvironmentVariableW(L"FW_COMFORT_SHOT", dir, MAX_PATH) == 0) return;
    e2e::SaveScreen(std::wstring(dir) + L"\\" + name + L".bmp");
}

}  // namespace

// English from Config.ini ("Language=1"), then "中文" from the system menu and back: each switch
// retitles every control at once, the choice is written to Config.ini, and in both languages
// every text fits its control. Also run under zh_CN.GBK (scripts/test.sh runs *Locale* there).
TEST(ComfortLocale, EveryTextFitsItsControlInBothLanguages) {
    PanelDriver p;
    p.WriteFile(L"Config.ini", "[config]\r\nm_iGetKey=3\r\nLanguage=1\r\n");
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(L"Start", p.Text(1001));
    EXPECT_EQ(L"Find game", p.Text(1034));
    EXPECT_EQ(L"Shift+Right", p.ComboText(1047, p.ComboSelection(1047)));
    EXPECT_EQ(L"Ctrl+Shift+F10: start / stop fishing", p.Text(1140));
    // The tuning controls of the bottom strip, measured below with the rest.
    const struct { int id; const wchar_t* text; } tuning[] = {
        {1120, L"Listen"}, {1121, L"Auto level"}, {1122, L"Pick"}};
    for (const auto& c : tuning) {
        EXPECT_EQ(c.text, p.Text(c.id));
        EXPECT_TRUE(IsWindowVisible(p.Item(c.id))) << c.id;
    }
    // The tuning's status texts, with the widest numbers they can carry, show whole.
    const struct { int key; std::vector<int> args; } statuses[] = {
        {TXT_LISTEN_PEAK, {32767}}, {TXT_MEASURING, {}}, {TXT_PROPOSED, {32767, 32767}},
        {TXT_NOTHING_HEARD, {}}, {TXT_MEASURE_CANCELLED, {}}, {TXT_PICK_CLICK, {}},
        {TXT_PICK_NOTHING, {}}, {TXT_PICK_DONE, {180, 180, 255, 255, 255, 255}}, {TXT_PICK_CANCELLED, {}}};
    for (const auto& st : statuses) {
        std::vector<int> a = st.args;
        a.resize(6);
        wchar_t text[160];
        swprintf(text, 160, PanelTextIn(st.key, Language::English), a[0], a[1], a[2], a[3], a[4], a[5]);
        EXPECT_LE(TextWidth(p.Panel(), text), StatusRoom(p)) << e2e::Utf8(text);
    }
    std::vector<std::wstring> shown;
    for (HWND c = GetWindow(p.Panel(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) shown.push_back(PanelDriver::Text(c));
    for (const wchar_t* label : {L"Casts", L"Loot wait:", L"Max wait:", L"Settings", L"Options", L"Loot key:"})
        EXPECT_NE(shown.end(), std::find(shown.begin(), shown.end(), label)) << e2e::Utf8(label);
    // No Chinese left on the English panel (the game's title is not among the panel's texts).
    for (const auto& t : shown)
        for (wchar_t ch : t) EXPECT_FALSE(ch >= 0x4E00 && ch <= 0x9FFF) << e2e::Utf8(t);
    EXPECT_EQ("", Join(TextsThatDoNotFit(p.Panel()))) << "English texts that do not fit";
    // The counters' labels end a few pixels before their values, as the Chinese ones do.
    for (const auto& [label, value] : {std::pair<const wchar_t*, int>{L"Time", 1026}, {L"Casts", 1022},
                                       {L"Fish", 1023}, {L"Fail", 1024}, {L"Lost", 1025}}) {
        HWND l = FindWindowExW(p.Panel(), nullptr, L"Static", label);
        ASSERT_NE(nullptr, l) << e2e::Utf8(label);
        RECT lr, vr;
        GetWindowRect(l, &lr);
        GetWindowRect(p.Item(value), &vr);
        EXPECT_GE(vr.left - (lr.left + TextWidth(p.Panel(), label)), 3) << e2e::Utf8(label) << " touches its value";
    }
    Shot(L"panel-english");

    // A message box in English: the validation of an emptied edit.
    ASSERT_TRUE(p.SetText(1008, L"") || true);
    HWND box = p.WaitForMessageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"Please enter a whole number.", PanelDriver::MessageBoxText(box));
    ASSERT_TRUE(p.Answer(box));

    // The About box in English too.
    p.SysCommand(0x0010);
    HWND about = p.WaitForDialogWithCaption(L"About Brimlow");
    ASSERT_NE(nullptr, about);
    std::vector<std::wstring> aboutTexts;
    for (HWND c = GetWindow(about, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) aboutTexts.push_back(PanelDriver::Text(c));
    EXPECT_NE(aboutTexts.end(), std::find(aboutTexts.begin(), aboutTexts.end(), L"Brimlow, version 1.0"));
    EXPECT_EQ(L"OK", PanelDriver::Text(GetDlgItem(about, IDOK)));
    ASSERT_TRUE(p.Answer(about));

    p.SysCommand(0x0020);
    ASSERT_TRUE(p.Sync());
    EXPECT_EQ(L"开始钓鱼", p.Text(1001));
    EXPECT_EQ(L"SHIFT+右键", p.ComboText(1047, p.ComboSelection(1047))) << "the loot key stays selected";
    EXPECT_EQ(3, p.ComboSelection(1047));
    EXPECT_NE(std::string::npos, p.ReadFile(L"Config.ini").find("Language=0"));
    EXPECT_NE(std::string::npos, p.ReadFile(L"Config.ini").find("m_iGetKey=3")) << "other keys kept";
    // Every Chinese text whole too ("保存鼠标" was once cut by the frame of "配置"; the
    // template has since made room for it).
    EXPECT_EQ("", Join(TextsThatDoNotFit(p.Panel()))) << "Chinese texts that do not fit";
    Shot(L"panel-chinese");

    p.SysCommand(0x0020);
    ASSERT_TRUE(p.Sync());
    EXPECT_EQ(L"Start", p.Text(1001));
    EXPECT_NE(std::string::npos, p.ReadFile(L"Config.ini").find("Language=1"));
}
