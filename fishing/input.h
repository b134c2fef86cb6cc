#pragma once
// Synthesized input for the game: key messages to the game window, bringing it to the front,
// cursor moves made of absolute mouse movements, and the loot click with its modifier key.
// The arithmetic and the order of events live here and are portable; the system calls sit
// behind IInputSink (the Win32 one is CWin32InputSink in input_win.h), and the random numbers
// behind IRandomSource, so tests can record the events and script the randomness.
#include <cstdint>

#include "common/shared_value.h"

// A top-level window handle as an opaque number (an HWND on Windows). Portable code only
// stores and passes it on.
using WindowHandle = std::uintptr_t;
// The game window handle shared between the user-interface thread (which chooses it) and the
// fishing worker (which sends to it): one relaxed atomic, read whole at every use.
using SharedWindow = Shared<WindowHandle>;

// The Win32 values this module sends, spelled out so portable code needs no windows.h.
namespace input_code {
constexpr uint32_t kMouseMove = 0x0001;         // MOUSEEVENTF_MOVE
constexpr uint32_t kMouseLeftDown = 0x0002;     // MOUSEEVENTF_LEFTDOWN
constexpr uint32_t kMouseLeftUp = 0x0004;       // MOUSEEVENTF_LEFTUP
constexpr uint32_t kMouseRightDown = 0x0008;    // MOUSEEVENTF_RIGHTDOWN
constexpr uint32_t kMouseRightUp = 0x0010;      // MOUSEEVENTF_RIGHTUP
constexpr uint32_t kMouseVirtualDesk = 0x4000;  // MOUSEEVENTF_VIRTUALDESK
constexpr uint32_t kMouseAbsolute = 0x8000;     // MOUSEEVENTF_ABSOLUTE
constexpr uint32_t kKeyUp = 0x0002;             // KEYEVENTF_KEYUP
constexpr uint32_t kMsgKeyDown = 0x0100;        // WM_KEYDOWN
constexpr uint32_t kMsgKeyUp = 0x0101;          // WM_KEYUP
constexpr uint8_t kVkShift = 0x10;
constexpr uint8_t kVkControl = 0x11;
constexpr uint8_t kVkMenu = 0x12;               // ALT
}  // namespace input_code

// Texts of the loot key list, in list order: index / 2 is the modifier (none, SHIFT, CTRL,
// ALT), index % 2 the button (left, right).
constexpr int kLootKeyCount = 8;
extern const wchar_t* const kLootKeyTexts[kLootKeyCount];

// A rectangle of the desktop in screen pixels (origin and size).
struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The system services input synthesis needs; one call each, results of the sending calls
// ignored as the game gives no answer worth checking.
class IInputSink {
public:
    virtual ~IInputSink() = default;
    // mouse_event(flags, dx, dy, 0, 0).
    virtual void MouseEvent(uint32_t flags, int32_t dx, int32_t dy) = 0;
    // keybd_event(vk, 0, flags, 0).
    virtual void KeyEvent(uint8_t vk, uint32_t flags) = 0;
    // A synchronous window message: returns once the window's thread has handled it.
    virtual void SendWindowMessage(WindowHandle wnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) = 0;
    virtual void SetActiveWindow(WindowHandle wnd) = 0;
    virtual void SetForegroundWindow(WindowHandle wnd) = 0;
    virtual WindowHandle GetForegroundWindow() = 0;
    virtual void SetCursorPos(int32_t x, int32_t y) = 0;
    // False when the position could not be read (x and y then untouched).
    virtual bool GetCursorPos(int32_t& x, int32_t& y) = 0;
    // The bounding rectangle of all monitors (SM_[XY]VIRTUALSCREEN, SM_C[XY]VIRTUALSCREEN).
    virtual ScreenRect VirtualScreen() = 0;
    // Waits 1 ms. Returns false, at once, when the fishing worker was asked to stop.
    virtual bool PauseOneMs() = 0;
};

// Source of the random numbers of a cursor move: values 0 .. RAND_MAX, like rand().
class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    virtual int Next() = 0;
};

// The C library generator. Its state is per thread in the Windows C runtime, so a seed set
// on the user-interface thread never reaches the worker: each thread seeds its own generator
// from the time at its first draw, so that every run moves differently.
class CRandSource final : public IRandomSource {
public:
    int Next() override;
};

class InputSynth {
public:
    // screenW, screenH: the primary screen size in pixels (the panel's m_iScreenW, m_iScreenH).
    InputSynth(IInputSink& sink, IRandomSource& random, int32_t screenW, int32_t screenH);

    // WM_KEYDOWN then WM_KEYUP, wParam vk, lParam 0, both synchronous, no pause between.
    void SendGameKey(WindowHandle wnd, uint32_t vk);
    // SetActiveWindow, then SetForegroundWindow.
    void ActivateGameWindow(WindowHandle wnd);
    // Moves the cursor from (fromX, fromY) to (toX, toY), screen pixels. direct != 0 (the
    // "MV" box) makes one jump; otherwise a move of at least m absolute units (m drawn anew,
    // 2000..2999) is a path of n = distance / m jittered points, 1 ms apart, then the exact
    // target. Returns false when a stop request ended the path early (nothing more was sent).
    bool MoveCursorTo(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t direct);
    // One click of `button` (0 left, 1 right) with `modifier` (0 none, 1 SHIFT, 2 CTRL, 3 ALT)
    // held. Out-of-range values send nothing (a modifier in range with a bad button presses
    // and releases the modifier only). The whole click is sent without a pause or a stop
    // check, so a stop can never leave the modifier held.
    void PressLootKey(int32_t modifier, int32_t button);
    // The loot key list index split as the list reads: modifier index / 2, button index % 2
    // (truncated toward zero, so -1, no selection, clicks nothing).
    void PressLootKeyIndex(int32_t index);
    // Left button down and up at the cursor position (the bait clicks).
    void ClickLeftButton();

    // Pass-throughs for the cycle, so all its input goes through one place.
    bool GetCursorPos(int32_t& x, int32_t& y) { return m_sink.GetCursorPos(x, y); }
    void SetCursorPos(int32_t x, int32_t y) { m_sink.SetCursorPos(x, y); }
    WindowHandle GetForegroundWindow() { return m_sink.GetForegroundWindow(); }

private:
    IInputSink& m_sink;
    IRandomSource& m_random;
    int32_t m_iScreenW;
    int32_t m_iScreenH;
};
