#pragma once
// Waits on its own thread for the program's next message box (class "#32770", caption
// "Fenwater", up to 10 s), reads its text and presses OK, as a player would. For tests that
// call the engine directly from the test's own thread, where a box would block the caller.
#include <windows.h>

#include <string>
#include <thread>

class BoxAnswerer {
public:
    BoxAnswerer() : thread_([this] { Run(); }) {}
    ~BoxAnswerer() { if (thread_.joinable()) thread_.join(); }
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;
    // Waits for the box to be answered (or the time to pass); empty if none came.
    std::wstring Text() {
        if (thread_.joinable()) thread_.join();
        return text_;
    }

private:
    void Run() {
        for (int k = 0; k < 1000; ++k, Sleep(10)) {
            HWND box = FindWindowW(L"#32770", L"Fenwater");
            if (!box) continue;
            wchar_t text[256] = L"";
            GetDlgItemTextW(box, 0xFFFF, text, 256);  // a message box's text control
            text_ = text;
            PostMessageW(box, WM_COMMAND, IDOK, 0);
            return;
        }
    }
    std::wstring text_;
    std::thread thread_;
};
