// The panel's recording: the device list 1035, the engines and the owner of the recording.
#include "app/panel_audio_win.h"

#include <mmsystem.h>

#include <string>

#include "app/panel_run_win.h"
#include "app/panel_tuning_win.h"
#include "audio/audio_text_win.h"
#include "audio/device_choice_win.h"
#include "common/panel_texts.h"
#include "common/resource.h"

namespace {
bool IsBusy(const IRecordingEngine& e) {
    const EngineState state = e.GetState();
    return state == EngineState::Recording || state == EngineState::Stopping;
}
}  // namespace

void PanelAudio::Init() {
    // One entry per wave-in device in index order, the probed device preselected; then the Core
    // Audio endpoints after them.
    const HWND panel = c_.Window();
    HWND combo = GetDlgItem(panel, IDC_AUDIO_DEVICE);
    device_ = FillRecordingDeviceList(combo);
    const LRESULT waveIns = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    std::vector<std::string> waveInNames;
    for (LRESULT i = 0; i < waveIns; ++i) {
        wchar_t text[256] = L"";
        if (SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0) < 256)
            SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        waveInNames.push_back(AudioUtf8(text));
    }
    entries_ = BuildDeviceEntries(waveInNames, ListEndpointEntries());
    for (size_t i = size_t(waveIns); i < entries_.size(); ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(AudioWide(entries_[i].name).c_str()));
    // Endpoint names are long; the open list may be wider than the closed box.
    SendMessageW(combo, CB_SETDROPPEDWIDTH, 320, 0);
    probedDevice_ = device_;

    // The engine's window takes the place of the hidden frame 1036, in client coordinates.
    RECT rc{};
    GetWindowRect(GetDlgItem(panel, IDC_AUDIO_PLACEHOLDER), &rc);
    MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&rc), 2);
    // An empty list has no selection (CB_ERR, -1): the engine then records from the default device.
    const LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    const UINT device = EngineDeviceForSelection(sel < 0 ? -1 : static_cast<int>(sel));
    // The engine's own words of a failed creation ("Error audio device") come in its box, before
    // the panel's; from then on they are the owner's to say.
    if (!waveIn_.CreateAudioWnd(device, panel, &rc, &PanelAudio::OnAudioClosed, this)) {
        c_.ShowMessage(PanelTextOf(TXT_AUDIO_INIT_FAILED), MB_OK);
    } else {
        // The engine draws nothing; like the frame whose place it takes, it stays out of sight.
        ShowWindow(waveIn_.GetSafeHwnd(), SW_HIDE);
    }
    waveInRecording_.SetSink(&PanelAudio::OnRecordingEvent, this);
    endpoint_.Create(panel, &PanelAudio::OnRecordingEvent, this);
    // A device remembered in the settings file replaces the probe's choice.
    if (remembered_.present) SelectRemembered();
}

void PanelAudio::SelectLoaded(const RememberedDevice& d) {
    remembered_ = d;
    SelectRemembered();
}

void PanelAudio::SelectRemembered() {
    const DeviceChoice c = ::ChooseDevice(entries_, remembered_.name, remembered_.present, probedDevice_, remembered_.id);
    // Found by its identity: the text it has now is the one to save (it may have been renamed).
    if (c.byIdentity) remembered_.name = entries_[size_t(c.index)].name;
    SendDlgItemMessageW(c_.Window(), IDC_AUDIO_DEVICE, CB_SETCURSEL, WPARAM(c.index), 0);
    ChooseDevice(c.index);
    if (c.fellBack) {
        // The name stays remembered: the device may come back, and "SaveConfig" keeps it.
        const std::wstring now = c.index >= 0 ? AudioWide(entries_[size_t(c.index)].name)
                                              : std::wstring(PanelTextOf(TXT_AUDIO_DEFAULT_DEVICE));
        const std::wstring text = PanelTextOf(TXT_AUDIO_REMEMBERED_MISSING) + AudioWide(remembered_.name) +
                                  PanelTextOf(TXT_AUDIO_FALLBACK_TO) + now;
        c_.SetItemText(IDC_STATUS, text.c_str());
    }
}

