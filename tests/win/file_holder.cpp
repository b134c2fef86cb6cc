#include "tests/win/file_holder.h"

#include <cstdio>
#include <string>

namespace {

constexpr wchar_t kHoldArg[] = L"--fw-hold-file=";

// The value after `name` in this program's command line, up to the next '|'; empty if absent.
std::wstring Argument(const std::wstring& cmd, const std::wstring& name) {
    const size_t at = cmd.find(name);
    if (at == std::wstring::npos) return {};
    const size_t start = at + name.size();
    return cmd.substr(start, cmd.find(L'|', start) - start);
}

// Started as the helper: hold the file, say so, wait for the word to let go, end. This runs
// before the test framework sees the command line, so the helper never runs a test.
const bool g_isHolder = [] {
    const std::wstring cmd = GetCommandLineW();
    const std::wstring path = Argument(cmd, kHoldArg);
    if (path.empty()) return false;
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, Argument(cmd, L"|ready=").c_str());
    HANDLE release = OpenEventW(SYNCHRONIZE, FALSE, Argument(cmd, L"|release=").c_str());
    // The program under test opens the file for a moment to append each line; a spreadsheet
    // that opens it at that moment is refused and tries again, and so does this helper.
    HANDLE f = INVALID_HANDLE_VALUE;
    for (int tries = 0; tries < 1000; ++tries) {
        f = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION) break;
        Sleep(10);
    }
    if (f == INVALID_HANDLE_VALUE || !ready || !release) ExitProcess(2);
    SetEvent(ready);
    WaitForSingleObject(release, 600000);
    CloseHandle(f);
    ExitProcess(0);
}();

}  // namespace

FileHolder::FileHolder(const std::wstring& path) {
    const std::wstring tag = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount());
    const std::wstring readyName = L"fw-hold-ready-" + tag, releaseName = L"fw-hold-release-" + tag;
    ready_ = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
    release_ = CreateEventW(nullptr, TRUE, FALSE, releaseName.c_str());
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring cmd = L"\"" + std::wstring(self) + L"\" " + kHoldArg + path + L"|ready=" + readyName +
                       L"|release=" + releaseName + L"|";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(self, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) return;
    const HANDLE both[2] = {ready_, pi_.hProcess};
    holding_ = WaitForMultipleObjects(2, both, FALSE, 30000) == WAIT_OBJECT_0;
}

void FileHolder::Release() {
    if (release_) SetEvent(release_);
    if (pi_.hProcess) {
        WaitForSingleObject(pi_.hProcess, 30000);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
        pi_ = PROCESS_INFORMATION{};
    }
    for (HANDLE* h : {&ready_, &release_})
        if (*h) {
            CloseHandle(*h);
            *h = nullptr;
        }
    holding_ = false;
}

std::wstring UniqueUnixTag() {
    // Wine's process ids are small and repeat in every prefix, and /tmp is shared by every test
    // run on the machine: the counter of this moment makes the name unique.
    static int serial = 0;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(now.QuadPart) + L"-" + std::to_wstring(++serial);
}

int RunShell(const std::wstring& script, DWORD timeoutMs) {
    const std::wstring marker = L"/tmp/fw-shell-" + UniqueUnixTag();
    std::wstring winMarker = L"Z:" + marker;
    for (wchar_t& c : winMarker)
        if (c == L'/') c = L'\\';
    DeleteFileW(winMarker.c_str());
    std::wstring cmd = L"Z:\\bin\\sh -c \"(" + script + L"); echo $? > " + marker + L".part && mv " + marker +
                       L".part " + marker + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    const DWORD start = GetTickCount();
    while (GetFileAttributesW(winMarker.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount() - start >= timeoutMs) return -1;
        Sleep(20);
    }
    int code = -1;
    if (FILE* f = _wfopen(winMarker.c_str(), L"rb")) {
        if (std::fscanf(f, "%d", &code) != 1) code = -1;
        std::fclose(f);
    }
    DeleteFileW(winMarker.c_str());
    return code;
}
