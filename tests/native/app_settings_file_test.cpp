#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/settings_file.h"
#include "app_test_folder.h"

namespace fs = std::filesystem;

class AppSettingsFile : public AppTestFolder {
protected:
    CIniFile File(const char* name = "config.ini") const { return CIniFile(Path(name)); }
    void Write(const std::string& bytes, const char* name = "config.ini") const { AppTestFolder::Write(name, bytes); }
    std::string Read(const char* name = "config.ini") const { return AppTestFolder::Read(name); }
};

// What the start-up reads (the screen size and the loot list come between these in the panel).
void ReadStartupSettings(FishingSettings& s, const IniDocument& doc) {
    ReadSettings(s, doc, kStartupKeys);
    ReadSettings(s, doc, kStartupLateKeys);
    ReadSettings(s, doc, kClickPointKeys);
}

template <std::size_t N>
std::vector<std::string> Names(const std::array<SettingKey, N>& keys) {
    std::vector<std::string> out;
    for (const auto& k : keys) out.push_back(k.name);
    return out;
}

// The orders are part of the file's behaviour: a new file written by a save lists the keys in
// exactly this order, and the start-up reads the screen size and fills the loot list between them.
TEST(AppSettingsKeys, ReadAndWriteOrders) {
    EXPECT_EQ((std::vector<std::string>{"m_iColorH", "m_iMoveDistance3", "m_iColorL", "m_iSH", "m_iSL",
                                        "m_iVL", "m_iVH", "m_iFishMove", "m_iWaitTime", "m_iDE", "m_iDLen",
                                        "m_iELen", "m_iAllFindFloatTimes", "m_iScreenChange"}),
              Names(kStartupKeys));
    EXPECT_EQ((std::vector<std::string>{"m_iKeepTime", "m_iGetKey"}), Names(kStartupLateKeys));
    EXPECT_EQ((std::vector<std::string>{"m_xYuPiao", "m_yYuPiao", "m_xQueDing", "m_yQueDing"}),
              Names(kClickPointKeys));
    EXPECT_EQ((std::vector<std::string>{"m_iMoveDistance3", "m_iColorH", "m_iColorL", "m_iSH",
                                        "m_iScreenChange", "m_iSL", "m_iVL", "m_iVH", "m_iFishMove",
                                        "m_iWaitTime", "m_iDE", "m_iDLen", "m_iELen",
                                        "m_iAllFindFloatTimes", "m_iKeepTime", "m_iGetKey"}),
              Names(kSavedKeys));
}

// The start-up load reads every persisted setting, so a missing file puts all twenty at 0,
// the construction values of the wait time and the threshold included.
TEST_F(AppSettingsFile, NoFileGivesAllTwentyAtZero) {
    FishingSettings s;
    IniDocument doc;
    EXPECT_EQ(IniStatus::Missing, File().Load(doc));
    ReadStartupSettings(s, doc);
    std::size_t n = 0;
    for (const auto& k : kStartupKeys) { EXPECT_EQ(0, s.*k.member) << k.name; ++n; }
    for (const auto& k : kStartupLateKeys) { EXPECT_EQ(0, s.*k.member) << k.name; ++n; }
    for (const auto& k : kClickPointKeys) { EXPECT_EQ(0, s.*k.member) << k.name; ++n; }
    EXPECT_EQ(20u, n);
    EXPECT_EQ(120, s.m_iCropL);  // panel-only settings are not the file's
}

TEST_F(AppSettingsFile, ValuesAreTakenUnclamped) {
    Write("[Config]\nm_iColorL=500\nM_IGETKEY=9\nm_xYuPiao=-20\nm_iWaitTime=25ms\n");
    FishingSettings s;
    IniDocument doc;
    ASSERT_EQ(IniStatus::Ok, File().Load(doc));
    ReadStartupSettings(s, doc);
    EXPECT_EQ(500, s.m_iColorL);
    EXPECT_EQ(9, s.m_iGetKey);
    EXPECT_EQ(-20, s.m_xYuPiao);
    EXPECT_EQ(25, s.m_iWaitTime);
}

