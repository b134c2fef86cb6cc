#include "common/latency_marks_win.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

namespace latency_marks {
namespace {

// Opened once, by whichever thread marks first (a function-local static is initialised once).
// Opened for appending only, so the lines of the two threads that mark (the user-interface
// thread for the audio blocks, the worker for the cycle) never overwrite each other.
HANDLE File() {
    static const HANDLE file = [] {
        wchar_t path[MAX_PATH * 2];
        const DWORD n = GetEnvironmentVariableW(kEnvironmentVariable, path, MAX_PATH * 2);
        if (n == 0 || n >= MAX_PATH * 2) return INVALID_HANDLE_VALUE;
        return CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    }();
    return file;
}

}  // namespace

bool Enabled() { return File() != INVALID_HANDLE_VALUE; }

void Mark(const char* name, const char* fmt, ...) {
    const DWORD tick = GetTickCount();
    const HANDLE f = File();
    if (f == INVALID_HANDLE_VALUE) return;
    char fields[192];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(fields, sizeof fields, fmt, ap);
    va_end(ap);
    char line[256];
    int n = std::snprintf(line, sizeof line, "tick=%lu mark=%s%s%s\n", static_cast<unsigned long>(tick), name,
                          fields[0] ? " " : "", fields);
    if (n <= 0) return;
    if (n >= static_cast<int>(sizeof line)) n = static_cast<int>(sizeof line) - 1;
    DWORD written = 0;
    WriteFile(f, line, static_cast<DWORD>(n), &written, nullptr);  // one write per line
}

}  // namespace latency_marks
