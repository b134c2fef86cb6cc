/*
 * Wraps MessageBoxW so a box takes the font set by SetMessageBoxFont. FontedMessageBox installs a
 * CBT hook on the calling thread for as long as any of its boxes is open. The hook catches each
 * dialog window as it activates and has FitBoxToFont give its controls the font and grow it to
 * fit. The font is shared by all threads, while the hook and the count of open boxes belong to
 * each thread. With no font set, the call is plain MessageBoxW.
 */
#include "common/fonted_message_box_win.h"

#include <atomic>
#include <string>

namespace {

std::atomic<HFONT> g_boxFont{nullptr};
// Boxes open on this thread: the hook is installed when this goes from 0 to 1 and removed when it
// returns to 0.
thread_local int t_boxDepth = 0;
thread_local HHOOK t_boxHook = nullptr;
// Marks a box already fitted, so reactivating it does not fit it a second time.
constexpr wchar_t kFontedProperty[] = L"FenwaterFonted";

std::wstring ClassName(HWND h) {
    wchar_t cls[64] = L"";
    GetClassNameW(h, cls, 64);
    return cls;
}

// The box was laid out for the system's message font: its text takes the panel's font, and the
// box grows where the text now needs more room (the buttons move down with it).
void FitBoxToFont(HWND box, HFONT font) {
    HWND textCtl = nullptr;
    int longest = 0;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        const int n = GetWindowTextLengthW(c);
        // The message is taken to be the Static with the longest text; a text-less Static such as
        // the icon has length 0 and is never picked.
        if (ClassName(c) == L"Static" && n > longest) {
            longest = n;
            textCtl = c;
        }
    }
    if (textCtl) {
        std::wstring text(static_cast<size_t>(longest) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(textCtl, text.data(), longest + 1)));
        RECT rc;
        GetWindowRect(textCtl, &rc);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rc), 2);
        const int w = rc.right - rc.left, h = rc.bottom - rc.top;
        // The width is fixed at the control's own, so DT_CALCRECT wraps at it and gives the height
        // needed.
        RECT need{0, 0, w, 0};
        {
            HDC dc = GetDC(textCtl);
            HGDIOBJ old = SelectObject(dc, font);
            DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
            SelectObject(dc, old);
            ReleaseDC(textCtl, dc);
        }
        // Example: for w 200, h 40 and a needed bottom of 64, dh is 24: the box grows 24, moves up
        // 12, and the buttons move down 24.
        const int dw = need.right > w ? need.right - w : 0;
        const int dh = need.bottom > h ? need.bottom - h : 0;
        if (dw > 0 || dh > 0) {
            SetWindowPos(textCtl, nullptr, 0, 0, w + dw, h + dh, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                if (c == textCtl) continue;
                RECT r;
                GetWindowRect(c, &r);
                MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
                // The buttons shift right by dw/2 to stay centred, since the box widens by dw and
                // moves left by dw/2.
                if (r.top >= rc.bottom)  // below the text: the buttons
                    SetWindowPos(c, nullptr, r.left + dw / 2, r.top + dh, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            }
            RECT br;
            GetWindowRect(box, &br);
            SetWindowPos(box, nullptr, br.left - dw / 2, br.top - dh / 2, br.right - br.left + dw,
                         br.bottom - br.top + dh, SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    InvalidateRect(box, nullptr, TRUE);
}

LRESULT CALLBACK BoxHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE) {
        const HWND box = reinterpret_cast<HWND>(wp);
        const HFONT font = g_boxFont.load();
        // #32770 is the dialog class; other windows this thread activates while the hook is up are
        // left alone.
        if (font && ClassName(box) == L"#32770" && !GetPropW(box, kFontedProperty)) {
            SetPropW(box, kFontedProperty, reinterpret_cast<HANDLE>(1));
            FitBoxToFont(box, font);
        }
    }
    return CallNextHookEx(t_boxHook, code, wp, lp);
}

}  // namespace

void SetMessageBoxFont(HFONT font) { g_boxFont.store(font); }

HFONT MessageBoxFont() { return g_boxFont.load(); }

int FontedMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    if (!g_boxFont.load()) return MessageBoxW(owner, text, caption, type);
    // A box can open while another of the same thread is up (its message loop runs the panel's
    // handlers): one hook serves them all until the outermost box has closed.
    if (t_boxDepth++ == 0) t_boxHook = SetWindowsHookExW(WH_CBT, BoxHook, nullptr, GetCurrentThreadId());
    const int r = MessageBoxW(owner, text, caption, type);
    // If SetWindowsHookExW failed, the handle is null and there is nothing to remove.
    if (--t_boxDepth == 0 && t_boxHook) {
        UnhookWindowsHookEx(t_boxHook);
        t_boxHook = nullptr;
    }
    return r;
}
