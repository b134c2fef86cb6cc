#pragma once
// The panel's recording: the device list "Audio Device" (1035), both recording engines, and the
// one owner of the recording (RecordingOwner) with the engines' reports. Who holds the recording
// (the run, "试听", "自动门限") asks the owner; what the owner reports goes to the run first
// (fishing/run_control.h says what a failure does to a run) and to the tuning. On the
// user-interface thread only.
#include <windows.h>

#include <string>
#include <vector>

#include "app/panel_controls_win.h"
#include "app/settings_file.h"
#include "audio/audio_engine_win.h"
#include "audio/device_list.h"
#include "audio/endpoint_engine_win.h"
#include "audio/recording_engine_win.h"
#include "audio/recording_owner.h"

class PanelRun;
class PanelTuning;

class PanelAudio final : private IRecordingDevice, private IRecordingWatcher {
public:
    explicit PanelAudio(IAudioControls& controls) : c_(controls) {}
    PanelAudio(const PanelAudio&) = delete;
    PanelAudio& operator=(const PanelAudio&) = delete;

    // The parts the owner's reports go to; before Init.
    void Connect(PanelRun& run, PanelTuning& tuning) {
        run_ = &run;
        tuning_ = &tuning;
    }
    // Start-up: the remembered device (key AudioDevice), read before the list is filled.
    void SetRememberedAtStartup(const RememberedDevice& d) { remembered_ = d; }
    // Start-up: fills 1035, preselects the probed entry, creates the engines, then takes the
    // remembered entry (or says it is gone).
    void Init();
    void OnSelectDevice();  // 1035 selection changed
    // "LoadConfig" named a device: it is selected like the remembered one at start-up.
    void SelectLoaded(const RememberedDevice& d);
    const RememberedDevice& Remembered() const { return remembered_; }

    RecordingOwner& Owner() { return owner_; }
    const RecordingOwner& Owner() const { return owner_; }
    // The engine about to be opened: a choice made while the last recording ran takes effect.
    void ApplyChosenDevice();
    // The engine of the chosen entry (its levels); the endpoint engine reports exact zeros.
    const IRecordingEngine& Engine() const { return *engine_; }
    bool EndpointChosen() const { return engine_ != &waveInRecording_; }
    std::wstring DeviceName() const;  // the entry the recording is made from
    // The panel is going: engine reports (a close during the engines' destruction) are dropped.
    void BeginShutdown() { shuttingDown_ = true; }

private:
    // IRecordingDevice: the owner opens and closes the chosen engine.
    void Open() override;
    void Close() override;
    // IRecordingWatcher: the owner's reports.
    void RecordingOpens(unsigned holders) override;
    void RecordingEnded(const RecordingEnding& e) override;
    void RecordingWarning(const std::string& detail) override;

    // The wave-in engine's notification after each wave message it handled.
    static void OnAudioClosed(UINT message, void* self);
    // Both engines' reports in the common words.
    static void OnRecordingEvent(RecordingEvent event, const std::string& detail, void* self);

    void SelectRemembered();
    void ChooseDevice(int index);  // now when idle, else when the device is next opened
    void ApplyDevice(int index);   // the engines record from entry `index` next

    IAudioControls& c_;
    PanelRun* run_ = nullptr;
    PanelTuning* tuning_ = nullptr;
    int device_ = -1;              // index in 1035 of the entry the engines record from
    int probedDevice_ = 0;         // the start-up probe's entry
    std::vector<AudioDeviceEntry> entries_;  // entry i of 1035
    RememberedDevice remembered_;  // read at start-up and by "LoadConfig"
    CAudioPlayRec waveIn_;         // the wave-in engine, a hidden child window at 1036
    CEndpointRecorder endpoint_;   // the Core Audio engine (endpoint entries of 1035)
    WaveInRecording waveInRecording_{waveIn_};
    IRecordingEngine* engine_ = &waveInRecording_;  // the engine of the chosen entry
    RecordingOwner owner_{*this, *this};
    bool shuttingDown_ = false;
};
