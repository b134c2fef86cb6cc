#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fishing/run_control.h"
#include "tests/native/audio_fake_device.h"

namespace {

using Strings = std::vector<std::string>;

// A fake panel: run buttons, texts, the four margin edits with a minimal data exchange over
// them (in the panel's order L, R, T, B), the audio engine and the worker, all as a call log.
class FakePanel : public IRunPanelPort {
public:
    explicit FakePanel(FishingSettings& s) : s_(s) {
        edits[IDC_CROP_LEFT] = L"120";
        edits[IDC_CROP_RIGHT] = L"140";
        edits[IDC_CROP_TOP] = L"60";
        edits[IDC_CROP_BOTTOM] = L"120";
    }
    std::map<int, bool> enabled{{IDC_START_FISHING, false}, {IDC_STOP_FISHING, false}};
    std::map<int, std::wstring> texts, edits;
    CycleRect game = kGameRectBeforeInit;
    bool initOk = true;
    uint32_t now = 777;
    Strings calls;
    std::vector<std::shared_ptr<FishingRunState>> runs;
    std::vector<uint32_t> runIds;

    bool Start() const { return enabled.at(IDC_START_FISHING); }
    bool Stop() const { return enabled.at(IDC_STOP_FISHING); }
    void ClearCalls() { calls.clear(); }

    uint32_t TickCount() override { return now; }
    void EnableControl(int id, bool e) override { enabled[id] = e; }
    void SetControlText(int id, const std::wstring& t) override { texts[id] = t; }
    void StopAudio() override { calls.push_back("audio stop"); }
    bool recordOk = true;  // false: the device refuses to record
    std::function<void()> whileRecordStarts;  // messages handled while the device opens
    bool StartRecord() override {
        if (whileRecordStarts) whileRecordStarts();
        calls.push_back("record");
        return recordOk;
    }
    bool InitializeCapture() override {
        calls.push_back("init capture");
        if (initOk) game = {300, 200, 760, 573};
        return initOk;
    }
    CycleRect GameRect() override { return game; }
    bool ExchangeFromControls() override {
        calls.push_back("exchange in");
        for (auto [id, m] : {std::pair{IDC_CROP_LEFT, &s_.m_iCropL}, {IDC_CROP_RIGHT, &s_.m_iCropR},
                             {IDC_CROP_TOP, &s_.m_iCropT}, {IDC_CROP_BOTTOM, &s_.m_iCropB}}) {
            const std::wstring& t = edits[id];
            wchar_t* e = nullptr;
            const long v = std::wcstol(t.c_str(), &e, 10);
            if (t.empty() || *e) { calls.push_back("message"); return false; }
            *m = static_cast<int32_t>(v);
        }
        return true;
    }
    void ExchangeToControls() override {
        calls.push_back("exchange out");
        edits[IDC_CROP_LEFT] = std::to_wstring(s_.m_iCropL);
        edits[IDC_CROP_RIGHT] = std::to_wstring(s_.m_iCropR);
        edits[IDC_CROP_TOP] = std::to_wstring(s_.m_iCropT);
        edits[IDC_CROP_BOTTOM] = std::to_wstring(s_.m_iCropB);
    }
    bool StartWorker(uint32_t runId, std::shared_ptr<FishingRunState> run) override {
        calls.push_back("start worker");
        runs.push_back(run);
        runIds.push_back(runId);
        return true;
    }
    void StopWorker() override { calls.push_back("stop worker"); }
    void ShowRunSummary(const FishingRunState& run, uint32_t elapsedMs) override {
        summaries.push_back({run.m_iCastCount, run.m_iSuccessCount, elapsedMs});
    }
    struct Summary {
        int32_t casts, catches;
        uint32_t elapsedMs;
        bool operator==(const Summary& o) const {
            return casts == o.casts && catches == o.catches && elapsedMs == o.elapsedMs;
        }
    };
    std::vector<Summary> summaries;

private:
    FishingSettings& s_;
};

struct RunControlTest : ::testing::Test {
    FishingSettings s;
    FakePanel panel{s};
    RunControl rc{panel, s};
    void Type(int edit, const wchar_t* text) {
        panel.edits[edit] = text;
        rc.OnCropEdgeChanged(edit);
    }
};

}  // namespace

