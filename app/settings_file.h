#pragma once
// Which settings the settings file holds, in which order they are read and written, and the
// player-facing texts of a failed save or load.
#include <array>
#include <string>

#include "app/ini_file.h"
#include "common/settings.h"

struct SettingKey {
    const char* name;                     // the ini key, the member's name
    SharedInt FishingSettings::*member;
};

// Start-up load: these fourteen, then the screen size, then kStartupLateKeys, then the loot-key
// list is filled, then kClickPointKeys.
extern const std::array<SettingKey, 14> kStartupKeys;
extern const std::array<SettingKey, 2> kStartupLateKeys;
// The four click points of the 10-minute bait: read from the file, never written.
extern const std::array<SettingKey, 4> kClickPointKeys;
// The sixteen settings "SaveConfig" writes and "LoadConfig" reads, in that order.
extern const std::array<SettingKey, 16> kSavedKeys;

// Where "初始化" takes its pictures from: m_iCaptureSource under this key, written by
// "SaveConfig", read at start-up and by "LoadConfig". Missing or outside 0..2: automatic (0).
extern const char kCaptureSourceKey[];
void ReadCaptureSource(FishingSettings& s, const IniDocument& doc);

// Which cues make a bite: m_iBiteRule under this key (fishing/bite_rule.h), written by
// "SaveConfig" only when it is not the sound alone (or the file held another rule), read at
// start-up and by "LoadConfig". Missing or outside 0..2: the sound alone (0).
extern const char kBiteRuleKey[];
void ReadBiteRule(FishingSettings& s, const IniDocument& doc);
// The deaf-run limit: m_iDeafCasts under this key, read at start-up and by "LoadConfig", written
// by "SaveConfig" only when it is not the default (or the file has the key already), so a file
// without it keeps meaning the default. Missing: kDefaultDeafCasts.
extern const char kDeafCastsKey[];
constexpr int32_t kDefaultDeafCasts = 10;
void ReadDeafCasts(FishingSettings& s, const IniDocument& doc);

// Reads keys (default 0) from section "config" of doc into s.
template <std::size_t N>
void ReadSettings(FishingSettings& s, const IniDocument& doc, const std::array<SettingKey, N>& keys) {
    for (const SettingKey& k : keys) s.*k.member = doc.GetInt(kConfigSection, k.name);
}

// The recording device the player chose, remembered by the text of its entry in "Audio Device"
// (indices change when devices come and go). Absent: the start-up probe chooses, as it always has.
// An endpoint entry also by its identity (DeviceIdentity, audio/device_list.h) under a second
// key, tried before the name: it tells two entries of the same name apart and survives a rename.
inline constexpr const char* kAudioDeviceKey = "AudioDevice";
inline constexpr const char* kAudioDeviceIdKey = "AudioDeviceId";
struct RememberedDevice {
    bool present = false;
    std::string name;  // UTF-8
    std::string id;    // UTF-8; empty: none (a wave-in entry, or a file from before the key)
};
RememberedDevice ReadRememberedDevice(const IniDocument& doc);

// Writes the sixteen saved settings into the file in one go, keeping every other line, and the
// device when one is remembered (otherwise the file's own key, if any, stays as it is). An existing
// file that cannot be read is left alone (its content would be lost). Ok, or the reason it failed.
IniStatus SaveSettingsFile(const FishingSettings& s, const CIniFile& file, const RememberedDevice& device = {});

// Reads the sixteen saved settings and the four click points, and the remembered device into
// `device` when given. s and device change only when the result is Ok: a missing or unreadable
// file, or one without a section "config", leaves every setting as it was.
IniStatus LoadSettingsFile(FishingSettings& s, const CIniFile& file, RememberedDevice* device = nullptr);

// The message box text for a failed save or load, naming the file. `oldFileKept`: a failed save
// left a file that was there before (a save never touches it unless it succeeds); the text then
// says that the settings it held are still there.
std::wstring SettingsFileErrorText(IniStatus status, bool saving, const std::wstring& path, bool oldFileKept = false);
