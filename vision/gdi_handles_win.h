#pragma once
// Move-only owners of the GDI handles the capture and the previews use. Each stores what its
// release call needs, so a handle is given back on every path, early returns included.
#include <windows.h>

#include <utility>

// A DC from GetDC / GetWindowDC: released with ReleaseDC on the same window (and thread).
class WindowDc {
public:
    WindowDc() = default;
    static WindowDc OfWindow(HWND w) { return WindowDc(w, GetWindowDC(w)); }  // whole window
    static WindowDc OfClient(HWND w) { return WindowDc(w, GetDC(w)); }        // client area
    WindowDc(WindowDc&& o) noexcept : wnd_(o.wnd_), dc_(std::exchange(o.dc_, nullptr)) {}
    WindowDc& operator=(WindowDc&& o) noexcept {
        if (this != &o) { Reset(); wnd_ = o.wnd_; dc_ = std::exchange(o.dc_, nullptr); }
        return *this;
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() { Reset(); }
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    WindowDc(HWND w, HDC dc) : wnd_(w), dc_(dc) {}
    void Reset() { if (dc_) ReleaseDC(wnd_, dc_); dc_ = nullptr; }
    HWND wnd_ = nullptr;
    HDC dc_ = nullptr;
};

// A memory DC from CreateCompatibleDC: DeleteDC.
class MemoryDc {
public:
    explicit MemoryDc(HDC compatibleWith) : dc_(CreateCompatibleDC(compatibleWith)) {}
    MemoryDc(MemoryDc&& o) noexcept : dc_(std::exchange(o.dc_, nullptr)) {}
    MemoryDc(const MemoryDc&) = delete;
    MemoryDc& operator=(const MemoryDc&) = delete;
    MemoryDc& operator=(MemoryDc&&) = delete;
    ~MemoryDc() { if (dc_) DeleteDC(dc_); }
    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HDC dc_;
};

// Any GDI object (bitmap, DIB section): DeleteObject.
template <class H>
class GdiObject {
public:
    explicit GdiObject(H h = nullptr) : h_(h) {}
    GdiObject(GdiObject&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    GdiObject& operator=(GdiObject&&) = delete;
    ~GdiObject() { if (h_) DeleteObject(h_); }
    H get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }

private:
    H h_;
};

// Selects an object into a DC for the scope and selects the previous one back, so the object
// can be deleted afterwards (a selected bitmap cannot be).
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ obj) : dc_(dc), old_(SelectObject(dc, obj)) {}
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;
    ~SelectedObject() { if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_); }
    bool ok() const { return old_ != nullptr && old_ != HGDI_ERROR; }

private:
    HDC dc_;
    HGDIOBJ old_;
};
