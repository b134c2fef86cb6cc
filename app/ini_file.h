#pragma once
// The settings file: a Windows-style ini text ("[section]" headers, "key=value" lines).
// We read and write it ourselves instead of through the private-profile API so that the native
// tests exercise exactly the code the Windows build runs, and so that a failed write is seen.
//
// Rules (identical on every platform):
//  - Lines end at '\n'; a '\r' before it is dropped. Blanks (space, tab) around names are ignored.
//  - A UTF-8 byte order mark at the very start of the file is not part of the first line (so a
//    "[config]" behind it is found); rewriting the file keeps it.
//  - A line whose first non-blank character is '[' opens a section; its name runs to the first ']'
//    (or the end of the line). Lines starting with ';' are comments. Other lines without '=' are
//    ignored. Section and key names compare without regard to ASCII case.
//  - A section header that appears more than once is one section: a key is taken from the first
//    line that holds it, in file order, and a new key goes to the end of the first block.
//  - A value reads as: blanks, an optional sign, decimal digits; reading stops at the first other
//    character ("12abc" is 12). No digits gives 0. A value enclosed in one pair of matching quotes
//    (" or ') is read without them, as the platform's profile reader does ("1500" is 1500). Values beyond the 32-bit range saturate at
//    INT32_MIN / INT32_MAX. A missing file, section or key gives 0.
//  - Writing a key rewrites only that key's line (as "key=value", keeping the key's spelling in the
//    file) and keeps every other byte of the file. A new key is appended after the last non-blank
//    line of its section, a missing section at the end of the file. New lines use the file's own
//    line ending ("\r\n" for a new file).
//  - Bytes are bytes: NUL and other binary garbage are ordinary characters; line length is unlimited.
//    Files larger than CIniFile::kMaxBytes are refused (read as "too large", never rewritten).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The settings section.
inline constexpr const char* kConfigSection = "config";

// Decimal value of a setting as described above (saturating, 0 without digits).
int32_t ParseProfileInt(std::string_view text);

// The text of one ini file, read and updated in memory line by line.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(std::string text) : text_(std::move(text)) {}

    const std::string& Text() const { return text_; }
    int32_t GetInt(std::string_view section, std::string_view key) const;
    // True when some line opens the section (an empty section counts).
    bool HasSection(std::string_view section) const;
    void SetInt(std::string_view section, std::string_view key, int32_t value);
    // The value of a text key as it stands after '=' (blanks around it dropped); false when the
    // key is missing. Bytes are taken as they are (the program writes UTF-8).
    bool GetString(std::string_view section, std::string_view key, std::string* value) const;
    void SetString(std::string_view section, std::string_view key, std::string_view value);

private:
    void SetValue(std::string_view section, std::string_view key, const std::string& value);
    std::string text_;
};

// NoConfigSection: the file was read but holds no section "config" (not a settings file).
// DiskFull: a save ran out of room; like WriteFailed, the file on disk is the one from before.
enum class IniStatus { Ok, Missing, Unreadable, TooLarge, WriteFailed, NoConfigSection, DiskFull };

// Replaces the file at `path` with `bytes` whole or not at all: the text goes into a temporary
// file beside it ("<name>.saving"), is flushed to the disk, and then takes the old file's place
// in one step. On any failure the old file (or its absence) is as it was and the temporary file
// is gone. A read-only file is refused. Ok, WriteFailed or DiskFull. The Windows build's is in
// app/ini_file_win.cpp (ReplaceFileW keeps the old file's attributes and security).
IniStatus ReplaceWholeFile(const std::wstring& path, const std::string& bytes);
// The temporary file's name for `path`.
std::wstring SavingFileName(const std::wstring& path);

// One settings file on disk. The path is UTF-16 so that folders with any characters work on
// Windows; elsewhere it is converted to UTF-8.
class CIniFile {
public:
    static constexpr std::size_t kMaxBytes = 64u << 20;  // 64 MiB: far beyond any settings file

    explicit CIniFile(std::wstring path) : path_(std::move(path)) {}
    const std::wstring& Path() const { return path_; }

    // Ok fills doc; every other status leaves it empty.
    IniStatus Load(IniDocument& doc) const;
    // Replaces the whole file with doc's text (ReplaceWholeFile). Ok, WriteFailed or DiskFull.
    IniStatus Save(const IniDocument& doc) const;
    // Writes one key of section "config" at once (read, update in place, write back).
    // False when the file cannot be read (other than missing) or written.
    bool WriteConfigInt(const char* key, int32_t value) const;

private:
    std::wstring path_;
};
