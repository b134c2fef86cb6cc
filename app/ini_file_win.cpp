// The settings file's replacement on Windows: saved whole or not at all (app/ini_file.h).
#include "app/ini_file.h"

#include <windows.h>

#include <algorithm>

namespace {

bool IsDiskFull(DWORD error) { return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL; }

IniStatus Failure(DWORD error) { return IsDiskFull(error) ? IniStatus::DiskFull : IniStatus::WriteFailed; }

// Writes the temporary file and flushes it to the disk; 0 or the error.
DWORD WriteTemporary(const std::wstring& temp, const std::string& bytes) {
    // CREATE_ALWAYS: a temporary file left by a save that was killed half-way is simply reused.
    HANDLE f = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return GetLastError();
    DWORD error = 0;
    for (std::size_t done = 0; done < bytes.size() && !error;) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(f, bytes.data() + done, chunk, &written, nullptr)) error = GetLastError();
        else if (written == 0) error = ERROR_DISK_FULL;  // nothing more fits
        done += written;
    }
    // On the disk, not only in the cache, before it replaces anything: a power cut after the
    // replacement must not find an empty new file where the old one was.
    if (!error && !FlushFileBuffers(f)) error = GetLastError();
    if (!CloseHandle(f) && !error) error = GetLastError();
    return error;
}

}  // namespace

IniStatus ReplaceWholeFile(const std::wstring& path, const std::string& bytes) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // A read-only file stays as it is (the player made it so); a folder of that name too.
    if (exists && (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
        return IniStatus::WriteFailed;

    const std::wstring temp = SavingFileName(path);
    DWORD error = WriteTemporary(temp, bytes);
    if (!error) {
        if (exists) {
            // One step, and the old file's attributes, owner and security go to the new one.
            if (!ReplaceFileW(path.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
                error = GetLastError();
                // The old file went away meanwhile (or the replacement could not take its name
                // after the old one was removed): the new text then takes the empty place.
                if (error == ERROR_FILE_NOT_FOUND || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
                    error = MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
                                ? 0
                                : GetLastError();
                    // With the old file already gone, the temporary file is the only copy of the
                    // settings: it stays, under its own name, rather than be removed.
                    if (error && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return Failure(error);
                }
            }
        } else if (!MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            error = GetLastError();
        }
    }
    if (error) {
        DeleteFileW(temp.c_str());
        return Failure(error);
    }
    return IniStatus::Ok;
}
