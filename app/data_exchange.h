#pragma once
// The panel's data exchange: one fixed table of bound controls and members, run in either
// direction. Portable: it talks to the controls through IPanelControls, which the panel
// implements on its dialog and the tests implement with a fake.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/settings.h"

class IPanelControls {
public:
    virtual ~IPanelControls() = default;
    virtual bool IsChecked(int id) = 0;
    virtual void SetChecked(int id, bool checked) = 0;
    virtual std::wstring GetText(int id) = 0;
    virtual void SetText(int id, const std::wstring& text) = 0;
    // The validation message; returns when the player has closed it.
    virtual void ShowMessage(const wchar_t* text) = 0;
    // Puts the focus into the edit and selects its whole text.
    virtual void FocusAndSelectAll(int id) = 0;
};

// The validation message of a bound edit that holds no integer.
// The validation message is TXT_NOT_AN_INTEGER of common/panel_texts.h ("请输入一个整数。").

enum class BindKind {
    ControlOnly,  // a control the panel reaches by ID; carries no value in the exchange
    CheckBox,     // 0 or 1
    IntegerEdit,  // decimal text
};

struct ExchangeStep {
    BindKind kind;
    int id;              // the control (the first of a group for ControlOnly steps)
    SharedInt* member;   // null for ControlOnly
};

// A bound edit's text as an integer: blanks around it allowed, an optional sign, decimal digits,
// and within the 32-bit range. False for anything else (empty text included).
bool ParseExchangeInt(std::wstring_view text, int32_t& value);

class DataExchange {
public:
    static constexpr std::size_t kSteps = 22;

    // The two level displays are panel members outside the settings model.
    DataExchange(FishingSettings& s, SharedInt& leftLevel, SharedInt& rightLevel);
    DataExchange(const DataExchange&) = delete;
    DataExchange& operator=(const DataExchange&) = delete;

    // Controls -> members, step by step. On the first edit without an integer: the message, the
    // focus with the whole text selected in that edit, and false; earlier steps keep their new
    // values, this and later ones their old values.
    bool ToMembers(IPanelControls& controls);
    // Members -> controls: edits get "%d" (written only when it differs from the text shown),
    // check boxes their state.
    void ToControls(IPanelControls& controls);

    // True while an exchange runs (in either direction): the panel ignores its controls'
    // notifications meanwhile, so that the exchange's own writes start no handler.
    bool Running() const { return depth_ > 0; }

    const std::array<ExchangeStep, kSteps>& Steps() const { return steps_; }

private:
    struct RunningScope {
        explicit RunningScope(int& d) : d_(d) { ++d_; }
        ~RunningScope() { --d_; }
        int& d_;
    };
    std::array<ExchangeStep, kSteps> steps_;
    int depth_ = 0;
};
