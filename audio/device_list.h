#pragma once
// The entries of the "Audio Device" list (1035) across both recording paths, and which of them a
// remembered name picks. Portable: the Win32 side (audio/endpoint_list_win.h) gathers the
// endpoints, the panel fills the list and acts on the choice.
#include <cstdint>
#include <string>
#include <vector>

// The program's texts of this area (UTF-8), kept together for translation.
namespace audio_text {
// Prefix of a playback endpoint recorded in loopback: what the PC plays through that output.
inline constexpr const char* kLoopbackPrefix = "游戏声音: ";
// Prefix of a recording endpoint (microphone, line in, "Monitor of ..." on Linux).
inline constexpr const char* kCapturePrefix = "录音设备: ";
// The status texts about the device choice are in the panel's text table (common/panel_texts.h).
}  // namespace audio_text

struct AudioDeviceEntry {
    enum class Kind { WaveIn, Loopback, Capture };
    Kind kind = Kind::WaveIn;
    uint32_t waveIn = 0;     // wave-in index (WaveIn)
    std::wstring endpointId; // the endpoint's id string (Loopback, Capture)
    std::string name;        // the text in the list, UTF-8; also the remembered name
};

// The list text of an endpoint entry.
std::string EndpointEntryName(AudioDeviceEntry::Kind kind, const std::string& endpointName);

// Today's wave-in entries first, in index order, then the endpoint entries as given.
std::vector<AudioDeviceEntry> BuildDeviceEntries(const std::vector<std::string>& waveInNames,
                                                 const std::vector<AudioDeviceEntry>& endpoints);

// What tells an entry apart from every other, also from one with the same text (two identical
// headsets): the endpoint's id string (UTF-8) for an endpoint entry; empty for a wave-in entry,
// which is told by its name alone.
std::string DeviceIdentity(const AudioDeviceEntry& entry);

struct DeviceChoice {
    int index = -1;          // entry to select; -1: none (no wave-in device: the default device)
    bool fellBack = false;   // a remembered name was given but no entry has it
    bool byIdentity = false; // the remembered identity found the entry (its text may differ now)
};

// The entry a remembered device picks: first the entry whose identity is `rememberedId` (when
// one is given), else the first entry whose text is exactly that name (the list texts are what
// the player saw and chose). Without a name, or when no entry has it, the probe's choice
// (probeIndex, an index of a wave-in entry; entry 0 when it is out of range, and no entry at all
// when there is no wave-in device, as before endpoints were listed).
DeviceChoice ChooseDevice(const std::vector<AudioDeviceEntry>& entries, const std::string& remembered,
                          bool haveRemembered, int probeIndex, const std::string& rememberedId = std::string());
