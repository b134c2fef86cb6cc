#pragma once
// The desktop's input lock (fishing/input_lock.h) as a named mutex that every Fenwater of the
// session opens under one name.
//
// "Local\" and not "Global\": input goes to the desktop of the session it is made in, so only
// the panels of one session can put a click into each other's game windows. A lock shared with
// other sessions (another user logged on, a remote desktop) would make them wait for nothing,
// and a global name may need a privilege an ordinary user has not got.
//
// A mutex belongs to the thread that took it: a panel that ends (or is killed) while holding it
// leaves it abandoned, and the next Take gets it with LockTake::TakenOver, so a dead panel
// never blocks the others.
#include <windows.h>

#include <memory>

#include "fishing/input_lock.h"

constexpr wchar_t kInputLockName[] = L"Local\\Fenwater.Input";
// Test-only: "1" in this environment variable makes a run use no shared lock at all, to show
// what two panels do to each other without it (the benchmark's demonstration). Never for play.
constexpr wchar_t kNoInputLockVariable[] = L"FW_TEST_NO_INPUT_LOCK";

class CNamedInputLock final : public IInputLock {
public:
    // stopEvent: the run's manual-reset stop event; once set, a wait ends at once (may be null).
    explicit CNamedInputLock(HANDLE stopEvent, const wchar_t* name = kInputLockName);
    // Gives back what this object still holds (only on the thread that took it).
    ~CNamedInputLock() override;
    CNamedInputLock(const CNamedInputLock&) = delete;
    CNamedInputLock& operator=(const CNamedInputLock&) = delete;

    LockWait Take(uint32_t timeoutMs) override;
    void Release() override;

private:
    HANDLE mutex_;
    HANDLE stop_;
    int held_ = 0;
};

// The lock of one run: the shared one, or a free one under the test-only switch.
std::unique_ptr<IInputLock> MakeInputLock(HANDLE stopEvent);
