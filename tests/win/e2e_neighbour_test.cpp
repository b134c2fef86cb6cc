// Fishing beside another angler, as a player does it at a busy spot: pond.exe --neighbour lets a
// second bobber of our bobber's colour come and go at random places and times with splashes of
// its own through the same sound device. One run per bite rule, each held against the pond's log;
// under 声音+画面 one per way the pond shows a bite (--bite-style), ours and theirs alike.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/win/e2e_support.h"
#include "tests/win/neighbour_log.h"
#include "tests/win/panel_driver.h"

namespace {

using e2e::WaitUntil;

// Right of and below the panel; bites 3.6 to 5.5 s after the cast (after the search at 3 s); the
// other angler's bobber back in the water 0.3 to 1.5 s after it was taken out, biting 0.8 to 3 s
// after it landed: it splashes several times during each of our casts.
constexpr wchar_t kPond[] =
    L"--x 780 --y 380 --bg-amp 3000 --bite-min-ms 3600 --bite-max-ms 5500 --neighbour "
    L"--neighbour-gap-ms 300,1500 --neighbour-bite-ms 800,3000 ";

int Number(const std::wstring& s) { return s.empty() ? -1 : _wtoi(s.c_str()); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) out.push_back(line);
        pos = end + 1;
    }
    return out;
}
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == ',') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

struct Row {
    const char* name;
    int rule;             // 0 声音, 1 声音+画面, 2 声音或画面
    bool fromFile;        // BiteRule in Config.ini, else chosen in the list 1191
    const wchar_t* pondExtra;
    int seed;
};

class E2eNeighbour : public ::testing::TestWithParam<Row> {};