// A new file holds the sixteen saved settings, each under its own key, in the save order, and no
// click point. The expected text is spelled out so that a key written under the wrong member's
// name or out of order shows here.
TEST_F(AppSettingsFile, SaveIntoNewFileWritesTheSixteenInOrder) {
    FishingSettings s;
    s.m_iMoveDistance3 = 1500; s.m_iColorH = 280; s.m_iColorL = 15; s.m_iSH = 200;
    s.m_iScreenChange = 70; s.m_iSL = 20; s.m_iVL = 30; s.m_iVH = 240; s.m_iFishMove = 12;
    s.m_iWaitTime = 2600; s.m_iDE = 1; s.m_iDLen = 2; s.m_iELen = 3; s.m_iAllFindFloatTimes = 25;
    s.m_iKeepTime = 18000; s.m_iGetKey = 7;
    s.m_xYuPiao = 77;
    s.m_iCropL = 99;
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File()));
    EXPECT_EQ("[config]\r\nm_iMoveDistance3=1500\r\nm_iColorH=280\r\nm_iColorL=15\r\nm_iSH=200\r\n"
              "m_iScreenChange=70\r\nm_iSL=20\r\nm_iVL=30\r\nm_iVH=240\r\nm_iFishMove=12\r\n"
              "m_iWaitTime=2600\r\nm_iDE=1\r\nm_iDLen=2\r\nm_iELen=3\r\nm_iAllFindFloatTimes=25\r\n"
              "m_iKeepTime=18000\r\nm_iGetKey=7\r\n",
              Read());
}

// A file a player saved by hand with a byte order mark and quoted values: it loads like the
// platform reads it, and saving over it keeps the mark and every other line.
TEST_F(AppSettingsFile, HandEditedFileWithByteOrderMarkAndQuotes) {
    const std::string bom = "\xEF\xBB\xBF";
    Write(bom + "[config]\r\nm_iWaitTime=\"1500\"\r\nm_iColorL='40'\r\nm_xYuPiao=\"-20\"\r\n");
    FishingSettings s;
    ASSERT_EQ(IniStatus::Ok, LoadSettingsFile(s, File()));
    EXPECT_EQ(1500, s.m_iWaitTime);
    EXPECT_EQ(40, s.m_iColorL);
    EXPECT_EQ(-20, s.m_xYuPiao);
    IniDocument doc;
    ASSERT_EQ(IniStatus::Ok, File().Load(doc));
    FishingSettings atStart;
    ReadStartupSettings(atStart, doc);
    EXPECT_EQ(1500, atStart.m_iWaitTime);

    s.m_iWaitTime = 1600;
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File()));
    const std::string text = Read();
    EXPECT_EQ(0u, text.find(bom + "[config]\r\nm_iWaitTime=1600\r\nm_iColorL=40\r\nm_xYuPiao=\"-20\"\r\n"
                                  "m_iMoveDistance3=0\r\n"))
        << text;
    EXPECT_EQ(std::string::npos, text.find(bom, 1));
}

// Some other file picked by mistake (no [config] section, or empty): the load refuses it and
// every setting stays; the message names the file and the section.
TEST_F(AppSettingsFile, LoadOfFileWithoutConfigSectionChangesNothing) {
    const std::pair<const char*, std::string> files[] = {
        {"other.ini", "[Display]\r\nm_iColorL=5\r\nWidth=800\r\n"},
        {"loose.ini", "m_iColorL=5\r\nm_iWaitTime=100\r\n"},
        {"empty.ini", ""},
    };
    for (const auto& [name, text] : files) {
        Write(text, name);
        FishingSettings s;
        s.m_iColorL = 33;
        s.m_iWaitTime = 3000;
        EXPECT_EQ(IniStatus::NoConfigSection, LoadSettingsFile(s, File(name))) << name;
        EXPECT_EQ(33, s.m_iColorL) << name;
        EXPECT_EQ(3000, s.m_iWaitTime) << name;
    }
    const std::wstring msg = SettingsFileErrorText(IniStatus::NoConfigSection, false, L"D:\\x\\other.ini");
    EXPECT_NE(std::wstring::npos, msg.find(L"D:\\x\\other.ini"));
    EXPECT_NE(std::wstring::npos, msg.find(L"[config]"));
    // An empty [config] section is a settings file whose keys are all missing.
    Write("[config]\r\n", "bare.ini");
    FishingSettings s;
    s.m_iColorL = 33;
    EXPECT_EQ(IniStatus::Ok, LoadSettingsFile(s, File("bare.ini")));
    EXPECT_EQ(0, s.m_iColorL);
}