// The button table, row by row, in the order a player meets the rows.
TEST_F(RunControlTest, ButtonTable) {
    struct Row { const char* event; std::function<void()> act; bool start, stop; };
    const std::vector<Row> rows = {
        {"panel opened", [] {}, false, false},
        {"init failed", [&] { panel.initOk = false; rc.OnInitialize(); }, false, false},
        {"init succeeded", [&] { panel.initOk = true; rc.OnInitialize(); }, true, false},
        {"start", [&] { rc.OnStart(); }, false, true},
        {"stop: buttons wait for the audio", [&] { rc.OnStop(); }, false, true},
        {"other wave message", [&] { rc.OnAudioClosed(0x3C0); }, false, true},
        {"audio closed", [&] { rc.OnAudioClosed(kWaveInCloseMessage); }, true, false},
        {"start again", [&] { rc.OnStart(); }, false, true},
        {"capture abort", [&] { rc.OnWorkerEnded(rc.CurrentRunId(), CycleEnd::CaptureAbort); }, false, false},
        {"audio closed", [&] { rc.OnAudioClosed(kWaveInCloseMessage); }, true, false},
        {"init failed keeps", [&] { panel.initOk = false; rc.OnInitialize(); }, true, false},
        {"margin accepted", [&] { Type(IDC_CROP_TOP, L"61"); }, false, false},
        {"init succeeded", [&] { panel.initOk = true; rc.OnInitialize(); }, true, false},
    };
    for (const Row& row : rows) {
        row.act();
        EXPECT_EQ(row.start, panel.Start()) << row.event;
        EXPECT_EQ(row.stop, panel.Stop()) << row.event;
    }
    EXPECT_EQ(L"-1", panel.texts[IDC_LEFT_LEVEL]);
    EXPECT_EQ(L"-1", panel.texts[IDC_RIGHT_LEVEL]);
}

TEST_F(RunControlTest, StartZeroesCountersAndStartsWorkerBeforeRecording) {
    panel.texts[IDC_CAST_COUNT] = L"12";
    rc.OnInitialize();
    panel.ClearCalls();
    panel.now = 0xFFFFFF00u;
    rc.OnStart();
    EXPECT_EQ((Strings{"start worker", "record"}), panel.calls);
    const auto run = rc.CurrentRun();
    ASSERT_TRUE(run);
    EXPECT_EQ(STATE_CAST, run->m_iState);
    EXPECT_EQ(0xFFFFFF00u, run->m_dwStartTick);
    EXPECT_EQ(0u, run->m_dwElapsed);
    for (int id = IDC_CAST_COUNT; id <= IDC_ABNORMAL_COUNT; ++id) EXPECT_EQ(L"0", panel.texts[id]);
}

// "结束钓鱼" twice: the second press finds no worker and only repeats the audio stop.
TEST_F(RunControlTest, StopTwice) {
    rc.OnInitialize();
    rc.OnStart();
    panel.ClearCalls();
    rc.OnStop();
    EXPECT_EQ((Strings{"audio stop", "stop worker"}), panel.calls);
    panel.ClearCalls();
    rc.OnStop();
    EXPECT_EQ((Strings{"audio stop"}), panel.calls);
    EXPECT_FALSE(rc.WorkerRecorded());
}

// "初始化" during a run ends it and re-enables "开始钓鱼" at once; the counters stay.
TEST_F(RunControlTest, InitializeDuringRun) {
    rc.OnInitialize();
    rc.OnStart();
    rc.CurrentRun()->m_iCastCount = 4;
    panel.ClearCalls();
    rc.OnInitialize();
    EXPECT_EQ((Strings{"audio stop", "stop worker", "init capture"}), panel.calls);
    EXPECT_TRUE(panel.Start());
    EXPECT_FALSE(panel.Stop());
    EXPECT_EQ(4, rc.CurrentRun()->m_iCastCount);
}

