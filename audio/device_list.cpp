/*
 * Builds the combined "Audio Device" list and picks the entry to select in it. BuildDeviceEntries
 * puts the wave-in entries first, each at its own device index. Because of that order,
 * ChooseDevice can count the leading wave-in entries as the range of valid probe indices.
 * DeviceIdentity converts endpoint ids to UTF-8 so they can be compared with a remembered id.
 */
#include "audio/device_list.h"

std::string EndpointEntryName(AudioDeviceEntry::Kind kind, const std::string& endpointName) {
    // Every kind other than Loopback gets the capture prefix.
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

std::string DeviceIdentity(const AudioDeviceEntry& entry) {
    if (entry.kind == AudioDeviceEntry::Kind::WaveIn) return std::string();
    // UTF-16 (Windows) or UTF-32 code units to UTF-8.
    std::string out;
    const std::wstring& w = entry.endpointId;
    for (size_t i = 0; i < w.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(w[i]);
        // A high surrogate followed by a low one is joined: 0xD83D 0xDE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600, which is encoded as four bytes. An unpaired surrogate is encoded
        // on its own as three bytes.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size()) {
            const uint32_t low = static_cast<uint32_t>(w[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // The value 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

DeviceChoice ChooseDevice(const std::vector<AudioDeviceEntry>& entries, const std::string& remembered,
                          bool haveRemembered, int probeIndex, const std::string& rememberedId) {
    DeviceChoice c;
    // The identity first: it stays the same when the output is renamed or the panel's prefixes
    // are worded differently, and it tells two entries of the same name apart.
    if (haveRemembered && !rememberedId.empty()) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (DeviceIdentity(entries[i]) == rememberedId) {
                c.index = int(i);
                c.byIdentity = true;
                return c;
            }
        }
    }
    if (haveRemembered) {
        for (size_t i = 0; i < entries.size(); ++i) {
            // If several entries share the name, the first one wins.
            if (entries[i].name == remembered) {
                c.index = int(i);
                return c;
            }
        }
        // fellBack is set only when the name was also missed; a miss by identity followed by a hit
        // by name leaves it false.
        c.fellBack = true;
    }
    // Without wave-in devices there was never a selection: the engine then records from the
    // system's default device, as it always has.
    size_t waveIns = 0;
    while (waveIns < entries.size() && entries[waveIns].kind == AudioDeviceEntry::Kind::WaveIn) ++waveIns;
    // Here index stays -1, and fellBack may still be set.
    if (waveIns == 0) return c;
    // The probe index is taken only inside the wave-in range: with 3 wave-ins, a probeIndex of 5
    // or -1 gives 0.
    c.index = (probeIndex >= 0 && size_t(probeIndex) < waveIns) ? probeIndex : 0;
    return c;
}
