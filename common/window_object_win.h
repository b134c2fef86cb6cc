#pragma once
// The two steps every window of an object of ours takes: its class registered (once per
// process; a second registration finds it there), and the object behind a window found again
// from the window at every message. The object is the creation parameter of CreateWindowEx; it
// is stored at WM_NCCREATE and forgotten at WM_NCDESTROY, so a message after that finds none.
#include <windows.h>

// True when the class exists (registered now or before) in this module.
inline bool RegisterWindowClass(const wchar_t* name, WNDPROC proc, HCURSOR cursor = nullptr) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = cursor;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The object of `hwnd` for message `msg`; null before WM_NCCREATE and from WM_NCDESTROY on
// (that message itself still finds it, so the object can forget its window).
template <class T>
T* WindowObject(HWND hwnd, UINT msg, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    T* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    return self;
}
