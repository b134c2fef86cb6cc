#pragma once
// Another program that holds a file open the way a spreadsheet does: for reading and writing,
// sharing reading only, so every other writer gets a sharing violation until it lets go. It is
// this test program started a second time (see file_holder.cpp), so the hold is a real one
// between two processes.
#include <windows.h>

#include <string>

class FileHolder {
public:
    // Starts the helper on `path` (which must exist) and waits until it holds the file.
    explicit FileHolder(const std::wstring& path);
    ~FileHolder() { Release(); }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    bool Holding() const { return holding_; }
    // Lets go of the file and waits until the helper has ended.
    void Release();

private:
    PROCESS_INFORMATION pi_{};
    HANDLE ready_ = nullptr;
    HANDLE release_ = nullptr;
    bool holding_ = false;
};

// Runs a shell script (/bin/sh) on the Unix side and waits for it to end; its exit status, or -1
// if it could not be started or did not end within the bound. Wine starts Unix programs but
// gives no handle to wait on, so the script leaves its status in a file that is waited for. The
// script must not contain double quotes.
int RunShell(const std::wstring& script, DWORD timeoutMs = 30000);
// A name part no other test run on this machine uses at the same time (for files under /tmp).
std::wstring UniqueUnixTag();
