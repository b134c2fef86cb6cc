// The panel in a Wine prefix that our set-up did not make (a game launcher's, made by wineboot
// alone, without the dialog fonts mapped to a CJK font). scripts/test_plain_prefix.sh makes such
// prefixes and runs these tests in them; anywhere else they are skipped (FW_PLAIN_PREFIX unset):
//   FW_PLAIN_PREFIX=fonts   the system's fonts are reachable (fonts-wqy-microhei installed);
//   FW_PLAIN_PREFIX=nocjk   the prefix's font path holds no CJK font at all.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "app/panel_font.h"
#include "app/panel_font_win.h"
#include "tests/win/e2e_support.h"
#include "tests/win/panel_driver.h"

namespace {

constexpr WPARAM kLanguageCommand = 0x0020;  // the system menu's "English" / "中文"

std::wstring PlainPrefixKind() {
    wchar_t v[32] = L"";
    GetEnvironmentVariableW(L"FW_PLAIN_PREFIX", v, 32);
    return v;
}

// The face the panel says its controls draw with (a global atom in a window property).
std::wstring PanelFace(HWND panel) {
    const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(panel, kPanelFontProperty)));
    wchar_t face[LF_FACESIZE + 1] = L"";
    if (atom) GlobalGetAtomNameW(atom, face, LF_FACESIZE + 1);
    return face;
}

std::string Narrow(const std::wstring& w) {
    std::string s(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), static_cast<int>(s.size()), nullptr, nullptr);
    if (!s.empty()) s.pop_back();
    return s;
}

bool HasCjk(const std::wstring& t) {
    for (wchar_t c : t)
        if (c >= 0x2E80) return true;
    return false;
}

// Every child with a caption: each has all its glyphs in `face`, and draws with `font`.
void ExpectReadable(HWND window, const std::wstring& face, LRESULT font, int* cjkCaptions) {
    for (HWND c = GetWindow(window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const std::wstring text = PanelDriver::Text(c);
        if (text.empty()) continue;
        if (HasCjk(text)) ++*cjkCaptions;
        EXPECT_EQ(0, MissingGlyphsOfFace(face, CharactersOf({text})))
            << Narrow(text) << " (control " << GetDlgCtrlID(c) << ") in " << Narrow(face);
        EXPECT_EQ(font, SendMessageW(c, WM_GETFONT, 0, 0)) << Narrow(text) << ": not in the panel's font";
    }
}

void Shot(const wchar_t* name) {
    wchar_t dir[MAX_PATH] = L"";
    if (GetEnvironmentVariableW(L"FW_PLAIN_SHOTS", dir, MAX_PATH) == 0) return;
    EXPECT_TRUE(e2e::SaveScreen(std::wstring(dir) + L"\\" + name + L".bmp"));
}

}  // namespace

// The fault is real here (the template's font has none of the Chinese glyphs), and the panel
// fixes it: every caption, in both languages, has all its glyphs in the face the controls use,
// and so do the panel's message boxes and its About box.
TEST(PlainPrefix, EveryCaptionHasItsGlyphsInTheControlsFont) {
    if (PlainPrefixKind() != L"fonts") GTEST_SKIP() << "only in a prefix made by wineboot alone (scripts/test_plain_prefix.sh)";
    const std::wstring chars = CharactersOf(PanelGlyphTexts());
    const int templateMissing = MissingGlyphsOfFace(L"MS Shell Dlg", chars);
    std::printf("[ fonts    ] the template's MS Shell Dlg misses %d of the panel's %d characters here\n",
                templateMissing, static_cast<int>(chars.size()));
    EXPECT_GT(templateMissing, 100) << "this prefix maps the dialog font to a CJK font: not a plain prefix";

    PanelDriver p;
    p.WriteFile(L"Config.ini", e2e::ReadAsset("config.ini"));
    ASSERT_TRUE(p.Start());
    const std::wstring face = PanelFace(p.Panel());
    std::printf("[ fonts    ] the panel draws with %ls\n", face.c_str());
    ASSERT_FALSE(face.empty()) << "the panel names its font";
    EXPECT_EQ(0, MissingGlyphsOfFace(face, chars)) << Narrow(face);
    const LRESULT font = SendMessageW(p.Item(1000), WM_GETFONT, 0, 0);
    int cjk = 0;
    ExpectReadable(p.Panel(), face, font, &cjk);
    EXPECT_GT(cjk, 30) << "the Chinese captions were checked";
    EXPECT_EQ(std::wstring::npos, p.Text(1032).find(L"fonts-wqy-microhei")) << "a CJK font was found: no note";
    Shot(L"plain-prefix-chinese");

    // The same in English (the language menu entry "中文" included, drawn by the system).
    p.SysCommand(kLanguageCommand);
    ASSERT_TRUE(p.Sync());
    EXPECT_EQ(L"Start", p.Text(1001));
    int none = 0;
    ExpectReadable(p.Panel(), face, font, &none);
    Shot(L"plain-prefix-english");
    p.SysCommand(kLanguageCommand);
    ASSERT_TRUE(p.Sync());

    // A message box of the panel ("请输入一个整数。" for an emptied edit) draws its text in the font.
    p.SetText(1008, L"");
    HWND box = p.WaitForMessageBox();
    ASSERT_NE(nullptr, box);
    int boxCjk = 0;
    ASSERT_TRUE(e2e::WaitUntil([&] { return SendMessageW(FindWindowExW(box, nullptr, L"Static", L"请输入一个整数。"), WM_GETFONT, 0, 0) == font; }, 5000))
        << "the box's text is in the panel's font";
    ExpectReadable(box, face, font, &boxCjk);
    EXPECT_EQ(1, boxCjk);
    Shot(L"plain-prefix-message");
    ASSERT_TRUE(p.Answer(box));

    // The About box too.
    p.SysCommand(0x0010);
    HWND about = p.WaitForDialogWithCaption(L"关于 Brimlow");
    ASSERT_NE(nullptr, about);
    int aboutCjk = 0;
    ExpectReadable(about, face, font, &aboutCjk);
    EXPECT_EQ(2, aboutCjk);
    ASSERT_TRUE(p.Answer(about));
}

// No CJK font on the prefix's font path: the captions cannot be drawn, and the status line says
// which package to install, in letters every font has.
TEST(PlainPrefix, WithoutACjkFontTheStatusLineNamesThePackage) {
    if (PlainPrefixKind() != L"nocjk") GTEST_SKIP() << "only in a prefix without CJK fonts (scripts/test_plain_prefix.sh)";
    for (int i = 0; i < kCjkFallbackFaceCount; ++i)
        EXPECT_FALSE(FontFaceInstalled(kCjkFallbackFaces[i])) << Narrow(kCjkFallbackFaces[i]) << " is reachable here";
    for (const char* config : {"", "[config]\r\nLanguage=1\r\n"}) {
        PanelDriver p;
        p.WriteFile(L"Config.ini", config);
        ASSERT_TRUE(p.Start());
        const std::wstring status = p.Text(1032);
        EXPECT_EQ(0u, status.find(L"Install fonts-wqy-microhei")) << Narrow(status);
        EXPECT_EQ(*config != 0, status.find(L"Chinese shows as boxes") != std::wstring::npos) << Narrow(status);
        Shot(*config ? L"plain-prefix-nocjk-english" : L"plain-prefix-nocjk-chinese");
        p.CloseBox();
        EXPECT_TRUE(p.WaitForExit(20000));
    }
}
