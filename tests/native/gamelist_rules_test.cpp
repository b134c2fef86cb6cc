// The game window list: what a search lists, which window it chooses, and what a selection
// does, against a combo box kept in memory.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fishing/game_list.h"

namespace {

// Behaves like an unsorted drop-down list: entries with item data and a selection.
class FakeCombo : public IGameListCombo {
public:
    std::vector<std::pair<std::wstring, WindowHandle>> items;
    int sel = -1;
    bool refuseInserts = false;

    void ResetContent() override {
        items.clear();
        sel = -1;
    }
    bool InsertAtTop(const std::wstring& text) override {
        if (refuseInserts) return false;
        items.insert(items.begin(), {text, 0});
        if (sel >= 0) ++sel;
        return true;
    }
    void SetCurSel(int index) override { sel = index < static_cast<int>(items.size()) ? index : -1; }
    void SetItemData(int index, WindowHandle wnd) override { items.at(index).second = wnd; }
    int GetCurSel() override { return sel; }
    bool GetItemData(int index, WindowHandle& wnd) override {
        if (index < 0 || index >= static_cast<int>(items.size())) return false;
        wnd = items[index].second;
        return true;
    }
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> t;
        for (const auto& i : items) t.push_back(i.first);
        return t;
    }
};

struct GameListTest : ::testing::Test {
    FakeCombo combo;
    SharedWindow gameWnd{0};
    int gameCount = 0;

    // One search over the given top-level windows, in enumeration order.
    void Search(const std::vector<std::pair<WindowHandle, std::wstring>>& windows) {
        GameListSearch search(combo, gameCount);
        search.Begin();
        for (const auto& w : windows) search.Offer(w.first, w.second);
        search.Finish(gameWnd);
    }
};

TEST_F(GameListTest, TwoClientsAreListedNewestOnTopAndTheSecondIsUsed) {
    Search({{11, L"魔兽世界"}, {12, L"Fenwater"}, {13, L"魔兽世界 "}, {14, L"魔兽世界"}});
    EXPECT_EQ((std::vector<std::wstring>{L"本地魔兽-2", L"本地魔兽-1"}), combo.Texts());
    EXPECT_EQ(14u, combo.items[0].second);
    EXPECT_EQ(11u, combo.items[1].second);
    EXPECT_EQ(0, combo.sel);
    EXPECT_EQ(14u, gameWnd.get());
    EXPECT_EQ(2, gameCount);
}

TEST_F(GameListTest, OnlyTheExactTitleIsAGameWindow) {
    for (const wchar_t* title : {L"魔兽世界 ", L" 魔兽世界", L"魔兽世界2", L"魔兽", L"", L"魔獸世界",
                                 L"World of 魔兽世界", L"魔兽世界\n"}) {
        EXPECT_FALSE(IsGameWindowTitle(title)) << static_cast<int>(std::wstring(title).size());
    }
    EXPECT_TRUE(IsGameWindowTitle(L"魔兽世界"));
    // A title read with an embedded terminator compares by its full length.
    EXPECT_FALSE(IsGameWindowTitle(std::wstring(L"魔兽世界\0x", 6)));
}

TEST_F(GameListTest, SearchingAgainNumbersFromOneAgain) {
    Search({{21, L"魔兽世界"}, {22, L"魔兽世界"}});
    Search({{21, L"魔兽世界"}, {22, L"魔兽世界"}});
    EXPECT_EQ((std::vector<std::wstring>{L"本地魔兽-2", L"本地魔兽-1"}), combo.Texts());
    EXPECT_EQ(2, gameCount);
    EXPECT_EQ(22u, gameWnd.get());
}

TEST_F(GameListTest, NothingFoundEmptiesTheListAndKeepsTheGameWindow) {
    Search({{31, L"魔兽世界"}});
    ASSERT_EQ(31u, gameWnd.get());
    Search({{32, L"魔兽世界 "}});
    EXPECT_TRUE(combo.items.empty());
    EXPECT_EQ(-1, combo.sel);
    EXPECT_EQ(0, gameCount);
    EXPECT_EQ(31u, gameWnd.get());
}

TEST_F(GameListTest, NoWindowEverFoundLeavesZero) {
    Search({});
    EXPECT_EQ(0u, gameWnd.get());
}

TEST_F(GameListTest, AnEntryTheListRefusedIsNotGivenAWindow) {
    Search({{41, L"魔兽世界"}});
    combo.refuseInserts = true;
    GameListSearch search(combo, gameCount);
    search.Offer(42, L"魔兽世界");  // the list is full: 本地魔兽-1 must still be window 41
    search.Finish(gameWnd);
    ASSERT_EQ(1u, combo.items.size());
    EXPECT_EQ(41u, combo.items[0].second);
    EXPECT_EQ(41u, gameWnd.get());
}

TEST_F(GameListTest, SelectionTakesTheEntrysWindowAndAnInvalidOneKeepsTheCurrent) {
    Search({{51, L"魔兽世界"}, {52, L"魔兽世界"}});
    combo.sel = 1;
    EXPECT_TRUE(SelectGameWindow(combo, gameWnd));
    EXPECT_EQ(51u, gameWnd.get());
    for (int bad : {-1, 2, 99}) {
        combo.sel = bad;
        EXPECT_FALSE(SelectGameWindow(combo, gameWnd)) << bad;
        EXPECT_EQ(51u, gameWnd.get()) << bad;
    }
}

TEST(GameListText, EntryNumbering) {
    EXPECT_EQ(L"本地魔兽-1", GameListEntryText(1));
    EXPECT_EQ(L"本地魔兽-12", GameListEntryText(12));
    EXPECT_EQ(0x047B, WM_REFRESH_GAMELIST);
}

}  // namespace

// Several panels from one folder: the title names the client picked, and each client's record
// of casts has a file of its own; the first client (and none) keep the record's usual file.
TEST(GameListClients, TitleAndRecordFollowThePick) {
    const struct Row { const wchar_t* entry; const wchar_t* title; const wchar_t* record; } rows[] = {
        {L"", L"Fenwater", L"Fenwater-log.csv"},
        {L"本地魔兽-1", L"Fenwater - 本地魔兽-1", L"Fenwater-log.csv"},
        {L"本地魔兽-2", L"Fenwater - 本地魔兽-2", L"Fenwater-log-2.csv"},
        {L"本地魔兽-10", L"Fenwater - 本地魔兽-10", L"Fenwater-log-10.csv"},
        {L"本地魔兽-0", L"Fenwater - 本地魔兽-0", L"Fenwater-log.csv"},
        {L"Local WoW-3", L"Fenwater - Local WoW-3", L"Fenwater-log-3.csv"},  // another language's text
        {L"本地魔兽-", L"Fenwater - 本地魔兽-", L"Fenwater-log.csv"},
        {L"本地魔兽-99999999999", L"Fenwater - 本地魔兽-99999999999", L"Fenwater-log.csv"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(std::wstring(r.title), PanelTitleFor(r.entry));
        EXPECT_EQ(std::wstring(r.record), CastLogFileNameFor(r.entry));
    }
}
