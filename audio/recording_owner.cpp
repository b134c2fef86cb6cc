#include "audio/recording_owner.h"

namespace {
// UTF-8 to UTF-16 without the platform: the engines' words are ASCII or the system's texts.
std::wstring Utf8ToWide(const std::string& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            out += L'?';
            ++i;
            continue;
        }
        uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
        i += size_t(extra) + 1;
        if (cp >= 0x10000 && sizeof(wchar_t) == 2) {
            cp -= 0x10000;
            out += static_cast<wchar_t>(0xD800 + (cp >> 10));
            out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
    }
    return out;
}
}  // namespace

RecordingOwner::Join RecordingOwner::Acquire(RecordingHolder h) {
    switch (state_) {
        case RecordingState::Idle:
            holders_ |= h;
            held_ = holders_;
            Open();
            return Join::Opening;
        case RecordingState::Opening:
        case RecordingState::Recording:
            holders_ |= h;
            held_ |= h;
            return Join::Joined;
        case RecordingState::Closing:
            // The old recording's close must come first: an engine still closing refuses a start,
            // and its close would otherwise be taken for the end of the new holder's recording.
            holders_ |= h;
            return Join::AfterClose;
    }
    return Join::Joined;
}

bool RecordingOwner::Release(RecordingHolder h, RecordingEnd why) {
    if (!(holders_ & h)) return false;
    holders_ &= ~unsigned(h);
    if (holders_ != 0) return false;
    switch (state_) {
        case RecordingState::Recording:
            state_ = RecordingState::Closing;
            closeWhy_ = why;
            dev_.Close();
            return true;
        case RecordingState::Opening:
            // A stop while the device opens does nothing to it: the close follows its open.
            closeWhy_ = why;
            return true;
        case RecordingState::Closing:
            // The holder had joined after this close: the close ends someone else's recording,
            // so its side must not wait for it (the reopen it waited for is simply off).
            return false;
        case RecordingState::Idle:
            return false;
    }
    return false;
}

void RecordingOwner::Open() {
    state_ = RecordingState::Opening;
    closeWhy_ = RecordingEnd::PlayerStopped;
    w_.RecordingOpens(holders_);
    if (state_ != RecordingState::Opening) return;  // the watcher changed it meanwhile
    dev_.Open();
}

void RecordingOwner::Fail(RecordingEnd why, const std::string& detail) {
    RecordingEnding e;
    e.held = held_;
    e.dropped = holders_;
    e.why = why;
    e.detail = detail;
    state_ = RecordingState::Idle;
    holders_ = 0;
    held_ = 0;
    lastEnd_ = why;
    w_.RecordingEnded(e);
}

void RecordingOwner::OnEvent(RecordingEvent ev, const std::string& detail) {
    switch (ev) {
        case RecordingEvent::Data:
            return;
        case RecordingEvent::Warning:
            w_.RecordingWarning(detail);
            return;
        case RecordingEvent::Failed:
            if (state_ != RecordingState::Recording) {
                // Opening reports its own failure; a close or a late word goes on regardless.
                w_.RecordingWarning(detail);
                return;
            }
            if (holders_ == 0) {  // nobody counts on it: only the close is left to come
                w_.RecordingWarning(detail);
                return;
            }
            {
                // Every holder is told at once, as for a lost device. The device is closed with
                // nobody left holding it, so a holder that comes meanwhile (also one the watcher
                // brings) waits for that close, and the close itself concerns no one.
                RecordingEnding e;
                e.held = held_;
                e.dropped = holders_;
                e.why = RecordingEnd::DeviceLost;
                e.detail = detail;
                state_ = RecordingState::Closing;
                holders_ = 0;
                held_ = 0;
                closeWhy_ = RecordingEnd::DeviceLost;
                lastEnd_ = RecordingEnd::DeviceLost;
                dev_.Close();
                w_.RecordingEnded(e);
            }
            return;
        case RecordingEvent::Opened:
            if (state_ != RecordingState::Opening) return;
            if (holders_ == 0) {
                state_ = RecordingState::Closing;
                dev_.Close();
            } else {
                state_ = RecordingState::Recording;
            }
            return;
        case RecordingEvent::OpenFailed:
        case RecordingEvent::Lost:
        case RecordingEvent::Closed:
            break;
    }
    if (state_ == RecordingState::Idle) return;  // a late word of a recording already ended
    if (state_ == RecordingState::Closing ||
        (state_ == RecordingState::Opening && holders_ == 0 && ev != RecordingEvent::Lost)) {
        // The close that was asked for (a failure then only ends it sooner): nobody is left to
        // tell of a failure, and a holder that came meanwhile gets the device opened anew.
        RecordingEnding e;
        e.held = held_;
        e.why = closeWhy_;
        state_ = RecordingState::Idle;
        lastEnd_ = closeWhy_;
        held_ = holders_;
        w_.RecordingEnded(e);
        if (holders_ != 0 && state_ == RecordingState::Idle) {
            held_ = holders_;
            Open();
        }
        return;
    }
    // A holder still counts on this recording.
    if (ev == RecordingEvent::OpenFailed && state_ == RecordingState::Opening)
        Fail(RecordingEnd::OpenFailed, detail);
    else
        Fail(RecordingEnd::DeviceLost, detail);  // it ended on its own, unasked
}

std::wstring RecordingWarningText(const std::wstring& device, const std::string& detail, Language lang) {
    std::wstring text = PanelTextIn(TXT_RECORDING_WARNING, lang);
    text += device;
    text += PanelTextIn(TXT_RECORDING_WARNING_END, lang);
    text += Utf8ToWide(detail);
    return text;
}

std::wstring RecordingFailureMessage(RecordingEnd why, const std::wstring& device, bool runStopped,
                                     const std::string& detail, Language lang) {
    const bool lost = why == RecordingEnd::DeviceLost;
    std::wstring text = PanelTextIn(lost ? TXT_RECORDING_LOST : TXT_RECORDING_OPEN_FAILED, lang);
    text += device;
    text += PanelTextIn(lost ? TXT_RECORDING_LOST_END : TXT_RECORDING_OPEN_FAILED_END, lang);
    if (runStopped) text += PanelTextIn(TXT_RECORDING_RUN_STOPPED, lang);
    text += PanelTextIn(TXT_RECORDING_WHAT_TO_DO, lang);
    if (!detail.empty()) {
        // The engine's words are ASCII (codes and API names) or the system's UTF-8 text.
        text += L"\r\n\r\n";
        text += Utf8ToWide(detail);
    }
    return text;
}
