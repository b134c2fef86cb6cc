/*
 * Checks how the recording device list is built from wave-in device names and audio endpoints, and
 * how a remembered choice is found in it again. BuildDeviceEntries lists the wave-in devices first
 * in index order, then the endpoints, whose text gets a prefix set by their kind. ChooseDevice
 * takes the entries, the remembered text, whether a key existed, the probe's index and optionally
 * a remembered identity. It returns the entry index and flags telling whether the identity matched
 * or the search fell back to the probe.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/device_list.h"

namespace {
// Names the entry through EndpointEntryName, so the tests compare against the same prefixed text
// the list shows.
AudioDeviceEntry Endpoint(AudioDeviceEntry::Kind kind, const char* name, const wchar_t* id) {
    AudioDeviceEntry e;
    e.kind = kind;
    e.endpointId = id;
    e.name = EndpointEntryName(kind, name);
    return e;
}
using K = AudioDeviceEntry::Kind;
}  // namespace

// The same device name appears twice, as wave-in entry 1 with its plain text and as capture
// endpoint entry 3 with its prefix, so the two entries never share a text.
TEST(AudioDeviceList, WaveInEntriesComeFirstInIndexOrderThenTheEndpoints) {
    const auto entries = BuildDeviceEntries(
        {"Microphone (Realtek)", "Monitor of Null Output"},
        {Endpoint(K::Loopback, "Speakers (Realtek)", L"{out}"), Endpoint(K::Capture, "Monitor of Null Output", L"{mon}")});
    ASSERT_EQ(4u, entries.size());
    EXPECT_EQ(K::WaveIn, entries[0].kind);
    EXPECT_EQ(0u, entries[0].waveIn);
    EXPECT_EQ(1u, entries[1].waveIn);
    EXPECT_EQ("Monitor of Null Output", entries[1].name);
    EXPECT_EQ("游戏声音: Speakers (Realtek)", entries[2].name);
    EXPECT_EQ(L"{out}", entries[2].endpointId);
    EXPECT_EQ("录音设备: Monitor of Null Output", entries[3].name);
}

// The remembered name is the entry's text; indices move when devices come and go, names do not.
TEST(AudioDeviceList, ARememberedNamePicksItsEntryWhereverItIsNow) {
    const auto entries = BuildDeviceEntries(
        {"Microphone (USB)", "Microphone (Realtek)", "Monitor of Null Output"},
        {Endpoint(K::Loopback, "Speakers (Realtek)", L"{out}"), Endpoint(K::Capture, "Monitor of Null Output", L"{mon}")});
    struct Case {
        const char* name;
        std::string remembered;
        bool have;
        int probe;
        int index;
        bool fellBack;
    };
    // Entries are 0 to 2 wave-in, 3 loopback and 4 capture. A name that is gone or differs only in
    // case leaves the index at the probe's choice with fellBack set, and an empty remembered name
    // counts as missing when a key existed.
    const std::vector<Case> cases = {
        {"no key: the probe's choice", "", false, 1, 1, false},
        {"no key, no device qualified: entry 0", "", false, -1, 0, false},
        {"wave-in device by name", "Monitor of Null Output", true, 0, 2, false},
        {"loopback entry", "游戏声音: Speakers (Realtek)", true, 0, 3, false},
        {"recording endpoint, not the wave-in one of the same device", "录音设备: Monitor of Null Output", true, 0, 4, false},
        {"gone: back to the probe's choice, and said", "Headset (Bluetooth)", true, 1, 1, true},
        {"an empty remembered name matches nothing", "", true, 0, 0, true},
        {"names compare exactly", "monitor of null output", true, 1, 1, true},
        {"probe index past the wave-in entries is not an endpoint", "", false, 3, 0, false},
    };
    for (const Case& c : cases) {
        const DeviceChoice d = ChooseDevice(entries, c.remembered, c.have, c.probe);
        EXPECT_EQ(c.index, d.index) << c.name;
        EXPECT_EQ(c.fellBack, d.fellBack) << c.name;
    }
}

TEST(AudioDeviceList, DuplicateNamesPickTheFirstEntry) {
    // Both entries have the same text, so the first one wins and the probe's 1 plays no part.
    const auto entries = BuildDeviceEntries({"Microphone", "Microphone"}, {});
    EXPECT_EQ(0, ChooseDevice(entries, "Microphone", true, 1).index);
}

// Two identical headsets give two entries of one text: the identity tells them apart. It is
// tried first (a renamed output, or a prefix worded differently, is found all the same), then
// the name; a wave-in entry has no identity and goes by its name.
TEST(AudioDeviceList, ARememberedIdentityIsTriedBeforeTheName) {
    const auto entries = BuildDeviceEntries(
        {"Microphone", "Monitor of Headset"},
        {Endpoint(K::Capture, "Monitor of Headset", L"{0.0.1.00000000}.{aaaa}"),
         Endpoint(K::Capture, "Monitor of Headset", L"{0.0.1.00000000}.{bbbb}"),
         Endpoint(K::Loopback, "Speakers (renamed)", L"{0.0.0.00000000}.{spk-\u00e9}")});
    // A wave-in entry has no identity, so only its name can find it.
    EXPECT_EQ("", DeviceIdentity(entries[1]));
    EXPECT_EQ("{0.0.1.00000000}.{bbbb}", DeviceIdentity(entries[3]));
    EXPECT_EQ("{0.0.0.00000000}.{spk-\xc3\xa9}", DeviceIdentity(entries[4])) << "UTF-8, as the file holds it";
    struct Case {
        const char* name;
        std::string remembered, id;
        int index;
        bool byIdentity, fellBack;
    };
    const std::vector<Case> cases = {
        {"the second of two same-named entries", "录音设备: Monitor of Headset", "{0.0.1.00000000}.{bbbb}", 3, true, false},
        {"the first of them", "录音设备: Monitor of Headset", "{0.0.1.00000000}.{aaaa}", 2, true, false},
        {"renamed since: the identity finds it", "游戏声音: Speakers", "{0.0.0.00000000}.{spk-\xc3\xa9}", 4, true, false},
        {"identity gone, the name still there", "录音设备: Monitor of Headset", "{gone}", 2, false, false},
        {"a file from before the key: by name, as ever", "录音设备: Monitor of Headset", "", 2, false, false},
        {"a wave-in name", "Monitor of Headset", "", 1, false, false},
        {"both gone: the probe's choice, and said", "Headset (USB)", "{gone}", 0, false, true},
    };
    for (const Case& c : cases) {
        // The probe's choice is 0 in every case, so the "both gone" row lands on entry 0.
        const DeviceChoice d = ChooseDevice(entries, c.remembered, true, 0, c.id);
        EXPECT_EQ(c.index, d.index) << c.name;
        EXPECT_EQ(c.byIdentity, d.byIdentity) << c.name;
        EXPECT_EQ(c.fellBack, d.fellBack) << c.name;
    }
}

// Without any wave-in device there never was a selection (the engine recorded from the system's
// default device); endpoints being listed must not change that.
TEST(AudioDeviceList, WithoutWaveInDevicesNothingIsSelectedUnlessRemembered) {
    const auto entries = BuildDeviceEntries({}, {Endpoint(K::Capture, "Mic", L"{mic}")});
    // With no wave-in devices and no key the index stays -1; a remembered capture endpoint is
    // still found at entry 0.
    EXPECT_EQ(-1, ChooseDevice(entries, "", false, 0).index);
    const DeviceChoice gone = ChooseDevice(entries, "Old", true, 0);
    EXPECT_EQ(-1, gone.index);
    EXPECT_TRUE(gone.fellBack);
    EXPECT_EQ(0, ChooseDevice(entries, "录音设备: Mic", true, 0).index);
    EXPECT_EQ(-1, ChooseDevice({}, "", false, -1).index);
}
