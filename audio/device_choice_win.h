#pragma once
// The recording device choice on Win32: device names, the mixer probe and the start-up list fill
// of the panel's "Audio Device" combo box.
#include <windows.h>
#include <mmsystem.h>

#include <string>

#include "audio/device_choice.h"

// Probes the mixer of one wave-in device; lives only while that device is examined. Its hidden
// window "Input Volume Msg Wnd" is the mixer's notification target and is never acted on.
class CVolumeInXXX : public IVolume {
public:
    explicit CVolumeInXXX(UINT waveInId) : IVolume(waveInId) {}
    ~CVolumeInXXX() override {
        CloseMixer();
        // Also when OpenMixer succeeded but the caller never marked it opened.
        CloseMixerDevice();
        DestroyNotifyWindow();
    }

    HMIXER m_hMixer = nullptr;
    HWND m_hNotifyWnd = nullptr;

protected:
    uint32_t NumMixers() override;
    bool MixerIdOfWaveIn(uint32_t waveInId, uint32_t* mixerId) override;
    bool CreateNotifyWindow() override;
    void DestroyNotifyWindow() override;
    bool OpenMixerDevice(uint32_t mixerId) override;
    void CloseMixerDevice() override;
    bool GetWaveInDestination(uint32_t* destination, uint32_t* connections) override;
    bool GetSourceLine(uint32_t destination, uint32_t source, uint32_t* lineId) override;
    bool GetVolumeControl(uint32_t lineId, bool* disabled) override;
};

// The product name of wave-in device `index`, or "" when its capabilities cannot be read.
std::wstring GetInputDeviceName(UINT index);

// The first device whose mixer has an enabled volume control on the first source line of its
// recording destination, or -1.
int FindDefaultInputDevice();

// Start-up fill of the "Audio Device" combo box (a CBS_DROPDOWNLIST without CBS_SORT, so entry i
// is device i): one entry per wave-in device in index order, the probe, and the preselection
// (entry 0 when no device qualifies). Returns the index to keep as the panel's device choice.
// The engine is then created on CB_GETCURSEL of the combo box; with an empty list that is -1,
// which as a device index is WAVE_MAPPER, the system's default recording device.
int FillRecordingDeviceList(HWND combo);
