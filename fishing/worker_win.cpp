#include "fishing/worker_win.h"

#include <exception>
#include <string>
#include <utility>

// Owned jointly by the WorkerThread on the user-interface side and by the running thread.
struct WorkerThread::Shared {
    HANDLE stopEvent = nullptr;
    std::atomic<bool> stopFlag{false};  // set before the event, read by the worker's steps
    std::atomic<int> stopReason{0};     // set before the flag
    Body body;
    ~Shared() {
        if (stopEvent) CloseHandle(stopEvent);
    }
};

WorkerThread::WorkerThread(WorkerThread&& o) noexcept
    : shared_(std::move(o.shared_)), thread_(std::exchange(o.thread_, nullptr)),
      threadId_(std::exchange(o.threadId_, 0)) {}

WorkerThread& WorkerThread::operator=(WorkerThread&& o) noexcept {
    if (this != &o) {
        Release();
        shared_ = std::move(o.shared_);
        thread_ = std::exchange(o.thread_, nullptr);
        threadId_ = std::exchange(o.threadId_, 0);
    }
    return *this;
}

WorkerThread::~WorkerThread() { Release(); }

void WorkerThread::Release() {
    RequestStop();
    if (thread_) CloseHandle(thread_);  // the thread runs on and ends by itself
    thread_ = nullptr;
    threadId_ = 0;
    shared_.reset();
}

void WorkerThread::RequestStop(int reason) {
    if (!shared_) return;
    int none = 0;
    if (reason != 0 && !shared_->stopFlag.load(std::memory_order_acquire))
        shared_->stopReason.compare_exchange_strong(none, reason, std::memory_order_acq_rel);
    shared_->stopFlag.store(true, std::memory_order_release);
    if (shared_->stopEvent) SetEvent(shared_->stopEvent);
}

bool WorkerThread::WaitForExitForTesting(DWORD ms) const {
    return !thread_ || WaitForSingleObject(thread_, ms) == WAIT_OBJECT_0;
}

bool WorkerThread::WaitForExitPumping(DWORD ms) const {
    if (!thread_) return true;
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        // Peeking delivers the messages other threads sent to this thread's windows. Peek
        // before every wait: a wait wakes only for messages that arrived since the queue was
        // last looked at, so one already pending (seen by an earlier peek or queue-status
        // query) would otherwise hold the worker until the time-out.
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        const DWORD spent = GetTickCount() - start;
        const DWORD left = ms == INFINITE ? INFINITE : spent >= ms ? 0 : ms - spent;
        const DWORD r = MsgWaitForMultipleObjects(1, &thread_, FALSE, left, QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0) return true;
        if (r != WAIT_OBJECT_0 + 1) return false;  // time-out or failure
    }
}

DWORD WINAPI WorkerThread::ThreadProc(LPVOID param) {
    // Take over the reference the creator made for this thread.
    std::unique_ptr<std::shared_ptr<Shared>> holder(static_cast<std::shared_ptr<Shared>*>(param));
    std::shared_ptr<Shared> shared = std::move(*holder);
    holder.reset();
    const StopToken token(shared->stopEvent, &shared->stopFlag, &shared->stopReason);
    try {
        shared->body(token);
    } catch (...) {
        // An exception must not cross the thread boundary; the run simply ends.
    }
    return 0;
}

WorkerThread WorkerThread::Start(Body body) {
    WorkerThread w;
    auto shared = std::make_shared<Shared>();
    shared->stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // manual reset, clear
    if (!shared->stopEvent) return w;
    shared->body = std::move(body);
    auto* param = new std::shared_ptr<Shared>(shared);
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, &ThreadProc, param, 0, &id);
    if (!h) {
        delete param;
        return w;
    }
    w.shared_ = std::move(shared);
    w.thread_ = h;
    w.threadId_ = id;
    return w;
}

void PostRunFailed(HWND panel, uint32_t runId, const std::string& what) {
    // The text is UTF-8 (or plain ASCII, as the runtime's and OpenCV's are).
    std::wstring text;
    const int n = MultiByteToWideChar(CP_UTF8, 0, what.data(), static_cast<int>(what.size()), nullptr, 0);
    if (n > 0) {
        text.resize(static_cast<std::size_t>(n));
        MultiByteToWideChar(CP_UTF8, 0, what.data(), static_cast<int>(what.size()), text.data(), n);
    } else {
        text.assign(what.begin(), what.end());
    }
    auto* owned = new std::wstring(std::move(text));
    if (!PostMessageW(panel, WM_FISHING_RUN_FAILED, static_cast<WPARAM>(runId), reinterpret_cast<LPARAM>(owned)))
        delete owned;  // no panel any more: nobody will take it
}

WorkerThread StartFishingWorker(
    std::function<std::unique_ptr<ICycleHost>(const StopToken&)> makeHost,
    const FishingSettings& settings, std::shared_ptr<FishingRunState> run,
    std::function<void(CycleEnd)> ended, std::function<void(const std::string&)> failed) {
    return WorkerThread::Start([makeHost = std::move(makeHost), &settings, run = std::move(run),
                                ended = std::move(ended), failed = std::move(failed)](const StopToken& token) {
        // A failure must not end the thread silently: the panel would go on showing a live run
        // (start disabled, stop enabled, recording) while nothing happens.
        std::string what;
        CycleEnd how = CycleEnd::Stopped;
        try {
            std::unique_ptr<ICycleHost> host = makeHost(token);
            if (host)
                how = FishingCycle(*host, settings, *run).Run();
            else
                what = "the run could not be prepared";
        } catch (const std::exception& e) {
            what = e.what();
            if (what.empty()) what = "exception";
        } catch (...) {
            what = "unknown exception";
        }
        if (!what.empty()) {
            if (failed) failed(what);
        } else if (ended) {
            ended(how);
        }
    });
}
