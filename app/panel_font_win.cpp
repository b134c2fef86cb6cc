/*
 * Measures glyph coverage with GDI and installs the fallback font. Apply gathers every panel text
 * plus the live captions and counts the dialog font's missing glyphs. If any are missing, it
 * creates a font for each installed face in kCjkFallbackFaces, stopping at the first that misses
 * none, and keeps only the HFONT ChooseFallbackFont picks. That font goes to every child and to
 * message boxes, and the face really drawn is published as a global atom in a window property. The
 * destructor removes the property, atom and font.
 */
#include "app/panel_font_win.h"

#include <vector>

#include "app/panel_font.h"
#include "common/fonted_message_box_win.h"

namespace {

// A memory DC for measuring, with `font` selected while it lives.
class MeasureDc {
public:
    // The caller keeps ownership of font; restoring old_ before DeleteDC leaves it unselected, so
    // the caller may delete it afterwards.
    explicit MeasureDc(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
        if (dc_ && font) old_ = SelectObject(dc_, font);
    }
    ~MeasureDc() {
        if (!dc_) return;
        if (old_) SelectObject(dc_, old_);
        DeleteDC(dc_);
    }
    MeasureDc(const MeasureDc&) = delete;
    MeasureDc& operator=(const MeasureDc&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

int CALLBACK FoundFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    // Returning 0 stops the enumeration after the first matching family.
    return 0;  // one is enough
}

// The characters of the CJK blocks (punctuation, ideographs, full-width forms): the ones a
// Latin font lacks and the status line's note is about.
std::wstring CjkOnly(const std::wstring& chars) {
    std::wstring out;
    for (wchar_t c : chars)
        if (c >= 0x2E80) out += c;
    return out;
}

BOOL CALLBACK SetFontOfChild(HWND child, LPARAM font) {
    SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(font), TRUE);
    return TRUE;
}

BOOL CALLBACK CollectText(HWND child, LPARAM out) {
    // Captions longer than 511 characters are measured truncated.
    wchar_t text[512] = L"";
    if (GetWindowTextW(child, text, 512) > 0) reinterpret_cast<std::vector<std::wstring>*>(out)->emplace_back(text);
    return TRUE;
}

}  // namespace

int MissingGlyphs(HFONT font, const std::wstring& chars) {
    // -1 for a null font, 0 for an empty set, before any DC is made.
    if (!font) return -1;
    if (chars.empty()) return 0;
    MeasureDc dc(font);
    if (!dc.get()) return -1;
    std::vector<WORD> glyphs(chars.size());
    if (GetGlyphIndicesW(dc.get(), chars.c_str(), static_cast<int>(chars.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return -1;
    int missing = 0;
    for (WORD g : glyphs)
        if (g == 0xFFFF) ++missing;
    return missing;
}

int MissingGlyphsOfFace(const std::wstring& face, const std::wstring& chars) {
    LOGFONTW lf{};
    lf.lfHeight = -12;  // the dialog font's 9 points at 96 dpi; glyphs do not depend on it
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    const int missing = MissingGlyphs(font, chars);
    // MissingGlyphs' DC has already deselected the font by the time it is deleted here.
    if (font) DeleteObject(font);
    return missing;
}

bool FontFaceInstalled(const std::wstring& face) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    MeasureDc dc(nullptr);
    bool found = false;
    // Enumerating with the face name lists only that family; found stays false if the DC could not
    // be made.
    if (dc.get()) EnumFontFamiliesExW(dc.get(), &lf, FoundFamily, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

std::wstring RealFaceOf(HFONT font) {
    MeasureDc dc(font);
    wchar_t face[LF_FACESIZE] = L"";
    if (dc.get()) GetTextFaceW(dc.get(), LF_FACESIZE, face);
    return face;
}

// ------------------------------------------------------------------ PanelFont

PanelFont::~PanelFont() {
    // The property is removed only while the window still exists.
    if (dialog_ && IsWindow(dialog_)) RemovePropW(dialog_, kPanelFontProperty);
    if (atom_) GlobalDeleteAtom(atom_);
    if (font_) {
        // Cleared before deletion so message boxes never use a deleted font.
        if (MessageBoxFont() == font_) SetMessageBoxFont(nullptr);
        DeleteObject(font_);
    }
}

bool PanelFont::Apply(HWND dialog) {
    dialog_ = dialog;
    const HFONT dialogFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    // Every text the panel has (both languages) and what its controls show now (the template's
    // own captions such as "Audio Device" and "ms").
    std::vector<std::wstring> texts = PanelGlyphTexts();
    EnumChildWindows(dialog, CollectText, reinterpret_cast<LPARAM>(&texts));
    const std::wstring chars = CharactersOf(texts);
    face_ = RealFaceOf(dialogFont);
    HFONT chosen = dialogFont;
    // -1 (unmeasurable) and 0 both skip the fallback search.
    const int dialogMissing = MissingGlyphs(dialogFont, chars);
    if (dialogMissing > 0) {
        LOGFONTW lf{};
        // The dialog font's own LOGFONT keeps the fallback at its size and weight; otherwise 9
        // points, normal.
        if (!dialogFont || GetObjectW(dialogFont, sizeof lf, &lf) != sizeof lf) {
            lf = LOGFONTW{};
            lf.lfHeight = -12;
            lf.lfWeight = FW_NORMAL;
        }
        // Reset so that the face name alone decides which font GDI maps.
        lf.lfCharSet = DEFAULT_CHARSET;
        std::vector<FontCandidate> candidates;
        std::vector<HFONT> fonts;
        for (int i = 0; i < kCjkFallbackFaceCount; ++i) {
            if (!FontFaceInstalled(kCjkFallbackFaces[i])) continue;
            lstrcpynW(lf.lfFaceName, kCjkFallbackFaces[i], LF_FACESIZE);
            HFONT f = CreateFontIndirectW(&lf);
            const int missing = MissingGlyphs(f, chars);
            // Unmeasurable fonts are freed and not listed, keeping candidates and fonts
            // index-aligned.
            if (missing < 0) {
                if (f) DeleteObject(f);
                continue;
            }
            candidates.push_back({kCjkFallbackFaces[i], missing});
            fonts.push_back(f);
            // Mirrors ChooseFallbackFont's first-complete rule, so no further faces are created.
            if (missing == 0) break;
        }
        const int pick = ChooseFallbackFont(dialogMissing, candidates);
        for (size_t i = 0; i < fonts.size(); ++i)
            if (static_cast<int>(i) != pick) DeleteObject(fonts[i]);
        if (pick >= 0) {
            font_ = fonts[static_cast<size_t>(pick)];
            chosen = font_;
            face_ = RealFaceOf(font_);
            ApplyTo(dialog);
            SetMessageBoxFont(font_);
        }
    }
    // Judged on CJK characters only, with whichever font is in use; -1 counts as not readable.
    readable_ = MissingGlyphs(chosen, CjkOnly(chars)) == 0;
    atom_ = GlobalAddAtomW(face_.c_str());
    if (atom_) SetPropW(dialog, kPanelFontProperty, reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(atom_)));
    return readable_;
}

void PanelFont::ApplyTo(HWND window) const {
    // Without a fallback the windows keep their own fonts.
    if (!font_) return;
    EnumChildWindows(window, SetFontOfChild, reinterpret_cast<LPARAM>(font_));
}
