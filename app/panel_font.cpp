/*
 * Holds the portable half of the fallback-font choice: the ordered CJK face list, the set of texts
 * whose glyphs matter, their distinct characters, and the pick among measured candidates. The
 * Win32 side builds the character set with PanelGlyphTexts and CharactersOf, measures each
 * installed face, and passes the counts to ChooseFallbackFont.
 */
#include "app/panel_font.h"

#include "common/panel_texts.h"

const wchar_t* const kCjkFallbackFaces[] = {
    // Windows (Chinese fonts, shipped with every Windows since Vista, then the older ones)
    L"Microsoft YaHei UI", L"Microsoft YaHei", L"SimSun", L"NSimSun", L"SimHei",
    L"Microsoft JhengHei", L"PMingLiU",
    // Linux: WenQuanYi (fonts-wqy-microhei / -zenhei), Noto and Source Han (fonts-noto-cjk),
    // Droid (fonts-droid-fallback), AR PL (fonts-arphic-*)
    L"WenQuanYi Micro Hei", L"WenQuanYi Zen Hei", L"Noto Sans CJK SC", L"Noto Sans SC",
    L"Source Han Sans SC", L"Source Han Sans CN", L"Noto Serif CJK SC", L"Droid Sans Fallback",
    L"AR PL UMing CN", L"AR PL UKai CN",
};
// Derived from the array's size, so a face added to the list is counted without further change.
const int kCjkFallbackFaceCount = static_cast<int>(sizeof kCjkFallbackFaces / sizeof kCjkFallbackFaces[0]);

std::vector<std::wstring> PanelGlyphTexts() {
    std::vector<std::wstring> texts;
    // Room for both languages of every text; a language left null in kPanelTexts is skipped.
    texts.reserve(static_cast<size_t>(kPanelTextCount) * 2);
    for (int i = 0; i < kPanelTextCount; ++i) {
        if (kPanelTexts[i].zh) texts.emplace_back(kPanelTexts[i].zh);
        if (kPanelTexts[i].en) texts.emplace_back(kPanelTexts[i].en);
    }
    return texts;
}

std::wstring CharactersOf(const std::vector<std::wstring>& texts) {
    std::wstring chars;
    for (const std::wstring& t : texts)
        for (wchar_t c : t)
            if (c >= 0x20 && chars.find(c) == std::wstring::npos) chars += c;
    return chars;
}

int ChooseFallbackFont(int dialogMissing, const std::vector<FontCandidate>& candidates) {
    if (dialogMissing <= 0) return -1;
    int best = -1;
    for (size_t i = 0; i < candidates.size(); ++i) {
        // Example with dialogMissing 5: candidates missing {3, 0} return 1 at once; {3, 4} keep
        // best 0 and return it since 3 < 5; {6} returns -1.
        if (candidates[i].missing == 0) return static_cast<int>(i);
        if (best < 0 || candidates[i].missing < candidates[static_cast<size_t>(best)].missing)
            best = static_cast<int>(i);
    }
    if (best >= 0 && candidates[static_cast<size_t>(best)].missing < dialogMissing) return best;
    return -1;
}
