#pragma once
// Choosing the recording device at start-up: the list of wave-in devices (entry i is device i)
// and the mixer probe that preselects the first device whose recording destination has an
// enabled volume control on its first source line. The rules live here; the mixer calls are
// made by CVolumeInXXX (device_choice_win.h), and the tests use a fake mixer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Probes one wave-in device's mixer. OpenMixer, ReadLines and CloseMixer follow the probe rules;
// a derived class supplies one platform call per primitive below.
class IVolume {
public:
    explicit IVolume(uint32_t waveInId) : m_uWaveInId(waveInId) {}
    virtual ~IVolume() = default;
    IVolume(const IVolume&) = delete;
    IVolume& operator=(const IVolume&) = delete;

    bool OpenMixer();
    bool ReadLines();
    bool HasVolumeControl() const { return m_bHasVolume != 0; }
    // Closes the mixer and destroys the notification window when they are open. A derived class
    // calls it from its destructor (a base destructor cannot reach the primitives).
    void CloseMixer();

    uint32_t m_uWaveInId;
    int32_t m_bOpened = 0;
    int32_t m_bLinesRead = 0;
    int32_t m_bHasVolume = 0;
    uint32_t m_uMixerId = 0;

protected:
    virtual uint32_t NumMixers() = 0;
    // Opens the wave-in device in the capture format without a callback, asks for its mixer
    // identifier and closes it again; false when it cannot be opened (missing, busy) or has none.
    virtual bool MixerIdOfWaveIn(uint32_t waveInId, uint32_t* mixerId) = 0;
    virtual bool CreateNotifyWindow() = 0;
    virtual void DestroyNotifyWindow() = 0;
    virtual bool OpenMixerDevice(uint32_t mixerId) = 0;  // notifications to the window
    virtual void CloseMixerDevice() = 0;
    // The wave-in recording destination line: its index and number of connections.
    virtual bool GetWaveInDestination(uint32_t* destination, uint32_t* connections) = 0;
    virtual bool GetSourceLine(uint32_t destination, uint32_t source, uint32_t* lineId) = 0;
    // One volume control on the line; `disabled` tells whether it is marked disabled.
    virtual bool GetVolumeControl(uint32_t lineId, bool* disabled) = 0;
};

// The index of the first device whose probe qualifies, or -1. The device count is asked again for
// every index; each probe object lives only while its index is examined.
int FindFirstQualifyingDevice(const std::function<uint32_t()>& numDevices,
                              const std::function<std::unique_ptr<IVolume>(uint32_t)>& makeProbe);

// What the start-up list fill needs from the platform.
struct DeviceListPort {
    std::function<uint32_t()> numDevices;
    std::function<std::string(uint32_t)> deviceName;  // "" when the capabilities cannot be read
    std::function<void(const std::string&)> addEntry; // appended, never sorted
    std::function<int()> findDefault;                 // the probe: index or -1
    std::function<void(int)> select;
};

// Lists every device in index order, probes, selects the winner (entry 0 when none qualifies)
// and returns the index to keep as the panel's device choice.
int FillDeviceList(const DeviceListPort& port);

// The device the engine records from for a list selection: no selection (-1) is the default device.
uint32_t EngineDeviceForSelection(int selection);
