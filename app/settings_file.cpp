#include "app/settings_file.h"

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
    return d;
}

IniStatus SaveSettingsFile(const FishingSettings& s, const CIniFile& file, const RememberedDevice& device) {
    IniDocument doc;
    IniStatus st = file.Load(doc);
    if (st != IniStatus::Ok && st != IniStatus::Missing) return st;
    for (const SettingKey& k : kSavedKeys) doc.SetInt(kConfigSection, k.name, s.*k.member);
    if (device.present) doc.SetString(kConfigSection, kAudioDeviceKey, device.name);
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
    return IniStatus::Ok;
}

namespace {
// The texts of a failed save or load; the file's path goes on a line of its own between the parts.
constexpr const wchar_t* kSaveUnreadable[] = {L"保存失败：无法读取已有的文件", L"为了不丢失其中的内容，文件没有被改写。"};
constexpr const wchar_t* kSaveTooLarge[] = {L"保存失败：文件", L"太大（超过 64 MB），不是设置文件，没有被改写。"};
constexpr const wchar_t* kSaveWriteFailed[] = {L"保存失败：无法写入文件", L"请检查文件是否只读、文件夹是否可写。"};
constexpr const wchar_t* kLoadMissing[] = {L"找不到文件：", L"设置没有改变。"};
constexpr const wchar_t* kLoadTooLarge[] = {L"文件", L"太大（超过 64 MB），不是设置文件。设置没有改变。"};
constexpr const wchar_t* kLoadNoSection[] = {L"文件", L"中没有 [config] 设置，不是设置文件。设置没有改变。"};
constexpr const wchar_t* kLoadUnreadable[] = {L"无法读取文件", L"设置没有改变。"};
}  // namespace

std::wstring SettingsFileErrorText(IniStatus status, bool saving, const std::wstring& path) {
    const wchar_t* const* parts = nullptr;
    if (saving) {
        switch (status) {
        case IniStatus::Unreadable: parts = kSaveUnreadable; break;
        case IniStatus::TooLarge: parts = kSaveTooLarge; break;
        default: parts = kSaveWriteFailed; break;
        }
    } else {
        switch (status) {
        case IniStatus::Missing: parts = kLoadMissing; break;
        case IniStatus::TooLarge: parts = kLoadTooLarge; break;
        case IniStatus::NoConfigSection: parts = kLoadNoSection; break;
        default: parts = kLoadUnreadable; break;
        }
    }
    return parts[0] + (L"\n" + path + L"\n") + parts[1];
}
