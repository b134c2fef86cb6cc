#include "app/settings_file.h"

#include "common/panel_texts.h"

#define FW_KEY(m) SettingKey{#m, &FishingSettings::m}

const std::array<SettingKey, 14> kStartupKeys = {
    FW_KEY(m_iColorH), FW_KEY(m_iMoveDistance3), FW_KEY(m_iColorL), FW_KEY(m_iSH), FW_KEY(m_iSL),
    FW_KEY(m_iVL), FW_KEY(m_iVH), FW_KEY(m_iFishMove), FW_KEY(m_iWaitTime), FW_KEY(m_iDE),
    FW_KEY(m_iDLen), FW_KEY(m_iELen), FW_KEY(m_iAllFindFloatTimes), FW_KEY(m_iScreenChange)};

const std::array<SettingKey, 2> kStartupLateKeys = {FW_KEY(m_iKeepTime), FW_KEY(m_iGetKey)};

const std::array<SettingKey, 4> kClickPointKeys = {FW_KEY(m_xYuPiao), FW_KEY(m_yYuPiao),
                                                   FW_KEY(m_xQueDing), FW_KEY(m_yQueDing)};

const std::array<SettingKey, 16> kSavedKeys = {
    FW_KEY(m_iMoveDistance3), FW_KEY(m_iColorH), FW_KEY(m_iColorL), FW_KEY(m_iSH),
    FW_KEY(m_iScreenChange), FW_KEY(m_iSL), FW_KEY(m_iVL), FW_KEY(m_iVH),
    FW_KEY(m_iFishMove), FW_KEY(m_iWaitTime), FW_KEY(m_iDE), FW_KEY(m_iDLen),
    FW_KEY(m_iELen), FW_KEY(m_iAllFindFloatTimes), FW_KEY(m_iKeepTime), FW_KEY(m_iGetKey)};

#undef FW_KEY

RememberedDevice ReadRememberedDevice(const IniDocument& doc) {
    RememberedDevice d;
    d.present = doc.GetString(kConfigSection, kAudioDeviceKey, &d.name);
    // The identity belongs to the name beside it; without a name it means nothing.
    if (d.present) doc.GetString(kConfigSection, kAudioDeviceIdKey, &d.id);
    return d;
}

const char kCaptureSourceKey[] = "CaptureSource";

void ReadCaptureSource(FishingSettings& s, const IniDocument& doc) {
    const int32_t v = doc.GetInt(kConfigSection, kCaptureSourceKey);
    s.m_iCaptureSource = v >= 0 && v <= 2 ? v : 0;
}

const char kBiteRuleKey[] = "BiteRule";

void ReadBiteRule(FishingSettings& s, const IniDocument& doc) {
    const int32_t v = doc.GetInt(kConfigSection, kBiteRuleKey);
    s.m_iBiteRule = v >= 0 && v <= 2 ? v : 0;
}

const char kDeafCastsKey[] = "DeafCasts";

void ReadDeafCasts(FishingSettings& s, const IniDocument& doc) {
    std::string present;
    s.m_iDeafCasts = doc.GetString(kConfigSection, kDeafCastsKey, &present)
                         ? doc.GetInt(kConfigSection, kDeafCastsKey)
                         : kDefaultDeafCasts;
}

IniStatus SaveSettingsFile(const FishingSettings& s, const CIniFile& file, const RememberedDevice& device) {
    IniDocument doc;
    IniStatus st = file.Load(doc);
    if (st != IniStatus::Ok && st != IniStatus::Missing) return st;
    for (const SettingKey& k : kSavedKeys) doc.SetInt(kConfigSection, k.name, s.*k.member);
    if (device.present) {
        doc.SetString(kConfigSection, kAudioDeviceKey, device.name);
        // A choice without an identity (a wave-in entry) empties the key an earlier endpoint
        // choice left, which would otherwise be tried first; a file without it gets none.
        std::string old;
        if (!device.id.empty() || doc.GetString(kConfigSection, kAudioDeviceIdKey, &old))
            doc.SetString(kConfigSection, kAudioDeviceIdKey, device.id);
    }
    // Automatic is what a file without the key means: written only to replace another choice,
    // so a player who never touched the list saves the same file as before.
    if (s.m_iCaptureSource != 0 || doc.GetInt(kConfigSection, kCaptureSourceKey) != 0)
        doc.SetInt(kConfigSection, kCaptureSourceKey, s.m_iCaptureSource);
    // The same for the bite rule: a player who fishes by the sound alone keeps the file of old.
    if (s.m_iBiteRule != 0 || doc.GetInt(kConfigSection, kBiteRuleKey) != 0)
        doc.SetInt(kConfigSection, kBiteRuleKey, s.m_iBiteRule);
    std::string deaf;
    if (s.m_iDeafCasts != kDefaultDeafCasts || doc.GetString(kConfigSection, kDeafCastsKey, &deaf))
        doc.SetInt(kConfigSection, kDeafCastsKey, s.m_iDeafCasts);
    return file.Save(doc);
}

IniStatus LoadSettingsFile(FishingSettings& s, const CIniFile& file, RememberedDevice* device) {
    IniDocument doc;
    IniStatus st = file.Load(doc);
    if (st != IniStatus::Ok) return st;
    // A file without the section is some other file picked by mistake: reading it would set
    // every setting to 0.
    if (!doc.HasSection(kConfigSection)) return IniStatus::NoConfigSection;
    ReadSettings(s, doc, kSavedKeys);
    ReadSettings(s, doc, kClickPointKeys);
    if (device) *device = ReadRememberedDevice(doc);
    ReadCaptureSource(s, doc);
    ReadBiteRule(s, doc);
    ReadDeafCasts(s, doc);
    return IniStatus::Ok;
}

std::wstring SettingsFileErrorText(IniStatus status, bool saving, const std::wstring& path, bool oldFileKept) {
    const std::wstring file = L"\n" + path + L"\n";
    const auto text = [&](int begin) { return PanelTextOf(begin) + file + PanelTextOf(begin + 1); };
    if (saving) {
        switch (status) {
        case IniStatus::Unreadable: return text(TXT_SAVE_UNREADABLE);
        case IniStatus::TooLarge: return text(TXT_SAVE_TOO_LARGE);
        default: break;
        }
        std::wstring t = text(status == IniStatus::DiskFull ? TXT_SAVE_DISK_FULL : TXT_SAVE_FAILED);
        if (oldFileKept) t += std::wstring(L"\n") + PanelTextOf(TXT_SAVE_OLD_KEPT);
        return t;
    }
    switch (status) {
    case IniStatus::Missing: return text(TXT_LOAD_MISSING);
    case IniStatus::TooLarge: return text(TXT_LOAD_TOO_LARGE);
    case IniStatus::NoConfigSection: return text(TXT_LOAD_NO_SECTION);
    default: return text(TXT_LOAD_FAILED);
    }
}
