#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fishing/worker_win.h"

namespace {

// True while any of these threads still exists in the system's thread list.
bool AnyThreadAlive(const std::vector<DWORD>& ids) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return true;
    THREADENTRY32 te{};
    te.dwSize = sizeof te;
    bool alive = false;
    for (BOOL ok = Thread32First(snap, &te); ok && !alive; ok = Thread32Next(snap, &te))
        alive = te.th32OwnerProcessID == GetCurrentProcessId() &&
                std::find(ids.begin(), ids.end(), te.th32ThreadID) != ids.end();
    CloseHandle(snap);
    return alive;
}

DWORD HandlesOfThisProcess() {
    DWORD n = 0;
    GetProcessHandleCount(GetCurrentProcess(), &n);
    return n;
}

// Polls `done` until it holds or `ms` of real time have passed; the bound only limits how long a
// broken build hangs, it never decides a verdict on a working one.
template <class F>
bool WaitUntil(F done, DWORD ms = 20000) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms) return done();
        ::Sleep(5);
    }
    return true;
}

// Where a run of the storm is stopped. The host signals `arrived` when the run reaches that
// point, so the test knows the point was reached instead of hoping a random delay was long
// enough. With `hold` the worker then waits right there (inside the pause, or between the
// modifier going down and up) until the stop arrives; without it the worker goes on and the
// stop lands wherever the worker has got to by then.
struct StopPoint {
    const char* at;  // "cast", "bait10", "bait5", "move", "loot", "wait", "text"
    bool hold;
};

// What one run did, kept beyond the worker's life for the test to inspect.
struct RunLog {
    std::atomic<int> actions{0};
    std::atomic<int> actionsAfterStop{0};   // outward actions begun after the stop was signalled
    std::atomic<int> modifierDown{0};
    std::atomic<int> loots{0};
    std::atomic<int> baitPauses{0};
    std::atomic<bool> ended{false};
    std::string lastAction;                  // written by the worker only, read after it ended
};

// A host on a virtual clock: every pause really waits on the stop event (0 ms for the 5 ms pass
// pause, 1 ms for the others) while the virtual clock advances by the full pause (a pass by
// 250 ms, so the search begins after a dozen passes), and 200 runs reach the bait pauses, the
// search and the loot with few calls into the system: on a loaded machine each such call may
// wait for the scheduler.
class VirtualHost : public ICycleHost {
public:
    VirtualHost(const StopToken& token, std::shared_ptr<RunLog> log, StopPoint point, HANDLE arrived)
        : token_(token), log_(std::move(log)), point_(point), arrived_(arrived) {}

    uint32_t TickCount() override { return now_; }
    bool Sleep(uint32_t ms) override {
        if (ms == 6000 || ms == 3000) ++log_->baitPauses;  // bait confirmation, 5-minute bait
        const char* what = ms == 6000 ? "bait10" : ms == 3000 ? "bait5" : ms == 500 ? "wait" : "";
        if (*what && !Checkpoint(what)) return false;
        if (!token_.Sleep(ms > 5 ? 1 : 0)) return false;
        now_ += ms == 5 ? 250 : ms;
        return true;
    }
    bool StopRequested() override { return token_.Requested(); }
    bool Capture(int) override {
        if (throwAtCapture) throw std::runtime_error("capture: out of memory");
        return true;
    }
    bool throwAtCapture = false;
    std::array<double, 4> CompareWithReference() override { return {0, 0, 0, 0}; }
    void ScanBeforeCast() override {}
    void ResetBobber() override {}
    bool FindBobber() override { return true; }
    CycleRect BobberBox() override { return {10, 10, 30, 30}; }
    bool CheckBite(bool) override { return true; }
    CycleRect GameRect() override { return {0, 0, 460, 373}; }
    void SendGameKey(int vk) override {
        Act("key");
        if (vk == '1') Checkpoint("cast");
    }
    void ActivateGameWindow() override { Act("activate"); }
    CyclePoint GetCursorPos() override { return cursor_; }
    void MoveCursorTo(CyclePoint, CyclePoint to, bool) override {
        cursor_ = to;  // the loot clicks only with the cursor on the bobber
        Act("move");
        Checkpoint("move");
    }
    void LeftClick() override { Act("click"); }
    void PressLootKey(int, int) override {
        Act("loot");
        ++log_->modifierDown;  // the real one: modifier down, button down/up, modifier up
        Checkpoint("loot");    // a stop here must still let the modifier come up
        ++log_->loots;
        --log_->modifierDown;
    }
    uintptr_t GetForegroundWindow() override { return 1; }
    uintptr_t GameWindow() override { return 2; }
    void GiveForegroundTo(uintptr_t) override { Act("foreground"); }
    void SetCursorPos(CyclePoint p) override {
        cursor_ = p;
        Act("cursor");
    }
    std::wstring GetControlText(int id) override { return texts_[id]; }
    void SetControlText(int id, const std::wstring& t) override {
        texts_[id] = t;
        Act("text");
        Checkpoint("text");
    }
    void PostCloseToGame() override { Act("close"); }
    void PlayEndSound() override { Act("sound"); }
    void ShowScreenChangeMessage() override { Act("message"); }
    int ShutdownComputer() override { Act("shutdown"); return 0; }
    void FinishRun() override { Act("finish"); }
    void CaptureAbort() override { Act("abort"); }

private:
    void Act(const char* what) {
        if (token_.Requested()) ++log_->actionsAfterStop;
        ++log_->actions;
        log_->lastAction = what;
    }
    // Signals the first arrival at the run's stop point; with hold, waits there for the stop.
    // False when the stop has come.
    bool Checkpoint(const char* what) {
        if (signalled_ || std::string(what) != point_.at) return !token_.Requested();
        signalled_ = true;
        SetEvent(arrived_);
        return point_.hold ? !token_.Sleep(60000) : !token_.Requested();
    }
    StopToken token_;
    std::shared_ptr<RunLog> log_;
    StopPoint point_;
    HANDLE arrived_;
    bool signalled_ = false;
    uint32_t now_ = 0;
    CyclePoint cursor_{1, 1};  // the worker's own: only the worker moves and reads it
    std::map<int, std::wstring> texts_;
};

}  // namespace

