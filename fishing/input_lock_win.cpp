#include "fishing/input_lock_win.h"

namespace {

uint32_t MsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, freq;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    return static_cast<uint32_t>((now.QuadPart - start.QuadPart) * 1000 / freq.QuadPart);
}

}  // namespace

CNamedInputLock::CNamedInputLock(HANDLE stopEvent, const wchar_t* name)
    : mutex_(CreateMutexW(nullptr, FALSE, name)), stop_(stopEvent) {}

CNamedInputLock::~CNamedInputLock() {
    while (held_ > 0) Release();
    if (mutex_) CloseHandle(mutex_);
}

LockWait CNamedInputLock::Take(uint32_t timeoutMs) {
    // Without the mutex (the system refused it) the gesture goes ahead alone.
    if (!mutex_) return LockWait{LockTake::Unusable, 0};
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    const HANDLE handles[2] = {mutex_, stop_};
    // The mutex comes first: when both are signalled the lock is taken, and the caller, which
    // checks the stop right after, gives it back at once.
    const DWORD r = WaitForMultipleObjects(stop_ ? 2 : 1, handles, FALSE, timeoutMs);
    LockWait w;
    w.waitedMs = MsSince(start);
    if (r == WAIT_OBJECT_0) w.how = LockTake::Taken;
    else if (r == WAIT_ABANDONED_0) w.how = LockTake::TakenOver;
    else if (r == WAIT_OBJECT_0 + 1) w.how = LockTake::Stopped;
    else if (r == WAIT_TIMEOUT) w.how = LockTake::TimedOut;
    else w.how = LockTake::Unusable;
    if (LockHeld(w.how)) ++held_;
    return w;
}

void CNamedInputLock::Release() {
    if (held_ <= 0) return;
    --held_;
    ReleaseMutex(mutex_);
}

std::unique_ptr<IInputLock> MakeInputLock(HANDLE stopEvent) {
    wchar_t v[8] = L"";
    const DWORD n = GetEnvironmentVariableW(kNoInputLockVariable, v, 8);
    if (n == 1 && v[0] == L'1') return std::make_unique<FreeInputLock>();
    return std::make_unique<CNamedInputLock>(stopEvent);
}