void PanelAudio::OnSelectDevice() {
    const LRESULT sel = SendDlgItemMessageW(c_.Window(), IDC_AUDIO_DEVICE, CB_GETCURSEL, 0, 0);
    if (sel < 0 || size_t(sel) >= entries_.size()) return;
    remembered_.present = true;
    remembered_.name = entries_[size_t(sel)].name;
    remembered_.id = DeviceIdentity(entries_[size_t(sel)]);
    ChooseDevice(int(sel));
}

void PanelAudio::ChooseDevice(int index) {
    if (owner_.Busy() || IsBusy(*engine_)) {
        // Switching in the middle of a recording could lose a bite; the running one goes on, and
        // the selection in 1035 takes effect when the device is next opened.
        const std::wstring name = index >= 0 ? AudioWide(entries_[size_t(index)].name)
                                             : std::wstring(PanelTextOf(TXT_AUDIO_DEFAULT_DEVICE));
        c_.SetItemText(IDC_STATUS, (PanelTextOf(TXT_AUDIO_CHOICE_NEXT_RUN) + name).c_str());
        return;
    }
    ApplyDevice(index);
}

void PanelAudio::ApplyDevice(int index) {
    device_ = index;
    const AudioDeviceEntry* e = (index >= 0 && size_t(index) < entries_.size()) ? &entries_[size_t(index)] : nullptr;
    if (!e || e->kind == AudioDeviceEntry::Kind::WaveIn) {
        waveIn_.SetDevice(e ? e->waveIn : WAVE_MAPPER);
        engine_ = &waveInRecording_;
    } else {
        endpoint_.SetEndpoint(e->endpointId, e->kind == AudioDeviceEntry::Kind::Loopback);
        engine_ = &endpoint_;
    }
}

void PanelAudio::ApplyChosenDevice() {
    if (IsBusy(*engine_)) return;
    const LRESULT sel = SendDlgItemMessageW(c_.Window(), IDC_AUDIO_DEVICE, CB_GETCURSEL, 0, 0);
    const int index = sel < 0 || size_t(sel) >= entries_.size() ? -1 : int(sel);
    if (index != device_) ApplyDevice(index);
}

std::wstring PanelAudio::DeviceName() const {
    const int i = device_;
    if (i >= 0 && size_t(i) < entries_.size()) return AudioWide(entries_[size_t(i)].name);
    return PanelTextOf(TXT_AUDIO_DEFAULT_DEVICE);
}

// ------------------------------------------------------------------ the recording's owner

void PanelAudio::Open() {
    ApplyChosenDevice();
    engine_->Open();
}

void PanelAudio::Close() { engine_->Stop(); }

void PanelAudio::RecordingOpens(unsigned holders) { run_->OnRecordingOpens(holders); }

void PanelAudio::RecordingEnded(const RecordingEnding& e) {
    // The tuning's side first: it shows no box. Then the run, which ends completely before its
    // message; a failure that ended no run is said all the same to the tuning holder it stopped.
    tuning_->OnRecordingEnded(e);
    const bool told = run_->OnRecordingEnded(e);
    const bool failure = e.why == RecordingEnd::OpenFailed || e.why == RecordingEnd::DeviceLost;
    if (failure && !told && (e.dropped & (kHolderListen | kHolderMeasure)))
        c_.ShowMessageLater(RecordingFailureMessage(e.why, DeviceName(), false, e.detail, CurrentLanguage()));
}

void PanelAudio::RecordingWarning(const std::string& detail) {
    // The status line, not a box: a box would make the panel modal and the hot key deaf while a
    // run goes on.
    c_.SetItemText(IDC_STATUS, RecordingWarningText(DeviceName(), detail, CurrentLanguage()).c_str());
}

void PanelAudio::OnAudioClosed(UINT message, void* self) {
    auto* me = static_cast<PanelAudio*>(self);
    if (!me || me->shuttingDown_) return;
    // Only the engine that records speaks for the recording: the other one is idle.
    if (me->engine_ == &me->waveInRecording_) me->waveInRecording_.OnWaveMessage(message);
}

void PanelAudio::OnRecordingEvent(RecordingEvent event, const std::string& detail, void* self) {
    auto* me = static_cast<PanelAudio*>(self);
    // The engine's own destruction may still report a close after the run has gone.
    if (!me || me->shuttingDown_) return;
    if (event == RecordingEvent::Data) {
        if (me->owner_.DeliversLevels()) me->tuning_->OnLevels();
        return;
    }
    me->owner_.OnEvent(event, detail);
}