TEST_P(E2eNeighbour, OneRunPerRuleAgainstThePondsLog) {
    const Row& row = GetParam();
    constexpr int kCasts = 4;
    constexpr int kMaxCasts = 30;
    PanelDriver p;
    std::string ini = e2e::ReadAsset("config.ini");
    ASSERT_FALSE(ini.empty()) << "assets/config.ini not found (set FW_ASSETS to its folder)";
    ini = e2e::WithKey(ini, "m_iWaitTime", "500");
    if (row.fromFile) ini = e2e::WithKey(ini, "BiteRule", std::to_string(row.rule));
    p.WriteFile(L"Config.ini", ini);
    p.WriteFile(L"Round.wav", e2e::ReadAsset("Round.wav"));
    PondProcess pond(std::wstring(kPond) + L"--seed " + std::to_wstring(row.seed) + L" " + row.pondExtra);
    ASSERT_TRUE(pond.Ok()) << "pond.exe did not start";
    ASSERT_TRUE(p.Start()) << "the panel did not show";

    ASSERT_EQ(3, p.ComboCount(1191));
    EXPECT_EQ(L"声音", p.ComboText(1191, 0));
    EXPECT_EQ(L"声音+画面", p.ComboText(1191, 1));
    EXPECT_EQ(L"声音或画面", p.ComboText(1191, 2));
    if (row.fromFile) {
        EXPECT_EQ(row.rule, p.ComboSelection(1191)) << "BiteRule from Config.ini";
    } else {
        EXPECT_EQ(0, p.ComboSelection(1191)) << "a file without BiteRule: the sound alone";
        if (row.rule != 0) p.SelectCombo(1191, row.rule);
    }
    p.SetChecked(1028, false);  // no bait: the first cast comes once the water has been watched (3 s at most)

    p.Click(1034);
    ASSERT_TRUE(p.Sync());
    ASSERT_TRUE(p.SelectGame(pond.Hwnd())) << "查找魔兽 lists the pond";
    p.Click(1000);
    ASSERT_TRUE(p.Sync());
    ASSERT_TRUE(WaitUntil([&] { return p.IsEnabled(1001) || p.AnyMessageBox(); }, 10000));
    ASSERT_FALSE(p.AnyMessageBox()) << PanelDriver::MessageBoxText(p.WaitForMessageBox(0));

    const DWORD started = GetTickCount();
    p.Click(1001);
    ASSERT_TRUE(p.Sync());
    // kCasts casts have ended once the pond has seen cast kCasts + 1. Under the rules that must
    // loot our bites, also until one was looted: a cast where the other angler's bobber lands
    // before the search is cast again unclicked, and at this busy spot that can happen several
    // casts in a row (each is checked below all the same). Under 声音+画面 also until a splash of
    // theirs came while our bobber waited, the case that rule is there for; the pond's timing is
    // random, so some runs need a few more casts to show it.
    const auto enough = [&] {
        if (pond.Count("cast") > kMaxCasts) return true;
        if (pond.Count("cast") <= kCasts) return false;
        if (row.rule != 0 && pond.Count("catch") == 0) return false;
        return row.rule != 1 || neighbour::Analyse(pond.Events(), started, GetTickCount()).neighbourSplashesHeard > 0;
    };
    ASSERT_TRUE(WaitUntil(enough, 300000, 100)) << "casts seen by the pond: " << pond.Count("cast");
    p.Click(1002);
    ASSERT_TRUE(p.Sync());
    const DWORD stopped = GetTickCount();
    ASSERT_TRUE(WaitUntil([&] { return p.IsEnabled(1001) && !p.IsEnabled(1002); }, 10000));

    const auto events = pond.Events();
    const neighbour::RunFromLog r = neighbour::Analyse(events, started, stopped);
    std::printf("[ %-10s ] casts %d, our bites %d, looted %d, lost to an early click %d, clicks on no bite %d,\n"
                "[            ] clicks on their bobber %d, their splashes %d (%d while ours waited), "
                "成功 %d, pond catches %d\n",
                row.name, r.casts, r.ourBites, r.looted, r.lostToEarlyClick, r.clicksOnNoBite, r.neighbourClicks,
                r.neighbourSplashes, r.neighbourSplashesHeard, Number(p.Text(1023)), r.pondCatches);
    EXPECT_GE(r.casts, kCasts);
    EXPECT_GT(r.neighbourSplashes, 0) << "the other angler fished too";
    // Never a click on the other angler's bobber, whatever the rule: our box is our bobber's.
    EXPECT_EQ(0, r.neighbourClicks);
    // Every loot click counts a success: the pond's catches plus the clicks that caught nothing.
    EXPECT_EQ(r.pondCatches + r.clicksOnNoBite, Number(p.Text(1023)));

    if (row.rule == 0) {
        // The sound alone, as always: a click that caught nothing followed a splash of theirs.
        for (const auto& e : events) {
            if (PondProcess::Field(e, "event") != "miss") continue;
            const DWORD miss = static_cast<DWORD>(PondProcess::IntField(e, "tick"));
            bool theirs = false;
            for (const auto& s : events)
                if (PondProcess::Field(s, "event") == "neighbour_splash") {
                    const DWORD t = static_cast<DWORD>(PondProcess::IntField(s, "tick"));
                    theirs = theirs || (LONG(miss - t) >= 0 && miss - t < 2000);
                }
            EXPECT_TRUE(theirs) << "a click on no bite of ours without a splash of theirs before it";
        }
    } else {
        // Sound and sight together, and either cue with the sound off: no click on a bite that was
        // not ours, every bite of ours looted, "成功" equal to the pond's catches.
        EXPECT_EQ(0, r.clicksOnNoBite);
        EXPECT_EQ(r.ourBites, r.looted);
        EXPECT_EQ(r.pondCatches, Number(p.Text(1023)));
        EXPECT_GT(r.looted, 0);
    }
    if (row.rule == 1) {
        EXPECT_GT(r.neighbourSplashesHeard, 0) << "their splashes came while ours waited";
    }

    // The record names the cue that came first for every catch: with sound and sight both came,
    // with the sound off the sight alone.
    const std::string record = p.ReadFile(L"Fenwater-log.csv");
    std::printf("%s", record.c_str());
    const auto lines = Lines(record);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ("date_time,elapsed_s,result,bobber_x,bobber_y,peak_level,bite_to_click_ms,first_cue,cue_gap_ms",
              lines[0]);
    int catchLines = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto f = Fields(lines[i]);
        ASSERT_EQ(9u, f.size()) << lines[i];
        if (f[2] != "catch") continue;
        ++catchLines;
        EXPECT_NE("", f[7]) << lines[i];
        if (row.rule == 1) {
            EXPECT_NE("", f[8]) << "both cues came: " << lines[i];
        }
        if (row.rule == 2) {
            EXPECT_EQ("sight", f[7]) << "the sound is off: " << lines[i];
        }
    }
    EXPECT_EQ(Number(p.Text(1023)), catchLines);
    if (HasFailure()) {  // the pond's side of the story
        for (const auto& e : events) {
            const std::string ev = PondProcess::Field(e, "event");
            if (ev == "key" || ev == "window" || ev == "start" || ev == "ready") continue;
            std::string line;
            for (const auto& [k, v] : e)
                if (k != "tick") line += " " + k + "=" + v;
            std::printf("[ pond log   ] %+7ld%s\n", static_cast<long>(PondProcess::IntField(e, "tick") - started),
                        line.c_str());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, E2eNeighbour,
    ::testing::Values(Row{"sound", 0, false, L"", 21},
                      Row{"both_plunge", 1, true, L"--bite-style plunge", 22},
                      Row{"both_dip", 1, true, L"--bite-style dip", 24},
                      Row{"both_jitter", 1, true, L"--bite-style jitter", 25},
                      Row{"both_under", 1, true, L"--bite-style under", 26},
                      // The sound device hears nothing at all: neither splash nor water.
                      Row{"either", 2, false, L"--splash-amp 0 --bg-amp 0", 23}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
