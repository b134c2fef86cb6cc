// The recording device list and the mixer probe against a fake mixer service.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/device_choice.h"

namespace {

// One wave-in device as its mixer presents it.
struct FakeDevice {
    bool busy = false;           // its wave-in open fails
    bool mixerId = true;         // the service knows its mixer
    bool mixerOpens = true;
    bool destination = true;     // a wave-in recording destination exists
    uint32_t connections = 1;
    bool source0 = true;
    bool volume = true;          // a volume control on source line 0
    bool volumeDisabled = false;
};

// State shared by every probe of one run: the alive counters rise on create or open and fall on
// destroy or close, so a count left above zero after a probe shows something was not released, and
// sourcesAsked records each source line index requested.
struct FakeMixerService {
    uint32_t mixers = 4;
    bool windowFails = false;
    std::vector<FakeDevice> devices;
    int windowsAlive = 0;
    int mixersOpen = 0;
    int probesAlive = 0;
    std::vector<uint32_t> sourcesAsked;
};

// Answers each mixer query from the FakeDevice at its wave-in index; its destructor calls
// CloseMixer, so a probe dropped mid-check still releases the mixer and window it opened.
class FakeProbe : public IVolume {
public:
    FakeProbe(FakeMixerService& s, uint32_t id) : IVolume(id), s_(s) { ++s_.probesAlive; }
    ~FakeProbe() override { CloseMixer(); --s_.probesAlive; }

protected:
    // at() throws for an index past the list instead of reading beyond it.
    const FakeDevice& D() const { return s_.devices.at(m_uWaveInId); }
    uint32_t NumMixers() override { return s_.mixers; }
    bool MixerIdOfWaveIn(uint32_t id, uint32_t* mixerId) override {
        // The range check comes before D(), so an index with no FakeDevice returns false rather
        // than throwing.
        if (id >= s_.devices.size() || D().busy || !D().mixerId) return false;
        *mixerId = id;
        return true;
    }
    bool CreateNotifyWindow() override {
        if (s_.windowFails) return false;
        ++s_.windowsAlive;
        return true;
    }
    void DestroyNotifyWindow() override { --s_.windowsAlive; }
    bool OpenMixerDevice(uint32_t) override {
        if (!D().mixerOpens) return false;
        ++s_.mixersOpen;
        return true;
    }
    void CloseMixerDevice() override { --s_.mixersOpen; }
    bool GetWaveInDestination(uint32_t* dst, uint32_t* conn) override {
        if (!D().destination) return false;
        *dst = 3;
        *conn = D().connections;
        return true;
    }
    bool GetSourceLine(uint32_t dst, uint32_t source, uint32_t* lineId) override {
        // The probe must pass on the destination that GetWaveInDestination reported, which the
        // fake always sets to 3.
        EXPECT_EQ(3u, dst);
        s_.sourcesAsked.push_back(source);
        if (!D().source0) return false;
        *lineId = 100 + source;
        return true;
    }
    bool GetVolumeControl(uint32_t lineId, bool* disabled) override {
        EXPECT_EQ(100u, lineId);
        if (!D().volume) return false;
        *disabled = D().volumeDisabled;
        return true;
    }

private:
    FakeMixerService& s_;
};

// Hands FindFirstQualifyingDevice the device count and a factory that makes a fresh FakeProbe per
// index; the result is that device's index, or -1 when none qualifies.
int Probe(FakeMixerService& s) {
    return FindFirstQualifyingDevice(
        [&] { return uint32_t(s.devices.size()); },
        [&](uint32_t i) { return std::unique_ptr<IVolume>(new FakeProbe(s, i)); });
}

// Each variant breaks one step of the check. With {noVolume, good}, device 0 opens its mixer but
// has no volume control, so device 1 is the first to qualify and the result is 1.
TEST(AudioDeviceProbe, FirstDeviceWithAnEnabledVolumeOnSourceZeroWins) {
    FakeDevice good;
    FakeDevice noVolume; noVolume.volume = false;
    FakeDevice disabled; disabled.volumeDisabled = true;
    FakeDevice busy; busy.busy = true;
    FakeDevice noMixerId; noMixerId.mixerId = false;
    FakeDevice mixerFails; mixerFails.mixerOpens = false;
    FakeDevice noDestination; noDestination.destination = false;
    FakeDevice noConnections; noConnections.connections = 0;
    FakeDevice noSource; noSource.source0 = false;
    struct Case { const char* name; std::vector<FakeDevice> devices; int expected; };
    const std::vector<Case> cases = {
        {"only device 1 qualifies", {noVolume, good}, 1},
        {"none qualifies", {noVolume, disabled}, -1},
        {"no device at all", {}, -1},
        {"a busy device is skipped", {busy, good}, 1},
        {"a disabled volume control does not qualify", {disabled}, -1},
        {"the first of several wins", {good, good}, 0},
        {"no mixer identifier", {noMixerId, good}, 1},
        {"mixer does not open", {mixerFails, good}, 1},
        {"no recording destination", {noDestination, good}, 1},
        {"destination without connections", {noConnections, good}, 1},
        {"no source line 0", {noSource, good}, 1},
    };
    for (const Case& c : cases) {
        // A fresh service per case keeps one case's counters and requested sources out of the
        // next.
        FakeMixerService s;
        s.devices = c.devices;
        EXPECT_EQ(c.expected, Probe(s)) << c.name;
        // Nothing of a probe survives it.
        EXPECT_EQ(0, s.windowsAlive) << c.name;
        EXPECT_EQ(0, s.mixersOpen) << c.name;
        EXPECT_EQ(0, s.probesAlive) << c.name;
        // Any source index other than 0 fails here, whatever the device list.
        for (uint32_t src : s.sourcesAsked) EXPECT_EQ(0u, src) << c.name;
    }
}

TEST(AudioDeviceProbe, NoMixerServiceOrNoWindowMeansNoDeviceQualifies) {
    FakeMixerService noMixers;
    noMixers.devices = {FakeDevice{}};
    // With no mixers reported, even a fully qualifying device yields -1.
    noMixers.mixers = 0;
    EXPECT_EQ(-1, Probe(noMixers));
    FakeMixerService noWindow;
    noWindow.devices = {FakeDevice{}};
    noWindow.windowFails = true;
    EXPECT_EQ(-1, Probe(noWindow));
    // A failed notify window stops the check before any mixer is opened.
    EXPECT_EQ(0, noWindow.mixersOpen);
}

// ReadLines and HasVolumeControl report false until the mixer is open and m_bOpened is set; with
// both, the default device reads its lines and shows its volume control.
TEST(AudioDeviceProbe, ReadLinesNeedsAnOpenMixer) {
    FakeMixerService s;
    s.devices = {FakeDevice{}};
    FakeProbe p(s, 0);
    EXPECT_FALSE(p.ReadLines());
    EXPECT_FALSE(p.HasVolumeControl());
    ASSERT_TRUE(p.OpenMixer());
    p.m_bOpened = 1;
    EXPECT_TRUE(p.ReadLines());
    EXPECT_EQ(1, p.m_bLinesRead);
    EXPECT_TRUE(p.HasVolumeControl());
}

struct FakeList {
    std::vector<std::string> names;  // "\x01" marks a device whose capabilities cannot be read
    int probeResult = -1;
    std::vector<std::string> entries;
    // -99 is never a valid selection, so it shows whether select was called at all.
    int selected = -99;
    int countAsked = 0;

