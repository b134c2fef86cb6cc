/*
 * Converts between the panel's controls and the settings members by walking one fixed table of
 * steps in order. ToMembers reads check boxes as 0 or 1 and parses edits with ParseExchangeInt,
 * stopping at the first edit that fails. ToControls writes members back as check states and
 * decimal text. ControlOnly steps carry no value and are skipped in both directions. Both
 * directions hold a RunningScope, so Running() is true for the whole exchange.
 */
#include "app/data_exchange.h"

#include "common/panel_texts.h"

#include <limits>

#include "common/resource.h"

bool ParseExchangeInt(std::wstring_view s, int32_t& value) {
    auto blank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == L'+' || s.front() == L'-')) {
        negative = s.front() == L'-';
        s.remove_prefix(1);
    }
    // A lone sign, or text of blanks only, is empty here and is refused.
    if (s.empty()) return false;
    int64_t magnitude = 0;
    for (wchar_t c : s) {
        if (c < L'0' || c > L'9') return false;
        magnitude = magnitude * 10 + (c - L'0');
        // The limit is 2147483648, so "-2147483648" still parses. A longer digit run fails as soon
        // as it passes the limit, before the int64 can overflow.
        if (magnitude > int64_t{std::numeric_limits<int32_t>::max()} + 1) return false;
    }
    int64_t v = negative ? -magnitude : magnitude;
    // "2147483648" passes the loop as a magnitude but not as a positive value, so it is refused
    // here.
    if (v > std::numeric_limits<int32_t>::max()) return false;
    value = static_cast<int32_t>(v);
    return true;
}

DataExchange::DataExchange(FishingSettings& s, SharedInt& leftLevel, SharedInt& rightLevel)
    : steps_{{
          {BindKind::ControlOnly, IDC_GAME_LIST, nullptr},
          {BindKind::CheckBox, IDC_SAVE_MOUSE, &s.m_bSaveMouse},
          {BindKind::CheckBox, IDC_SHUTDOWN_ON_ERROR, &s.m_bShutdownOnError},
          {BindKind::CheckBox, IDC_CLOSE_GAME_ON_ERROR, &s.m_bCloseGameOnError},
          {BindKind::CheckBox, IDC_MV, &s.m_bMV},
          {BindKind::IntegerEdit, IDC_TIMER_HOURS, &s.m_iTimerHours},
          {BindKind::ControlOnly, IDC_SLIDER_COLOR_L, nullptr},  // the twelve sliders
          {BindKind::IntegerEdit, IDC_CROP_L, &s.m_iCropL},
          {BindKind::IntegerEdit, IDC_CROP_R, &s.m_iCropR},
          {BindKind::IntegerEdit, IDC_CROP_T, &s.m_iCropT},
          {BindKind::IntegerEdit, IDC_CROP_B, &s.m_iCropB},
          {BindKind::IntegerEdit, IDC_WAIT_TIME, &s.m_iWaitTime},
          {BindKind::IntegerEdit, IDC_LEFT_LEVEL, &leftLevel},
          {BindKind::IntegerEdit, IDC_RIGHT_LEVEL, &rightLevel},
          {BindKind::IntegerEdit, IDC_THRESHOLD, &s.m_iMoveDistance3},
          {BindKind::CheckBox, IDC_AUTO_BAIT, &s.m_bAutoBait},
          {BindKind::CheckBox, IDC_TEST_FLOAT, &s.m_bTestFloat},
          {BindKind::CheckBox, IDC_SHOW_FLOAT, &s.m_bShowFloat},
          {BindKind::ControlOnly, IDC_PREVIEW_PATCH, nullptr},  // the three preview frames
          {BindKind::IntegerEdit, IDC_KEEP_TIME, &s.m_iKeepTime},
          {BindKind::ControlOnly, IDC_LOOT_KEY, nullptr},
          {BindKind::IntegerEdit, IDC_DEAF_CASTS, &s.m_iDeafCasts},  // newer than the others
      }} {}

bool DataExchange::ToMembers(IPanelControls& c) {
    // The depth drops again on every exit, including the early false return.
    RunningScope running(depth_);
    for (const ExchangeStep& step : steps_) {
        if (step.kind == BindKind::CheckBox) {
            *step.member = c.IsChecked(step.id) ? 1 : 0;
        } else if (step.kind == BindKind::IntegerEdit) {
            int32_t v = 0;
            // On failure the member keeps its old value, while steps already run keep their new
            // ones.
            if (!ParseExchangeInt(c.GetText(step.id), v)) {
                c.ShowMessage(PanelTextOf(TXT_NOT_AN_INTEGER));
                c.FocusAndSelectAll(step.id);
                return false;
            }
            *step.member = v;
        }
    }
    return true;
}

void DataExchange::ToControls(IPanelControls& c) {
    RunningScope running(depth_);
    for (const ExchangeStep& step : steps_) {
        if (step.kind == BindKind::CheckBox) {
            c.SetChecked(step.id, *step.member != 0);
        } else if (step.kind == BindKind::IntegerEdit) {
            std::wstring text = std::to_wstring(step.member->get());
            // Writes only on a difference. With a member of 7, an edit showing "7" is left alone,
            // while " 7" is rewritten to "7".
            if (c.GetText(step.id) != text) c.SetText(step.id, text);
        }
    }
}
