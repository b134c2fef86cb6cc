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
        edits[IDC_CROP_L] = L"120";
        edits[IDC_CROP_R] = L"140";
        edits[IDC_CROP_T] = L"60";
        edits[IDC_CROP_B] = L"120";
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
    bool InitializeCapture() override {
        calls.push_back("init capture");
        if (initOk) game = {300, 200, 760, 573};
        return initOk;
    }
    CycleRect GameRect() override { return game; }
    bool ExchangeFromControls() override {
        calls.push_back("exchange in");
        for (auto [id, m] : {std::pair{IDC_CROP_L, &s_.m_iCropL}, {IDC_CROP_R, &s_.m_iCropR},
                             {IDC_CROP_T, &s_.m_iCropT}, {IDC_CROP_B, &s_.m_iCropB}}) {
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
        edits[IDC_CROP_L] = std::to_wstring(s_.m_iCropL);
        edits[IDC_CROP_R] = std::to_wstring(s_.m_iCropR);
        edits[IDC_CROP_T] = std::to_wstring(s_.m_iCropT);
        edits[IDC_CROP_B] = std::to_wstring(s_.m_iCropB);
    }
    bool workerStarts = true;  // false: the thread cannot be made
    bool StartWorker(uint32_t runId, std::shared_ptr<FishingRunState> run) override {
        calls.push_back("start worker");
        if (!workerStarts) return false;
        runs.push_back(run);
        runIds.push_back(runId);
        return true;
    }
    void StopWorker(CastResult line) override {
        calls.push_back("stop worker");
        lines.push_back(line);
    }
    std::vector<CastResult> lines;  // the result each stopped worker's last line gets
    std::wstring RecordingDeviceName() override { return L"录音设备: Monitor of lossy"; }
    void ShowMessageLater(const std::wstring& text) override {
        calls.push_back("message");
        messages.push_back(text);
    }
    std::vector<std::wstring> messages;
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

// The recording engine as the owner drives it: opens at once (as wave-in does), fails at once,
// or answers later (as the endpoint engine does, from its own thread).
class FakeEngine : public IRecordingDevice {
public:
    enum class Mode { OpensAtOnce, FailsAtOnce, AnswersLater } mode = Mode::OpensAtOnce;
    Strings* calls = nullptr;
    RecordingOwner* owner = nullptr;
    std::function<void()> whileOpening;  // messages handled while the device opens
    void Open() override {
        calls->push_back("open");
        if (whileOpening) whileOpening();
        if (mode == Mode::OpensAtOnce) owner->OnEvent(RecordingEvent::Opened);
        if (mode == Mode::FailsAtOnce) owner->OnEvent(RecordingEvent::OpenFailed, "WAVEIN:2:text2 waveInOpen()");
    }
    void Close() override { calls->push_back("close"); }
};

// The panel's side of the owner's reports, as the panel wires it: the run's part goes to the
// run control; what the run does not take is kept for the tuning's side.
class Watcher : public IRecordingWatcher {
public:
    RunControl* rc = nullptr;
    std::vector<RecordingEnding> endings;
    void RecordingOpens(unsigned holders) override { rc->OnRecordingOpens(holders); }
    void RecordingEnded(const RecordingEnding& e) override {
        endings.push_back(e);
        rc->OnRecordingEnded(e);
    }
    std::vector<std::string> warnings;
    void RecordingWarning(const std::string& detail) override { warnings.push_back(detail); }
};

struct RunControlTest : ::testing::Test {
    FishingSettings s;
    FakePanel panel{s};
    FakeEngine engine;
    Watcher watcher;
    RecordingOwner rec{engine, watcher};
    RunControl rc{panel, s, rec};
    RunControlTest() {
        engine.calls = &panel.calls;
        engine.owner = &rec;
        watcher.rc = &rc;
    }
    // The engine reports the close that was asked for.
    void Closed() { rec.OnEvent(RecordingEvent::Closed); }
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
        {"start before any 初始化 does nothing", [&] { rc.OnStart(); }, false, false},
        {"init failed", [&] { panel.initOk = false; rc.OnInitialize(); }, false, false},
        {"init succeeded", [&] { panel.initOk = true; rc.OnInitialize(); }, true, false},
        {"start", [&] { rc.OnStart(); }, false, true},
        {"stop: buttons wait for the audio", [&] { rc.OnStop(); }, false, true},
        {"levels arrive", [&] { rec.OnEvent(RecordingEvent::Data); }, false, true},
        {"audio closed", [&] { Closed(); }, true, false},
        {"start again", [&] { rc.OnStart(); }, false, true},
        {"capture abort", [&] { rc.OnWorkerEnded(rc.CurrentRunId(), CycleEnd::CaptureAbort); }, false, false},
        {"audio closed: still needs 初始化", [&] { Closed(); }, false, false},
        {"a queued start click does nothing", [&] { rc.OnStart(); }, false, false},
        {"init failed keeps", [&] { panel.initOk = false; rc.OnInitialize(); }, false, false},
        {"init succeeded", [&] { panel.initOk = true; rc.OnInitialize(); }, true, false},
        {"init failed keeps a good one", [&] { panel.initOk = false; rc.OnInitialize(); }, true, false},
        {"start before the margin", [&] { panel.initOk = true; rc.OnStart(); }, false, true},
        {"margin accepted", [&] { Type(IDC_CROP_T, L"61"); }, false, false},
        {"audio closed after the margin", [&] { Closed(); }, false, false},
        {"start after the margin does nothing", [&] { rc.OnStart(); }, false, false},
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
    EXPECT_EQ((Strings{"start worker", "open"}), panel.calls);
    const auto run = rc.CurrentRun();
    ASSERT_TRUE(run);
    EXPECT_EQ(STATE_CAST, run->m_iState);
    EXPECT_EQ(0xFFFFFF00u, run->m_dwStartTick);
    EXPECT_EQ(0u, run->m_dwElapsed);
    for (int id = IDC_CAST_COUNT; id <= IDC_ABNORMAL_COUNT; ++id) EXPECT_EQ(L"0", panel.texts[id]);
}

// "结束钓鱼" twice: the second press finds neither a worker nor a recording the run holds.
TEST_F(RunControlTest, StopTwice) {
    rc.OnInitialize();
    rc.OnStart();
    panel.ClearCalls();
    rc.OnStop();
    EXPECT_EQ((Strings{"close", "stop worker"}), panel.calls);
    panel.ClearCalls();
    rc.OnStop();
    EXPECT_EQ(Strings{}, panel.calls);
    EXPECT_FALSE(rc.WorkerRecorded());
}

// "初始化" during a run ends it and re-enables "开始钓鱼" at once; the counters stay.
TEST_F(RunControlTest, InitializeDuringRun) {
    rc.OnInitialize();
    rc.OnStart();
    rc.CurrentRun()->m_iCastCount = 4;
    panel.ClearCalls();
    rc.OnInitialize();
    EXPECT_EQ((Strings{"close", "stop worker", "init capture"}), panel.calls);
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
    Closed();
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
    EXPECT_EQ((Strings{"stop worker", "start worker"}), panel.calls) << "the recording goes on";
}

// The worker's own endings, on the user-interface thread.
TEST_F(RunControlTest, WorkerEndings) {
    struct Row { CycleEnd how; Strings calls; bool start, stop; };
    const Row rows[] = {
        {CycleEnd::TimedStop, {"close", "stop worker"}, false, true},
        {CycleEnd::ScreenChange, {"close", "stop worker"}, false, true},
        {CycleEnd::GameElevated, {"close", "stop worker"}, false, true},
        {CycleEnd::CaptureAbort, {"close", "stop worker"}, false, false},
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
        if (rec.State() == RecordingState::Closing) Closed();
        rc.OnStop();  // the shutdown request left the recording running
        if (rec.State() == RecordingState::Closing) Closed();
    }
}

// A worker that fails (an exception) ends its run as a capture abort; a failure of a run that is
// no longer the panel's changes nothing (and the panel then shows no message).
TEST_F(RunControlTest, WorkerFailureEndsTheRunLikeACaptureAbort) {
    rc.OnInitialize();
    rc.OnStart();
    const uint32_t first = rc.CurrentRunId();
    rc.OnStop();
    Closed();
    rc.OnStart();
    panel.ClearCalls();
    EXPECT_FALSE(rc.OnWorkerFailed(first));
    EXPECT_EQ(Strings{}, panel.calls);
    EXPECT_TRUE(panel.Stop());

    EXPECT_TRUE(rc.OnWorkerFailed(rc.CurrentRunId()));
    EXPECT_EQ((Strings{"close", "stop worker"}), panel.calls);
    EXPECT_FALSE(panel.Start());
    EXPECT_FALSE(panel.Stop());
    EXPECT_FALSE(rc.WorkerRecorded());
    EXPECT_FALSE(rc.OnWorkerFailed(rc.CurrentRunId()));  // once only
}

// The device refuses to record after "开始钓鱼" started the worker: the worker stops too and the
// buttons offer a new start, so "结束钓鱼" is never left enabled over a run that is not there.
TEST_F(RunControlTest, RefusedRecordingEndsTheRunItStarted) {
    rc.OnInitialize();
    engine.mode = FakeEngine::Mode::FailsAtOnce;
    panel.ClearCalls();
    rc.OnStart();
    EXPECT_EQ((Strings{"start worker", "open", "stop worker", "message"}), panel.calls);
    EXPECT_FALSE(rc.WorkerRecorded());
    EXPECT_TRUE(panel.Start());
    EXPECT_FALSE(panel.Stop());
    engine.mode = FakeEngine::Mode::OpensAtOnce;
    rc.OnStart();
    EXPECT_TRUE(rc.WorkerRecorded());
    EXPECT_FALSE(panel.Start());
    EXPECT_TRUE(panel.Stop());
}

// "0" over the top margin with B 200 and a 373-pixel window: accepted, the run stops.
TEST_F(RunControlTest, CropTopZeroAcceptedStopsRun) {
    rc.OnInitialize();                         // 460 x 373
    s.m_iCropB = 200;
    panel.edits[IDC_CROP_B] = L"200";
    rc.OnStart();
    panel.ClearCalls();
    Type(IDC_CROP_T, L"0");
    EXPECT_EQ(0, s.m_iCropT);
    EXPECT_EQ((Strings{"exchange in", "close", "stop worker"}), panel.calls);
    EXPECT_FALSE(panel.Start());
    EXPECT_FALSE(panel.Stop());
    EXPECT_FALSE(rc.WorkerRecorded());
}

// "330" typed over L with R 140 and a 460-pixel window: "3" and "33" accepted (each stops the
// run), "330" gives 470 and is refused, the edit shows "33" again.
TEST_F(RunControlTest, CropLeftRefusedAtThirdKeystroke) {
    rc.OnInitialize();
    rc.OnStart();
    Type(IDC_CROP_L, L"3");
    EXPECT_EQ(3, s.m_iCropL);
    EXPECT_FALSE(rc.WorkerRecorded());
    Type(IDC_CROP_L, L"33");
    EXPECT_EQ(33, s.m_iCropL);
    panel.ClearCalls();
    Type(IDC_CROP_L, L"330");
    EXPECT_EQ(33, s.m_iCropL);
    EXPECT_EQ(L"33", panel.edits[IDC_CROP_L]);
    EXPECT_EQ((Strings{"exchange in", "exchange out"}), panel.calls);  // nothing stopped
}

// Retyping the value already held is accepted and stops even an idle panel.
TEST_F(RunControlTest, CropSameValueStopsIdlePanel) {
    rc.OnInitialize();
    ASSERT_TRUE(panel.Start());
    panel.ClearCalls();
    Type(IDC_CROP_R, L"140");
    EXPECT_EQ((Strings{"exchange in"}), panel.calls);
    EXPECT_FALSE(panel.Start());
    EXPECT_FALSE(panel.Stop());
}

// Before the first "初始化" the margins are judged against the 460 x 373 window it will make.
TEST_F(RunControlTest, CropBeforeFirstInitialize) {
    Type(IDC_CROP_L, L"319");               // 319 + 140 = 459 < 460
    EXPECT_EQ(319, s.m_iCropL);
    Type(IDC_CROP_L, L"320");               // 460: the whole width, refused
    EXPECT_EQ(319, s.m_iCropL);
    Type(IDC_CROP_B, L"313");             // 60 + 313 = 373, refused
    EXPECT_EQ(120, s.m_iCropB);
    EXPECT_EQ(L"120", panel.edits[IDC_CROP_B]);
}

// Huge margins from a hand-edited file must not wrap around into an accepted sum.
TEST_F(RunControlTest, CropSumDoesNotOverflow) {
    rc.OnInitialize();
    s.m_iCropR = 2147483000;
    panel.edits[IDC_CROP_R] = L"2147483000";
    Type(IDC_CROP_L, L"2000");
    EXPECT_EQ(120, s.m_iCropL);
}

// The run control, the owner and the real wave-in engine logic on a fake device whose
// waveInStart fails. The engine rolls the start back (reset, close); its words reach the message
// instead of a box of their own, and the rollback's late close changes nothing.
namespace {

// The wave-in engine as the panel drives it: a start's messages are the failure's words.
class WaveInEngine : public IRecordingDevice {
public:
    FakeWaveIn dev;
    FakeHost host;
    AudioCaptureCore core{dev, host};
    RecordingOwner* owner = nullptr;
    void Open() override {
        host.messages.clear();
        if (core.StartRecord()) {
            owner->OnEvent(RecordingEvent::Opened);
            return;
        }
        std::string words;
        for (const std::string& m : host.messages) words += m;
        owner->OnEvent(RecordingEvent::OpenFailed, words);
    }
    void Close() override { core.Stop(); }
};

struct RunWithAudio : ::testing::Test {
    FishingSettings s;
    FakePanel panel{s};
    WaveInEngine engine;
    Watcher watcher;
    RecordingOwner rec{engine, watcher};
    RunControl rc{panel, s, rec};
    void SetUp() override {
        engine.owner = &rec;
        watcher.rc = &rc;
        ASSERT_TRUE(engine.core.Create(0));
        engine.core.Created();
        engine.host.onNotice = [this](uint32_t m) {
            if (m == kMmWimClose) rec.OnEvent(RecordingEvent::Closed);
            if (m == kMmWimData) rec.OnEvent(RecordingEvent::Data);
        };
    }
    // The device hands back every block the reset took from it, then reports the close.
    void DeliverRollback() {
        for (int b : engine.dev.returnedByReset) engine.core.OnWaveInData(b);
        engine.dev.returnedByReset.clear();
        engine.core.OnWaveClose();
    }
    void DeliverClose() {
        while (!engine.dev.deviceQueue.empty()) engine.core.OnWaveInData(engine.dev.Fill({0, 100}));
        engine.core.OnWaveClose();
    }
};

}  // namespace

TEST_F(RunWithAudio, FailedWaveInStartStopsTheWorkerAndTheButtonsSaySo) {
    rc.OnInitialize();
    engine.dev.fail["Start"] = 1;
    panel.ClearCalls();
    rc.OnStart();
    EXPECT_FALSE(rc.WorkerRecorded()) << "the worker of the failed start is stopped";
    EXPECT_EQ(Strings({"start worker", "stop worker", "message"}), panel.calls);
    EXPECT_EQ(std::vector<CastResult>{CastResult::DeviceFailed}, panel.lines);
    EXPECT_EQ(std::make_pair(true, false), std::make_pair(panel.Start(), panel.Stop()));
    ASSERT_EQ(1u, panel.messages.size());
    // The engine's own words follow the panel's, unchanged.
    EXPECT_NE(std::wstring::npos, panel.messages[0].find(L"WAVEIN:1:text1 waveInStart() failed"));
    DeliverRollback();
    EXPECT_EQ(EngineState::Ready, engine.core.State());
    EXPECT_EQ(RecordingState::Idle, rec.State());

    // The next start records, and "结束钓鱼" ends it once the device has closed.
    engine.dev.fail.clear();
    rc.OnStart();
    EXPECT_TRUE(rc.WorkerRecorded());
    EXPECT_EQ(EngineState::Recording, engine.core.State());
    EXPECT_EQ(std::make_pair(false, true), std::make_pair(panel.Start(), panel.Stop()));
    rc.OnStop();
    EXPECT_FALSE(rc.WorkerRecorded());
    EXPECT_EQ(std::make_pair(false, true), std::make_pair(panel.Start(), panel.Stop()));
    DeliverClose();
    EXPECT_EQ(std::make_pair(true, false), std::make_pair(panel.Start(), panel.Stop()));
    EXPECT_EQ(L"-1", panel.texts[IDC_LEFT_LEVEL]);
    EXPECT_EQ(1u, panel.messages.size());
}

// "开始钓鱼" while the last recording is still closing waits for that close and then starts for
// real: no "Class status error", and the old close does not flip the new run's buttons.
TEST_F(RunWithAudio, StartWhileTheDeviceIsStillClosingWaitsForTheClose) {
    rc.OnInitialize();
    rc.OnStart();
    rc.OnInitialize();  // ends the run; the device closes within a second
    ASSERT_EQ(EngineState::Stopping, engine.core.State());
    rc.OnStart();
    EXPECT_TRUE(engine.host.messages.empty());
    EXPECT_EQ(std::make_pair(false, true), std::make_pair(panel.Start(), panel.Stop()));
    EXPECT_TRUE(rc.Running());
    EXPECT_EQ(1u, panel.runIds.size()) << "the worker waits for the device";
    DeliverClose();
    EXPECT_EQ(2u, panel.runIds.size());
    EXPECT_TRUE(rc.WorkerRecorded());
    EXPECT_EQ(EngineState::Recording, engine.core.State());
    EXPECT_EQ(std::make_pair(false, true), std::make_pair(panel.Start(), panel.Stop()));
    EXPECT_TRUE(engine.host.messages.empty());
}

// Every way a run ends shows its summary once, with the run's own counters and its time;
// stops that find no run (a second "结束钓鱼", a margin on an idle panel) show none.
TEST_F(RunControlTest, EveryEndOfARunShowsItsSummaryOnce) {
    using Summary = FakePanel::Summary;
    struct Row { const char* how; std::function<void()> end; };
    const std::vector<Row> rows = {
        {"结束钓鱼", [&] { rc.OnStop(); }},
        {"初始化", [&] { rc.OnInitialize(); }},
        {"margin", [&] { Type(IDC_CROP_T, L"61"); }},
        {"timed stop", [&] { rc.OnWorkerEnded(rc.CurrentRunId(), CycleEnd::TimedStop); }},
        {"screen change", [&] { rc.OnWorkerEnded(rc.CurrentRunId(), CycleEnd::ScreenChange); }},
        {"window moved", [&] { rc.OnWorkerEnded(rc.CurrentRunId(), CycleEnd::CaptureAbort); }},
        {"device lost", [&] { rec.OnEvent(RecordingEvent::Lost, "gone"); }},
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
        Type(IDC_CROP_T, L"60");
        rc.OnWorkerEnded(rc.CurrentRunId(), CycleEnd::TimedStop);  // late message of that run
        EXPECT_EQ(1u, panel.summaries.size());
        if (rec.State() == RecordingState::Closing) Closed();
    }
}

// Opening the device lets other threads' messages in: a run whose first capture finds the game
// window moved ends by itself before the recording has started, when a stop does nothing to
// the device. The close follows the open, so nothing records on.
TEST_F(RunControlTest, RunEndingWhileTheDeviceOpensStopsTheRecordingAfterwards) {
    rc.OnInitialize();
    engine.whileOpening = [&] { rc.OnWorkerEnded(rc.CurrentRunId(), CycleEnd::CaptureAbort); };
    panel.ClearCalls();
    rc.OnStart();
    EXPECT_EQ((Strings{"start worker", "open", "stop worker", "close"}), panel.calls);
    EXPECT_FALSE(rc.WorkerRecorded());
    EXPECT_EQ(std::make_pair(false, false), std::make_pair(panel.Start(), panel.Stop()));
    Closed();

    // An ordinary start records on.
    engine.whileOpening = nullptr;
    rc.OnInitialize();
    panel.ClearCalls();
    rc.OnStart();
    EXPECT_EQ((Strings{"start worker", "open"}), panel.calls);
    EXPECT_TRUE(rc.WorkerRecorded());
}

// The owner of the recording and the run, state by event. Each row is what a player (or the
// device) does, from a panel after "初始化", with the engine answering later as the endpoint
// engine does; the columns are what the panel then shows and what the worker and record do.
TEST_F(RunControlTest, RecordingOwnerTable) {
    using S = RecordingState;
    enum Msg { None, OpenFailed, Lost };
    enum Line { NoLine, Stopped, Failed, LostLine };
    struct Row {
        const char* name;
        std::vector<const char*> steps;
        S state;
        unsigned holders;
        bool start, stop, worker;
        int workersStarted, opens, closes;
        Msg msg;
        Line line;  // the result the last stopped worker's last record line gets
        bool minusOne;
        unsigned dropped;  // holders the last failure took away (the tuning's side is told)
    };
    const unsigned R = kHolderRun, L = kHolderListen, M = kHolderMeasure;
    const std::vector<Row> rows = {
        {"run starts, the device opens", {"start", "ok"}, S::Recording, R, false, true, true, 1, 1, 0, None, NoLine, false, 0},
        {"run starts, the open fails later", {"start", "fail"}, S::Idle, 0, true, false, false, 1, 1, 0, OpenFailed, Failed, true, R},
        {"run starts, the open fails at once", {"fail at once", "start"}, S::Idle, 0, true, false, false, 1, 1, 0, OpenFailed, Failed, true, R},
        {"levels while recording", {"start", "ok", "data"}, S::Recording, R, false, true, true, 1, 1, 0, None, NoLine, false, 0},
        {"player stops: the buttons wait for the close", {"start", "ok", "stop"}, S::Closing, 0, false, true, false, 1, 1, 1, None, Stopped, false, 0},
        {"player stops, the device closes", {"start", "ok", "stop", "closed"}, S::Idle, 0, true, false, false, 1, 1, 1, None, Stopped, true, 0},
        {"device lost during the run", {"start", "ok", "lost"}, S::Idle, 0, true, false, false, 1, 1, 0, Lost, LostLine, true, R},
        {"device closes unasked during the run", {"start", "ok", "closed"}, S::Idle, 0, true, false, false, 1, 1, 0, Lost, LostLine, true, R},
        {"run ends by itself", {"start", "ok", "timed stop", "closed"}, S::Idle, 0, true, false, false, 1, 1, 1, None, Stopped, true, 0},
        {"window moved: both off until the close", {"start", "ok", "window moved"}, S::Closing, 0, false, false, false, 1, 1, 1, None, Stopped, false, 0},
        {"window moved, the device closes: still needs 初始化", {"start", "ok", "window moved", "closed"}, S::Idle, 0, false, false, false, 1, 1, 1, None, Stopped, true, 0},
        {"start while closing waits", {"start", "ok", "stop", "start"}, S::Closing, R, false, true, false, 1, 1, 1, None, Stopped, false, 0},
        {"start while closing: the close opens anew", {"start", "ok", "stop", "start", "closed"}, S::Opening, R, false, true, true, 2, 2, 1, None, Stopped, false, 0},
        {"start while closing, recording again", {"start", "ok", "stop", "start", "closed", "ok"}, S::Recording, R, false, true, true, 2, 2, 1, None, Stopped, false, 0},
        {"start while closing, the reopen fails", {"start", "ok", "stop", "start", "closed", "fail"}, S::Idle, 0, true, false, false, 2, 2, 1, OpenFailed, Failed, true, R},
        {"stop while opening: closed once open", {"start", "stop", "ok"}, S::Closing, 0, false, true, false, 1, 1, 1, None, Stopped, false, 0},
        {"stop while opening, the open fails", {"start", "stop", "fail"}, S::Idle, 0, true, false, false, 1, 1, 0, None, Stopped, true, 0},
        {"listen starts", {"listen+", "ok"}, S::Recording, L, true, false, false, 0, 1, 0, None, NoLine, false, 0},
        {"listen's open fails: the run is not involved", {"listen+", "fail"}, S::Idle, 0, true, false, false, 0, 1, 0, None, NoLine, false, L},
        {"run joins listen", {"listen+", "ok", "start"}, S::Recording, L | R, false, true, true, 1, 1, 0, None, NoLine, false, 0},
        {"run joins an opening listen", {"listen+", "start"}, S::Opening, L | R, false, true, true, 1, 1, 0, None, NoLine, false, 0},
        {"run leaves, measuring keeps it", {"measure+", "ok", "start", "stop"}, S::Recording, M, true, false, false, 1, 1, 0, None, Stopped, false, 0},
        {"measuring leaves, the run keeps it", {"start", "ok", "measure+", "measure-"}, S::Recording, R, false, true, true, 1, 1, 0, None, NoLine, false, 0},
        {"device lost under run and listen", {"listen+", "ok", "start", "lost"}, S::Idle, 0, true, false, false, 1, 1, 0, Lost, LostLine, true, L | R},
        {"last tuning holder leaves", {"listen+", "ok", "listen-", "closed"}, S::Idle, 0, true, false, false, 0, 1, 1, None, NoLine, false, 0},
        {"a late close after a loss", {"start", "ok", "lost", "closed"}, S::Idle, 0, true, false, false, 1, 1, 0, Lost, LostLine, true, R},
        // "试听" unticked: its close is on its way when the run starts, and maybe stops again.
        {"listen closing: a start waits for the close", {"listen+", "ok", "listen-", "start"}, S::Closing, R, false, true, false, 0, 1, 1, None, NoLine, false, 0},
        {"listen closing: the close opens anew for the run", {"listen+", "ok", "listen-", "start", "closed"}, S::Opening, R, false, true, true, 1, 2, 1, None, NoLine, false, 0},
        {"listen closing: the run records after the close", {"listen+", "ok", "listen-", "start", "closed", "ok"}, S::Recording, R, false, true, true, 1, 2, 1, None, NoLine, false, 0},
        {"listen closing: a stop before the close settles at once", {"listen+", "ok", "listen-", "start", "stop"}, S::Closing, 0, true, false, false, 0, 1, 1, None, NoLine, false, 0},
        {"listen closing: start, stop, then the close", {"listen+", "ok", "listen-", "start", "stop", "closed"}, S::Idle, 0, true, false, false, 0, 1, 1, None, NoLine, false, 0},
        {"listen closing: start, stop, start again before the close", {"listen+", "ok", "listen-", "start", "stop", "start"}, S::Closing, R, false, true, false, 0, 1, 1, None, NoLine, false, 0},
        {"listen closing: start, stop, close, the next start records", {"listen+", "ok", "listen-", "start", "stop", "closed", "start", "ok"}, S::Recording, R, false, true, true, 1, 2, 1, None, NoLine, false, 0},
        {"run's own close: start, stop, start, stop before the close", {"start", "ok", "stop", "start", "stop"}, S::Closing, 0, true, false, false, 1, 1, 1, None, Stopped, false, 0},
        {"run's own close: ... then the close", {"start", "ok", "stop", "start", "stop", "closed"}, S::Idle, 0, true, false, false, 1, 1, 1, None, Stopped, true, 0},
        // A step of the engine fails while it records: the holders are told at once, as for a
        // lost device, and the device is closed with nobody holding it.
        {"engine fails during the run", {"start", "ok", "failed"}, S::Closing, 0, true, false, false, 1, 1, 1, Lost, LostLine, true, R},
        {"engine fails, then its close", {"start", "ok", "failed", "closed"}, S::Idle, 0, true, false, false, 1, 1, 1, Lost, LostLine, true, R},
        {"engine fails, a new start waits for its close", {"start", "ok", "failed", "start"}, S::Closing, R, false, true, false, 1, 1, 1, Lost, LostLine, true, R},
        {"engine fails, the new start records after the close", {"start", "ok", "failed", "start", "closed", "ok"}, S::Recording, R, false, true, true, 2, 2, 1, Lost, LostLine, true, R},
        {"engine fails under listen: the run is not involved", {"listen+", "ok", "failed"}, S::Closing, 0, true, false, false, 0, 1, 1, None, NoLine, false, L},
        {"engine fails under run and listen", {"listen+", "ok", "start", "failed"}, S::Closing, 0, true, false, false, 1, 1, 1, Lost, LostLine, true, L | R},
        {"engine fails while closing: the close goes on", {"start", "ok", "stop", "failed", "closed"}, S::Idle, 0, true, false, false, 1, 1, 1, None, Stopped, true, 0},
        {"a warning changes nothing", {"start", "ok", "warn"}, S::Recording, R, false, true, true, 1, 1, 0, None, NoLine, false, 0},
        {"a warning while closing changes nothing", {"start", "ok", "stop", "warn"}, S::Closing, 0, false, true, false, 1, 1, 1, None, Stopped, false, 0},
        {"start again after a loss", {"start", "ok", "lost", "start", "ok"}, S::Recording, R, false, true, true, 2, 2, 0, Lost, LostLine, true, R},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FishingSettings s2;
        FakePanel p{s2};
        FakeEngine e;
        Watcher w;
        RecordingOwner o{e, w};
        RunControl r{p, s2, o};
        e.calls = &p.calls;
        e.owner = &o;
        e.mode = FakeEngine::Mode::AnswersLater;
        w.rc = &r;
        r.OnInitialize();
        size_t expectedWarnings = 0;
        for (const std::string step : row.steps) {
            if (step == "start") r.OnStart();
            else if (step == "stop") r.OnStop();
            else if (step == "timed stop") r.OnWorkerEnded(r.CurrentRunId(), CycleEnd::TimedStop);
            else if (step == "window moved") r.OnWorkerEnded(r.CurrentRunId(), CycleEnd::CaptureAbort);
            else if (step == "listen+") o.Acquire(kHolderListen);
            else if (step == "listen-") o.Release(kHolderListen);
            else if (step == "measure+") o.Acquire(kHolderMeasure);
            else if (step == "measure-") o.Release(kHolderMeasure);
            else if (step == "ok") o.OnEvent(RecordingEvent::Opened);
            else if (step == "fail") o.OnEvent(RecordingEvent::OpenFailed, "WASAPI:8889000f:IAudioClient::Initialize() failed");
            else if (step == "fail at once") e.mode = FakeEngine::Mode::FailsAtOnce;
            else if (step == "data") EXPECT_TRUE(o.DeliversLevels());
            else if (step == "closed") o.OnEvent(RecordingEvent::Closed);
            else if (step == "lost") o.OnEvent(RecordingEvent::Lost, "IAudioCaptureClient::GetBuffer() failed");
            else if (step == "failed") {
                // A failure outside a recording (its close, a late word) ends nothing more.
                if (o.State() != S::Recording) ++expectedWarnings;
                o.OnEvent(RecordingEvent::Failed, "WAVEIN:b:text11 waveInAddBuffer() failed");
            } else if (step == "warn") {
                ++expectedWarnings;
                o.OnEvent(RecordingEvent::Warning, "WAVEIN:b:text11 waveInReset() failed");
            }
            else FAIL() << step;
        }
        EXPECT_EQ(row.state, o.State());
        EXPECT_EQ(row.holders, o.Holders());
        EXPECT_EQ(std::make_pair(row.start, row.stop), std::make_pair(p.Start(), p.Stop()));
        EXPECT_EQ(row.worker, r.WorkerRecorded());
        EXPECT_EQ(row.workersStarted, static_cast<int>(p.runIds.size()));
        EXPECT_EQ(row.opens, static_cast<int>(std::count(p.calls.begin(), p.calls.end(), "open")));
        EXPECT_EQ(row.closes, static_cast<int>(std::count(p.calls.begin(), p.calls.end(), "close")));
        EXPECT_EQ(row.minusOne, p.texts[IDC_LEFT_LEVEL] == L"-1" && p.texts[IDC_RIGHT_LEVEL] == L"-1");
        const Line line = p.lines.empty() ? NoLine
                          : p.lines.back() == CastResult::DeviceFailed ? Failed
                          : p.lines.back() == CastResult::DeviceLost   ? LostLine
                          : p.lines.back() == CastResult::Stopped      ? Stopped
                                                                       : NoLine;
        EXPECT_EQ(row.line, line);
        // Words that end nothing are said once, as a warning.
        EXPECT_EQ(expectedWarnings, w.warnings.size());
        unsigned dropped = 0;
        for (const RecordingEnding& end : w.endings) dropped = end.dropped ? end.dropped : dropped;
        EXPECT_EQ(row.dropped, dropped);
        // The one message of a failure that ended a run: after the run ended, naming the device,
        // saying the run stopped and what to do, the engine's words after it.
        if (row.msg == None) {
            EXPECT_TRUE(p.messages.empty()) << (p.messages.empty() ? "" : "a message");
            continue;
        }
        ASSERT_EQ(1u, p.messages.size());
        const std::wstring& m = p.messages[0];
        const int head = row.msg == Lost ? TXT_RECORDING_LOST_END : TXT_RECORDING_OPEN_FAILED_END;
        EXPECT_NE(std::wstring::npos, m.find(std::wstring(L"录音设备: Monitor of lossy") + PanelTextIn(head, Language::Chinese)));
        EXPECT_NE(std::wstring::npos, m.find(PanelTextIn(TXT_RECORDING_RUN_STOPPED, Language::Chinese)));
        EXPECT_NE(std::wstring::npos, m.find(L"Audio Device"));
        if (!w.endings.back().detail.empty()) {
            const std::string& words = w.endings.back().detail;
            EXPECT_NE(std::wstring::npos, m.find(L"\r\n\r\n" + std::wstring(words.begin(), words.end())))
                << "the engine's words follow";
        }
        // The run had ended (its worker told to stop, its summary shown) when the message was asked for.
        const auto at = std::find(p.calls.begin(), p.calls.end(), "message");
        ASSERT_NE(p.calls.begin(), at);
        EXPECT_EQ("stop worker", *(at - 1));
        EXPECT_FALSE(p.summaries.empty()) << "the run's summary is in the status line";
    }
}

// The failure message in the panel's language: English on an English panel, the engine's words
// after the panel's.
TEST(RecordingFailureMessage, SpeaksThePanelsLanguage) {
    const std::wstring en = RecordingFailureMessage(RecordingEnd::OpenFailed, L"Mic (USB)", true,
                                                    "WASAPI:8889000f:IAudioClient::Initialize() failed", Language::English);
    EXPECT_EQ(L"The recording device \"Mic (USB)\" could not be opened. Fishing has stopped.\r\nPlease pick another "
              L"entry in \"Audio Device\", then start again.\r\n\r\nWASAPI:8889000f:IAudioClient::Initialize() failed",
              en);
    const std::wstring zh = RecordingFailureMessage(RecordingEnd::DeviceLost, L"耳机", false, "", Language::Chinese);
    EXPECT_EQ(L"录音设备“耳机”已断开或不再工作。\r\n请在“Audio Device”中选择另一个录音设备，然后重新开始。", zh);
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

    Closed();
    rc.OnStart();
    ++run->m_iSuccessCount;                     // the old run's worker, very late
    rc.OnWorkerEnded(id, CycleEnd::Stopped);
    EXPECT_EQ(L"0", panel.texts[IDC_SUCCESS_COUNT]);
    EXPECT_EQ(2u, panel.summaries.size());
}

// "开始钓鱼" whose worker thread cannot be made: the run says so once and leaves the buttons as
// they were before it, lets go of the recording, and the next start (with a thread) fishes.
TEST(RunControlWorkerRefused, SaysSoAndLeavesTheButtonsAsTheyWere) {
    struct Row {
        const char* name;
        std::vector<const char*> before;  // what the recording does before "开始钓鱼"
        bool closeAfter;                  // a close is on its way after the start
    };
    const std::vector<Row> rows = {
        {"nothing recording", {}, true},
        {"listen records: the run would join it", {"listen+", "ok"}, false},
        {"listen closing: the run would wait for the close", {"listen+", "ok", "listen-"}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FishingSettings s;
        FakePanel p{s};
        FakeEngine e;
        Watcher w;
        RecordingOwner o{e, w};
        RunControl r{p, s, o};
        e.calls = &p.calls;
        e.owner = &o;
        e.mode = FakeEngine::Mode::AnswersLater;
        w.rc = &r;
        r.OnInitialize();
        for (const std::string step : row.before) {
            if (step == "listen+") o.Acquire(kHolderListen);
            else if (step == "listen-") o.Release(kHolderListen);
            else if (step == "ok") o.OnEvent(RecordingEvent::Opened);
        }
        p.workerStarts = false;
        r.OnStart();
        if (o.State() == RecordingState::Closing) o.OnEvent(RecordingEvent::Closed);
        if (o.State() == RecordingState::Opening) o.OnEvent(RecordingEvent::Opened);
        if (o.State() == RecordingState::Closing && row.closeAfter) o.OnEvent(RecordingEvent::Closed);
        EXPECT_FALSE(r.Running());
        EXPECT_FALSE(o.Holds(kHolderRun));
        EXPECT_EQ(std::make_pair(true, false), std::make_pair(p.Start(), p.Stop()));
        ASSERT_EQ(1u, p.messages.size());
        EXPECT_EQ(PanelTextIn(TXT_WORKER_NOT_STARTED, Language::Chinese), p.messages[0]);

        p.workerStarts = true;
        r.OnStart();
        if (o.State() == RecordingState::Closing) o.OnEvent(RecordingEvent::Closed);
        if (o.State() == RecordingState::Opening) o.OnEvent(RecordingEvent::Opened);
        EXPECT_TRUE(r.WorkerRecorded());
        EXPECT_EQ(RecordingState::Recording, o.State());
        EXPECT_EQ(std::make_pair(false, true), std::make_pair(p.Start(), p.Stop()));
        EXPECT_EQ(1u, p.messages.size());
    }
}
