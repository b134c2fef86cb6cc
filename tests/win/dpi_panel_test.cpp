// The panel on a scaled display. Fenwater declares per-monitor DPI awareness, so the dialog
// manager lays the template out with the dialog font at the screen's DPI; these tests check,
// at whatever DPI the Wine prefix has, that every caption fits its control, that no control
// covers another, and that the program really runs DPI-aware. scripts/test_dpi.sh runs them
// in prefixes at 120, 144 and 192 DPI (FW_EXPECT_DPI names the DPI the prefix must have,
// FW_SHOT_DIR a Windows folder for a picture of the panel); in the ordinary run they check
// the 96-DPI panel.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/win/e2e_support.h"
#include "tests/win/panel_driver.h"

namespace {

// The awareness functions through GetProcAddress: this build's headers target Windows 7.
using DpiContext = HANDLE;
const DpiContext kPerMonitorAwareV2 = reinterpret_cast<DpiContext>(static_cast<INT_PTR>(-4));
constexpr int kAwarenessPerMonitor = 2;  // DPI_AWARENESS_PER_MONITOR_AWARE

struct DpiApi {
    DpiContext(WINAPI* setThread)(DpiContext) = nullptr;
    DpiContext(WINAPI* ofWindow)(HWND) = nullptr;
    int(WINAPI* awareness)(DpiContext) = nullptr;
    DpiApi() {
        HMODULE u = GetModuleHandleW(L"user32.dll");
        Load(u, "SetThreadDpiAwarenessContext", setThread);
        Load(u, "GetWindowDpiAwarenessContext", ofWindow);
        Load(u, "GetAwarenessFromDpiAwarenessContext", awareness);
    }
    template <class F>
    static void Load(HMODULE m, const char* name, F& f) {
        f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
    }
};

int EnvInt(const wchar_t* name) {
    wchar_t buf[32];
    return GetEnvironmentVariableW(name, buf, 32) ? _wtoi(buf) : 0;
}

std::wstring EnvText(const wchar_t* name) {
    wchar_t buf[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(name, buf, MAX_PATH);
    return n && n < MAX_PATH ? std::wstring(buf, n) : std::wstring();
}


// A running panel, read by a thread that is itself per-monitor aware, so that its pixels are
// the panel's physical pixels on every system that scales the coordinates of unaware callers.
class DpiPanel : public ::testing::Test {
protected:
    void SetUp() override {
        if (api.setThread) oldContext_ = api.setThread(kPerMonitorAwareV2);
        HDC screen = GetDC(nullptr);
        dpi = GetDeviceCaps(screen, LOGPIXELSY);
        // The dialog manager's font for the template's FONT 9, "MS Shell Dlg" at this DPI.
        font = CreateFontW(-MulDiv(9, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, L"MS Shell Dlg");
        dc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        oldFont_ = SelectObject(dc, font);
        // Its dialog base units, computed as the dialog manager does (average of the 52 letters).
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        SIZE sz{};
        GetTextExtentPoint32W(dc, L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &sz);
        baseX = (sz.cx / 26 + 1) / 2;
        baseY = tm.tmHeight;
        ASSERT_TRUE(p.Start()) << "the panel did not show";
    }
    void TearDown() override {
        if (dc) {
            SelectObject(dc, oldFont_);
            DeleteDC(dc);
        }
        if (font) DeleteObject(font);
        if (api.setThread && oldContext_) api.setThread(oldContext_);
    }

    int TextWidth(const std::wstring& text) const {
        SIZE sz{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &sz);
        return sz.cx;
    }
    int Px(int atNinetySix) const { return MulDiv(atNinetySix, dpi, 96); }

    // The screen's pixels under the panel (32-bit rows), empty on failure.
    std::vector<BYTE> PanelPixels() const {
        RECT r{};
        GetWindowRect(p.Panel(), &r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        if (w <= 0 || h <= 0) return {};
        HDC screen = GetDC(nullptr);
        HDC mem = CreateCompatibleDC(screen);
        HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
        HGDIOBJ old = SelectObject(mem, bmp);
        BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
        SelectObject(mem, old);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        std::vector<BYTE> out(static_cast<size_t>(w) * h * 4);
        if (!GetDIBits(mem, bmp, 0, h, out.data(), &bi, DIB_RGB_COLORS)) out.clear();
        DeleteObject(bmp);
        DeleteDC(mem);
        ReleaseDC(nullptr, screen);
        return out;
    }

    std::vector<HWND> VisibleControls() const {
        std::vector<HWND> out;
        for (HWND c = GetWindow(p.Panel(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if ((GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE) && PanelDriver::ClassOf(c) != L"FenwaterAudioEngineWnd")
                out.push_back(c);
        return out;
    }

    DpiApi api;
    int dpi = 96, baseX = 0, baseY = 0;
    HFONT font = nullptr;
    HDC dc = nullptr;
    PanelDriver p;

private:
    DpiContext oldContext_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
};

}  // namespace

// The prefix has the DPI it was made for, the program declared per-monitor awareness, and the
// panel is laid out at that DPI: its size is the template's 319 x 290 dialog units in the base
// units of the scaled dialog font (so the font measured below is the panel's own).
TEST_F(DpiPanel, RunsAwareAndScaledToTheScreen) {
    const int expected = EnvInt(L"FW_EXPECT_DPI");
    if (expected) {
        EXPECT_EQ(expected, dpi) << "the prefix did not take its LogPixels setting";
    }
    if (api.ofWindow && api.awareness) {
        EXPECT_EQ(kAwarenessPerMonitor, api.awareness(api.ofWindow(p.Panel())))
            << "the manifest's per-monitor awareness did not reach the panel";
    }
    RECT client{};
    GetClientRect(p.Panel(), &client);
    EXPECT_NEAR(MulDiv(319, baseX, 4), client.right, 1) << "base units " << baseX << " x " << baseY;
    EXPECT_NEAR(MulDiv(290, baseY, 8), client.bottom, 1) << "base units " << baseX << " x " << baseY;
    std::printf("[ dpi      ] %d dpi, dialog base units %d x %d, panel client %ld x %ld\n", dpi, baseX, baseY,
                client.right, client.bottom);
}

// Every caption is whole: a label's text fits its width on one line (a wider text would wrap
// into the next line, which the control's height cuts off), a check box's text fits beside
// its box, a push button's text between its edges. A picture of the panel goes to FW_SHOT_DIR.
TEST_F(DpiPanel, EveryCaptionFitsItsControl) {
    const std::wstring shots = EnvText(L"FW_SHOT_DIR");
    if (!shots.empty()) {
        ASSERT_TRUE(p.Sync());
        // The picture once the panel has finished painting: two looks at it in a row agree.
        EXPECT_TRUE(e2e::WaitUntil([&, last = std::vector<BYTE>()]() mutable {
            std::vector<BYTE> now = PanelPixels();
            const bool same = !now.empty() && now == last;
            last.swap(now);
            return same;
        }, 10000, 250)) << "the panel kept changing";
        const std::wstring path = shots + L"\\panel-" + std::to_wstring(dpi) + L".bmp";
        EXPECT_TRUE(e2e::SaveScreen(path));
        std::printf("[ picture  ] %s\n", e2e::Utf8(path).c_str());
    }
    int checked = 0;
    for (HWND c : VisibleControls()) {
        const std::wstring cls = PanelDriver::ClassOf(c), text = PanelDriver::Text(c);
        if (text.empty()) continue;
        const LONG style = GetWindowLongW(c, GWL_STYLE);
        int need = -1;
        if (cls == L"Static" && (style & SS_TYPEMASK) <= SS_RIGHT) {
            need = TextWidth(text);
        } else if (cls == L"Button") {
            switch (style & BS_TYPEMASK) {
            case BS_PUSHBUTTON: case BS_DEFPUSHBUTTON:
                need = TextWidth(text) + Px(4);  // the button's edges
                break;
            case BS_CHECKBOX: case BS_AUTOCHECKBOX:
                need = TextWidth(text) + Px(13 + 4);  // the box and the gap before the text
                break;
            case BS_GROUPBOX:
                need = TextWidth(text) + Px(12);
                break;
            }
        }
        if (need < 0) continue;
        ++checked;
        RECT r{};
        GetClientRect(c, &r);
        EXPECT_LE(need, r.right) << "\"" << e2e::Utf8(text) << "\" (id " << GetDlgCtrlID(c) << ") needs " << need
                                 << " px, its control is " << r.right << " px wide at " << dpi << " dpi";
    }
    EXPECT_GE(checked, 40) << "the captions of the panel were not found";

    // The loot key list shows its chosen entry in the closed box, beside the drop-down button:
    // every entry must fit there.
    RECT list{};
    GetClientRect(p.Item(1047), &list);
    const int room = list.right - GetSystemMetrics(SM_CXVSCROLL) - Px(6);
    ASSERT_EQ(8, p.ComboCount(1047));
    for (int i = 0; i < 8; ++i) {
        const std::wstring entry = p.ComboText(1047, i);
        EXPECT_LE(TextWidth(entry), room) << "loot key \"" << e2e::Utf8(entry) << "\" needs " << TextWidth(entry)
                                          << " px beside the button, there are " << room << " px at " << dpi << " dpi";
    }
}

// Widened controls must not cover their neighbours' texts. What counts of a label is the part
// its text takes (left-aligned, so from its left edge), of a check box its box and text; of
// every other control its whole window. No text may share more than the one pixel that
// rounding the dialog units can give with another control. Two controls without text may
// touch (the template's sliders overlap by a few empty pixels), and group boxes frame other
// controls by design.
TEST_F(DpiPanel, NoControlCoversAnother) {
    struct Box { HWND h; RECT r; bool text; };
    std::vector<Box> boxes;
    for (HWND c : VisibleControls()) {
        const std::wstring cls = PanelDriver::ClassOf(c), text = PanelDriver::Text(c);
        const LONG style = GetWindowLongW(c, GWL_STYLE);
        const LONG type = style & BS_TYPEMASK;
        if (cls == L"Button" && type == BS_GROUPBOX) continue;
        RECT r{};
        GetWindowRect(c, &r);
        bool hasText = false;
        if (cls == L"Static" && (style & SS_TYPEMASK) == SS_LEFT) {
            if (text.empty()) continue;
            r.right = std::min<LONG>(r.right, r.left + TextWidth(text));
            hasText = true;
        } else if (cls == L"Button" && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)) {
            r.right = std::min<LONG>(r.right, r.left + TextWidth(text) + Px(13 + 4));
            hasText = true;
        } else if (cls == L"Button") {
            hasText = true;
        }
        boxes.push_back({c, r, hasText});
    }
    auto name = [](HWND h) {
        return "id " + std::to_string(GetDlgCtrlID(h)) + " \"" + e2e::Utf8(PanelDriver::Text(h)) + "\"";
    };
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            if (!boxes[i].text && !boxes[j].text) continue;
            const RECT& a = boxes[i].r;
            const RECT& b = boxes[j].r;
            const long w = std::min(a.right, b.right) - std::max(a.left, b.left);
            const long h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            EXPECT_FALSE(w > 1 && h > 1) << name(boxes[i].h) << " and " << name(boxes[j].h) << " overlap by "
                                         << w << " x " << h << " px at " << dpi << " dpi";
        }
    }
}
