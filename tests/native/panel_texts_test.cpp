// The table of the panel's texts in both languages.
#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <string>

#include "common/panel_texts.h"
#include "fishing/game_rights.h"
#include "fishing/input.h"

namespace {

// One entry per key and per label caption, with both languages filled in: a key listed twice
// would make one of its texts unreachable, an empty text would blank a control.
TEST(PanelTexts, EveryEntryIsUniqueAndComplete) {
    std::set<int> keys;
    std::set<std::wstring> labels;
    for (int i = 0; i < kPanelTextCount; ++i) {
        const PanelText& t = kPanelTexts[i];
        SCOPED_TRACE(i);
        ASSERT_TRUE(t.zh && t.en);
        EXPECT_NE(L'\0', t.zh[0]);
        EXPECT_NE(L'\0', t.en[0]);
        if (t.key == 0) {
            EXPECT_TRUE(labels.insert(t.zh).second) << "label listed twice";
        } else {
            EXPECT_TRUE(keys.insert(t.key).second) << "key listed twice: " << t.key;
        }
    }
    for (int k = TXT_FIRST + 1; k <= TXT_LOOT_KEY_7; ++k) EXPECT_TRUE(keys.count(k)) << "no text for " << k;
}

// Chinese is what the program always showed; the loot keys are the list the input splits.
TEST(PanelTexts, ChineseIsTheDefaultAndTheSettingPicksEnglishOnlyBy1) {
    EXPECT_EQ(Language::Chinese, CurrentLanguage());
    for (int32_t v : {0, 2, -1, 100}) EXPECT_EQ(Language::Chinese, LanguageFromSetting(v)) << v;
    EXPECT_EQ(Language::English, LanguageFromSetting(1));
    for (int i = 0; i < kLootKeyCount; ++i)
        EXPECT_STREQ(kLootKeyTexts[i], PanelTextIn(TXT_LOOT_KEY_0 + i, Language::Chinese));
    EXPECT_STREQ(L"请输入一个整数。", PanelTextOf(TXT_NOT_AN_INTEGER));
    EXPECT_STREQ(L"English", PanelTextOf(TXT_LANGUAGE_MENU));

    SetLanguage(Language::English);
    EXPECT_STREQ(L"中文", PanelTextOf(TXT_LANGUAGE_MENU));
    EXPECT_STREQ(L"Casts", LabelTextIn(L"翻页:", CurrentLanguage()));
    SetLanguage(Language::Chinese);
    EXPECT_STREQ(L"翻页:", LabelTextIn(L"翻页:", CurrentLanguage()));
    EXPECT_EQ(nullptr, LabelTextIn(L"no such label", Language::English));
    EXPECT_EQ(nullptr, PanelTextIn(0, Language::English));
}

// The conversions of a text, in order ("%d", "%.0f", "%%"): a format is filled with the same
// numbers in either language, so both must take them alike and in the same order.
std::wstring Conversions(const wchar_t* text) {
    std::wstring out;
    for (const wchar_t* c = text; *c; ++c) {
        if (*c != L'%') continue;
        const wchar_t* end = c + 1;
        while (*end && !wcschr(L"dfs%", *end)) ++end;
        if (!*end) break;
        out.append(c, end + 1);
        out += L' ';
        c = end;
    }
    return out;
}

TEST(PanelTexts, FormatsTakeTheSameNumbersInBothLanguages) {
    for (int i = 0; i < kPanelTextCount; ++i) {
        const PanelText& t = kPanelTexts[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(Conversions(t.zh), Conversions(t.en)) << "key " << t.key;
    }
    EXPECT_EQ(L"%d %d %d %d %d %d ", Conversions(PanelTextIn(TXT_PICK_DONE, Language::English)));
    EXPECT_EQ(L"%d %d ", Conversions(PanelTextIn(TXT_PROPOSED, Language::English)));
}

// Texts of fishing/ that follow the panel's language (read by the worker when it shows them).
TEST(PanelTexts, GameRightsMessageFollowsTheLanguage) {
    EXPECT_EQ(0u, std::wstring(GameElevatedMessage()).find(L"游戏正以管理员身份运行"));
    SetLanguage(Language::English);
    EXPECT_EQ(0u, std::wstring(GameElevatedMessage()).find(L"The game runs as administrator"));
    SetLanguage(Language::Chinese);
}

TEST(PanelTexts, RunSummary) {
    struct Row { int32_t casts, catches; uint32_t ms; bool noLog; Language lang; const wchar_t* text; };
    const Row rows[] = {
        {12, 9, 600000, false, Language::English, L"12 casts 9 fish 75% 54/h"},
        {12, 9, 600000, false, Language::Chinese, L"翻页12 成功9 75% 54条/时"},
        {0, 0, 0, false, Language::English, L"0 casts 0 fish 0% 0/h"},  // stopped at once
        {3, 2, 7200000, true, Language::English, L"3 casts 2 fish 67% 1/h (not logged)"},
        {7, 5, 200000, false, Language::English, L"7 casts 5 fish 71% 90/h"},  // 71.4 %, 90.0 per hour
        {3, 2, 7200000, true, Language::Chinese, L"翻页3 成功2 67% 1条/时（未记录）"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.text, FormatRunSummary(r.casts, r.catches, r.ms, r.noLog, r.lang));
}

}  // namespace