// A run repeated after a stop gets a new id and fresh state; the old run's late ending (its
// FinishRun message arriving after the restart) stops nothing of the new run.
TEST_F(RunControlTest, RepeatedRunIsIsolatedFromTheOldOne) {
    rc.OnInitialize();
    rc.OnStart();
    const uint32_t first = rc.CurrentRunId();
    auto oldRun = rc.CurrentRun();
    rc.OnStop();
    rc.OnAudioClosed(kWaveInCloseMessage);
    rc.OnStart();
    ASSERT_EQ(2u, panel.runIds.size());
    EXPECT_NE(first, panel.runIds[1]);
    EXPECT_NE(oldRun, rc.CurrentRun());
    oldRun->m_iCastCount = 9;                  // the stopped worker finishing its last step
    EXPECT_EQ(0, rc.CurrentRun()->m_iCastCount);

    panel.ClearCalls();
    rc.OnWorkerEnded(first, CycleEnd::ScreenChange);
    rc.OnWorkerEnded(first, CycleEnd::CaptureAbort);
    EXPECT_EQ(Strings{}, panel.calls);
    EXPECT_TRUE(rc.WorkerRecorded());
    EXPECT_TRUE(panel.Stop());
}

// "开始钓鱼" over a recorded worker ends it first.
TEST_F(RunControlTest, StartOverRecordedWorker) {
    rc.OnInitialize();
    rc.OnStart();
    panel.ClearCalls();
    rc.OnStart();
    EXPECT_EQ((Strings{"stop worker", "start worker", "record"}), panel.calls);
}

// The worker's own endings, on the user-interface thread.
TEST_F(RunControlTest, WorkerEndings) {
    struct Row { CycleEnd how; Strings calls; bool start, stop; };
    const Row rows[] = {
        {CycleEnd::TimedStop, {"audio stop", "stop worker"}, false, true},
        {CycleEnd::ScreenChange, {"audio stop", "stop worker"}, false, true},
        {CycleEnd::GameElevated, {"audio stop", "stop worker"}, false, true},
        {CycleEnd::CaptureAbort, {"audio stop", "stop worker"}, false, false},
        {CycleEnd::Shutdown, {"stop worker"}, false, true},  // buttons as they were
    };
    for (const Row& row : rows) {
        rc.OnInitialize();
        rc.OnStart();
        panel.ClearCalls();
        rc.OnWorkerEnded(rc.CurrentRunId(), row.how);
        EXPECT_EQ(row.calls, panel.calls) << static_cast<int>(row.how);
        EXPECT_EQ(row.start, panel.Start());
        EXPECT_EQ(row.stop, panel.Stop());
        EXPECT_FALSE(rc.WorkerRecorded());
    }
}

// A worker that fails (an exception) ends its run as a capture abort; a failure of a run that is
// no longer the panel's changes nothing (and the panel then shows no message).
TEST_F(RunControlTest, WorkerFailureEndsTheRunLikeACaptureAbort) {
    rc.OnInitialize();
    rc.OnStart();
    const uint32_t first = rc.CurrentRunId();
    rc.OnStop();
    rc.OnAudioClosed(kWaveInCloseMessage);
    rc.OnStart();
    panel.ClearCalls();
    EXPECT_FALSE(rc.OnWorkerFailed(first));
    EXPECT_EQ(Strings{}, panel.calls);
    EXPECT_TRUE(panel.Stop());

    EXPECT_TRUE(rc.OnWorkerFailed(rc.CurrentRunId()));
    EXPECT_EQ((Strings{"audio stop", "stop worker"}), panel.calls);
    EXPECT_FALSE(panel.Start());
    EXPECT_FALSE(panel.Stop());
    EXPECT_FALSE(rc.WorkerRecorded());
    EXPECT_FALSE(rc.OnWorkerFailed(rc.CurrentRunId()));  // once only
}

// The device refuses to record after "开始钓鱼" started the worker: the worker stops too and the
// buttons offer a new start, so "结束钓鱼" is never left enabled over a run that is not there.
TEST_F(RunControlTest, RefusedRecordingEndsTheRunItStarted) {
    rc.OnInitialize();
    panel.recordOk = false;
    panel.ClearCalls();
    rc.OnStart();
    EXPECT_EQ((Strings{"start worker", "record", "stop worker"}), panel.calls);
    EXPECT_FALSE(rc.WorkerRecorded());
    EXPECT_TRUE(panel.Start());
    EXPECT_FALSE(panel.Stop());
    panel.recordOk = true;
    rc.OnStart();
    EXPECT_TRUE(rc.WorkerRecorded());
    EXPECT_FALSE(panel.Start());
    EXPECT_TRUE(panel.Stop());
}

