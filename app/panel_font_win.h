#pragma once
// The panel's captions readable in any Wine prefix (see app/panel_font.h): the glyph check and
// the fallback font given to every control and to the program's message boxes
// (common/fonted_message_box_win.h).
#include <windows.h>

#include <string>
#include <vector>

// Characters of `chars` that `font` has no glyph of its own for (GetGlyphIndicesW with
// GGI_MARK_NONEXISTING_GLYPHS: font linking, which Windows uses to draw them anyway, does not
// count). -1 if the font cannot be measured.
int MissingGlyphs(HFONT font, const std::wstring& chars);
// The same for a face name at the dialog font's size; also what a test uses to check the face
// the panel reports.
int MissingGlyphsOfFace(const std::wstring& face, const std::wstring& chars);
// True when a font family of that name is installed (no substitute counts).
bool FontFaceInstalled(const std::wstring& face);
// The face GDI really draws with for `font` (after Wine's or Windows' substitutions).
std::wstring RealFaceOf(HFONT font);

// The window property of the panel that holds a global atom naming the face its controls draw
// with, so that support tools (and the tests) can tell which font the player sees.
constexpr wchar_t kPanelFontProperty[] = L"FenwaterFontFace";

class PanelFont {
public:
    PanelFont() = default;
    ~PanelFont();
    PanelFont(const PanelFont&) = delete;
    PanelFont& operator=(const PanelFont&) = delete;

    // Start-up of the panel: measures the dialog's font against every text of the panel and,
    // where glyphs are missing, gives the first listed font that has them to every control.
    // False when the captions still miss glyphs (no such font installed).
    bool Apply(HWND dialog);
    // Gives the chosen font to every child of another window of the panel (the About box).
    void ApplyTo(HWND window) const;
    bool Readable() const { return readable_; }
    const std::wstring& Face() const { return face_; }
    HFONT Fallback() const { return font_; }

private:
    HFONT font_ = nullptr;  // the fallback, when one was needed and found
    ATOM atom_ = 0;
    HWND dialog_ = nullptr;
    std::wstring face_;
    bool readable_ = true;
};
