// The recording device list 1035 and the audio engines of the panel (start-up steps 10 and 11).
#include "app/panel_win.h"

#include "common/panel_texts.h"

#include <mmsystem.h>

#include <memory>
#include <string>

#include "audio/audio_text_win.h"
#include "audio/device_choice_win.h"

namespace {
bool IsBusy(const IRecordingEngine& e) {
    const EngineState state = e.GetState();
    return state == EngineState::Recording || state == EngineState::Stopping;
}
// Shown by the panel's own message loop: lParam a new std::wstring, deleted by the receiver.
constexpr UINT WM_FW_SHOW_MESSAGE = WM_APP + 0x60;
}  // namespace

void CBrimlowDlg::InitAudioDevices() {
    // 10. One entry per wave-in device in index order, the probed device preselected; then the
    // Core Audio endpoints after them.
    HWND combo = Item(IDC_AUDIO_DEVICE);
    m_iAudioDevice = FillRecordingDeviceList(combo);
    const LRESULT waveIns = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    std::vector<std::string> waveInNames;
    for (LRESULT i = 0; i < waveIns; ++i) {
        wchar_t text[256] = L"";
        if (SendMessageW(combo, CB_GETLBTEXTLEN, WPARAM(i), 0) < 256)
            SendMessageW(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        waveInNames.push_back(AudioUtf8(text));
    }
    m_audioEntries = BuildDeviceEntries(waveInNames, ListEndpointEntries());
    for (size_t i = size_t(waveIns); i < m_audioEntries.size(); ++i)
        SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(AudioWide(m_audioEntries[i].name).c_str()));
    // Endpoint names are long; the open list may be wider than the closed box.
    SendMessageW(combo, CB_SETDROPPEDWIDTH, 320, 0);
    m_iProbedAudioDevice = m_iAudioDevice;

    // 11. The engine's window takes the place of the hidden frame 1036, in client coordinates.
    RECT rc{};
    GetWindowRect(Item(IDC_AUDIO_PLACEHOLDER), &rc);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    // An empty list has no selection (CB_ERR, -1): the engine then records from the default device.
    const LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    const UINT device = EngineDeviceForSelection(sel < 0 ? -1 : static_cast<int>(sel));
    m_waveInRecording.SetSink(&CBrimlowDlg::OnRecordingEvent, this);
    if (!m_audio.CreateAudioWnd(device, m_hWnd, &rc, &CBrimlowDlg::OnWaveInNotify, this)) {
        ShowMessage(PanelTextOf(TXT_AUDIO_INIT_FAILED), MB_OK);
    } else {
        // The engine draws nothing; like the frame whose place it takes, it stays out of sight.
        ShowWindow(m_audio.GetSafeHwnd(), SW_HIDE);
    }
    m_endpointAudio.Create(m_hWnd, &CBrimlowDlg::OnRecordingEvent, this);
    // A device remembered in the settings file replaces the probe's choice.
    if (m_rememberedDevice.present) SelectRememberedDevice();
}

void CBrimlowDlg::SelectRememberedDevice() {
    const DeviceChoice c = ChooseDevice(m_audioEntries, m_rememberedDevice.name, m_rememberedDevice.present,
                                        m_iProbedAudioDevice, m_rememberedDevice.id);
    // Found by its identity: the text it has now is the one to save (it may have been renamed).
    if (c.byIdentity) m_rememberedDevice.name = m_audioEntries[size_t(c.index)].name;
    SendDlgItemMessageW(m_hWnd, IDC_AUDIO_DEVICE, CB_SETCURSEL, WPARAM(c.index), 0);
    ChooseAudioDevice(c.index);
    if (c.fellBack) {
        // The name stays remembered: the device may come back, and "SaveConfig" keeps it.
        const std::wstring now = c.index >= 0 ? AudioWide(m_audioEntries[size_t(c.index)].name)
                                              : std::wstring(PanelTextOf(TXT_AUDIO_DEFAULT_DEVICE));
        const std::wstring text = PanelTextOf(TXT_AUDIO_REMEMBERED_MISSING) + AudioWide(m_rememberedDevice.name) +
                                  PanelTextOf(TXT_AUDIO_FALLBACK_TO) + now;
        SetItemText(IDC_STATUS, text.c_str());
    }
}

void CBrimlowDlg::OnSelectAudioDevice() {
    const LRESULT sel = SendDlgItemMessageW(m_hWnd, IDC_AUDIO_DEVICE, CB_GETCURSEL, 0, 0);
    if (sel < 0 || size_t(sel) >= m_audioEntries.size()) return;
    m_rememberedDevice.present = true;
    m_rememberedDevice.name = m_audioEntries[size_t(sel)].name;
    m_rememberedDevice.id = DeviceIdentity(m_audioEntries[size_t(sel)]);
    ChooseAudioDevice(int(sel));
}

