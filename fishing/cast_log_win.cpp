#include "fishing/cast_log_win.h"

#include <windows.h>

#include <vector>

namespace {

// Appends `lines` to the file in one write and returns how many of them are on disk whole.
// Opened for each attempt and closed again: the player may open the file in a spreadsheet while
// fishing, and a line is on disk as soon as it could be written.
std::size_t AppendLines(const std::wstring& path, const std::deque<std::string>& lines, bool* busy) {
    *busy = false;
    // Read access only to look at the last byte, write access to cut off a line a full disk
    // took only part of.
    HANDLE f = CreateFileW(path.c_str(), FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA,
                           FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        // A spreadsheet that has the file open shares reading only.
        *busy = e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION;
        return 0;
    }
    // Two panels may keep the same record (two started from one folder fishing clients of the
    // same number, or none picked): the look at the end and the write after it must be one
    // step, or the second panel's line could land over the first one's. The writers take turns
    // on a lock of one byte far beyond any record's end, which nobody else reads or writes.
    OVERLAPPED turn{};
    turn.Offset = 0;
    turn.OffsetHigh = 0x40000000;
    bool ourTurn = false;
    for (int tries = 0; tries < 100 && !ourTurn; ++tries) {
        ourTurn = LockFileEx(f, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &turn) != FALSE;
        if (!ourTurn) Sleep(5);
    }
    if (!ourTurn) {
        CloseHandle(f);
        *busy = true;
        return 0;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(f, &size)) {
        UnlockFileEx(f, 0, 1, 0, &turn);
        CloseHandle(f);
        return 0;
    }
    std::string text;
    if (size.QuadPart == 0) {
        text = CastLogHeader() + "\r\n";
    } else {
        // A last line cut short (by a crash, or a cut that failed) must not swallow the next one.
        char last = '\n';
        DWORD got = 0;
        LARGE_INTEGER at;
        at.QuadPart = size.QuadPart - 1;
        if (SetFilePointerEx(f, at, nullptr, FILE_BEGIN) && ReadFile(f, &last, 1, &got, nullptr) && got == 1 &&
            last != '\n')
            text = "\r\n";
    }
    // Where each line ends in `text`.
    std::vector<std::size_t> ends;
    ends.reserve(lines.size());
    const std::size_t start = text.size();
    for (const std::string& l : lines) {
        text += l;
        text += "\r\n";
        ends.push_back(text.size());
    }
    DWORD written = 0;
    LARGE_INTEGER zero{};
    const bool ok = SetFilePointerEx(f, zero, nullptr, FILE_END) &&
                    WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                    written == text.size();
    std::size_t whole = 0;
    if (ok) {
        whole = lines.size();
    } else {
        while (whole < ends.size() && ends[whole] <= written) ++whole;
        // Whatever a full disk took of the next line is cut off again: that line is written
        // whole later, and the file must not hold a piece of it as well.
        if (written > 0) {
            LARGE_INTEGER keep;
            keep.QuadPart = size.QuadPart + static_cast<LONGLONG>(whole > 0 ? ends[whole - 1] : written >= start ? start : 0);
            if (SetFilePointerEx(f, keep, nullptr, FILE_BEGIN)) SetEndOfFile(f);
        }
    }
    UnlockFileEx(f, 0, 1, 0, &turn);
    CloseHandle(f);
    return whole;
}

}  // namespace

PendingCastLines::Outcome CastLogBook::Record(const CastRecord& rec) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    const LocalDateTime t{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
    std::string line = FormatCastLine(rec, t);

    std::lock_guard<std::mutex> hold(lock_);
    const auto o = pending_.Add(std::move(line), [this](const std::deque<std::string>& lines, bool* busy) {
        return AppendLines(path_, lines, busy);
    });
    Publish();
    return o;
}

PendingCastLines::Outcome CastLogBook::Flush() {
    std::lock_guard<std::mutex> hold(lock_);
    const auto o = pending_.Flush([this](const std::deque<std::string>& lines, bool* busy) {
        return AppendLines(path_, lines, busy);
    });
    Publish();
    return o;
}

void CastLogBook::NewRun() {
    std::lock_guard<std::mutex> hold(lock_);
    pending_.NewRun();
}

void CastLogBook::Publish() {
    waiting_.store(pending_.Waiting(), std::memory_order_relaxed);
    lost_.store(pending_.Lost(), std::memory_order_relaxed);
}
