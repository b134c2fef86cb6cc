#include <gtest/gtest.h>

#include <string>

#include "app/settings_file.h"
#include "app_test_folder.h"

class AppAudioDeviceKey : public AppTestFolder {
protected:
    CIniFile File() const { return CIniFile(Path("config.ini")); }
};

// Files of every age load: without the key nothing about the device is said (the probe chooses),
// with it the name comes back exactly, Chinese and blanks inside included.
TEST_F(AppAudioDeviceKey, LoadReadsTheKeyOnlyWhenItIsThere) {
    struct Case {
        const char* name;
        std::string file;
        bool present;
        std::string device;
    };
    const std::vector<Case> cases = {
        {"old file without the key", "[config]\r\nm_iMoveDistance3=900\r\n", false, ""},
        {"key in another section", "[other]\r\nAudioDevice=Mic\r\n[config]\r\nm_iMoveDistance3=900\r\n", false, ""},
        {"wave-in name", "[config]\r\nm_iMoveDistance3=900\r\nAudioDevice=Monitor of Null Output\r\n", true,
         "Monitor of Null Output"},
        {"loopback entry, blanks around trimmed", "[config]\nm_iMoveDistance3=900\naudiodevice =  游戏声音: Speakers (Realtek)  \n",
         true, "游戏声音: Speakers (Realtek)"},
        {"empty value", "[config]\r\nAudioDevice=\r\n", true, ""},
    };
    for (const Case& c : cases) {
        AppTestFolder::Write("config.ini", c.file);
        FishingSettings s;
        RememberedDevice d;
        d.name = "untouched";
        ASSERT_EQ(IniStatus::Ok, LoadSettingsFile(s, File(), &d)) << c.name;
        EXPECT_EQ(c.present, d.present) << c.name;
        if (c.present) {
            EXPECT_EQ(c.device, d.name) << c.name;
        }
    }
}

TEST_F(AppAudioDeviceKey, AFileThatCannotBeLoadedLeavesTheDeviceAlone) {
    FishingSettings s;
    RememberedDevice d{true, "Mic", ""};
    EXPECT_EQ(IniStatus::Missing, LoadSettingsFile(s, CIniFile(Path("nope.ini")), &d));
    EXPECT_TRUE(d.present);
    EXPECT_EQ("Mic", d.name);
}

TEST_F(AppAudioDeviceKey, SaveWritesAChosenDeviceAndKeepsTheFilesOwnKeyOtherwise) {
    FishingSettings s;
    s.m_iMoveDistance3 = 1234;
    // Nothing chosen: a new file gets no key, so it keeps behaving like an old one.
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File()));
    EXPECT_EQ(std::string::npos, Read("config.ini").find("AudioDevice"));

    // A choice is written, and read back the same.
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File(), RememberedDevice{true, "游戏声音: Speakers (Realtek)", ""}));
    EXPECT_NE(std::string::npos, Read("config.ini").find("AudioDevice=游戏声音: Speakers (Realtek)\r\n"));
    FishingSettings back;
    RememberedDevice d;
    ASSERT_EQ(IniStatus::Ok, LoadSettingsFile(back, File(), &d));
    EXPECT_TRUE(d.present);
    EXPECT_EQ("游戏声音: Speakers (Realtek)", d.name);
    EXPECT_EQ(1234, back.m_iMoveDistance3.get());

    // Saving again without a choice leaves that key as it is; a new choice replaces it in place.
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File()));
    EXPECT_NE(std::string::npos, Read("config.ini").find("AudioDevice=游戏声音: Speakers (Realtek)\r\n"));
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File(), RememberedDevice{true, "Mic\r\nm_iColorH=5", ""}));
    const std::string text = Read("config.ini");
    EXPECT_NE(std::string::npos, text.find("AudioDevice=Mic  m_iColorH=5\r\n")) << text;
    EXPECT_EQ(text.find("AudioDevice"), text.rfind("AudioDevice"));
}

// The identity of an endpoint entry goes under a key of its own beside the name and comes back
// with it; a file that never had the key gets none, and a later choice without an identity (a
// wave-in entry) empties it so it cannot pick the earlier endpoint.
TEST_F(AppAudioDeviceKey, TheIdentityIsKeptBesideTheName) {
    FishingSettings s;
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File(), RememberedDevice{true, "Monitor of Null Output", ""}));
    EXPECT_EQ(std::string::npos, Read("config.ini").find("AudioDeviceId")) << "a wave-in choice in a new file";

    const RememberedDevice headset{true, "录音设备: Monitor of Headset", "{0.0.1.00000000}.{bbbb}"};
    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File(), headset));
    EXPECT_NE(std::string::npos,
              Read("config.ini").find("AudioDevice=录音设备: Monitor of Headset\r\nAudioDeviceId={0.0.1.00000000}.{bbbb}\r\n"))
        << Read("config.ini");
    RememberedDevice back;
    ASSERT_EQ(IniStatus::Ok, LoadSettingsFile(s, File(), &back));
    EXPECT_TRUE(back.present);
    EXPECT_EQ(headset.name, back.name);
    EXPECT_EQ(headset.id, back.id);

    ASSERT_EQ(IniStatus::Ok, SaveSettingsFile(s, File(), RememberedDevice{true, "Microphone", ""}));
    ASSERT_EQ(IniStatus::Ok, LoadSettingsFile(s, File(), &back));
    EXPECT_EQ("Microphone", back.name);
    EXPECT_EQ("", back.id);

    // An identity without a name beside it (edited by hand) means nothing.
    AppTestFolder::Write("config.ini", "[config]\r\nAudioDeviceId={x}\r\n");
    back = RememberedDevice{};
    ASSERT_EQ(IniStatus::Ok, LoadSettingsFile(s, File(), &back));
    EXPECT_FALSE(back.present);
    EXPECT_EQ("", back.id);
}