// "0" over the top margin with B 200 and a 373-pixel window: accepted, the run stops.
TEST_F(RunControlTest, CropTopZeroAcceptedStopsRun) {
    rc.OnInitialize();                         // 460 x 373
    s.m_iCropB = 200;
    panel.edits[IDC_CROP_BOTTOM] = L"200";
    rc.OnStart();
    panel.ClearCalls();
    Type(IDC_CROP_TOP, L"0");
    EXPECT_EQ(0, s.m_iCropT);
    EXPECT_EQ((Strings{"exchange in", "audio stop", "stop worker"}), panel.calls);
    EXPECT_FALSE(panel.Start());
    EXPECT_FALSE(panel.Stop());
    EXPECT_FALSE(rc.WorkerRecorded());
}

// "330" typed over L with R 140 and a 460-pixel window: "3" and "33" accepted (each stops the
// run), "330" gives 470 and is refused, the edit shows "33" again.
TEST_F(RunControlTest, CropLeftRefusedAtThirdKeystroke) {
    rc.OnInitialize();
    rc.OnStart();
    Type(IDC_CROP_LEFT, L"3");
    EXPECT_EQ(3, s.m_iCropL);
    EXPECT_FALSE(rc.WorkerRecorded());
    Type(IDC_CROP_LEFT, L"33");
    EXPECT_EQ(33, s.m_iCropL);
    panel.ClearCalls();
    Type(IDC_CROP_LEFT, L"330");
    EXPECT_EQ(33, s.m_iCropL);
    EXPECT_EQ(L"33", panel.edits[IDC_CROP_LEFT]);
    EXPECT_EQ((Strings{"exchange in", "exchange out"}), panel.calls);  // nothing stopped
}

// Retyping the value already held is accepted and stops even an idle panel.
TEST_F(RunControlTest, CropSameValueStopsIdlePanel) {
    rc.OnInitialize();
    ASSERT_TRUE(panel.Start());
    panel.ClearCalls();
    Type(IDC_CROP_RIGHT, L"140");
    EXPECT_EQ((Strings{"exchange in", "audio stop"}), panel.calls);
    EXPECT_FALSE(panel.Start());
    EXPECT_FALSE(panel.Stop());
}

// Before the first "初始化" the margins are judged against the 460 x 373 window it will make.
TEST_F(RunControlTest, CropBeforeFirstInitialize) {
    Type(IDC_CROP_LEFT, L"319");               // 319 + 140 = 459 < 460
    EXPECT_EQ(319, s.m_iCropL);
    Type(IDC_CROP_LEFT, L"320");               // 460: the whole width, refused
    EXPECT_EQ(319, s.m_iCropL);
    Type(IDC_CROP_BOTTOM, L"313");             // 60 + 313 = 373, refused
    EXPECT_EQ(120, s.m_iCropB);
    EXPECT_EQ(L"120", panel.edits[IDC_CROP_BOTTOM]);
}

// Huge margins from a hand-edited file must not wrap around into an accepted sum.
TEST_F(RunControlTest, CropSumDoesNotOverflow) {
    rc.OnInitialize();
    s.m_iCropR = 2147483000;
    panel.edits[IDC_CROP_RIGHT] = L"2147483000";
    Type(IDC_CROP_LEFT, L"2000");
    EXPECT_EQ(120, s.m_iCropL);
}

