// The recording device list 1035 and the audio engine of the panel (start-up steps 10 and 11).
#include "app/panel_win.h"

#include "common/panel_texts.h"

#include <mmsystem.h>

#include "audio/device_choice_win.h"

void CBrimlowDlg::InitAudioDevices() {
    // 10. One entry per wave-in device in index order, the probed device preselected.
    HWND combo = Item(IDC_AUDIO_DEVICE);
    m_iAudioDevice = FillRecordingDeviceList(combo);

    // 11. The engine's window takes the place of the hidden frame 1036, in client coordinates.
    RECT rc{};
    GetWindowRect(Item(IDC_AUDIO_PLACEHOLDER), &rc);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    // An empty list has no selection (CB_ERR, -1): the engine then records from the default device.
    const LRESULT sel = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    const UINT device = EngineDeviceForSelection(sel < 0 ? -1 : static_cast<int>(sel));
    if (!m_audio.CreateAudioWnd(device, m_hWnd, &rc, &CBrimlowDlg::OnAudioNotify, this)) {
        ShowMessage(PanelTextOf(TXT_AUDIO_INIT_FAILED), MB_OK);
        return;
    }
    // The engine draws nothing; like the frame whose place it takes, it stays out of sight.
    ShowWindow(m_audio.GetSafeHwnd(), SW_HIDE);
}

void CBrimlowDlg::OnAudioNotify(UINT message, void* owner) {
    auto* self = static_cast<CBrimlowDlg*>(owner);
    // The engine's own destruction may still report a close after the run control has gone.
    if (!self || self->m_bDestroying) return;
    self->OnTuningAudio(message);
    // A recording that only "试听" or "自动门限" opened leaves the run buttons as they are.
    if (message == kWaveInCloseMessage && self->OnTuningAudioClosed()) return;
    self->OnAudioClosed(message);
}
