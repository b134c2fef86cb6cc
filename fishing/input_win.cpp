/*
 * Forwards each sink call to the matching Win32 function. Every mouse and keyboard event carries
 * the aim window as its extra information. Window messages go through SendMessageTimeoutW, so a
 * hung game cannot hold the worker. Each message also records whether it was refused for rights,
 * and that answer stays readable until the next message. The pause waits on the stop event, so a
 * stop ends a cursor path within its current millisecond.
 */
#include "fishing/input_win.h"

#include "fishing/game_rights.h"

void CWin32InputSink::MouseEvent(uint32_t flags, int32_t dx, int32_t dy) {
    ::mouse_event(flags, static_cast<DWORD>(dx), static_cast<DWORD>(dy), 0, static_cast<ULONG_PTR>(m_aim));
}

void CWin32InputSink::KeyEvent(uint8_t vk, uint32_t flags) { ::keybd_event(vk, 0, flags, static_cast<ULONG_PTR>(m_aim)); }

void CWin32InputSink::SendWindowMessage(WindowHandle wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    // Synchronous like SendMessage; a hung window thread is given up on (the message still
    // reaches it when it wakes) instead of blocking the worker for good.
    DWORD_PTR result = 0;
    ::SetLastError(ERROR_SUCCESS);
    // The error was cleared just before, so a stale code from an earlier call cannot pass for
    // access denied.
    const bool delivered = ::SendMessageTimeoutW(ToHwnd(wnd), msg, wParam, lParam, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                                                 kKeyMessageTimeoutMs, &result) != 0;
    m_bRefusedForRights = RefusedForRights(delivered, delivered ? 0 : ::GetLastError());
}

void CWin32InputSink::SetActiveWindow(WindowHandle wnd) { ::SetActiveWindow(ToHwnd(wnd)); }

void CWin32InputSink::SetForegroundWindow(WindowHandle wnd) { ::SetForegroundWindow(ToHwnd(wnd)); }

WindowHandle CWin32InputSink::GetForegroundWindow() { return FromHwnd(::GetForegroundWindow()); }

void CWin32InputSink::SetCursorPos(int32_t x, int32_t y) { ::SetCursorPos(x, y); }

bool CWin32InputSink::GetCursorPos(int32_t& x, int32_t& y) {
    POINT p{};
    if (!::GetCursorPos(&p)) return false;
    x = p.x;
    y = p.y;
    return true;
}

ScreenRect CWin32InputSink::VirtualScreen() {
    return {::GetSystemMetrics(SM_XVIRTUALSCREEN), ::GetSystemMetrics(SM_YVIRTUALSCREEN),
            ::GetSystemMetrics(SM_CXVIRTUALSCREEN), ::GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

bool CWin32InputSink::PauseOneMs() {
    if (!m_hStop) {
        ::Sleep(1);
        return true;
    }
    // Only WAIT_TIMEOUT, the event unset for the whole millisecond, continues; a set event or a
    // failed wait returns false.
    return ::WaitForSingleObject(m_hStop, 1) == WAIT_TIMEOUT;
}