// Start and stop 200 runs in quick succession. Each run is stopped only once it has reached its
// chosen point (a cast, a bait pause, a cursor move, a loot, the wait after a loot, a panel
// text), half of them while the worker waits right there and half while it goes on, so every
// path is reached by construction and not by the luck of a timer. No thread or handle may be
// left and no modifier held. The worker checks the stop before every outward action, so at
// most the one action already past that check when the stop arrives can still begin (a window
// of a few instructions; closing it would need a lock the user-interface thread waits on,
// which deadlocks against the worker's synchronous panel updates). The figure printed says how
// often that happened; after the worker has seen the stop nothing follows (the native tests
// check that exactly).
TEST(WorkerThread, StartStop200Times) {
    const DWORD handlesBefore = HandlesOfThisProcess();
    const StopPoint points[] = {{"cast", false},  {"loot", true},  {"bait10", true},
                                {"move", false},  {"bait5", true}, {"wait", true},
                                {"text", false},  {"loot", false}, {"cast", true},
                                {"bait10", false}, {"move", true}, {"wait", false}};
    FishingSettings settings;
    settings.m_iKeepTime = 20000;
    settings.m_iWaitTime = 500;
    settings.m_bAutoBait = 1;  // the first cast of every run comes after both bait steps
    std::vector<std::shared_ptr<RunLog>> logs;
    std::vector<WorkerThread> finished;
    std::vector<DWORD> threadIds;
    std::map<std::string, int> stoppedAfter;
    HANDLE arrived = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(nullptr, arrived);
    for (int i = 0; i < 200; ++i) {
        const StopPoint point = points[i % (sizeof points / sizeof points[0])];
        ResetEvent(arrived);
        auto log = std::make_shared<RunLog>();
        logs.push_back(log);
        auto run = std::make_shared<FishingRunState>(0);
        WorkerThread w = StartFishingWorker(
            [log, point, arrived](const StopToken& t) {
                return std::make_unique<VirtualHost>(t, log, point, arrived);
            },
            settings, run, [log](CycleEnd) { log->ended = true; });
        ASSERT_TRUE(w);
        threadIds.push_back(w.ThreadId());
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(arrived, 20000))
            << "run " << i << " never reached " << point.at;
        w.RequestStop();
        finished.push_back(std::move(w));  // keeps the handle only so the test can wait below
    }
    int loots = 0, bait = 0, inFlight = 0;
    for (size_t i = 0; i < finished.size(); ++i) {
        ASSERT_TRUE(finished[i].WaitForExitForTesting(20000)) << i;
        EXPECT_TRUE(logs[i]->ended);
        EXPECT_LE(logs[i]->actionsAfterStop, 1) << i;
        inFlight += logs[i]->actionsAfterStop;
        EXPECT_EQ(0, logs[i]->modifierDown);
        loots += logs[i]->loots;
        bait += logs[i]->baitPauses;
        ++stoppedAfter[logs[i]->lastAction];
    }
    finished.clear();
    CloseHandle(arrived);
    std::printf("[ figures  ] 200 runs: %d loots, %d long bait pauses reached, %d actions already"
                " in flight at the stop; last action before the stop:", loots, bait, inFlight);
    for (const auto& [k, v] : stoppedAfter) std::printf(" %s=%d", k.c_str(), v);
    std::printf("\n");
    EXPECT_GT(loots, 0);
    EXPECT_GT(bait, 0);
    // A thread's handle is signalled a moment before the system forgets the thread: wait for
    // the condition itself, however long a loaded machine takes.
    EXPECT_TRUE(WaitUntil([&] { return !AnyThreadAlive(threadIds); })) << "a worker thread is left";
    EXPECT_TRUE(WaitUntil([&] { return HandlesOfThisProcess() == handlesBefore; }))
        << HandlesOfThisProcess() << " handles, " << handlesBefore << " before";
}