TEST_F(AppSettingsFile, SaveOverExistingFileKeepsClickPointsAndForeignLines) {
    Write("; written by hand\n[config]\nm_xYuPiao=100\nm_yYuPiao=200\nM_ICOLORL=1\nm_xQueDing=300\n"
          "m_yQueDing=400\n\n[notes]\nlake=north\n");
    FishingSettings s;
    s.m_iColorL = 42;
    s.m_iGetKey = 7;
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File()));
    std::string text = Read();
    EXPECT_EQ(0u, text.find("; written by hand\n[config]\nm_xYuPiao=100\nm_yYuPiao=200\nM_ICOLORL=42\n"
                            "m_xQueDing=300\nm_yQueDing=400\nm_iMoveDistance3=1000\n"));
    EXPECT_NE(std::string::npos, text.find("m_iGetKey=7\n\n[notes]\nlake=north\n"));

    FishingSettings back;
    back.m_iCropL = 5;
    back.m_bMV = 0;
    ASSERT_EQ(IniStatus::Ok, LoadSettingsFile(back, File()));
    for (const auto& k : kSavedKeys) EXPECT_EQ(s.*k.member, back.*k.member) << k.name;
    EXPECT_EQ(100, back.m_xYuPiao);
    EXPECT_EQ(400, back.m_yQueDing);
    EXPECT_EQ(5, back.m_iCropL);  // panel-only settings stay as they are
    EXPECT_EQ(0, back.m_bMV);
}

// A missing or unreadable file changes nothing (it used to zero everything).
TEST_F(AppSettingsFile, LoadOfMissingOrUnreadableFileChangesNothing) {
    fs::create_directories(dir_ / "folder.ini");
    for (const char* name : {"absent.ini", "folder.ini"}) {
        FishingSettings s;
        s.m_iColorL = 33;
        s.m_iWaitTime = 3000;
        IniStatus st = LoadSettingsFile(s, File(name));
        EXPECT_EQ(name == std::string("absent.ini") ? IniStatus::Missing : IniStatus::Unreadable, st);
        EXPECT_EQ(33, s.m_iColorL);
        EXPECT_EQ(3000, s.m_iWaitTime);
    }
}

TEST_F(AppSettingsFile, FailedSaveIsReportedAndNamesTheFile) {
    CIniFile f((dir_ / "missing-folder" / "config.ini").wstring());
    IniStatus st = SaveSettingsFile(FishingSettings(), f);
    EXPECT_EQ(IniStatus::WriteFailed, st);
    std::wstring text = SettingsFileErrorText(st, true, f.Path());
    EXPECT_NE(std::wstring::npos, text.find(f.Path()));
    EXPECT_EQ(std::wstring::npos, text.find(L"保存成功"));
    for (IniStatus s : {IniStatus::Missing, IniStatus::Unreadable, IniStatus::TooLarge})
        EXPECT_NE(std::wstring::npos, SettingsFileErrorText(s, false, L"C:\\x\\a.ini").find(L"C:\\x\\a.ini"));
}

// The picture source of "初始化": missing means automatic, a value outside the list is read as
// automatic, a choice survives save and load, and going back to automatic overwrites the old one.
TEST_F(AppSettingsFile, CaptureSourceIsRememberedAndOptional) {
    struct Case { const char* file; int32_t want; };
    const Case cases[] = {
        {"[config]\r\nm_iColorH=12\r\n", 0},
        {"[config]\r\nCaptureSource=1\r\n", 1},
        {"[config]\r\nCaptureSource=2\r\n", 2},
        {"[config]\r\nCaptureSource=7\r\n", 0},
        {"[config]\r\nCaptureSource=-1\r\n", 0},
        {"[config]\r\nCaptureSource=screen\r\n", 0},
    };
    for (const Case& c : cases) {
        Write(c.file);
        FishingSettings s;
        s.m_iCaptureSource = 1;
        ASSERT_EQ(IniStatus::Ok, LoadSettingsFile(s, File()));
        EXPECT_EQ(c.want, static_cast<int32_t>(s.m_iCaptureSource)) << c.file;
        IniDocument doc(c.file);
        FishingSettings t;
        t.m_iCaptureSource = 2;
        ReadCaptureSource(t, doc);
        EXPECT_EQ(c.want, static_cast<int32_t>(t.m_iCaptureSource)) << c.file << " (start-up)";
    }

    FishingSettings s;
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File("fresh.ini")));
    EXPECT_EQ(std::string::npos, Read("fresh.ini").find("CaptureSource")) << "automatic adds no key";
    s.m_iCaptureSource = 2;
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File("fresh.ini")));
    EXPECT_NE(std::string::npos, Read("fresh.ini").find("CaptureSource=2\r\n"));
    s.m_iCaptureSource = 0;
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File("fresh.ini")));
    EXPECT_NE(std::string::npos, Read("fresh.ini").find("CaptureSource=0\r\n"));
    FishingSettings back;
    back.m_iCaptureSource = 1;
    ASSERT_EQ(IniStatus::Ok, LoadSettingsFile(back, File("fresh.ini")));
    EXPECT_EQ(0, static_cast<int32_t>(back.m_iCaptureSource));
}

