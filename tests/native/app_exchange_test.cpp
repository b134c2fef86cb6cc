/*
 * Tests the panel's data exchange: integer parsing, the order of the bound steps, writing members
 * to controls, reading controls back, and the early stop at an edit that holds no integer.
 * FakeControls logs every read and write and counts any write made while the exchange is not
 * running, so each test also checks the lock-out. Panel ties one FishingSettings and the two level
 * integers to a DataExchange, as the real panel does.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/data_exchange.h"
#include "common/resource.h"

namespace {

// Controls held in maps; every call is recorded, and every write checks that the exchange
// reports itself running (the panel's notification lock-out relies on it).
class FakeControls : public IPanelControls {
public:
    // With a null exchange, writes are logged but never counted as outside one.
    explicit FakeControls(const DataExchange* ex = nullptr) : ex_(ex) {}
    // Reads are logged with "?" and are not counted; operator[] returns false or an empty text for
    // an id never set.
    bool IsChecked(int id) override { log.push_back("check?" + std::to_string(id)); return checks[id]; }
    void SetChecked(int id, bool c) override { Note("check=" + std::to_string(id)); checks[id] = c; }
    std::wstring GetText(int id) override { log.push_back("text?" + std::to_string(id)); return texts[id]; }
    void SetText(int id, const std::wstring& t) override { Note("text=" + std::to_string(id)); texts[id] = t; }
    void ShowMessage(const wchar_t* t) override { Note("message"); messages.push_back(t); }
    void FocusAndSelectAll(int id) override { Note("focus=" + std::to_string(id)); }

    std::map<int, bool> checks;
    std::map<int, std::wstring> texts;
    std::vector<std::string> log;
    std::vector<std::wstring> messages;
    int writesOutsideExchange = 0;

private:
    // Every write goes through here, so the log keeps the exact order of reads, writes, message
    // and focus.
    void Note(std::string s) {
        if (ex_ && !ex_->Running()) ++writesOutsideExchange;
        log.push_back(std::move(s));
    }
    const DataExchange* ex_;
};

// The exchange holds references to s, left and right, so it is declared last and is built after
// them.
struct Panel {
    FishingSettings s;
    SharedInt left{0}, right{0};
    DataExchange ex{s, left, right};
};

// The edits in the order the exchange visits them; index j here matches index j of the member
// arrays below.
const int kEditOrder[] = {IDC_TIMER_HOURS, IDC_CROP_L, IDC_CROP_R, IDC_CROP_T, IDC_CROP_B, IDC_WAIT_TIME,
                          IDC_LEFT_LEVEL, IDC_RIGHT_LEVEL, IDC_THRESHOLD, IDC_KEEP_TIME, IDC_DEAF_CASTS};

}  // namespace

TEST(AppExchangeParse, IntegerTexts) {
    // Blanks around the number and a sign are accepted; anything past the int32 range, an empty
    // text and full-width digits are refused.
    struct Case { const wchar_t* text; bool ok; int32_t value; } cases[] = {
        {L"0", true, 0}, {L"3000", true, 3000}, {L"  12 ", true, 12}, {L"-5", true, -5}, {L"+5", true, 5},
        {L"2147483647", true, INT32_MAX}, {L"-2147483648", true, INT32_MIN},
        {L"", false, 0}, {L"  ", false, 0}, {L"-", false, 0}, {L"12a", false, 0}, {L"1 2", false, 0},
        {L"2147483648", false, 0}, {L"-2147483649", false, 0}, {L"99999999999999999999", false, 0},
        {L"１２", false, 0},  // full-width digits are no integer
    };
    for (const auto& c : cases) {
        // The -99 sentinel shows no stale value is mistaken for a parse; the value is checked only
        // on success.
        int32_t v = -99;
        EXPECT_EQ(c.ok, ParseExchangeInt(c.text, v)) << "case of length " << std::wstring(c.text).size();
        if (c.ok) { EXPECT_EQ(c.value, v); }
    }
}

// Both directions walk the table in the same order; 1045 is bound like the other check boxes.
TEST(AppExchange, OrderOfTheBoundControls) {
    Panel p;
    std::vector<int> ids;
    // Control-only steps are left out: 18 bound ids out of 22 steps.
    for (const auto& st : p.ex.Steps())
        if (st.kind != BindKind::ControlOnly) ids.push_back(st.id);
    EXPECT_EQ((std::vector<int>{IDC_SAVE_MOUSE, IDC_SHUTDOWN_ON_ERROR, IDC_CLOSE_GAME_ON_ERROR, IDC_MV,
                                IDC_TIMER_HOURS, IDC_CROP_L, IDC_CROP_R, IDC_CROP_T, IDC_CROP_B, IDC_WAIT_TIME,
                                IDC_LEFT_LEVEL, IDC_RIGHT_LEVEL, IDC_THRESHOLD, IDC_AUTO_BAIT, IDC_TEST_FLOAT,
                                IDC_SHOW_FLOAT, IDC_KEEP_TIME, IDC_DEAF_CASTS}),
              ids);
    EXPECT_EQ(22u, p.ex.Steps().size());
}

TEST(AppExchange, MembersToControlsWritesOnlyChangedTexts) {
    Panel p;
    FakeControls c(&p.ex);
    // Matches the default wait time's text, so the loop below expects no "text=" entry for it.
    c.texts[IDC_WAIT_TIME] = L"3000";  // already shown: not rewritten
    // Differs from the default 120, so it must be overwritten.
    c.texts[IDC_CROP_L] = L"999";
    p.s.m_bMV = 1;
    p.s.m_bSaveMouse = 0;
    p.s.m_iMoveDistance3 = -4;
    p.ex.ToControls(c);
    EXPECT_EQ(L"120", c.texts[IDC_CROP_L]);
    EXPECT_EQ(L"-4", c.texts[IDC_THRESHOLD]);
    EXPECT_EQ(L"0", c.texts[IDC_LEFT_LEVEL]);
    EXPECT_TRUE(c.checks[IDC_MV]);
    EXPECT_TRUE(c.checks[IDC_AUTO_BAIT]);
    EXPECT_FALSE(c.checks[IDC_SAVE_MOUSE]);
    for (const auto& e : c.log) EXPECT_NE("text=" + std::to_string(IDC_WAIT_TIME), e);
    EXPECT_EQ(0, c.writesOutsideExchange);
    EXPECT_FALSE(p.ex.Running());
}

TEST(AppExchange, ControlsToMembersReadsEverything) {
    Panel p;
    FakeControls c(&p.ex);
    // Each edit holds its own id padded with blanks, so a member's value tells which control it
    // was read from and proves the blanks are trimmed.
    for (int id : kEditOrder) c.texts[id] = L" " + std::to_wstring(id) + L" ";
    c.checks = {{IDC_SAVE_MOUSE, true}, {IDC_SHUTDOWN_ON_ERROR, true}, {IDC_CLOSE_GAME_ON_ERROR, true},
                {IDC_MV, false}, {IDC_AUTO_BAIT, false}, {IDC_TEST_FLOAT, true}, {IDC_SHOW_FLOAT, true}};
    EXPECT_TRUE(p.ex.ToMembers(c));
    EXPECT_EQ(IDC_TIMER_HOURS, p.s.m_iTimerHours);
    EXPECT_EQ(IDC_CROP_T, p.s.m_iCropT);
    EXPECT_EQ(IDC_LEFT_LEVEL, p.left);
    EXPECT_EQ(IDC_RIGHT_LEVEL, p.right);
    EXPECT_EQ(IDC_KEEP_TIME, p.s.m_iKeepTime);
    EXPECT_EQ(IDC_DEAF_CASTS, p.s.m_iDeafCasts);
    EXPECT_EQ(1, p.s.m_bCloseGameOnError);
    EXPECT_EQ(0, p.s.m_bMV);
    EXPECT_EQ(0, p.s.m_bAutoBait);
    EXPECT_EQ(1, p.s.m_bShowFloat);
    EXPECT_TRUE(c.messages.empty());
}

// For each edit in turn holding no integer: the earlier steps are read, this and the later ones
// keep their values, the message comes first and then the focus goes to that edit.
TEST(AppExchange, InvalidEditStopsTheExchangeAtThatStep) {
    // Three kinds of bad text: empty, not digits, and past the int32 range.
    for (const wchar_t* bad : {L"", L"abc", L"99999999999"}) {
        for (std::size_t k = 0; k < std::size(kEditOrder); ++k) {
            Panel p;
            FakeControls c(&p.ex);
            for (int id : kEditOrder) c.texts[id] = L"7";
            c.texts[kEditOrder[k]] = bad;
            c.checks[IDC_SHOW_FLOAT] = true;  // step 18, after the wait time and before the duration
            // Show-float is read only when the failing edit comes after its step, that is for the
            // keep time and the deaf casts.
            const int32_t wantShow = kEditOrder[k] == IDC_KEEP_TIME || kEditOrder[k] == IDC_DEAF_CASTS ? 1 : 0;
            EXPECT_FALSE(p.ex.ToMembers(c));
            ASSERT_EQ(1u, c.messages.size());
            EXPECT_EQ(std::wstring(L"请输入一个整数。"), c.messages[0]);
            ASSERT_GE(c.log.size(), 2u);
            // The log must end with the read of the bad edit, then the message, then the focus.
            EXPECT_EQ("message", c.log[c.log.size() - 2]);
            EXPECT_EQ("focus=" + std::to_string(kEditOrder[k]), c.log.back());
            // Reads stop at the offending edit.
            EXPECT_EQ("text?" + std::to_string(kEditOrder[k]), c.log[c.log.size() - 3]);
            EXPECT_EQ(wantShow, p.s.m_bShowFloat);
            SharedInt* members[] = {&p.s.m_iTimerHours, &p.s.m_iCropL, &p.s.m_iCropR, &p.s.m_iCropT, &p.s.m_iCropB,
                                    &p.s.m_iWaitTime, &p.left, &p.right, &p.s.m_iMoveDistance3, &p.s.m_iKeepTime,
                                    &p.s.m_iDeafCasts};
            FishingSettings fresh;
            // The two levels are not settings members; null here means their old value is the
            // Panel's 0.
            SharedInt* freshMembers[] = {&fresh.m_iTimerHours, &fresh.m_iCropL, &fresh.m_iCropR, &fresh.m_iCropT,
                                         &fresh.m_iCropB, &fresh.m_iWaitTime, nullptr, nullptr,
                                         &fresh.m_iMoveDistance3, &fresh.m_iKeepTime, &fresh.m_iDeafCasts};
            for (std::size_t j = 0; j < std::size(kEditOrder); ++j) {
                int32_t old = freshMembers[j] ? freshMembers[j]->get() : 0;
                // For example k = 2 (the right crop bad): timer hours and left crop read 7, while
                // the right crop and every later edit keep their fresh values.
                EXPECT_EQ(j < k ? 7 : old, members[j]->get()) << "edit " << kEditOrder[j] << " bad " << k;
            }
            EXPECT_EQ(0, c.writesOutsideExchange);
            EXPECT_FALSE(p.ex.Running());
        }
    }
}
