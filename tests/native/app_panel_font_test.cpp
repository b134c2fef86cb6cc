// The choice of the captions' font: keep the dialog font when it has every glyph, else the first
// listed font that has them all, else the one that misses the fewest (if it beats the dialog
// font); and the characters that choice is measured on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/panel_font.h"

TEST(AppPanelFont, ChoiceFollowsMissingGlyphs) {
    const struct {
        const char* name;
        int dialogMissing;
        std::vector<FontCandidate> candidates;
        int want;
    } cases[] = {
        {"dialog font has every glyph", 0, {{L"A", 0}}, -1},
        {"dialog font could not be measured", -1, {{L"A", 0}}, -1},
        {"no candidate installed", 147, {}, -1},
        {"first complete candidate wins", 147, {{L"A", 3}, {L"B", 0}, {L"C", 0}}, 1},
        {"none complete: the fewest missing", 147, {{L"A", 40}, {L"B", 2}, {L"C", 9}}, 1},
        {"none better than the dialog font", 5, {{L"A", 5}, {L"B", 7}}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, ChooseFallbackFont(c.dialogMissing, c.candidates)) << c.name;
}

TEST(AppPanelFont, CharactersAreEachTakenOnceWithoutControlCharacters) {
    EXPECT_EQ(L"初始化 ok", CharactersOf({L"初始化", L"初始 ok\r\n", L"\t"}));
    const std::wstring all = CharactersOf(PanelGlyphTexts());
    // Both languages and every kind of text: a control, a label, a message box, the status line.
    for (const wchar_t* c : {L"钓", L"翻", L"请", L"W", L"→", L"…", L"：", L"门"})
        EXPECT_NE(std::wstring::npos, all.find(c)) << "missing a character of the panel's texts";
    EXPECT_EQ(std::wstring::npos, all.find(L'\n'));
}