// A worker that fails by an exception (here its first capture) or cannot build its host does not
// end silently: the failure callback says what failed, and the ordinary ending is not reported.
TEST(WorkerThread, FailureIsReportedInsteadOfAnEnding) {
    FishingSettings settings;
    struct Outcome {
        std::atomic<int> ended{0}, failed{0};
        std::string what;  // written by the worker before `failed`, read after the thread ended
    };
    for (const bool noHost : {false, true}) {
        SCOPED_TRACE(noHost);
        auto log = std::make_shared<RunLog>();
        auto out = std::make_shared<Outcome>();
        WorkerThread w = StartFishingWorker(
            [log, noHost](const StopToken& t) -> std::unique_ptr<ICycleHost> {
                if (noHost) return nullptr;
                auto host = std::make_unique<VirtualHost>(t, log, StopPoint{"nowhere", false}, nullptr);
                host->throwAtCapture = true;
                return host;
            },
            settings, std::make_shared<FishingRunState>(0), [out](CycleEnd) { ++out->ended; },
            [out](const std::string& what) {
                out->what = what;
                ++out->failed;
            });
        ASSERT_TRUE(w);
        ASSERT_TRUE(w.WaitForExitForTesting(10000));
        EXPECT_EQ(0, out->ended.load());
        EXPECT_EQ(1, out->failed.load());
        EXPECT_EQ(noHost ? "the run could not be prepared" : "capture: out of memory", out->what);
    }
}

// Dropping the WorkerThread at once (as the panel does) neither waits nor leaks: the thread
// keeps its own reference to the stop event and ends by itself.
TEST(WorkerThread, DroppedWithoutWaitingEndsByItself) {
    const DWORD handlesBefore = HandlesOfThisProcess();
    std::atomic<int> ended{0};
    std::vector<DWORD> threadIds;
    for (int i = 0; i < 50; ++i) {
        WorkerThread w = WorkerThread::Start([&ended](const StopToken& t) {
            while (t.Sleep(1000)) {
            }
            ++ended;
        });
        ASSERT_TRUE(w);
        threadIds.push_back(w.ThreadId());
    }  // each destroyed here: stop signalled, handle closed, no wait
    EXPECT_TRUE(WaitUntil([&] { return ended == 50; })) << ended.load();
    EXPECT_TRUE(WaitUntil([&] { return !AnyThreadAlive(threadIds); })) << "a thread is left";
    EXPECT_TRUE(WaitUntil([&] { return HandlesOfThisProcess() == handlesBefore; }))
        << HandlesOfThisProcess() << " handles, " << handlesBefore << " before";
}

// A stop event is per run: stopping one run leaves a newer one running.
TEST(WorkerThread, StopIsPerRun) {
    std::atomic<bool> secondStopped{false};
    std::atomic<int> secondPauses{0};
    WorkerThread a = WorkerThread::Start([](const StopToken& t) { while (t.Sleep(1000)) {} });
    WorkerThread b = WorkerThread::Start([&](const StopToken& t) {
        while (t.Sleep(5)) ++secondPauses;
        secondStopped = true;
    });
    a.RequestStop();
    ASSERT_TRUE(a.WaitForExitForTesting(20000));
    // Two whole pauses of the second run after the first one ended: its own event was not
    // signalled by the other run's stop, however long the machine took to get here.
    const int pausesAtStop = secondPauses;
    EXPECT_TRUE(WaitUntil([&] { return secondPauses >= pausesAtStop + 2 || secondStopped; }));
    EXPECT_FALSE(secondStopped);
    b.RequestStop();
    ASSERT_TRUE(b.WaitForExitForTesting(20000));
    EXPECT_TRUE(secondStopped);
}

// The worker's panel updates are synchronous messages to the user-interface thread. A stop
// never waits, so it cannot deadlock against them; and the one bounded wait at the panel's
// destruction keeps handling them, so a worker blocked in such an update still ends.
TEST(WorkerThread, StopWhileWorkerSendsToThePanel) {
    HWND panel = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, panel);
    std::atomic<int> sent{0};
    WorkerThread w = WorkerThread::Start([&](const StopToken& t) {
        while (!t.Requested()) {
            SendMessageW(panel, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"1s"));
            ++sent;
        }
    });
    ASSERT_TRUE(w);
    // Wait until the worker's update is pending in this thread's queue: it is now blocked in
    // SendMessage, since nobody pumps.
    ASSERT_TRUE(WaitUntil([] { return (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; }));
    EXPECT_EQ(0, sent.load());
    w.RequestStop();          // returns at once
    EXPECT_TRUE(w.WaitForExitPumping(20000));
    EXPECT_EQ(1, sent.load()); // the pending update was handled, then the stop was seen
    DestroyWindow(panel);
}
