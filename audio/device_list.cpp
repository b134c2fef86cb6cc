#include "audio/device_list.h"

std::string EndpointEntryName(AudioDeviceEntry::Kind kind, const std::string& endpointName) {
    return std::string(kind == AudioDeviceEntry::Kind::Loopback ? audio_text::kLoopbackPrefix
                                                                : audio_text::kCapturePrefix) +
           endpointName;
}

std::vector<AudioDeviceEntry> BuildDeviceEntries(const std::vector<std::string>& waveInNames,
                                                 const std::vector<AudioDeviceEntry>& endpoints) {
    std::vector<AudioDeviceEntry> out;
    for (size_t i = 0; i < waveInNames.size(); ++i) {
        AudioDeviceEntry e;
        e.kind = AudioDeviceEntry::Kind::WaveIn;
        e.waveIn = uint32_t(i);
        e.name = waveInNames[i];
        out.push_back(e);
    }
    out.insert(out.end(), endpoints.begin(), endpoints.end());
    return out;
}

DeviceChoice ChooseDevice(const std::vector<AudioDeviceEntry>& entries, const std::string& remembered,
                          bool haveRemembered, int probeIndex) {
    DeviceChoice c;
    if (haveRemembered) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].name == remembered) {
                c.index = int(i);
                return c;
            }
        }
        c.fellBack = true;
    }
    // Without wave-in devices there was never a selection: the engine then records from the
    // system's default device, as it always has.
    size_t waveIns = 0;
    while (waveIns < entries.size() && entries[waveIns].kind == AudioDeviceEntry::Kind::WaveIn) ++waveIns;
    if (waveIns == 0) return c;
    c.index = (probeIndex >= 0 && size_t(probeIndex) < waveIns) ? probeIndex : 0;
    return c;
}
