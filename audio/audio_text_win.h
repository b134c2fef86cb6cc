/*
 * Each converter is called twice: first with no output buffer to get the length, then into a
 * string of exactly that size. Lengths are passed explicitly, so no terminator is added, and empty
 * input returns at once.
 */
#pragma once
// UTF-8 <-> UTF-16 for the audio module: the portable logic speaks UTF-8, Win32 speaks UTF-16.
#include <windows.h>

#include <string>

inline std::wstring AudioWide(const std::string& s) {
    if (s.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), &w[0], n);
    return w;
}

inline std::string AudioUtf8(const std::wstring& w) {
    if (w.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}
