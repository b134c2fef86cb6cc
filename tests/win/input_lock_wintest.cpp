// The named mutex behind the desktop's input lock (fishing/input_lock_win.h): a holder that ends
// without giving it back leaves it to the next panel, a stop ends a wait at once, and a held
// lock keeps the others out until it is given back. Each test uses a name of its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>

#include "fishing/input_lock_win.h"

namespace {

std::wstring NameFor(const char* test) {
    return L"Local\\Fenwater.Input.test." + std::to_wstring(GetCurrentProcessId()) + L"." +
           std::wstring(test, test + strlen(test));
}

}  // namespace

TEST(InputLockWin, AbandonedLockIsTakenOver) {
    const std::wstring name = NameFor("abandoned");
    // A thread that takes the lock and ends without giving it back, as a panel killed
    // mid-gesture does (its handle is left to the system).
    HANDLE t = CreateThread(nullptr, 0, [](LPVOID p) -> DWORD {
        auto* lock = new CNamedInputLock(nullptr, static_cast<const wchar_t*>(p));
        return lock->Take(1000).how == LockTake::Taken ? 0 : 1;
    }, const_cast<wchar_t*>(name.c_str()), 0, nullptr);
    ASSERT_NE(nullptr, t);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(t, 10000));
    DWORD code = 2;
    GetExitCodeThread(t, &code);
    CloseHandle(t);
    ASSERT_EQ(0u, code);
    CNamedInputLock next(nullptr, name.c_str());
    const LockWait w = next.Take(10000);
    EXPECT_EQ(LockTake::TakenOver, w.how);
    next.Release();
    EXPECT_EQ(LockTake::Taken, next.Take(1000).how);
    next.Release();
}

TEST(InputLockWin, HeldLockKeepsOthersOutAndAStopEndsTheWait) {
    const std::wstring name = NameFor("held");
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE taken = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE giveBack = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        CNamedInputLock lock(nullptr, name.c_str());
        HeldInput held(lock, 1000);
        SetEvent(taken);
        WaitForSingleObject(giveBack, 60000);
    });
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(taken, 10000));
    CNamedInputLock other(stop, name.c_str());
    EXPECT_EQ(LockTake::TimedOut, other.Take(50).how);
    // A wait far longer than any test: only the stop can end it.
    std::thread stopper([&] { Sleep(100); SetEvent(stop); });
    const LockWait w = other.Take(600000);
    stopper.join();
    EXPECT_EQ(LockTake::Stopped, w.how);
    ResetEvent(stop);
    SetEvent(giveBack);
    holder.join();  // the holder's HeldInput gave it back on its way out
    EXPECT_EQ(LockTake::Taken, other.Take(10000).how);
    other.Release();
    CloseHandle(stop);
    CloseHandle(taken);
    CloseHandle(giveBack);
}