// The bite rule: a file without the key (every older file) fishes by the sound alone, a value
// outside the list too; a chosen rule survives save and load; the sound alone adds no key to a
// file that never had one, and going back to it overwrites the other rule.
TEST_F(AppSettingsFile, BiteRuleIsRememberedAndOptional) {
    struct Case { const char* file; int32_t want; };
    const Case cases[] = {
        {"[config]\r\nm_iColorH=12\r\n", 0},
        {"[config]\r\nBiteRule=1\r\n", 1},
        {"[config]\r\nBiteRule=2\r\n", 2},
        {"[config]\r\nBiteRule=3\r\n", 0},
        {"[config]\r\nBiteRule=-1\r\n", 0},
        {"[config]\r\nBiteRule=sight\r\n", 0},
    };
    for (const Case& c : cases) {
        Write(c.file);
        FishingSettings s;
        s.m_iBiteRule = 1;
        ASSERT_EQ(IniStatus::Ok, LoadSettingsFile(s, File()));
        EXPECT_EQ(c.want, static_cast<int32_t>(s.m_iBiteRule)) << c.file;
        IniDocument doc(c.file);
        FishingSettings t;
        t.m_iBiteRule = 2;
        ReadBiteRule(t, doc);
        EXPECT_EQ(c.want, static_cast<int32_t>(t.m_iBiteRule)) << c.file << " (start-up)";
    }

    FishingSettings s;
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File("rule.ini")));
    EXPECT_EQ(std::string::npos, Read("rule.ini").find("BiteRule")) << "the sound alone adds no key";
    s.m_iBiteRule = 1;
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File("rule.ini")));
    EXPECT_NE(std::string::npos, Read("rule.ini").find("BiteRule=1\r\n"));
    s.m_iBiteRule = 0;
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File("rule.ini")));
    EXPECT_NE(std::string::npos, Read("rule.ini").find("BiteRule=0\r\n"));
    FishingSettings back;
    back.m_iBiteRule = 2;
    ASSERT_EQ(IniStatus::Ok, LoadSettingsFile(back, File("rule.ini")));
    EXPECT_EQ(0, static_cast<int32_t>(back.m_iBiteRule));
}

// The deaf-run limit: a file without the key means the default 10 (files from before it keep
// their meaning), the key is read as written (0: never), a save adds it only for another value,
// and once the file has it a save keeps it up to date, also back at 10.
TEST_F(AppSettingsFile, DeafCastsIsWrittenOnlyWhenChanged) {
    struct Case { const char* file; int32_t want; };
    const Case cases[] = {
        {"[config]\r\nm_iColorH=12\r\n", 10},
        {"[config]\r\nDeafCasts=0\r\n", 0},
        {"[config]\r\nDeafCasts=25\r\n", 25},
        {"[config]\r\ndeafcasts=\"3\"\r\n", 3},
    };
    for (const Case& c : cases) {
        Write(c.file);
        FishingSettings s;
        s.m_iDeafCasts = 77;
        ASSERT_EQ(IniStatus::Ok, LoadSettingsFile(s, File()));
        EXPECT_EQ(c.want, static_cast<int32_t>(s.m_iDeafCasts)) << c.file;
        FishingSettings t;
        t.m_iDeafCasts = 77;
        ReadDeafCasts(t, IniDocument(c.file));
        EXPECT_EQ(c.want, static_cast<int32_t>(t.m_iDeafCasts)) << c.file << " (start-up)";
    }

    Write("[config]\r\nm_iColorH=12\r\n");
    FishingSettings s;
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File()));
    EXPECT_EQ(std::string::npos, Read().find("DeafCasts")) << "the default adds no key";
    s.m_iDeafCasts = 0;
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File()));
    EXPECT_NE(std::string::npos, Read().find("DeafCasts=0\r\n"));
    s.m_iDeafCasts = 10;
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File()));
    EXPECT_NE(std::string::npos, Read().find("DeafCasts=10\r\n"));
}
