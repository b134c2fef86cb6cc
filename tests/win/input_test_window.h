#pragma once
// A small top-level window on a thread of its own (as a game's window is), which logs the key
// and mouse messages it receives. Tests drive real input at it and read the log.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct LoggedMessage {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    POINT screen;  // mouse messages: the point in screen pixels
};

class LoggingWindow {
public:
    // visible: input tests need the window on screen; a list test does not, and a hidden
    // window closes at once (without a window manager Wine waits ~2 s for each unmapping).
    LoggingWindow(const wchar_t* title, RECT rc, bool visible = true) : m_title(title), m_rc(rc), m_visible(visible) {
        m_thread = std::thread([this] { Run(); });
        for (int i = 0; i < 500 && !m_created; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~LoggingWindow() { Close(); }
    LoggingWindow(const LoggingWindow&) = delete;
    LoggingWindow& operator=(const LoggingWindow&) = delete;

    HWND hwnd() const { return m_hwnd; }

    void Close() {
        if (m_thread.joinable()) {
            PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
            // Destroying a window may send messages (activation) to windows of the calling
            // thread: keep handling them until the window's thread has finished.
            while (!m_finished) {
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                }
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            }
            m_thread.join();
        }
    }
    std::vector<LoggedMessage> Messages() {
        std::lock_guard<std::mutex> l(m_lock);
        return m_log;
    }
    void Clear() {
        std::lock_guard<std::mutex> l(m_lock);
        m_log.clear();
    }
    // Polls the log until pred holds or timeoutMs passed; returns whether it held.
    bool WaitFor(const std::function<bool(const std::vector<LoggedMessage>&)>& pred, DWORD timeoutMs = 3000) {
        const DWORD start = GetTickCount();
        for (;;) {
            if (pred(Messages())) return true;
            if (GetTickCount() - start > timeoutMs) return false;
            Sleep(5);
        }
    }
    bool Received(UINT msg, DWORD timeoutMs = 3000) {
        return WaitFor([msg](const std::vector<LoggedMessage>& log) {
            for (const auto& m : log)
                if (m.msg == msg) return true;
            return false;
        }, timeoutMs);
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_NCCREATE)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        auto* self = reinterpret_cast<LoggingWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        switch (msg) {
        case WM_KEYDOWN: case WM_KEYUP:
        case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN: case WM_RBUTTONUP: {
            POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            if (msg != WM_KEYDOWN && msg != WM_KEYUP) ClientToScreen(hwnd, &p);
            std::lock_guard<std::mutex> l(self->m_lock);
            self->m_log.push_back({msg, wp, lp, p});
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    void Run() {
        static const wchar_t* kClass = L"FenwaterInputTestWindow";
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kClass;
        RegisterClassW(&wc);  // fails harmlessly when another window registered it already
        m_hwnd = CreateWindowExW(WS_EX_TOPMOST, kClass, m_title.c_str(), WS_POPUP | (m_visible ? WS_VISIBLE : 0), m_rc.left, m_rc.top,
                                 m_rc.right - m_rc.left, m_rc.bottom - m_rc.top, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), this);
        m_created = true;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        m_finished = true;
    }

    std::wstring m_title;
    RECT m_rc;
    bool m_visible;
    HWND m_hwnd = nullptr;
    std::atomic<bool> m_created{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<LoggedMessage> m_log;
};
