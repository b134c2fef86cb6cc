#include "fishing/cast_log_win.h"

#include <windows.h>

#include <mutex>

namespace {

std::mutex g_fileLock;  // one writer at a time, so lines of two runs never interleave

bool WriteAll(HANDLE f, const std::string& bytes) {
    DWORD written = 0;
    return WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

}  // namespace

bool AppendCastRecord(const std::wstring& path, const CastRecord& rec) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    const LocalDateTime t{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
    std::string text = FormatCastLine(rec, t) + "\r\n";

    std::lock_guard<std::mutex> lock(g_fileLock);
    // Opened for each line and closed again: the player may open the file in a spreadsheet
    // while fishing, and a line is on disk as soon as its cast has ended. Read access only to
    // look at the last byte; every write goes to the end (FILE_APPEND_DATA).
    HANDLE f = CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(f, &size) != FALSE;
    if (ok && size.QuadPart == 0) {
        text = CastLogHeader() + "\r\n" + text;
    } else if (ok) {
        // A last line cut short (a full disk, a crash) must not swallow this one.
        char last = '\n';
        DWORD got = 0;
        LARGE_INTEGER at;
        at.QuadPart = size.QuadPart - 1;
        if (SetFilePointerEx(f, at, nullptr, FILE_BEGIN) && ReadFile(f, &last, 1, &got, nullptr) &&
            got == 1 && last != '\n')
            text = "\r\n" + text;
    }
    ok = ok && WriteAll(f, text);
    CloseHandle(f);
    return ok;
}
