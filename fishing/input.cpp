#include "fishing/input.h"

#include <cstdlib>
#include <ctime>

const wchar_t* const kLootKeyTexts[kLootKeyCount] = {
    L"左键", L"右键", L"SHIFT+左键", L"SHIFT+右键",
    L"CTRL+左键", L"CTRL+右键", L"ALT+左键", L"ALT+右键",
};

int CRandSource::Next() {
    thread_local bool seeded = false;
    if (!seeded) {
        seeded = true;
        // The address of a thread-local differs per thread, so two workers started within the
        // same second still draw different sequences.
        const auto mix = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&seeded) >> 4);
        std::srand(static_cast<unsigned>(std::time(nullptr)) ^ (mix * 2654435761u));
    }
    return std::rand();
}

namespace {

constexpr int32_t kMaxAbsolute = 65535;   // absolute mouse coordinates run 0 .. 65535
constexpr int kDivisorBase = 2000;        // absolute units per path step, at least
constexpr int kDivisorSpread = 1000;      // ... plus rand() % 1000
constexpr int kJitter = 100;              // each step point is pushed by 0 .. 99 units

// The coordinate space of one cursor move. On the primary screen the conversion is the
// classic truncating x / width * 65535 relative to the primary screen, which lands at most one
// pixel up-left of the target. A move that starts or ends elsewhere (a game window on a
// second monitor) uses coordinates relative to the whole virtual desktop
// (MOUSEEVENTF_VIRTUALDESK), rounded up so that the system's mapping back,
// left + X * width / 65536 rounded down, gives exactly the target pixel.
struct MoveSpace {
    bool virtualDesk = false;
    ScreenRect rect;

    int32_t ToAbsoluteX(int32_t x) const { return Convert(x, rect.left, rect.width); }
    int32_t ToAbsoluteY(int32_t y) const { return Convert(y, rect.top, rect.height); }
    uint32_t MoveFlags() const {
        return input_code::kMouseMove | input_code::kMouseAbsolute |
               (virtualDesk ? input_code::kMouseVirtualDesk : 0u);
    }

private:
    int32_t Convert(int32_t v, int32_t origin, int32_t size) const {
        if (!virtualDesk) {
            const double a = static_cast<double>(v) / size * kMaxAbsolute;
            // Only the fallback for a missing desktop geometry can see far-off points; keep
            // them inside int range so the truncation stays defined.
            if (a < -1e9) return -1000000000;
            if (a > 1e9) return 1000000000;
            return static_cast<int32_t>(a);
        }
        const int64_t rel = static_cast<int64_t>(v) - origin;
        if (rel <= 0) return 0;
        if (rel >= size) return kMaxAbsolute;
        const int64_t a = (rel * (kMaxAbsolute + 1) + size - 1) / size;
        return static_cast<int32_t>(a > kMaxAbsolute ? kMaxAbsolute : a);
    }
};

bool Inside(int32_t x, int32_t y, int32_t w, int32_t h) {
    return x >= 0 && y >= 0 && x < w && y < h;
}

}  // namespace

InputSynth::InputSynth(IInputSink& sink, IRandomSource& random, int32_t screenW, int32_t screenH)
    : m_sink(sink), m_random(random), m_iScreenW(screenW), m_iScreenH(screenH) {}

void InputSynth::SendGameKey(WindowHandle wnd, uint32_t vk) {
    m_sink.SendWindowMessage(wnd, input_code::kMsgKeyDown, vk, 0);
    m_sink.SendWindowMessage(wnd, input_code::kMsgKeyUp, vk, 0);
}

void InputSynth::ActivateGameWindow(WindowHandle wnd) {
    m_sink.SetActiveWindow(wnd);
    m_sink.SetForegroundWindow(wnd);
}

bool InputSynth::MoveCursorTo(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t direct) {
    MoveSpace space;
    const bool primaryValid = m_iScreenW > 0 && m_iScreenH > 0;
    if (primaryValid && Inside(fromX, fromY, m_iScreenW, m_iScreenH) &&
        Inside(toX, toY, m_iScreenW, m_iScreenH)) {
        space.rect = {0, 0, m_iScreenW, m_iScreenH};
    } else {
        const ScreenRect desk = m_sink.VirtualScreen();
        if (desk.width > 0 && desk.height > 0) {
            space.virtualDesk = true;
            space.rect = desk;
        } else if (primaryValid) {
            // No desktop geometry: the primary conversion still moves the cursor the way the
            // single-screen program always did (the system clamps to the primary screen).
            space.rect = {0, 0, m_iScreenW, m_iScreenH};
        } else {
            return true;  // no screen size known at all: nothing sensible to send
        }
    }

    const int32_t x0 = space.ToAbsoluteX(fromX), y0 = space.ToAbsoluteY(fromY);
    const int32_t x1 = space.ToAbsoluteX(toX), y1 = space.ToAbsoluteY(toY);
    const int32_t dX = x1 - x0, dY = y1 - y0;
    const int m = kDivisorBase + m_random.Next() % kDivisorSpread;  // drawn even for a jump
    const int n = (std::abs(dX) + std::abs(dY)) / m;
    const uint32_t flags = space.MoveFlags();

    if (direct == 0 && n >= 1) {
        const double stepX = static_cast<double>(dX) / n;
        const double stepY = static_cast<double>(dY) / n;
        for (int i = 1; i <= n; ++i) {
            const int r1 = m_random.Next() % kJitter;  // y jitter is drawn first
            const int r2 = m_random.Next() % kJitter;
            m_sink.MouseEvent(flags, static_cast<int32_t>(r2 + i * stepX + x0),
                              static_cast<int32_t>(r1 + i * stepY + y0));
            if (!m_sink.PauseOneMs()) return false;  // stopped: not one event more
        }
    }
    m_sink.MouseEvent(flags, x1, y1);
    return true;
}

void InputSynth::PressLootKey(int32_t modifier, int32_t button) {
    static constexpr uint8_t kModifierKeys[] = {0, input_code::kVkShift, input_code::kVkControl,
                                                input_code::kVkMenu};
    if (modifier < 0 || modifier > 3) return;
    const uint8_t vk = kModifierKeys[modifier];
    // No pause and no stop check from here to the end: the modifier always comes up again.
    if (vk != 0) m_sink.KeyEvent(vk, 0);
    if (button == 0) {
        m_sink.MouseEvent(input_code::kMouseLeftDown, 0, 0);
        m_sink.MouseEvent(input_code::kMouseLeftUp, 0, 0);
    } else if (button == 1) {
        m_sink.MouseEvent(input_code::kMouseRightDown, 0, 0);
        m_sink.MouseEvent(input_code::kMouseRightUp, 0, 0);
    }
    if (vk != 0) m_sink.KeyEvent(vk, input_code::kKeyUp);
}

void InputSynth::PressLootKeyIndex(int32_t index) { PressLootKey(index / 2, index % 2); }

void InputSynth::ClickLeftButton() {
    m_sink.MouseEvent(input_code::kMouseLeftDown, 0, 0);
    m_sink.MouseEvent(input_code::kMouseLeftUp, 0, 0);
}
