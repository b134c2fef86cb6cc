#pragma once
// One game client's input at a time. Several panels may fish several clients on one desktop, and
// a cursor move of one panel followed by another panel's click lands the click in the wrong
// window. So every gesture that needs the game in front or the cursor in place (the cast key, a
// bait step, the loot with its modifier, the moves of the cursor) is made whole while holding a
// lock that every Fenwater of the desktop shares; the Win32 lock is a named mutex
// (fishing/input_lock_win.h). Portable, so the cycle and the tests can use a fake.
#include <cstdint>

enum class LockTake {
    Taken,      // the lock is ours
    TakenOver,  // ours too: its holder ended (a panel that died holding it) without releasing it
    TimedOut,   // another panel held it for the whole wait
    Stopped,    // the run was asked to stop while waiting; the wait ended at once
    Unusable,   // there is no lock to take (the system refused it); the gesture goes ahead alone
};

struct LockWait {
    LockTake how = LockTake::Taken;
    uint32_t waitedMs = 0;
};

inline bool LockHeld(LockTake t) { return t == LockTake::Taken || t == LockTake::TakenOver; }

class IInputLock {
public:
    virtual ~IInputLock() = default;
    // Waits up to timeoutMs for the lock; a stop of the run ends the wait at once. Every call
    // that returns a held lock (LockHeld) is matched by one Release on the same thread.
    virtual LockWait Take(uint32_t timeoutMs) = 0;
    virtual void Release() = 0;
};

// A lock that is always free: for a program that fishes alone, and the test-only switch that
// turns the shared lock off (FW_TEST_NO_INPUT_LOCK, see fishing/input_lock_win.h).
class FreeInputLock final : public IInputLock {
public:
    LockWait Take(uint32_t) override { return LockWait{LockTake::Taken, 0}; }
    void Release() override {}
};

// The lock held for one gesture: taken on construction, released when the object goes, on
// every path out of the gesture (an early return, an exception).
class HeldInput {
public:
    HeldInput(IInputLock& lock, uint32_t timeoutMs) : lock_(lock), wait_(lock.Take(timeoutMs)) {}
    ~HeldInput() { Release(); }
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

    // The gesture may be made: the lock is ours, or there is no lock to be had.
    bool MayAct() const { return released_ ? false : (LockHeld(wait_.how) || wait_.how == LockTake::Unusable); }
    const LockWait& Wait() const { return wait_; }
    // Gives the lock back before the object goes (at most once).
    void Release() {
        if (released_) return;
        released_ = true;
        if (LockHeld(wait_.how)) lock_.Release();
    }

private:
    IInputLock& lock_;
    LockWait wait_;
    bool released_ = false;
};

// How long a gesture waits for the lock. Held gestures are short (a key message, a cursor path
// and a click, the 100-ms pause before the loot click), so a wait this long means the holder is
// hung, not busy.
//  - The loot: a bite lasts about two seconds, and the fish waits no longer than that; after it the
//    bite is given up (the cast counts in "失败", its record line says "input busy").
//  - The cast and the bait steps: nothing is lost by waiting, so they wait again after every
//    bound until they get the lock or the run stops.
//  - The moves aside after the loot: a nicety; after the bound they are left out.
constexpr uint32_t kLootLockWaitMs = 2000;
constexpr uint32_t kPatientLockWaitMs = 2500;
constexpr uint32_t kAsideLockWaitMs = 1000;
// After bringing the game to the front: how long to wait for it to be there.
constexpr uint32_t kFrontWaitMs = 250;
