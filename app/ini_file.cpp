#include "app/ini_file.h"

#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A UTF-8 byte order mark, as several Windows editors put at the start of a file saved by hand.
// The platform's profile reader skips it; so do we, and a rewrite keeps it where it was.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::size_t TextStart(const std::string& text) {
    return std::string_view(text).substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0;
}

// A value enclosed in one pair of matching quotes ('"1500"' or "'1500'") loses them, as the
// platform's reader does; anything else stays as it is.
std::string_view StripQuotes(std::string_view value) {
    value = Trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

// One line of the text: [begin, contentEnd) is its content without "\r\n", [begin, next) with it.
struct Line {
    std::size_t begin, contentEnd, next;
};

Line LineAt(const std::string& text, std::size_t pos) {
    std::size_t nl = text.find('\n', pos);
    Line l{pos, nl == std::string::npos ? text.size() : nl, nl == std::string::npos ? text.size() : nl + 1};
    if (l.contentEnd > l.begin && text[l.contentEnd - 1] == '\r') --l.contentEnd;
    return l;
}

enum class Kind { Blank, Comment, Section, Entry, Other };

struct Parsed {
    Kind kind;
    std::string_view name;   // section or key name, trimmed
    std::size_t eq = 0;      // offset of '=' within the line (entries)
};

Parsed Classify(std::string_view content) {
    std::string_view t = Trim(content);
    if (t.empty()) return {Kind::Blank, {}};
    if (t.front() == ';') return {Kind::Comment, {}};
    if (t.front() == '[') {
        std::string_view inner = t.substr(1);
        std::size_t close = inner.find(']');
        return {Kind::Section, Trim(inner.substr(0, close))};
    }
    std::size_t eq = content.find('=');
    if (eq == std::string_view::npos) return {Kind::Other, {}};
    return {Kind::Entry, Trim(content.substr(0, eq)), eq};
}

// Finds the first line holding key in (any block of) section. Returns false if none.
bool FindKey(const std::string& text, std::string_view section, std::string_view key, Line& found,
             Parsed& parsed) {
    bool inSection = false;
    for (std::size_t pos = TextStart(text); pos < text.size();) {
        Line l = LineAt(text, pos);
        Parsed p = Classify(std::string_view(text).substr(l.begin, l.contentEnd - l.begin));
        if (p.kind == Kind::Section) {
            inSection = SameName(p.name, section);
        } else if (inSection && p.kind == Kind::Entry && SameName(p.name, key)) {
            found = l;
            parsed = p;
            return true;
        }
        pos = l.next;
    }
    return false;
}

std::string LineEnding(const std::string& text) {
    std::size_t nl = text.find('\n');
    if (nl == std::string::npos) return "\r\n";
    return (nl > 0 && text[nl - 1] == '\r') ? "\r\n" : "\n";
}

#ifdef _WIN32
FILE* OpenFile(const std::wstring& path, bool write) { return _wfopen(path.c_str(), write ? L"wb" : L"rb"); }
#else
std::string Utf8(const std::wstring& w) {
    std::string out;
    for (wchar_t wc : w) {
        auto c = static_cast<uint32_t>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
FILE* OpenFile(const std::wstring& path, bool write) { return std::fopen(Utf8(path).c_str(), write ? "wb" : "rb"); }
#endif

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

}  // namespace

int32_t ParseProfileInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // Accumulate the magnitude, stopping growth once it is past every 32-bit value.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (magnitude <= kLimit) magnitude = magnitude * 10 + (s[i] - '0');
    if (negative) return magnitude >= kLimit ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(-magnitude);
    return magnitude >= kLimit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

int32_t IniDocument::GetInt(std::string_view section, std::string_view key) const {
    Line l{};
    Parsed p{};
    if (!FindKey(text_, section, key, l, p)) return 0;
    return ParseProfileInt(
        StripQuotes(std::string_view(text_).substr(l.begin + p.eq + 1, l.contentEnd - l.begin - p.eq - 1)));
}

bool IniDocument::GetString(std::string_view section, std::string_view key, std::string* value) const {
    Line l{};
    Parsed p{};
    if (!FindKey(text_, section, key, l, p)) return false;
    std::string_view v = std::string_view(text_).substr(l.begin + p.eq + 1, l.contentEnd - l.begin - p.eq - 1);
    while (!v.empty() && IsBlank(v.front())) v.remove_prefix(1);
    while (!v.empty() && IsBlank(v.back())) v.remove_suffix(1);
    *value = std::string(v);
    return true;
}

void IniDocument::SetInt(std::string_view section, std::string_view key, int32_t value) {
    SetValue(section, key, std::to_string(value));
}

void IniDocument::SetString(std::string_view section, std::string_view key, std::string_view value) {
    // A line break would end the value early and start a stray line.
    std::string v(value);
    for (char& c : v)
        if (c == '\r' || c == '\n') c = ' ';
    SetValue(section, key, v);
}

void IniDocument::SetValue(std::string_view section, std::string_view key, const std::string& number) {
    Line l{};
    Parsed p{};
    if (FindKey(text_, section, key, l, p)) {
        // Keep the key as the file spells it; the line becomes "key=value".
        std::string line = std::string(p.name) + "=" + number;
        text_.replace(l.begin, l.contentEnd - l.begin, line);
        return;
    }
    const std::string eol = LineEnding(text_);
    const std::string entry = std::string(key) + "=" + number;
    // Where the first block of the section ends: after its last non-blank line.
    bool inFirst = false, seen = false;
    std::size_t insertAt = std::string::npos;
    const std::size_t start = TextStart(text_);
    for (std::size_t pos = start; pos < text_.size();) {
        Line cur = LineAt(text_, pos);
        Parsed q = Classify(std::string_view(text_).substr(cur.begin, cur.contentEnd - cur.begin));
        if (q.kind == Kind::Section) {
            if (inFirst) break;
            if (!seen && SameName(q.name, section)) {
                inFirst = seen = true;
                insertAt = cur.next;
            }
        } else if (inFirst && q.kind != Kind::Blank) {
            insertAt = cur.next;
        }
        pos = cur.next;
    }
    if (insertAt != std::string::npos) {
        // The line before insertAt may be the unterminated last line of the file.
        std::string add = entry + eol;
        if (insertAt > 0 && text_[insertAt - 1] != '\n') add = eol + entry;
        text_.insert(insertAt, add);
        return;
    }
    std::string add;
    if (text_.size() > start && text_.back() != '\n') add += eol;
    add += "[" + std::string(section) + "]" + eol + entry + eol;
    text_ += add;
}

bool IniDocument::HasSection(std::string_view section) const {
    for (std::size_t pos = TextStart(text_); pos < text_.size();) {
        Line l = LineAt(text_, pos);
        Parsed p = Classify(std::string_view(text_).substr(l.begin, l.contentEnd - l.begin));
        if (p.kind == Kind::Section && SameName(p.name, section)) return true;
        pos = l.next;
    }
    return false;
}

IniStatus CIniFile::Load(IniDocument& doc) const {
    doc = IniDocument();
    errno = 0;
    FilePtr f(OpenFile(path_, false));
    if (!f) return errno == ENOENT ? IniStatus::Missing : IniStatus::Unreadable;
    std::string text;
    char buf[64 * 1024];
    for (;;) {
        std::size_t n = std::fread(buf, 1, sizeof buf, f.get());
        if (n == 0) break;
        if (text.size() + n > kMaxBytes) return IniStatus::TooLarge;
        text.append(buf, n);
    }
    if (std::ferror(f.get())) return IniStatus::Unreadable;
    doc = IniDocument(std::move(text));
    return IniStatus::Ok;
}

IniStatus CIniFile::Save(const IniDocument& doc) const { return ReplaceWholeFile(path_, doc.Text()); }

std::wstring SavingFileName(const std::wstring& path) { return path + L".saving"; }

#ifndef _WIN32
// The native build's replacement, for the tests: the same steps with POSIX calls.
IniStatus ReplaceWholeFile(const std::wstring& path, const std::string& bytes) {
    const std::string target = Utf8(path);
    const std::string temp = Utf8(SavingFileName(path));
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // Read-only: no write permission for anyone (the root user would otherwise write it).
    if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        return IniStatus::WriteFailed;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, exists ? (old.st_mode & 07777) : 0644);
    if (fd < 0) return errno == ENOSPC ? IniStatus::DiskFull : IniStatus::WriteFailed;
    int err = 0;
    // The old file's permissions (a temporary file left by a killed save has its own).
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) err = errno;
    for (std::size_t done = 0; done < bytes.size() && !err;) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) err = n < 0 ? errno : ENOSPC;
        else done += static_cast<std::size_t>(n);
    }
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err) {
        ::unlink(temp.c_str());
        return err == ENOSPC ? IniStatus::DiskFull : IniStatus::WriteFailed;
    }
    return IniStatus::Ok;
}
#endif

bool CIniFile::WriteConfigInt(const char* key, int32_t value) const {
    IniDocument doc;
    IniStatus st = Load(doc);
    if (st != IniStatus::Ok && st != IniStatus::Missing) return false;  // never overwrite what we could not read
    doc.SetInt(kConfigSection, key, value);
    return Save(doc) == IniStatus::Ok;
}
