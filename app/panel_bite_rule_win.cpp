// The bite-rule list (1191) of the panel: which cues make a bite (fishing/bite_rule.h).
#include "app/panel_win.h"

#include "common/resource.h"
#include "common/panel_texts.h"
#include "fishing/bite_rule.h"

void CBrimlowDlg::FillBiteRuleList() {
    HWND list = GetDlgItem(m_hWnd, IDC_BITE_RULE);
    if (!list) return;
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    // Index = m_iBiteRule (BiteRule), in the panel's language.
    for (int i = 0; i < kBiteRuleCount; ++i)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PanelTextOf(TXT_BITE_RULE_0 + i)));
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(m_iBiteRule.get()), 0);
}

void CBrimlowDlg::OnSelectBiteRule() {
    // The worker reads the rule afresh on every listen pass: a change applies to the bite that is
    // awaited right now.
    const LRESULT sel = SendDlgItemMessageW(m_hWnd, IDC_BITE_RULE, CB_GETCURSEL, 0, 0);
    if (sel != CB_ERR) m_iBiteRule = static_cast<int32_t>(sel);
}
