#pragma once
// The Win32 side of input synthesis: each call of IInputSink forwarded to the system.
#include <windows.h>

#include "fishing/input.h"

class CWin32InputSink : public IInputSink {
public:
    // stopEvent: the worker's manual-reset stop event; once it is set, PauseOneMs returns false
    // at once. Without one the pause is a plain Sleep(1). The event stays owned by the caller.
    explicit CWin32InputSink(HANDLE stopEvent = nullptr) : m_hStop(stopEvent) {}

    void MouseEvent(uint32_t flags, int32_t dx, int32_t dy) override;
    void KeyEvent(uint8_t vk, uint32_t flags) override;
    void SendWindowMessage(WindowHandle wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void SetActiveWindow(WindowHandle wnd) override;
    void SetForegroundWindow(WindowHandle wnd) override;
    WindowHandle GetForegroundWindow() override;
    void SetCursorPos(int32_t x, int32_t y) override;
    bool GetCursorPos(int32_t& x, int32_t& y) override;
    ScreenRect VirtualScreen() override;
    bool PauseOneMs() override;

    // Longest wait for the game to handle one key message. A game whose window thread hangs
    // must not hold the worker: without a bound it could never stop at once.
    static constexpr UINT kKeyMessageTimeoutMs = 1000;

    // True when the last window message was refused because its window runs with higher
    // rights than this program (see fishing/game_rights.h).
    bool LastMessageRefusedForRights() const { return m_bRefusedForRights; }

    // The value every mouse and keyboard event carries as its extra information (the one
    // GetMessageExtraInfo gives the window that receives it): the game window the input is meant
    // for. Nothing reads it but a stand-in game that logs where input landed.
    void SetAim(WindowHandle wnd) { m_aim = wnd; }

private:
    HANDLE m_hStop;
    WindowHandle m_aim = 0;
    bool m_bRefusedForRights = false;
};

inline HWND ToHwnd(WindowHandle wnd) { return reinterpret_cast<HWND>(wnd); }
inline WindowHandle FromHwnd(HWND wnd) { return reinterpret_cast<WindowHandle>(wnd); }