// The run control and the recording engine together, the engine on a fake device whose
// waveInStart fails. The engine rolls the start back (reset, close) and the close notification of
// that rollback reaches the run control, either while the engine's message box is up or after it.
// Neither order may leave a worker running behind "开始钓鱼" enabled and "结束钓鱼" disabled.
namespace {

// The panel's port with the real engine logic behind StartRecord/StopAudio (as the Win32 panel
// does it: a refusal counts only when the engine was ready to record).
class AudioPanel : public FakePanel {
public:
    AudioPanel(FishingSettings& s) : FakePanel(s) {}
    FakeWaveIn dev;
    FakeHost host;
    AudioCaptureCore core{dev, host};
    void StopAudio() override {
        FakePanel::StopAudio();
        core.Stop();
    }
    bool StartRecord() override {
        FakePanel::StartRecord();
        const bool ready = core.m_nState == AudioCaptureCore::Ready;
        return core.StartRecord() || !ready;
    }
};

struct RunWithAudio : ::testing::Test {
    FishingSettings s;
    AudioPanel panel{s};
    RunControl rc{panel, s};
    void SetUp() override {
        ASSERT_TRUE(panel.core.Create(0));
        panel.core.Created();
        panel.host.onNotice = [this](uint32_t m) { rc.OnAudioClosed(m); };
    }
    // The device hands back every block the reset took from it, then reports the close.
    void DeliverRollback() {
        for (int b : panel.dev.returnedByReset) panel.core.OnWaveInData(b);
        panel.dev.returnedByReset.clear();
        panel.core.OnWaveClose();
    }
};

}  // namespace

TEST_F(RunWithAudio, FailedWaveInStartStopsTheWorkerAndTheButtonsSaySo) {
    for (const bool duringMessage : {false, true}) {
        SCOPED_TRACE(duringMessage);
        rc.OnInitialize();
        panel.dev.fail["Start"] = 1;
        // A message box runs a message loop: the close notification may be handled inside it.
        panel.host.onMessage = [&](const std::string&) {
            if (duringMessage) DeliverRollback();
        };
        panel.ClearCalls();
        rc.OnStart();
        if (!duringMessage) DeliverRollback();
        EXPECT_EQ(AudioCaptureCore::Ready, panel.core.m_nState.get());
        EXPECT_FALSE(rc.WorkerRecorded()) << "the worker of the failed start is stopped";
        EXPECT_EQ(1, static_cast<int>(std::count(panel.calls.begin(), panel.calls.end(), "stop worker")));
        EXPECT_TRUE(panel.Start());
        EXPECT_FALSE(panel.Stop());
        panel.host.messages.clear();

        // The next start records, and "结束钓鱼" ends it once the device has closed.
        panel.dev.fail.clear();
        rc.OnStart();
        EXPECT_TRUE(rc.WorkerRecorded());
        EXPECT_EQ(AudioCaptureCore::Recording, panel.core.m_nState.get());
        EXPECT_EQ(std::make_pair(false, true), std::make_pair(panel.Start(), panel.Stop()));
        rc.OnStop();
        EXPECT_FALSE(rc.WorkerRecorded());
        while (!panel.dev.deviceQueue.empty()) panel.core.OnWaveInData(panel.dev.Fill({0, 100}));
        panel.core.OnWaveClose();
        EXPECT_EQ(std::make_pair(true, false), std::make_pair(panel.Start(), panel.Stop()));
        EXPECT_EQ(L"-1", panel.texts[IDC_LEFT_LEVEL]);
        EXPECT_TRUE(panel.host.messages.empty());
    }
}

// An engine still closing the last recording refuses a new start ("Class status error"): that is
// no device failure, and the run goes on as it always has (it hears no new levels).
TEST_F(RunWithAudio, StartWhileTheDeviceIsStillClosingKeepsTheRun) {
    rc.OnInitialize();
    rc.OnStart();
    rc.OnInitialize();  // ends the run; the device closes within a second
    ASSERT_EQ(AudioCaptureCore::Stopping, panel.core.m_nState.get());
    rc.OnStart();
    EXPECT_EQ(std::vector<std::string>{"Class status error"}, panel.host.messages);
    EXPECT_TRUE(rc.WorkerRecorded());
    EXPECT_TRUE(panel.Stop());
}

