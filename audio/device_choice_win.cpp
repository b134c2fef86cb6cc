/*
 * Carries out the Win32 side of the recording-device choice. Each mixer primitive of CVolumeInXXX
 * wraps one winmm call and turns any error into false. The open mixer and notification window are
 * kept in m_hMixer and m_hNotifyWnd so that the close primitives and the destructor can release
 * them. FindDefaultInputDevice makes one CVolumeInXXX per wave-in index for the shared probe
 * rules. FillRecordingDeviceList connects the portable list fill to combo box messages.
 */
#include "audio/device_choice_win.h"
#include "common/window_object_win.h"

#include "audio/audio_engine.h"
#include "audio/audio_text_win.h"
#include "audio/wave_format_win.h"

namespace {
constexpr wchar_t kNotifyClass[] = L"Input Volume Msg Wnd Class";
constexpr wchar_t kNotifyTitle[] = L"Input Volume Msg Wnd";
}  // namespace

uint32_t CVolumeInXXX::NumMixers() { return mixerGetNumDevs(); }

bool CVolumeInXXX::MixerIdOfWaveIn(uint32_t waveInId, uint32_t* mixerId) {
    // The capture format itself: a device that cannot record it is of no use to us.
    const CaptureFormat f;
    WAVEFORMATEX wfx = ToWaveFormat(f);
    HWAVEIN wi = nullptr;
    // The device is opened without a callback only long enough to ask for its mixer.
    if (waveInOpen(&wi, waveInId, &wfx, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) return false;
    UINT id = 0;
    const MMRESULT r = mixerGetID(reinterpret_cast<HMIXEROBJ>(wi), &id, MIXER_OBJECTF_HWAVEIN);
    // The device is closed before the result is checked, so a failed mixerGetID still releases it.
    waveInClose(wi);
    if (r != MMSYSERR_NOERROR) return false;
    *mixerId = id;
    return true;
}

bool CVolumeInXXX::CreateNotifyWindow() {
    HINSTANCE inst = GetModuleHandleW(nullptr);
    RegisterWindowClass(kNotifyClass, DefWindowProcW);  // already there from an earlier probe: fine
    // The window has zero size and no parent, and it is disabled, so it is only ever a message
    // target and never shown.
    HWND hwnd = CreateWindowExW(0, kNotifyClass, kNotifyTitle, WS_POPUP | WS_DISABLED, 0, 0, 0, 0, nullptr,
                                nullptr, inst, nullptr);
    if (!hwnd) return false;
    ShowWindow(hwnd, SW_HIDE);
    m_hNotifyWnd = hwnd;
    return true;
}

void CVolumeInXXX::DestroyNotifyWindow() {
    // The handle is nulled so the destructor's later call does nothing after CloseMixer has
    // already destroyed the window.
    if (m_hNotifyWnd) DestroyWindow(m_hNotifyWnd);
    m_hNotifyWnd = nullptr;
}

bool CVolumeInXXX::OpenMixerDevice(uint32_t mixerId) {
    HMIXER h = nullptr;
    // The hidden window is the CALLBACK_WINDOW target, so mixer change messages go to
    // DefWindowProcW. m_hMixer is set only when the open succeeds.
    if (mixerOpen(&h, mixerId, DWORD_PTR(m_hNotifyWnd), 0, CALLBACK_WINDOW) != MMSYSERR_NOERROR) return false;
    m_hMixer = h;
    return true;
}

void CVolumeInXXX::CloseMixerDevice() {
    if (m_hMixer) mixerClose(m_hMixer);
    m_hMixer = nullptr;
}

bool CVolumeInXXX::GetWaveInDestination(uint32_t* destination, uint32_t* connections) {
    MIXERLINEW line{};
    line.cbStruct = sizeof(line);  // 280 bytes wide, 172 narrow on x64: never a literal
    // Querying by component type finds the recording destination whatever its index; cConnections
    // is the number of its source lines.
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_WAVEIN;
    if (mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(m_hMixer), &line,
                          MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) != MMSYSERR_NOERROR)
        return false;
    *destination = line.dwDestination;
    *connections = line.cConnections;
    return true;
}

bool CVolumeInXXX::GetSourceLine(uint32_t destination, uint32_t source, uint32_t* lineId) {
    MIXERLINEW line{};
    line.cbStruct = sizeof(line);
    line.dwDestination = destination;
    line.dwSource = source;
    if (mixerGetLineInfoW(reinterpret_cast<HMIXEROBJ>(m_hMixer), &line,
                          MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_SOURCE) != MMSYSERR_NOERROR)
        return false;
    *lineId = line.dwLineID;
    return true;
}

bool CVolumeInXXX::GetVolumeControl(uint32_t lineId, bool* disabled) {
    MIXERCONTROLW control{};
    control.cbStruct = sizeof(control);
    MIXERLINECONTROLSW lc{};
    lc.cbStruct = sizeof(lc);
    lc.dwLineID = lineId;
    // ONEBYTYPE returns exactly one control of the asked type, so the buffer holds a single
    // MIXERCONTROLW. The call fails when the line has no volume control.
    lc.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    lc.cControls = 1;
    lc.cbmxctrl = sizeof(control);
    lc.pamxctrl = &control;
    if (mixerGetLineControlsW(reinterpret_cast<HMIXEROBJ>(m_hMixer), &lc,
                              MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) != MMSYSERR_NOERROR)
        return false;
    *disabled = (control.fdwControl & MIXERCONTROL_CONTROLF_DISABLED) != 0;
    return true;
}

std::wstring GetInputDeviceName(UINT index) {
    WAVEINCAPSW caps{};
    if (waveInGetDevCapsW(index, &caps, sizeof(caps)) != MMSYSERR_NOERROR) return std::wstring();
    // Makes sure the name ends inside the buffer even when the driver filled every character.
    caps.szPname[MAXPNAMELEN - 1] = L'\0';
    return caps.szPname;
}

int FindDefaultInputDevice() {
    // Each probe is destroyed when its index is done, and its destructor closes that device's
    // mixer and window.
    return FindFirstQualifyingDevice([] { return uint32_t(waveInGetNumDevs()); },
                                     [](uint32_t i) { return std::unique_ptr<IVolume>(new CVolumeInXXX(i)); });
}

int FillRecordingDeviceList(HWND combo) {
    DeviceListPort port;
    port.numDevices = [] { return uint32_t(waveInGetNumDevs()); };
    port.deviceName = [](uint32_t i) { return AudioUtf8(GetInputDeviceName(i)); };
    port.addEntry = [combo](const std::string& name) {
        SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(AudioWide(name).c_str()));
    };
    port.findDefault = [] { return FindDefaultInputDevice(); };
    // A selection of -1 clears the combo box selection.
    port.select = [combo](int d) { SendMessageW(combo, CB_SETCURSEL, WPARAM(d), 0); };
    return FillDeviceList(port);
}
