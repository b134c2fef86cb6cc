/*
 * Chooses the recording device. An IVolume probe opens the mixer of its wave-in device, reads the
 * volume control of the first source line and closes again. FindFirstQualifyingDevice probes
 * indices in order until one reports a volume control, and FillDeviceList adds one entry per index
 * and selects the default.
 */
#include "audio/device_choice.h"

#include "audio/audio_engine.h"

// Does not set m_bOpened; the caller does that. If the device open fails, the notify window made
// just before is destroyed.
bool IVolume::OpenMixer() {
    if (NumMixers() == 0) return false;
    uint32_t mixerId = 0;
    if (!MixerIdOfWaveIn(m_uWaveInId, &mixerId)) return false;
    m_uMixerId = mixerId;
    if (!CreateNotifyWindow()) return false;
    if (!OpenMixerDevice(m_uMixerId)) {
        DestroyNotifyWindow();
        return false;
    }
    return true;
}

bool IVolume::ReadLines() {
    if (!m_bOpened) return false;
    uint32_t destination = 0, connections = 0;
    if (!GetWaveInDestination(&destination, &connections)) return false;
    if (connections == 0) return false;
    // Only the first source line counts, whatever the others carry.
    uint32_t lineId = 0;
    if (!GetSourceLine(destination, 0, &lineId)) return false;
    bool disabled = true;
    // m_bHasVolume is set only when the control is read and reported enabled; otherwise it keeps
    // its value.
    if (GetVolumeControl(lineId, &disabled) && !disabled) m_bHasVolume = 1;
    m_bLinesRead = 1;
    return true;
}

void IVolume::CloseMixer() {
    if (!m_bOpened) return;
    CloseMixerDevice();
    DestroyNotifyWindow();
    m_bOpened = 0;
}

int FindFirstQualifyingDevice(const std::function<uint32_t()>& numDevices,
                              const std::function<std::unique_ptr<IVolume>(uint32_t)>& makeProbe) {
    for (uint32_t i = 0; i < numDevices(); ++i) {
        std::unique_ptr<IVolume> probe = makeProbe(i);
        if (probe->OpenMixer()) probe->m_bOpened = 1;
        if (probe->m_bOpened && !probe->ReadLines()) {
            probe->CloseMixer();
            probe->m_bOpened = 0;
            probe->m_bLinesRead = 0;
        }
        const bool qualifies = probe->HasVolumeControl();
        // A probe already closed above passes through, since CloseMixer returns at once when
        // m_bOpened is 0.
        probe->CloseMixer();
        if (qualifies) return int(i);
    }
    return -1;
}

int FillDeviceList(const DeviceListPort& port) {
    // Entry i must stay device i: every index gets an entry, an unreadable one with empty text.
    if (port.numDevices() != 0) {
        for (uint32_t i = 0; i < port.numDevices(); ++i) port.addEntry(port.deviceName(i));
    }
    int d = port.findDefault();
    // With no default (-1), entry 0 is selected, even when the list is empty.
    if (d == -1) d = 0;
    port.select(d);
    return d;
}

uint32_t EngineDeviceForSelection(int selection) {
    // -1 maps to kWaveMapper, the system default device; 3 stays device 3.
    return selection < 0 ? kWaveMapper : uint32_t(selection);
}
