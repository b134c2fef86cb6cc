#pragma once
// Message boxes in the panel's font. MessageBoxW draws with the system's message font, which in
// a Wine prefix without a CJK font mapping has no Chinese glyphs; once the panel has chosen a
// font that has them (app/panel_font_win.h), every box of the program uses it too.
#include <windows.h>

// The font boxes of this process draw their text with (null: the system's). Any thread.
void SetMessageBoxFont(HFONT font);
HFONT MessageBoxFont();
// MessageBoxW, with the text and buttons in that font and the box grown to fit the text.
int FontedMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
