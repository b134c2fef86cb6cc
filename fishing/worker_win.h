#pragma once
// The Win32 thread shell of the fishing worker. One WorkerThread per run: its own thread and
// its own manual-reset stop event. Stopping only signals the event and never waits; the
// thread notices at its next pause or before its next outward action and returns by itself
// (no TerminateThread, so no heap lock or modifier key can be left held). The thread keeps
// the event alive through shared ownership until it has returned, so the user-interface side
// may drop its WorkerThread at once.
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "fishing/cycle.h"

// The stop side a host uses: its interruptible Sleep and its stop query.
// The stop is kept twice: a flag that the worker reads at every step (a plain memory read, where
// waiting on the event with no time-out is a round trip to the system under Wine, several times
// per pass), and the event that long pauses wait on so they end at once.
class StopToken {
public:
    // Pauses up to this long are slept out on the spot and the flag is read afterwards: the
    // pass pause of the fishing cycle is one, and sleeping it without a wait object costs no
    // kernel (or wineserver) work. A stop then takes effect at most this much later.
    static constexpr uint32_t kPlainSleepMaxMs = 5;

    // `flag` may be null (the event alone then tells); so may `reason`.
    StopToken(HANDLE event, const std::atomic<bool>* flag = nullptr, const std::atomic<int>* reason = nullptr)
        : event_(event), flag_(flag), reason_(reason) {}
    // Waits up to ms: true when the time passed, false when stopped.
    bool Sleep(uint32_t ms) const {
        if (flag_ && ms <= kPlainSleepMaxMs) {
            if (Requested()) return false;
            ::Sleep(ms);
            return !Requested();
        }
        return WaitForSingleObject(event_, ms) == WAIT_TIMEOUT;
    }
    bool Requested() const {
        if (flag_) return flag_->load(std::memory_order_acquire);
        return WaitForSingleObject(event_, 0) != WAIT_TIMEOUT;
    }
    // The manual-reset event itself, for waits that must also end at a stop (the input sink's
    // 1 ms steps); owned by the worker thread, valid while the thread runs.
    HANDLE Event() const { return event_; }
    // Why the run was stopped, as the result its record's last line gets (a CastResult value);
    // 0 (a catch, never a stop's reason) when the stop gave none.
    int Reason() const { return reason_ ? reason_->load(std::memory_order_acquire) : 0; }

private:
    HANDLE event_;
    const std::atomic<bool>* flag_;
    const std::atomic<int>* reason_;
};

class WorkerThread {
public:
    using Body = std::function<void(const StopToken&)>;

    WorkerThread() = default;
    WorkerThread(WorkerThread&& o) noexcept;
    WorkerThread& operator=(WorkerThread&& o) noexcept;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    // Requests the stop and closes the thread handle; never waits.
    ~WorkerThread();

    // Starts `body` on a new thread (default stack, running at once). Empty on failure.
    static WorkerThread Start(Body body);

    // Signals this run's stop event. Never waits; safe to call repeatedly. `reason` (a CastResult
    // value, 0 for none) is what the run's last record line says; the first reason given stays.
    void RequestStop(int reason = 0);
    explicit operator bool() const { return thread_ != nullptr; }
    DWORD ThreadId() const { return threadId_; }
    // True once the thread has returned (no wait).
    bool Ended() const { return !thread_ || WaitForSingleObject(thread_, 0) == WAIT_OBJECT_0; }
    // Only for tests: waits for the thread's end.
    bool WaitForExitForTesting(DWORD ms) const;
    // Only for the panel's destruction, after RequestStop and with the panel's window gone: the
    // worker reads the panel's settings, so the panel must not go away under it. Waits up to ms
    // (INFINITE: until it ends) for the thread's end while still handling messages sent to this
    // thread's windows, so a worker blocked in a synchronous panel update finishes it, sees the
    // stop and returns. True when it ended.
    bool WaitForExitPumping(DWORD ms) const;

private:
    struct Shared;
    static DWORD WINAPI ThreadProc(LPVOID param);
    void Release();

    std::shared_ptr<Shared> shared_;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
};

// The worker's one end message: wParam the run id, lParam the CycleEnd. Sent by the cycle while
// it ends the run (FinishRun, a capture abort: the audio stop and the buttons happen on the
// user-interface thread while the worker waits) and posted when the thread has returned (every
// ending). The panel hands both to RunControl::OnWorkerEnded, which ends only the recorded run,
// so the second, or a late message of an old run, never touches a successor.
constexpr UINT WM_FISHING_RUN_ENDED = WM_APP + 0x46;
inline void PostRunEnded(HWND panel, uint32_t runId, CycleEnd how) {
    PostMessageW(panel, WM_FISHING_RUN_ENDED, static_cast<WPARAM>(runId),
                 static_cast<LPARAM>(how));
}

// Posted to the panel when a run ended by a failure of its worker (an exception out of the
// host or the cycle): wParam the run id, lParam a new std::wstring saying what failed, which the
// receiver deletes. The panel ends that run as a capture abort and shows the text.
constexpr UINT WM_FISHING_RUN_FAILED = WM_APP + 0x4A;
void PostRunFailed(HWND panel, uint32_t runId, const std::string& what);

// Convenience for the panel: a thread that builds the run's host from the stop token, runs the
// fishing cycle on `run` and hands the way it ended to `ended` (still on the worker thread;
// typically a PostMessage to the panel with the run id). When building the host or the cycle
// throws (or no host is made), `failed` gets what failed instead and `ended` is not called.
// `settings` must outlive the thread.
WorkerThread StartFishingWorker(
    std::function<std::unique_ptr<ICycleHost>(const StopToken&)> makeHost,
    const FishingSettings& settings, std::shared_ptr<FishingRunState> run,
    std::function<void(CycleEnd)> ended,
    std::function<void(const std::string& what)> failed = nullptr);
