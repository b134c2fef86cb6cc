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

const char kCaptureSourceKey[] = "CaptureSource";

void ReadCaptureSource(FishingSettings& s, const IniDocument& doc) {
    const int32_t v = doc.GetInt(kConfigSection, kCaptureSourceKey);
    s.m_iCaptureSource = v >= 0 && v <= 2 ? v : 0;
}

IniStatus SaveSettingsFile(const FishingSettings& s, const CIniFile& file) {
    IniDocument doc;
    IniStatus st = file.Load(doc);
    if (st != IniStatus::Ok && st != IniStatus::Missing) return st;
    for (const SettingKey& k : kSavedKeys) doc.SetInt(kConfigSection, k.name, s.*k.member);
    // Automatic is what a file without the key means: written only to replace another choice,
    // so a player who never touched the list saves the same file as before.
    if (s.m_iCaptureSource != 0 || doc.GetInt(kConfigSection, kCaptureSourceKey) != 0)
        doc.SetInt(kConfigSection, kCaptureSourceKey, s.m_iCaptureSource);
    return file.Save(doc);
}

IniStatus LoadSettingsFile(FishingSettings& s, const CIniFile& file) {
    IniDocument doc;
    IniStatus st = file.Load(doc);
    if (st != IniStatus::Ok) return st;
    ReadSettings(s, doc, kSavedKeys);
    ReadSettings(s, doc, kClickPointKeys);
    ReadCaptureSource(s, doc);
    return IniStatus::Ok;
}

std::wstring SettingsFileErrorText(IniStatus status, bool saving, const std::wstring& path) {
    const std::wstring file = L"\n" + path + L"\n";
    if (saving) {
        switch (status) {
        case IniStatus::Unreadable:
            return L"保存失败：无法读取已有的文件" + file + L"为了不丢失其中的内容，文件没有被改写。";
        case IniStatus::TooLarge:
            return L"保存失败：文件" + file + L"太大（超过 64 MB），不是设置文件，没有被改写。";
        default:
            return L"保存失败：无法写入文件" + file + L"请检查文件是否只读、文件夹是否可写。";
        }
    }
    switch (status) {
    case IniStatus::Missing:
        return L"程序所在的文件夹里没有这个文件：" + file + L"设置没有改变。";
    case IniStatus::TooLarge:
        return L"文件" + file + L"太大（超过 64 MB），不是设置文件。设置没有改变。";
    default:
        return L"无法读取文件" + file + L"设置没有改变。";
    }
}
