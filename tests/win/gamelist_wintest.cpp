// The game window list as a player sees it: a panel-like window with the list 1033 and the
// button "查找魔兽" (1034), real top-level windows titled like the game (hidden: the search
// looks at titles only), real button clicks.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "fishing/game_list_win.h"
#include "fishing/input_win.h"
#include "input_test_window.h"

namespace {

constexpr int kIdGameList = 1033;
constexpr int kIdFindGame = 1034;

// Stands in for the control panel: what it owns and how it wires the list.
struct PanelState {
    SharedWindow m_hGameWnd{0};
    int m_iGameCount = 0;
    HWND list = nullptr;
};

// The panel state is read back from GWLP_USERDATA, which SetUp stores only after the window
// exists. Messages sent during creation find st null, but they fall through to DefWindowProcW
// because only the two cases below use st.
LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* st = reinterpret_cast<PanelState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_REFRESH_GAMELIST:
        return RefreshGameList(st->list, st->m_hGameWnd, st->m_iGameCount);
    case WM_COMMAND:
        // BM_CLICK delivers this WM_COMMAND synchronously on the test's own thread, and the
        // refresh is sent rather than posted. So the list is already filled when ClickFind
        // returns, and the tests need no waiting.
        if (LOWORD(wp) == kIdFindGame && HIWORD(wp) == BN_CLICKED) SendMessageW(hwnd, WM_REFRESH_GAMELIST, 0, 0);
        if (LOWORD(wp) == kIdGameList && HIWORD(wp) == CBN_SELCHANGE) OnSelectGameWindow(st->list, st->m_hGameWnd);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

class GameListWin : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PanelProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"FenwaterGameListTestPanel";
        // Every test's SetUp registers the class again. The failure once it exists is ignored, and
        // creation uses the class already registered, which has the same procedure.
        RegisterClassW(&wc);
        panel = CreateWindowExW(0, wc.lpszClassName, L"Fenwater", WS_OVERLAPPEDWINDOW, 800, 40, 320,
                                200, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(nullptr, panel);
        // Stored before the combo box and button are created, so any notification from them
        // already finds the state.
        SetWindowLongPtrW(panel, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&st));
        st.list = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, 50, 10,
                                  150, 120, panel, reinterpret_cast<HMENU>(kIdGameList), wc.hInstance, nullptr);
        find = CreateWindowExW(0, L"BUTTON", L"查找魔兽", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 210, 10, 80, 24,
                               panel, reinterpret_cast<HMENU>(kIdFindGame), wc.hInstance, nullptr);
        ASSERT_NE(nullptr, st.list);
        ASSERT_NE(nullptr, find);
    }
    void TearDown() override {
        // Destroying the panel also destroys its child list and button, so nothing else needs
        // closing.
        if (panel) DestroyWindow(panel);
    }

    void ClickFind() { SendMessageW(find, BM_CLICK, 0, 0); }
    void Select(int index) {
        // CB_SETCURSEL does not raise CBN_SELCHANGE, so the notification a user's pick would send
        // is sent by hand. An index of -1 clears the selection.
        SendMessageW(st.list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(panel, WM_COMMAND, MAKEWPARAM(kIdGameList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(st.list));
    }
    std::vector<std::wstring> Texts() {
        std::vector<std::wstring> t;
        const int n = static_cast<int>(SendMessageW(st.list, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            wchar_t buf[64] = {};
            SendMessageW(st.list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
            t.push_back(buf);
        }
        return t;
    }
    // Each entry's item data holds the window handle that entry stands for.
    HWND ItemWindow(int i) { return reinterpret_cast<HWND>(SendMessageW(st.list, CB_GETITEMDATA, i, 0)); }
    HWND GameWnd() { return ToHwnd(st.m_hGameWnd); }

    // The windows titled exactly like the game, in the order the system enumerates them.
    static std::vector<HWND> ExactTitlesInEnumOrder() {
        std::vector<HWND> found;
        // A lambda with no captures converts to the plain enumeration callback; the vector travels
        // through lp instead.
        EnumWindows([](HWND h, LPARAM lp) -> BOOL {
            wchar_t t[64] = {};
            GetWindowTextW(h, t, 64);
            // The title must match exactly, so a title with a trailing space or an extra character
            // is not counted.
            if (std::wstring(t) == L"魔兽世界") reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
            return TRUE;
        }, reinterpret_cast<LPARAM>(&found));
        return found;
    }

    PanelState st;
    HWND panel = nullptr;
    HWND find = nullptr;
};

TEST_F(GameListWin, FindListsTheTwoGameWindowsAndUsesTheLastFound) {
    LoggingWindow a(L"魔兽世界", {10, 10, 110, 110}, false);
    // The trailing space makes this title differ from the game's, so the search must leave it out,
    // as the loop below checks.
    LoggingWindow blank(L"魔兽世界 ", {120, 10, 220, 110}, false);
    LoggingWindow b(L"魔兽世界", {230, 10, 330, 110}, false);
    const std::vector<HWND> order = ExactTitlesInEnumOrder();
    ASSERT_EQ(2u, order.size());

    ClickFind();

    // Entries are numbered against enumeration order. With two windows enumerated as [X, Y], entry
    // 0 reads "本地魔兽-2" and holds Y, and entry 1 reads "本地魔兽-1" and holds X. Entry 0 is selected
    // and Y becomes the game window.
    EXPECT_EQ((std::vector<std::wstring>{L"本地魔兽-2", L"本地魔兽-1"}), Texts());
    EXPECT_EQ(0, SendMessageW(st.list, CB_GETCURSEL, 0, 0));
    EXPECT_EQ(order[1], ItemWindow(0));
    EXPECT_EQ(order[0], ItemWindow(1));
    EXPECT_EQ(order[1], GameWnd());
    EXPECT_EQ(2, st.m_iGameCount);
    for (int i = 0; i < 2; ++i) EXPECT_NE(blank.hwnd(), ItemWindow(i));

    // Searching again numbers from 1 again.
    ClickFind();
    EXPECT_EQ((std::vector<std::wstring>{L"本地魔兽-2", L"本地魔兽-1"}), Texts());
    EXPECT_EQ(2, st.m_iGameCount);
}

TEST_F(GameListWin, SelectingAnEntryChangesTheGameWindowAndNoSelectionKeepsIt) {
    LoggingWindow a(L"魔兽世界", {10, 10, 110, 110}, false);
    LoggingWindow b(L"魔兽世界", {230, 10, 330, 110}, false);
    ClickFind();
    ASSERT_EQ(2, SendMessageW(st.list, CB_GETCOUNT, 0, 0));

    Select(1);
    EXPECT_EQ(ItemWindow(1), GameWnd());
    const HWND chosen = GameWnd();
    // With no selection, OnSelectGameWindow must leave the chosen window in place.
    Select(-1);  // nothing selected
    EXPECT_EQ(chosen, GameWnd());
    Select(0);
    EXPECT_EQ(ItemWindow(0), GameWnd());
}

TEST_F(GameListWin, NothingFoundEmptiesTheListButKeepsThePreviousWindow) {
    HWND before = nullptr;
    {
        LoggingWindow a(L"魔兽世界", {10, 10, 110, 110}, false);
        ClickFind();
        before = a.hwnd();
        ASSERT_EQ(before, GameWnd());
    }  // the game closes
    LoggingWindow other(L"魔兽世界2", {10, 10, 110, 110}, false);
    ClickFind();
    EXPECT_TRUE(Texts().empty());
    EXPECT_EQ(0, st.m_iGameCount);
    // The handle kept is that of a window already destroyed; an empty search does not clear it.
    EXPECT_EQ(before, GameWnd());
}

}  // namespace