    DeviceListPort Port() {
        DeviceListPort p;
        // Counts every call, so a test can check how often the list re-reads the device count.
        p.numDevices = [this] { ++countAsked; return uint32_t(names.size()); };
        p.deviceName = [this](uint32_t i) { return names[i] == "\x01" ? std::string() : names[i]; };
        p.addEntry = [this](const std::string& s) { entries.push_back(s); };
        p.findDefault = [this] { return probeResult; };
        p.select = [this](int d) { selected = d; };
        return p;
    }
};

// One entry per device index in order, with an empty text for an unreadable device so later
// entries keep their index. The selection is the probe's device, or entry 0 when the probe returns
// -1, even when the list is empty.
TEST(AudioDeviceList, EntriesFollowTheDeviceIndexAndTheProbeChoosesTheSelection) {
    struct Case { const char* name; std::vector<std::string> names; int probe; int kept; };
    const std::vector<Case> cases = {
        {"probe picks device 1", {"Zeta Mic", "Alpha Line"}, 1, 1},
        {"none qualifies: entry 0", {"Zeta Mic", "Alpha Line"}, -1, 0},
        {"unreadable capabilities keep their place", {"\x01", "Line"}, 1, 1},
        {"no device at all", {}, -1, 0},
    };
    for (const Case& c : cases) {
        FakeList l;
        l.names = c.names;
        l.probeResult = c.probe;
        EXPECT_EQ(c.kept, FillDeviceList(l.Port())) << c.name;
        EXPECT_EQ(c.kept, l.selected) << c.name;
        ASSERT_EQ(c.names.size(), l.entries.size()) << c.name;
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(c.names[i] == "\x01" ? "" : c.names[i], l.entries[i]) << c.name;
    }
}

TEST(AudioDeviceList, CountIsAskedAgainForEveryEntry) {
    FakeList l;
    l.names = {"a", "b", "c"};
    FillDeviceList(l.Port());
    EXPECT_EQ(1 + 4, l.countAsked);  // once up front, then before each entry and at the end
}

TEST(AudioDeviceList, NoSelectionRecordsFromTheDefaultDevice) {
    // A selection of -1 records from the wave mapper; any other index passes through unchanged.
    EXPECT_EQ(kWaveMapper, EngineDeviceForSelection(-1));
    EXPECT_EQ(0u, EngineDeviceForSelection(0));
    EXPECT_EQ(3u, EngineDeviceForSelection(3));
}

}  // namespace