// Every way a run ends shows its summary once, with the run's own counters and its time;
// stops that find no run (a second "结束钓鱼", a margin on an idle panel) show none.
TEST_F(RunControlTest, EveryEndOfARunShowsItsSummaryOnce) {
    using Summary = FakePanel::Summary;
    struct Row { const char* how; std::function<void()> end; };
    const std::vector<Row> rows = {
        {"结束钓鱼", [&] { rc.OnStop(); }},
        {"初始化", [&] { rc.OnInitialize(); }},
        {"margin", [&] { Type(IDC_CROP_TOP, L"61"); }},
        {"timed stop", [&] { rc.OnWorkerEnded(rc.CurrentRunId(), CycleEnd::TimedStop); }},
        {"screen change", [&] { rc.OnWorkerEnded(rc.CurrentRunId(), CycleEnd::ScreenChange); }},
        {"window moved", [&] { rc.OnWorkerEnded(rc.CurrentRunId(), CycleEnd::CaptureAbort); }},
        {"panel closing", [&] { rc.OnPanelClosing(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        panel.summaries.clear();
        rc.OnInitialize();
        panel.now = 1000;
        rc.OnStart();
        rc.CurrentRun()->m_iCastCount = 7;
        rc.CurrentRun()->m_iSuccessCount = 5;
        panel.now = 1000 + 3600000;
        row.end();
        EXPECT_EQ((std::vector<Summary>{{7, 5, 3600000}}), panel.summaries);
        rc.OnStop();                       // nothing left to sum up
        Type(IDC_CROP_TOP, L"60");
        rc.OnWorkerEnded(rc.CurrentRunId(), CycleEnd::TimedStop);  // late message of that run
        EXPECT_EQ(1u, panel.summaries.size());
    }
}

// Opening the device lets other threads' messages in: a run whose first capture finds the game
// window moved ends by itself before the recording has started, when a stop does nothing to
// the device. The stop is repeated once the recording has started, so nothing records on.
TEST_F(RunControlTest, RunEndingWhileTheDeviceOpensStopsTheRecordingAfterwards) {
    rc.OnInitialize();
    panel.whileRecordStarts = [&] { rc.OnWorkerEnded(rc.CurrentRunId(), CycleEnd::CaptureAbort); };
    panel.ClearCalls();
    rc.OnStart();
    const Strings& c = panel.calls;
    const auto record = std::find(c.begin(), c.end(), "record");
    ASSERT_NE(c.end(), record);
    EXPECT_NE(c.end(), std::find(record, c.end(), "audio stop")) << "a stop after the recording started";
    EXPECT_FALSE(rc.WorkerRecorded());
    EXPECT_EQ(std::make_pair(false, false), std::make_pair(panel.Start(), panel.Stop()));

    // An ordinary start records on.
    panel.whileRecordStarts = nullptr;
    rc.OnInitialize();
    panel.ClearCalls();
    rc.OnStart();
    EXPECT_EQ(c.end(), std::find(c.begin(), c.end(), "audio stop"));
    EXPECT_TRUE(rc.WorkerRecorded());
}

// "结束钓鱼" a moment after a loot click: the worker may count that catch only after the
// panel summed the run up. Its own end (the message that follows the stop) corrects the
// counters and the summary, over the run's time at the stop; a late end of an older run, or
// one with nothing new, changes nothing.
TEST_F(RunControlTest, CatchCountedAfterTheStopReachesCountersAndSummary) {
    using Summary = FakePanel::Summary;
    rc.OnInitialize();
    panel.now = 1000;
    rc.OnStart();
    const uint32_t id = rc.CurrentRunId();
    const auto run = rc.CurrentRun();
    run->m_iCastCount = 3;
    run->m_iSuccessCount = 1;
    panel.now = 61000;
    rc.OnStop();
    EXPECT_EQ(L"1", panel.texts[IDC_SUCCESS_COUNT]);
    ++run->m_iSuccessCount;                     // the worker, after the stop
    panel.now = 61050;
    rc.OnWorkerEnded(id, CycleEnd::Stopped);
    EXPECT_EQ(L"2", panel.texts[IDC_SUCCESS_COUNT]);
    EXPECT_EQ(L"3", panel.texts[IDC_CAST_COUNT]);
    EXPECT_EQ((std::vector<Summary>{{3, 1, 60000}, {3, 2, 60000}}), panel.summaries);
    rc.OnWorkerEnded(id, CycleEnd::Stopped);    // nothing new
    EXPECT_EQ(2u, panel.summaries.size());

    rc.OnAudioClosed(kWaveInCloseMessage);
    rc.OnStart();
    ++run->m_iSuccessCount;                     // the old run's worker, very late
    rc.OnWorkerEnded(id, CycleEnd::Stopped);
    EXPECT_EQ(L"0", panel.texts[IDC_SUCCESS_COUNT]);
    EXPECT_EQ(2u, panel.summaries.size());
}
