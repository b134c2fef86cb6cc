// The recording engine's logic against a fake wave-in device and a fake window host.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "tests/native/audio_fake_device.h"

namespace {

std::vector<int16_t> Tone(int16_t peak, size_t n = 2048) {
    std::vector<int16_t> s(n, 0);
    for (size_t i = 0; i < n; ++i) s[i] = int16_t(i % 4 == 1 ? peak : (i % 4 == 3 ? -peak / 2 : 0));
    return s;
}

class AudioEngineTest : public ::testing::Test {
protected:
    FakeWaveIn dev;
    FakeHost host;
    AudioCaptureCore core{dev, host};

    void SetUp() override {
        ASSERT_TRUE(core.Create(1));
        core.Created();
    }
    void Start() {
        ASSERT_TRUE(core.StartRecord());
        ASSERT_EQ(EngineState::Recording, core.State());
    }
    void Deliver(const std::vector<int16_t>& samples) { core.OnWaveInData(dev.Fill(samples)); }
    // All blocks come home after a stop; the last one closes the device.
    void ReturnAll() { while (!dev.deviceQueue.empty()) Deliver(Tone(100)); }
    void DeliverLate() {
        for (int b : dev.returnedByReset) core.OnWaveInData(b);
        dev.returnedByReset.clear();
    }
};

TEST_F(AudioEngineTest, StartOpensTheChosenDeviceWithFiveQueuedBlocks) {
    Start();
    EXPECT_EQ(1u, dev.openedId);
    const CaptureFormat& f = dev.openedFormat;
    EXPECT_EQ(1, f.formatTag);
    EXPECT_EQ(1, f.channels);
    EXPECT_EQ(22050u, f.samplesPerSec);
    EXPECT_EQ(44100u, f.avgBytesPerSec);
    EXPECT_EQ(2, f.blockAlign);
    EXPECT_EQ(16, f.bitsPerSample);
    EXPECT_EQ(5, core.BufCount());
    EXPECT_EQ(5, core.QueuedBuffers());
    ASSERT_EQ(5u, dev.headers.size());
    for (const FakeHeader& h : dev.headers) {
        EXPECT_EQ(4096u, h.length);
        EXPECT_TRUE(h.prepared && h.queued);
    }
    EXPECT_EQ("Start", dev.log.back());  // started only once every block is on the device
    EXPECT_TRUE(host.messages.empty());
}

// Each row is one buffer's samples; both levels must be its peak of samples 1..s-1.
TEST_F(AudioEngineTest, LevelsArePeakOfAllButTheFirstSample) {
    struct Case { const char* name; std::vector<int16_t> samples; int32_t level; };
    std::vector<int16_t> firstOnly(2048, 0); firstOnly[0] = 30000;
    std::vector<int16_t> minimum(2048, 0); minimum[700] = -32768;
    std::vector<int16_t> mixed(2048, 0); mixed[1] = -5; mixed[2047] = 12345; mixed[3] = -12000;
    const std::vector<Case> cases = {
        {"silent", std::vector<int16_t>(2048, 0), 0},
        {"only the first sample set", firstOnly, 0},
        {"-32768", minimum, 32768},
        {"last sample counts", mixed, 12345},
        {"0 bytes", {}, 0},
        {"2 bytes", {25000}, 0},
        {"4 bytes", {25000, -300}, 300},
    };
    Start();
    for (const Case& c : cases) {
        core.m_nLeftLevel = -1;
        core.m_nRightLevel = -1;
        Deliver(c.samples);
        EXPECT_EQ(c.level, core.m_nLeftLevel.get()) << c.name;
        EXPECT_EQ(c.level, core.m_nRightLevel.get()) << c.name;
        EXPECT_EQ(5, core.QueuedBuffers()) << c.name;
    }
    EXPECT_EQ(int(cases.size()), host.Count(kMmWimData));
    EXPECT_TRUE(host.messages.empty());
}

TEST(AudioLevels, PeakLevelIgnoresAnOddTrailingByte) {
    const uint8_t bytes[] = {0x00, 0x00, 0x10, 0x00, 0xFF};
    EXPECT_EQ(16, PeakLevel(bytes, 5));
}

TEST_F(AudioEngineTest, BlockIsGivenBackBeforeTheLevelsChange) {
    Start();
    std::vector<int32_t> levelAtAdd;
    dev.onAdd = [&](int) { levelAtAdd.push_back(core.m_nLeftLevel); };
    Deliver(Tone(1000));
    ASSERT_EQ(1u, levelAtAdd.size());
    EXPECT_EQ(0, levelAtAdd[0]);
    EXPECT_EQ(1000, core.m_nLeftLevel.get());
}

TEST_F(AudioEngineTest, OversizedRecordedCountIsClampedToTheBlock) {
    Start();
    const int b = dev.Fill(Tone(700));
    dev.headers[b].recorded = 1u << 30;  // a broken driver must not make us read past the block
    core.OnWaveInData(b);
    EXPECT_EQ(700, core.m_nLeftLevel.get());
}

TEST_F(AudioEngineTest, StartWhileRecordingOpensNothingElse) {
    Start();
    EXPECT_TRUE(core.StartRecord());
    EXPECT_EQ(1, dev.opens);
    EXPECT_EQ(5, core.QueuedBuffers());
}

TEST_F(AudioEngineTest, StartWhileStoppingOrUnopenedIsAClassStatusError) {
    Start();
    core.Stop();
    EXPECT_FALSE(core.StartRecord());
    EXPECT_EQ(std::vector<std::string>{"Class status error"}, host.messages);
    EXPECT_EQ(1, dev.opens);
    EXPECT_EQ(EngineState::Stopping, core.State());

    FakeWaveIn dev2;
    FakeHost host2;
    AudioCaptureCore fresh(dev2, host2);
    EXPECT_FALSE(fresh.StartRecord());
    EXPECT_EQ(std::vector<std::string>{"Class status error"}, host2.messages);
    EXPECT_EQ(0, dev2.opens);
}

TEST_F(AudioEngineTest, StopOutsideRecordingChangesNothing) {
    core.Stop();  // Ready, e.g. a worker that ended before the recording started
    EXPECT_EQ(0, host.timerStarts);
    EXPECT_EQ(EngineState::Ready, core.State());
    Start();  // the recording then runs until the next stop
    Deliver(Tone(500));
    EXPECT_EQ(500, core.m_nLeftLevel.get());
    core.Stop();
    core.Stop();  // Stopping: no second timer
    EXPECT_EQ(1, host.timerStarts);
    EXPECT_EQ(EngineState::Stopping, core.State());
}

TEST_F(AudioEngineTest, FifthReturningBlockClosesBeforeTheTimer) {
    Start();
    Deliver(Tone(4000));
    core.Stop();
    ASSERT_TRUE(host.timerRunning);
    for (int k = 0; k < 4; ++k) Deliver(Tone(9000));
    EXPECT_TRUE(dev.open);
    EXPECT_EQ(1, core.QueuedBuffers());
    Deliver(Tone(9000));
    EXPECT_FALSE(dev.open);
    EXPECT_FALSE(host.timerRunning);  // the close cancels the timer
    EXPECT_EQ(std::vector<uint32_t>{10}, host.sleeps);
    const std::vector<std::string> tail(dev.log.end() - 2, dev.log.end());
    EXPECT_EQ((std::vector<std::string>{"Reset", "Close"}), tail);
    // Retired blocks carry no levels; the state changes only with the close notification.
    EXPECT_EQ(4000, core.m_nLeftLevel.get());
    EXPECT_EQ(EngineState::Stopping, core.State());
    EXPECT_EQ(0, host.Count(kMmWimClose));
    core.OnWaveClose();
    EXPECT_EQ(EngineState::Ready, core.State());
    EXPECT_EQ(0, core.QueuedBuffers());
    EXPECT_EQ(1, host.Count(kMmWimClose));
    core.OnCloseTimer();  // a timer message already queued finds nothing to do
    EXPECT_EQ(1, std::count(dev.log.begin(), dev.log.end(), "Close"));
    // The levels keep the last buffer's values after the recording.
    EXPECT_EQ(4000, core.m_nLeftLevel.get());
    EXPECT_EQ(4000, core.m_nRightLevel.get());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(AudioEngineTest, TimerClosesAndLateBlocksAreRetiredQuietly) {
    Start();
    Deliver(Tone(2500));
    core.Stop();
    Deliver(Tone(2500));  // one comes home, four stay on the device
    core.OnCloseTimer();
    EXPECT_FALSE(dev.open);
    EXPECT_EQ(4u, dev.returnedByReset.size());
    DeliverLate();
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(EngineState::Stopping, core.State());
    core.OnWaveClose();
    EXPECT_EQ(EngineState::Ready, core.State());
    EXPECT_EQ(1, host.Count(kMmWimClose));
    EXPECT_EQ(2500, core.m_nLeftLevel.get());
}

TEST_F(AudioEngineTest, AnOlderStopNeverClosesANewerRecording) {
    Start();
    core.Stop();
    ReturnAll();
    core.OnWaveClose();
    Start();  // within the second of the first stop
    core.OnCloseTimer();
    EXPECT_TRUE(dev.open);
    EXPECT_EQ(EngineState::Recording, core.State());
    // Nor does a stop that another thread asked for while the first recording ran.
    core.StopSession(core.m_nSession - 1);
    EXPECT_EQ(EngineState::Recording, core.State());
    core.StopSession(core.m_nSession);
    EXPECT_EQ(EngineState::Stopping, core.State());
}

TEST_F(AudioEngineTest, BlockThatCannotBeGivenBackIsLostAndTheTimerCloses) {
    Start();
    Deliver(Tone(3000));
    dev.fail["Add"] = 5;
    Deliver(Tone(8000));
    EXPECT_EQ(std::vector<std::string>{"WAVEIN:5:text5 waveInAddBuffer() failed"}, host.messages);
    EXPECT_EQ(3000, core.m_nLeftLevel.get());  // no levels for it
    EXPECT_EQ(5, core.QueuedBuffers());        // still counted
    dev.fail.clear();
    core.Stop();
    ReturnAll();
    EXPECT_TRUE(dev.open);  // the fifth never comes
    EXPECT_EQ(1, core.QueuedBuffers());
    core.OnCloseTimer();
    EXPECT_FALSE(dev.open);
    core.OnWaveClose();
    EXPECT_EQ(EngineState::Ready, core.State());
}

TEST_F(AudioEngineTest, ReturnFailuresAreReportedWithTheirText) {
    struct Case { const char* op; uint32_t code; const char* text; };
    const std::vector<Case> cases = {
        {"Unprepare", 11, "WAVEIN:b:text11 waveInUnprepareHeader() failed"},
        {"Prepare", 0x21, "WAVEIN:21:text33 waveInPrepareHeader() failed"},
    };
    Start();
    for (const Case& c : cases) {
        host.messages.clear();
        dev.fail = {{c.op, c.code}};
        Deliver(Tone(6000));
        dev.fail.clear();
        EXPECT_EQ(std::vector<std::string>{c.text}, host.messages) << c.op;
        EXPECT_EQ(0, core.m_nLeftLevel.get()) << c.op;
    }
}

TEST_F(AudioEngineTest, OpenFailureReleasesTheBlocksAndStaysReady) {
    dev.fail["Open"] = 2;
    EXPECT_FALSE(core.StartRecord());
    EXPECT_EQ(std::vector<std::string>{"WAVEIN:2:text2 waveInOpen()"}, host.messages);
    EXPECT_TRUE(dev.headers.empty());
    EXPECT_EQ(EngineState::Ready, core.State());
    dev.fail.clear();
    Start();
}

TEST_F(AudioEngineTest, BlockThatCannotBeQueuedAtStartIsMissingFromTheRing) {
    dev.fail["Prepare"] = 7;
    dev.failBlock = 2;
    Start();
    EXPECT_EQ(std::vector<std::string>{"WAVEIN:7:text7 AddInputBufferToQueue Failed"}, host.messages);
    EXPECT_EQ(4, core.QueuedBuffers());
    EXPECT_EQ(4u, dev.deviceQueue.size());
}

TEST_F(AudioEngineTest, FailedStartClosesTheDeviceBeforeReleasingTheBlocks) {
    dev.fail["Start"] = 1;
    EXPECT_FALSE(core.StartRecord());
    EXPECT_EQ(std::vector<std::string>{"WAVEIN:1:text1 waveInStart() failed"}, host.messages);
    const std::vector<std::string> tail(dev.log.end() - 4, dev.log.end());
    EXPECT_EQ((std::vector<std::string>{"Start", "Reset", "Close", "FreeHeaders"}), tail);
    EXPECT_EQ(EngineState::Ready, core.State());
    dev.fail.clear();
    // The user may start again before the rolled-back device's notifications arrive: they must
    // neither count against the new ring nor report the new recording closed.
    Start();
    // The new headers may sit where the released ones were, so the stale notices name real blocks.
    ASSERT_EQ(5u, dev.returnedByReset.size());
    DeliverLate();
    core.OnWaveInData(-1);
    core.OnWaveClose();
    EXPECT_EQ(1u, host.messages.size());  // only the start failure itself
    EXPECT_EQ(EngineState::Recording, core.State());
    EXPECT_EQ(0, host.Count(kMmWimClose));
    EXPECT_EQ(5, core.QueuedBuffers());
    Deliver(Tone(1234));
    EXPECT_EQ(1234, core.m_nLeftLevel.get());
}

TEST_F(AudioEngineTest, FailedCloseStillEndsTheRecording) {
    Start();
    core.Stop();
    dev.fail["Close"] = 5;
    ReturnAll();
    EXPECT_EQ(std::vector<std::string>{"WAVEIN:5:text5 waveInClose() failed"}, host.messages);
    EXPECT_EQ(EngineState::Ready, core.State());
    EXPECT_EQ(1, host.Count(kMmWimClose));  // the owner learns it all the same
    dev.fail.clear();
    Start();
}

TEST_F(AudioEngineTest, MessageBoxLoopMayHandleFurtherBlocks) {
    // While a message is up, its message loop dispatches the next device notification to us.
    Start();
    bool nested = false;
    host.onMessage = [&](const std::string&) {
        if (nested) return;
        nested = true;
        Deliver(Tone(15000));
    };
    dev.fail = {{"Unprepare", 11}};
    dev.failBlock = 0;
    Deliver(Tone(100));  // block 0 fails, block 1 is handled inside the message box
    EXPECT_TRUE(nested);
    EXPECT_EQ(15000, core.m_nLeftLevel.get());
    EXPECT_EQ(5, core.QueuedBuffers());
    EXPECT_EQ(2, host.Count(kMmWimData));
}

TEST(AudioEngineCreate, DeviceIndexChecks) {
    struct Case { uint32_t id; uint32_t numIn; bool ok; };
    const std::vector<Case> cases = {
        {kWaveMapper, 0, true}, {0, 1, true}, {1, 2, true}, {2, 2, false}, {0, 0, false}, {7, 2, false},
    };
    for (const Case& c : cases) {
        FakeWaveIn dev;
        FakeHost host;
        dev.numIn = c.numIn;
        AudioCaptureCore core(dev, host);
        EXPECT_EQ(c.ok, core.Create(c.id)) << c.id << "/" << c.numIn;
        EXPECT_EQ(c.id, core.DeviceId());
        EXPECT_EQ(c.ok ? std::vector<std::string>{} : std::vector<std::string>{"Error audio device"},
                  host.messages);
        EXPECT_EQ(EngineState::Unopened, core.State());
    }
}

TEST_F(AudioEngineTest, SetDeviceEndsTheRecordingAndShutdownReleasesAll) {
    Start();
    core.SetDevice(0);
    EXPECT_FALSE(dev.open);
    EXPECT_TRUE(dev.headers.empty());
    EXPECT_EQ(0u, core.DeviceId());
    DeliverLate();
    core.OnWaveClose();
    EXPECT_EQ(EngineState::Ready, core.State());
    Start();
    EXPECT_EQ(0u, dev.openedId);
    core.Shutdown();
    EXPECT_FALSE(dev.open);
    EXPECT_TRUE(dev.headers.empty());
    EXPECT_TRUE(host.messages.empty());
    // A new window may be made afterwards; the old one's close notification never comes to it.
    EXPECT_EQ(EngineState::Unopened, core.State());
    ASSERT_TRUE(core.Create(1));
    core.Created();
    Start();
    Deliver(Tone(321));
    EXPECT_EQ(321, core.m_nLeftLevel.get());
}

}  // namespace
