#pragma once
// Which font the panel draws its captions with. The dialog template asks for "MS Shell Dlg";
// Windows links a CJK font to it for the Chinese captions, Wine does not: in a Wine prefix that
// maps no dialog font to a CJK font (any prefix a game launcher made) every Chinese character
// is a box. The panel therefore checks its font's glyphs and, where they are missing, takes the
// first installed font of a short list that has them. The choice is portable; measuring glyphs
// is app/panel_font_win.cpp.
#include <string>
#include <vector>

// CJK faces tried in this order: Windows' own first, then the usual Linux ones (the family names
// fontconfig gives, which is what Wine lists).
extern const wchar_t* const kCjkFallbackFaces[];
extern const int kCjkFallbackFaceCount;

// Every text the panel can show in either language (controls, labels, lists, status line and
// message boxes), the set whose glyphs the chosen font must have.
std::vector<std::wstring> PanelGlyphTexts();

// The characters of `texts` a font must draw, each once, in first-seen order. Control
// characters (line breaks, tabs) are left out: no font has a glyph for them.
std::wstring CharactersOf(const std::vector<std::wstring>& texts);

struct FontCandidate {
    std::wstring face;
    int missing = 0;  // characters it has no glyph for
};

// The index of the candidate to use, or -1 to keep the dialog font: the dialog font when it
// misses nothing; else the first candidate that misses nothing; else the candidate that misses
// the fewest, if that is fewer than the dialog font does.
int ChooseFallbackFont(int dialogMissing, const std::vector<FontCandidate>& candidates);