void CBrimlowDlg::ChooseAudioDevice(int index) {
    if (m_recordingOwner.Busy() || IsBusy(*m_recording)) {
        // Switching in the middle of a recording could lose a bite; the running one goes on, and
        // the selection in 1035 takes effect when the device is next opened.
        const std::wstring name = index >= 0 ? AudioWide(m_audioEntries[size_t(index)].name)
                                             : std::wstring(PanelTextOf(TXT_AUDIO_DEFAULT_DEVICE));
        SetItemText(IDC_STATUS, (PanelTextOf(TXT_AUDIO_CHOICE_NEXT_RUN) + name).c_str());
        return;
    }
    ApplyAudioDevice(index);
}

void CBrimlowDlg::ApplyAudioDevice(int index) {
    m_iAudioDevice = index;
    const AudioDeviceEntry* e =
        (index >= 0 && size_t(index) < m_audioEntries.size()) ? &m_audioEntries[size_t(index)] : nullptr;
    if (!e || e->kind == AudioDeviceEntry::Kind::WaveIn) {
        m_audio.SetDevice(e ? e->waveIn : WAVE_MAPPER);
        m_recording = &m_waveInRecording;
    } else {
        m_endpointAudio.SetEndpoint(e->endpointId, e->kind == AudioDeviceEntry::Kind::Loopback);
        m_recording = &m_endpointAudio;
    }
}

void CBrimlowDlg::ApplyChosenAudioDevice() {
    if (IsBusy(*m_recording)) return;
    const LRESULT sel = SendDlgItemMessageW(m_hWnd, IDC_AUDIO_DEVICE, CB_GETCURSEL, 0, 0);
    const int index = sel < 0 || size_t(sel) >= m_audioEntries.size() ? -1 : int(sel);
    if (index != m_iAudioDevice) ApplyAudioDevice(index);
}

std::wstring CBrimlowDlg::AudioDeviceName() const {
    const int i = m_iAudioDevice;
    if (i >= 0 && size_t(i) < m_audioEntries.size()) return AudioWide(m_audioEntries[size_t(i)].name);
    return PanelTextOf(TXT_AUDIO_DEFAULT_DEVICE);
}

void CBrimlowDlg::ShowMessageLater(const std::wstring& text) {
    auto* owned = new std::wstring(text);
    if (!m_hWnd || !PostMessageW(m_hWnd, WM_FW_SHOW_MESSAGE, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
}

bool CBrimlowDlg::OnShownLaterMessage(UINT msg, LPARAM lp) {
    if (msg != WM_FW_SHOW_MESSAGE) return false;
    const std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lp));
    if (text && !m_bDestroying) ShowMessage(text->c_str(), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

// ------------------------------------------------------------------ the recording's owner

void CBrimlowDlg::RecordingPort::Open() {
    dlg_.ApplyChosenAudioDevice();
    dlg_.m_recording->Open();
}

void CBrimlowDlg::RecordingPort::Close() { dlg_.m_recording->Stop(); }

void CBrimlowDlg::RecordingPort::RecordingOpens(unsigned holders) { dlg_.m_run.OnRecordingOpens(holders); }

void CBrimlowDlg::RecordingPort::RecordingEnded(const RecordingEnding& e) {
    // The tuning's side first: it shows no box. Then the run, which ends completely before its
    // message; a failure that ended no run is said all the same to the tuning holder it stopped.
    dlg_.OnTuningRecordingEnded(e);
    const bool told = dlg_.m_run.OnRecordingEnded(e);
    const bool failure = e.why == RecordingEnd::OpenFailed || e.why == RecordingEnd::DeviceLost;
    if (failure && !told && (e.dropped & (kHolderListen | kHolderMeasure)))
        dlg_.ShowMessageLater(
            RecordingFailureMessage(e.why, dlg_.AudioDeviceName(), false, e.detail, CurrentLanguage()));
}

void CBrimlowDlg::RecordingPort::RecordingWarning(const std::string& detail) {
    dlg_.SetItemText(IDC_STATUS, RecordingWarningText(dlg_.AudioDeviceName(), detail, CurrentLanguage()).c_str());
}

void CBrimlowDlg::OnWaveInNotify(UINT message, void* owner) {
    auto* self = static_cast<CBrimlowDlg*>(owner);
    if (!self || self->m_bDestroying) return;
    // Only the engine that records speaks for the recording: the other one is idle.
    if (self->m_recording == &self->m_waveInRecording) self->m_waveInRecording.OnWaveMessage(message);
}

void CBrimlowDlg::OnRecordingEvent(RecordingEvent event, const std::string& detail, void* owner) {
    auto* self = static_cast<CBrimlowDlg*>(owner);
    // The engine's own destruction may still report a close after the run control has gone.
    if (!self || self->m_bDestroying) return;
    if (event == RecordingEvent::Data) {
        if (self->m_recordingOwner.OnData()) self->OnTuningLevels();
        return;
    }
    self->m_recordingOwner.OnEvent(event, detail);
}
