// pick_client.exe: picks a game client in a freshly started Fenwater panel, as a player would
// after "查找魔兽", so scripts/run.sh can open one panel per practice pond.
//   pick_client.exe --game 0xHWND [--x X --y Y] [--timeout MS]
// Waits for a Fenwater panel with no client picked yet (its title is "Fenwater" alone), presses
// its "查找魔兽", chooses the entry whose window (the list's item data) is HWND, and moves the
// panel to X, Y. Exit code 0 once the panel's title names the client, 1 otherwise.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

namespace {

constexpr int kStart = 1000, kGameList = 1033, kFindGame = 1034;

std::wstring Title(HWND h) {
    wchar_t buf[128] = L"";
    const int n = GetWindowTextW(h, buf, 128);
    return std::wstring(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

HWND FreshPanel() {
    struct Ctx { HWND found = nullptr; } ctx;
    EnumWindows([](HWND h, LPARAM lp) -> BOOL {
        wchar_t cls[16] = L"";
        GetClassNameW(h, cls, 16);
        if (IsWindowVisible(h) && lstrcmpW(cls, L"#32770") == 0 && GetDlgItem(h, kStart) && Title(h) == L"Fenwater") {
            reinterpret_cast<Ctx*>(lp)->found = h;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

template <class F>
bool WaitUntil(F done, DWORD timeoutMs) {
    for (DWORD waited = 0;; waited += 50) {
        if (done()) return true;
        if (waited >= timeoutMs) return false;
        Sleep(50);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    HWND game = nullptr;
    int x = -1, y = -1;
    DWORD timeout = 30000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring a = argv[i];
        const wchar_t* v = argv[i + 1];
        if (a == L"--game") game = reinterpret_cast<HWND>(static_cast<uintptr_t>(wcstoull(v, nullptr, 0)));
        else if (a == L"--x") x = _wtoi(v);
        else if (a == L"--y") y = _wtoi(v);
        else if (a == L"--timeout") timeout = static_cast<DWORD>(_wtoi(v));
    }
    LocalFree(argv);
    if (!game || !IsWindow(game)) return 1;

    HWND panel = nullptr;
    if (!WaitUntil([&] { return (panel = FreshPanel()) != nullptr; }, timeout)) return 1;
    HWND list = GetDlgItem(panel, kGameList);
    int index = -1;
    auto listed = [&] {
        const LRESULT n = SendMessageW(list, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i)
            if (reinterpret_cast<HWND>(SendMessageW(list, CB_GETITEMDATA, i, 0)) == game) {
                index = static_cast<int>(i);
                return true;
            }
        return false;
    };
    PostMessageW(GetDlgItem(panel, kFindGame), BM_CLICK, 0, 0);
    if (!WaitUntil(listed, 10000)) return 1;
    wchar_t entry[64] = L"";
    if (SendMessageW(list, CB_GETLBTEXTLEN, index, 0) < 64) SendMessageW(list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(entry));
    const std::wstring named = std::wstring(L"Fenwater - ") + entry;
    SendMessageW(list, CB_SETCURSEL, index, 0);
    PostMessageW(panel, WM_COMMAND, MAKEWPARAM(kGameList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    if (x >= 0 && y >= 0) SetWindowPos(panel, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return WaitUntil([&] { return Title(panel) == named; }, 10000) ? 0 : 1;
}
