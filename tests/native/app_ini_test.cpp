#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/ini_file.h"
#include "app/module_path.h"
#include "app_test_folder.h"

namespace fs = std::filesystem;

using AppIniFile = AppTestFolder;

TEST(AppIniParse, ValuesReadAsDecimalWithSaturation) {
    struct Case { const char* text; int32_t want; } cases[] = {
        {"500", 500}, {"-7", -7}, {"+12", 12}, {"  42  ", 42}, {"\t3", 3},
        {"12abc", 12}, {"3.9", 3}, {"abc", 0}, {"", 0}, {"-", 0}, {"0x10", 0}, {"007", 7},
        {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX}, {"99999999999999999999999", INT32_MAX},
        {"-2147483648", INT32_MIN}, {"-2147483649", INT32_MIN}, {"-99999999999999999999", INT32_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, ParseProfileInt(c.text)) << "'" << c.text << "'";
}

TEST(AppIniDocument, ReadsSectionAndKeysWithoutRegardToCase) {
    IniDocument doc(
        "; comment m_iColorL=1\r\n"
        "[other]\r\nm_iColorL=2\r\n"
        "[CONFIG]\r\nM_ICOLORL=500\r\n  m_iSL = 17 \r\nnot a key line\r\nm_iVL=12abc\r\nm_iVH=-3\r\n"
        "[config]\r\nm_iColorL=9\r\nm_iDE=2\r\n");
    EXPECT_EQ(500, doc.GetInt("config", "m_iColorL"));  // first occurrence wins
    EXPECT_EQ(17, doc.GetInt("config", "m_iSL"));
    EXPECT_EQ(12, doc.GetInt("config", "m_iVL"));
    EXPECT_EQ(-3, doc.GetInt("config", "m_iVH"));
    EXPECT_EQ(2, doc.GetInt("config", "m_iDE"));      // a repeated header continues the section
    EXPECT_EQ(2, doc.GetInt("other", "m_iColorL"));
    EXPECT_EQ(0, doc.GetInt("config", "m_iGetKey"));  // missing key
    EXPECT_EQ(0, doc.GetInt("nosuch", "m_iColorL"));  // missing section
}

// Quotes around a value are read the way the platform's profile reader reads them: one pair of
// matching quotes (double or single) around the whole trimmed value goes, anything else stays and
// then stops the number like any other character.
TEST(AppIniDocument, QuotedValuesLoseOnePairOfMatchingQuotes) {
    struct Case { const char* value; int32_t want; } cases[] = {
        {"\"1500\"", 1500}, {"'1500'", 1500}, {" \"1500\" ", 1500}, {"\"-7\"", -7}, {"\" 42 \"", 42},
        {"\"12abc\"", 12}, {"1500\"", 1500}, {"\"1500", 0}, {"'1500\"", 0}, {"\"\"12\"\"", 0},
        {"\"\"", 0}, {"\"", 0}, {"'", 0},
    };
    for (const auto& c : cases) {
        IniDocument doc(std::string("[config]\r\nm_iWaitTime=") + c.value + "\r\n");
        EXPECT_EQ(c.want, doc.GetInt("config", "m_iWaitTime")) << c.value;
    }
}

// A file saved by an editor that writes a UTF-8 byte order mark: the mark does not hide the first
// section header, and a rewrite keeps it at the start of the file.
TEST(AppIniDocument, Utf8ByteOrderMarkIsSkippedAndKept) {
    const std::string bom = "\xEF\xBB\xBF";
    IniDocument doc(bom + "[config]\r\nm_iColorL=5\r\n");
    EXPECT_TRUE(doc.HasSection("config"));
    EXPECT_EQ(5, doc.GetInt("config", "m_iColorL"));
    doc.SetInt("config", "m_iColorL", 7);
    doc.SetInt("config", "m_iDE", 3);
    EXPECT_EQ(bom + "[config]\r\nm_iColorL=7\r\nm_iDE=3\r\n", doc.Text());

    struct Case { std::string before, after; } cases[] = {
        {bom, bom + "[config]\r\nm_iDE=3\r\n"},                    // the mark alone
        {bom + "[x]\ny=2\n", bom + "[x]\ny=2\n[config]\nm_iDE=3\n"},  // the section is new
        {bom + "[config]", bom + "[config]\r\nm_iDE=3"},
    };
    for (const auto& c : cases) {
        IniDocument d(c.before);
        d.SetInt("config", "m_iDE", 3);
        EXPECT_EQ(c.after, d.Text());
        EXPECT_EQ(3, d.GetInt("config", "m_iDE"));
    }
    // Only a mark at the very start is one; elsewhere the bytes belong to the line.
    EXPECT_FALSE(IniDocument("\n" + bom + "[config]\nm_iDE=1\n").HasSection("config"));
}

TEST(AppIniDocument, HasSectionFindsAnyHeaderOfThatName) {
    EXPECT_TRUE(IniDocument("[x]\n[ Config ]\n").HasSection("config"));  // empty, blanks, case
    EXPECT_FALSE(IniDocument("").HasSection("config"));
    EXPECT_FALSE(IniDocument("m_iColorL=5\n; [config]\n[configs]\n").HasSection("config"));
}

TEST(AppIniDocument, UpdateInPlaceKeepsEveryOtherByte) {
    const std::string before =
        "; my settings\r\n[config]\r\nm_xYuPiao=101\r\nM_ICOLORL=5\r\nm_yYuPiao=-4\r\n\r\n[extra]\r\nfoo=bar\r\n";
    IniDocument doc(before);
    doc.SetInt("config", "m_iColorL", 360);
    EXPECT_EQ("; my settings\r\n[config]\r\nm_xYuPiao=101\r\nM_ICOLORL=360\r\nm_yYuPiao=-4\r\n\r\n[extra]\r\nfoo=bar\r\n",
              doc.Text());
}

TEST(AppIniDocument, NewKeyGoesToTheEndOfItsSectionAndNewSectionToTheEnd) {
    struct Case { const char* before; const char* after; } cases[] = {
        // after the last non-blank line of the section, before the blank separator
        {"[config]\r\na=1\r\n\r\n[x]\r\ny=2\r\n", "[config]\r\na=1\r\nm_iDE=3\r\n\r\n[x]\r\ny=2\r\n"},
        // the first block of a repeated section
        {"[config]\na=1\n[x]\n[config]\nb=2\n", "[config]\na=1\nm_iDE=3\n[x]\n[config]\nb=2\n"},
        // no trailing newline
        {"[config]\r\na=1", "[config]\r\na=1\r\nm_iDE=3"},
        {"[config]", "[config]\r\nm_iDE=3"},
        // missing section, file with and without a final newline, empty file
        {"[x]\ny=2\n", "[x]\ny=2\n[config]\nm_iDE=3\n"},
        {"[x]\r\ny=2", "[x]\r\ny=2\r\n[config]\r\nm_iDE=3\r\n"},
        {"", "[config]\r\nm_iDE=3\r\n"},
    };
    for (const auto& c : cases) {
        IniDocument doc(c.before);
        doc.SetInt("config", "m_iDE", 3);
        EXPECT_EQ(c.after, doc.Text()) << "from: " << c.before;
        EXPECT_EQ(3, doc.GetInt("config", "m_iDE"));
    }
}

TEST_F(AppIniFile, MissingFileLoadsEmptyAndWriteCreatesIt) {
    CIniFile f(Path("config.ini"));
    IniDocument doc("junk");
    EXPECT_EQ(IniStatus::Missing, f.Load(doc));
    EXPECT_EQ("", doc.Text());
    EXPECT_TRUE(f.WriteConfigInt("m_iColorL", -12));
    EXPECT_TRUE(f.WriteConfigInt("m_iColorH", 300));
    EXPECT_EQ("[config]\r\nm_iColorL=-12\r\nm_iColorH=300\r\n", Read("config.ini"));
}

TEST_F(AppIniFile, FailedWriteIsReportedAndLeavesTheFile) {
    Write("config.ini", "[config]\nm_iDE=1\n");
    fs::permissions(dir_ / "config.ini", fs::perms::owner_read);
    CIniFile f(Path("config.ini"));
    if (std::FILE* probe = std::fopen((dir_ / "config.ini").c_str(), "ab")) {  // root ignores modes
        std::fclose(probe);
        GTEST_SKIP() << "file permissions are not enforced for this user";
    }
    EXPECT_FALSE(f.WriteConfigInt("m_iDE", 2));
    EXPECT_EQ("[config]\nm_iDE=1\n", Read("config.ini"));
}

TEST_F(AppIniFile, WriteIntoMissingFolderFails) {
    CIniFile f(Path("no-such-folder/config.ini"));
    EXPECT_FALSE(f.WriteConfigInt("m_iDE", 2));
    EXPECT_EQ(IniStatus::WriteFailed, f.Save(IniDocument("x")));
}

// A save is whole or nothing: the new text replaces the file in one step through a temporary
// file beside it, which never stays behind (also one left by a save that was killed half-way).
// Where the replacement fails after the text was written, the old file is as it was.
TEST_F(AppIniFile, SaveReplacesTheFileWholeOrLeavesItAsItWas) {
    const std::string old = "; mine\r\n[config]\r\nm_iDE=1\r\n";
    Write("config.ini", old);
    Write("config.ini.saving", "half a save from a killed program");
    fs::permissions(dir_ / "config.ini", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    CIniFile f(Path("config.ini"));
    EXPECT_TRUE(f.WriteConfigInt("m_iDE", 2));
    EXPECT_EQ("; mine\r\n[config]\r\nm_iDE=2\r\n", Read("config.ini"));
    EXPECT_FALSE(fs::exists(dir_ / "config.ini.saving"));
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
              fs::status(dir_ / "config.ini").permissions() & fs::perms::all)
        << "the file keeps its permissions";

    // The temporary file is written, but it cannot take the place of what is there (a folder of
    // that name): nothing changes, and the temporary file is removed.
    fs::create_directories(dir_ / "held.ini" / "inside");
    EXPECT_EQ(IniStatus::WriteFailed, ReplaceWholeFile(Path("held.ini"), "[config]\r\n"));
    EXPECT_TRUE(fs::is_directory(dir_ / "held.ini" / "inside"));
    EXPECT_FALSE(fs::exists(dir_ / "held.ini.saving"));

    // A read-only file is refused, also for a user the file system would let write it.
    Write("ro.ini", old);
    fs::permissions(dir_ / "ro.ini", fs::perms::owner_read);
    EXPECT_EQ(IniStatus::WriteFailed, ReplaceWholeFile(Path("ro.ini"), "[config]\r\n"));
    EXPECT_EQ(old, Read("ro.ini"));
    EXPECT_FALSE(fs::exists(dir_ / "ro.ini.saving"));
}

TEST_F(AppIniFile, DirectoryInPlaceOfTheFileIsUnreadableAndNeverOverwritten) {
    fs::create_directories(dir_ / "config.ini");
    CIniFile f(Path("config.ini"));
    IniDocument doc;
    EXPECT_EQ(IniStatus::Unreadable, f.Load(doc));
    EXPECT_FALSE(f.WriteConfigInt("m_iDE", 2));
}

// Malformed files: every read gives a defined value and nothing crashes.
TEST_F(AppIniFile, MalformedFilesGiveDefinedValues) {
    std::string garbage;
    uint32_t x = 12345;
    for (int i = 0; i < 100000; ++i) { x = x * 1103515245u + 12345u; garbage += static_cast<char>(x >> 24); }
    // Binary garbage with a valid section hidden in the middle, NUL bytes included.
    Write("garbage.ini", garbage + "\n[config]\nm_iDE=2\n" + std::string("\0\0=\0", 4) + garbage);
    // 10 MB: many sections and keys; the wanted key sits at the very end.
    std::string big;
    for (int i = 0; big.size() < 10u * 1024 * 1024; ++i) big += "[s" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    big += "[config]\nm_iDE=3\n";
    Write("big.ini", big);
    // A 100,000-character value and a 100,000-character key line.
    Write("long.ini", "[config]\nm_iColorL=" + std::string(100000, '7') + "\n" + std::string(100000, 'k') +
                          "=5\nm_iDE=1\nm_iSL=-" + std::string(100000, '9') + "\n");
    // Values beyond 32 bits.
    Write("wide.ini", "[config]\nm_iColorL=4294967296\nm_iSL=-4294967297\nm_iDE=2147483648\n");

    struct Case { const char* file; const char* key; int32_t want; } cases[] = {
        {"garbage.ini", "m_iDE", 2},      {"big.ini", "m_iDE", 3},
        {"long.ini", "m_iColorL", INT32_MAX}, {"long.ini", "m_iDE", 1}, {"long.ini", "m_iSL", INT32_MIN},
        {"wide.ini", "m_iColorL", INT32_MAX}, {"wide.ini", "m_iSL", INT32_MIN}, {"wide.ini", "m_iDE", INT32_MAX},
    };
    for (const auto& c : cases) {
        IniDocument doc;
        ASSERT_EQ(IniStatus::Ok, CIniFile(Path(c.file)).Load(doc)) << c.file;
        EXPECT_EQ(c.want, doc.GetInt("config", c.key)) << c.file << " " << c.key;
    }
    // A write into the garbage keeps every other byte.
    const std::string garbageBefore = Read("garbage.ini");
    ASSERT_TRUE(CIniFile(Path("garbage.ini")).WriteConfigInt("m_iDE", 1));
    std::string after = Read("garbage.ini");
    ASSERT_EQ(garbageBefore.size(), after.size());
    std::size_t at = garbageBefore.find("m_iDE=2");
    EXPECT_EQ(garbageBefore.substr(0, at), after.substr(0, at));
    EXPECT_EQ(garbageBefore.substr(at + 7), after.substr(at + 7));
}

TEST_F(AppIniFile, FileBeyondTheSizeLimitIsRefusedNotRewritten) {
    {
        std::ofstream f(dir_ / "huge.ini", std::ios::binary);
        f.seekp(static_cast<std::streamoff>(CIniFile::kMaxBytes));  // sparse file one byte too large
        f.put('\n');
    }
    CIniFile f(Path("huge.ini"));
    IniDocument doc;
    EXPECT_EQ(IniStatus::TooLarge, f.Load(doc));
    EXPECT_FALSE(f.WriteConfigInt("m_iDE", 1));
    EXPECT_EQ(CIniFile::kMaxBytes + 1, fs::file_size(dir_ / "huge.ini"));
}

TEST(AppModulePath, FolderOfTheProgram) {
    EXPECT_EQ(L"C:\\Games\\Fenwater", FolderOfModulePath(L"C:\\Games\\Fenwater\\Fenwater.exe"));
    EXPECT_EQ(L"C:", FolderOfModulePath(L"C:\\Fenwater.exe"));
    EXPECT_EQ(L"", FolderOfModulePath(L"Fenwater.exe"));
    EXPECT_EQ(L"\\\\server\\share", FolderOfModulePath(L"\\\\server\\share\\a.exe"));
}
