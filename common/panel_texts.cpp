#include "common/panel_texts.h"

#include <atomic>
#include <cwchar>

#include "common/resource.h"

namespace {
// The dialog manager's button IDs (IDOK, IDCANCEL of windows.h), not in the portable headers.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
std::atomic<int32_t> g_language{static_cast<int32_t>(Language::Chinese)};
}  // namespace

// English texts are kept short where the template gives little room: every one of them is
// checked against its control's width under Wine (ComfortLocale in tests/win/player_comfort_test.cpp).
const PanelText kPanelTexts[] = {
    // ---- controls, by ID
    {kIdOk, L"确定", L"OK"},
    {kIdCancel, L"取消", L"Cancel"},
    {IDC_INITIALIZE, L"初始化", L"Init"},
    {IDC_STOP_FISHING, L"结束钓鱼", L"Stop"},
    {IDC_START_FISHING, L"开始钓鱼", L"Start"},
    {IDC_AUTO_BAIT, L"Auto鱼饵", L"Auto bait"},
    {IDC_SHOW_FLOAT, L"显示鱼漂", L"Preview"},
    {IDC_TEST_FLOAT, L"测试鱼漂", L"Test"},
    {IDC_SAVE_CONFIG, L"SaveConfig", L"SaveConfig"},
    {IDC_LOAD_CONFIG, L"LoadConfig", L"LoadConfig"},
    {IDC_FIND_GAME, L"查找魔兽", L"Find game"},
    {IDC_SAVE_MOUSE, L"保存鼠标", L"Restore"},
    {IDC_SHUTDOWN_ON_ERROR, L"异常关机", L"PC off"},
    {IDC_MV, L"MV", L"MV"},
    {IDC_CLOSE_GAME_ON_ERROR, L"异常关WOW", L"Close game"},
    {IDC_HOTKEY_NOTE, L"Ctrl+Shift+F10：开始/结束钓鱼", L"Ctrl+Shift+F10: start / stop fishing"},
    {IDC_LISTEN, L"试听", L"Listen"},
    {IDC_AUTO_THRESHOLD, L"自动门限", L"Auto level"},
    {IDC_PICK_COLOUR, L"取色", L"Pick"},
    // ---- labels without an ID, by their template caption
    // The counters' labels go without a colon in English: their words fill the room before the
    // values, and the colon's width is the gap the Chinese labels leave.
    {0, L"翻页:", L"Casts"},
    {0, L"成功:", L"Fish"},
    {0, L"失败:", L"Fail"},
    {0, L"异常:", L"Lost"},
    {0, L"用时:", L"Time"},
    {0, L"等待拾取时间：", L"Loot wait:"},
    {0, L"边缘裁剪：", L"Crop:"},
    {0, L"设置", L"Settings"},
    {0, L"颜色调节", L"Hue"},
    {0, L"亮度调节", L"Value"},
    {0, L"饱和调节", L"Satur."},
    {0, L"左声：", L"Left:"},
    {0, L"配置", L"Options"},
    {0, L"腐膨次数：", L"Erode:"},
    {0, L"翻页调节", L"Moves"},
    {0, L"屏幕变化", L"Change"},
    {0, L"找漂平均次数", L"Finds to avg"},
    {0, L"列表", L"List"},
    {0, L"定时", L"Stop"},
    {0, L"小时", L"h"},
    {0, L"门限：", L"Limit:"},
    {0, L"右音：", L"Right:"},
    {0, L"1甩2=10饵3=5饵", L"1=cast 2,3=bait"},
    {0, L"持续：", L"Max wait:"},
    {0, L"拾取按键：", L"Loot key:"},
    // ---- the loot-key list
    {TXT_LOOT_KEY_0 + 0, L"左键", L"Left"},
    {TXT_LOOT_KEY_0 + 1, L"右键", L"Right"},
    {TXT_LOOT_KEY_0 + 2, L"SHIFT+左键", L"Shift+Left"},
    {TXT_LOOT_KEY_0 + 3, L"SHIFT+右键", L"Shift+Right"},
    {TXT_LOOT_KEY_0 + 4, L"CTRL+左键", L"Ctrl+Left"},
    {TXT_LOOT_KEY_0 + 5, L"CTRL+右键", L"Ctrl+Right"},
    {TXT_LOOT_KEY_0 + 6, L"ALT+左键", L"Alt+Left"},
    {TXT_LOOT_KEY_0 + 7, L"ALT+右键", L"Alt+Right"},
    // ---- menus, the About box, the game list
    {TXT_ABOUT_MENU, L"关于 Brimlow(&A)...", L"&About Brimlow..."},
    {TXT_LANGUAGE_MENU, L"English", L"中文"},
    {TXT_ABOUT_CAPTION, L"关于 Brimlow", L"About Brimlow"},
    {TXT_ABOUT_VERSION, L"Brimlow，1.0 版", L"Brimlow, version 1.0"},
    {TXT_GAME_ENTRY, L"本地魔兽-", L"Local game-"},
    // ---- message boxes
    {TXT_NOT_AN_INTEGER, L"请输入一个整数。", L"Please enter a whole number."},
    {TXT_NO_GAME_WINDOW, L"没有找到魔兽世界，请先启动魔兽世界。",
     L"No game window titled \"魔兽世界\" was found. Please start the game first."},
    {TXT_WINDOW_TOO_SMALL,
     L"游戏窗口只有 %d*%d 像素，放不下边缘裁剪（L %d, T %d, R %d, B %d），截取区域为 %d*%d。请减小边缘裁剪后重新初始化。",
     L"The game window is only %d*%d pixels, too small for the crop margins (L %d, T %d, R %d, B %d): "
     L"the capture area would be %d*%d. Please make the margins smaller and initialise again."},
    {TXT_CAPTURE_FAILED, L"无法截取游戏窗口（窗口在初始化时移动或关闭了），请重新初始化。",
     L"Could not capture the game window (it moved or closed while initialising). Please initialise again."},
    {TXT_SAVED, L"保存成功", L"Saved."},
    {TXT_SAVE_UNREADABLE, L"保存失败：无法读取已有的文件", L"Not saved: could not read the existing file"},
    {TXT_SAVE_UNREADABLE_END, L"为了不丢失其中的内容，文件没有被改写。",
     L"It was left unchanged so that nothing in it is lost."},
    {TXT_SAVE_TOO_LARGE, L"保存失败：文件", L"Not saved: the file"},
    {TXT_SAVE_TOO_LARGE_END, L"太大（超过 64 MB），不是设置文件，没有被改写。",
     L"is too large (over 64 MB) to be a settings file; it was left unchanged."},
    {TXT_SAVE_FAILED, L"保存失败：无法写入文件", L"Not saved: could not write the file"},
    {TXT_SAVE_FAILED_END, L"请检查文件是否只读、文件夹是否可写。",
     L"Please check that the file is not read-only and the folder can be written."},
    {TXT_LOAD_MISSING, L"找不到文件：", L"File not found:"},
    {TXT_LOAD_MISSING_END, L"设置没有改变。", L"The settings are unchanged."},
    {TXT_LOAD_TOO_LARGE, L"文件", L"The file"},
    {TXT_LOAD_TOO_LARGE_END, L"太大（超过 64 MB），不是设置文件。设置没有改变。",
     L"is too large (over 64 MB) to be a settings file. The settings are unchanged."},
    {TXT_LOAD_FAILED, L"无法读取文件", L"Could not read the file"},
    {TXT_LOAD_FAILED_END, L"设置没有改变。", L"The settings are unchanged."},
    {TXT_LOAD_NO_SECTION, L"文件", L"The file"},
    {TXT_LOAD_NO_SECTION_END, L"中没有 [config] 设置，不是设置文件。设置没有改变。",
     L"has no [config] section: it is not a settings file. The settings are unchanged."},
    {TXT_AUDIO_INIT_FAILED, L"Initialize callback device failed", L"Initialize callback device failed"},
    {TXT_SCREEN_CHANGE, L"Screen change!", L"Screen change!"},
    // ---- status line
    // Short enough for the status line at a few hundred casts (checked under Wine).
    {TXT_RUN_SUMMARY, L"翻页%d 成功%d %d%% %.0f条/时", L"%d casts %d fish %d%% %.0f/h"},
    {TXT_RUN_SUMMARY_NO_LOG, L"（未记录）", L" (not logged)"},
    // ---- picture source and recording device
    {1160, L"截图来源：", L"Picture:"},
    {TXT_CAPTURE_SOURCE_0, L"自动", L"Auto"},
    {TXT_CAPTURE_SOURCE_0 + 1, L"窗口", L"Window"},
    {TXT_CAPTURE_SOURCE_0 + 2, L"屏幕", L"Screen"},
    {TXT_SCREEN_SOURCE_NOTE, L" 屏幕截图", L" screen"},
    {TXT_BLANK_BOTH,
     L"游戏窗口的截图和屏幕上窗口所在处都是一片黑色，看不到游戏画面，无法钓鱼。"
     L"请确认游戏窗口没有最小化、没有被遮挡，然后重新初始化。",
     L"Both the game window's picture and the screen at its place are black: there is no game "
     L"picture to fish in. Make sure the game window is not minimised or covered, then press "
     L"Init again."},
    {TXT_BLANK_WINDOW,
     L"游戏窗口的截图是一片黑色（游戏可能由显卡直接绘制）。"
     L"请把截图来源改为“自动”或“屏幕”，然后重新初始化。",
     L"The game window's picture is black (the game may draw straight through the graphics "
     L"card). Set Picture to \"Auto\" or \"Screen\", then press Init again."},
    {TXT_BLANK_SCREEN,
     L"屏幕上游戏窗口所在处是一片黑色，看不到游戏画面。"
     L"请确认游戏窗口没有最小化、没有被遮挡，然后重新初始化。",
     L"The screen is black where the game window is: there is no game picture. Make sure the "
     L"game window is not minimised or covered, then press Init again."},
    {TXT_AUDIO_CHOICE_NEXT_RUN, L"下次开始钓鱼时改用：", L"From the next start: "},
    {TXT_AUDIO_REMEMBERED_MISSING, L"找不到音频设备：", L"Audio device not found: "},
    {TXT_AUDIO_FALLBACK_TO, L"，改用：", L"; using: "},
    {TXT_AUDIO_DEFAULT_DEVICE, L"系统默认录音设备", L"the default recording device"},
    {TXT_HOTKEY_TAKEN, L"Ctrl+Shift+F10 已被其他程序占用，热键不可用。",
     L"Ctrl+Shift+F10 is taken by another program; no hot key."},
    // The tuning texts follow the English captions ("Listen", "Auto level", "Pick") and the
    // threshold's label ("Limit:"); short enough for the status line (checked under Wine).
    {TXT_LISTEN_PEAK, L"试听：3 秒内峰值 %d", L"Listen: 3 s peak %d"},
    {TXT_MEASURING, L"自动门限：正在听背景声……", L"Auto level: listening…"},
    {TXT_PROPOSED, L"背景 %d → 门限 %d", L"Noise %d → limit %d"},
    {TXT_NOTHING_HEARD, L"自动门限：没有收到声音", L"Auto level: no sound heard"},
    {TXT_MEASURE_CANCELLED, L"自动门限：录音已停止，没有测完", L"Auto level: stopped early"},
    {TXT_PICK_CLICK, L"取色：点击鱼漂（Esc 取消）", L"Pick: click the bobber (Esc)"},
    {TXT_PICK_NOTHING, L"取色：点到的不是鱼漂，再点一次", L"Pick: not the bobber, again"},
    // The bounds alone: "Pick" before them would not fit the status line with three-digit values.
    {TXT_PICK_DONE, L"取色 H%d-%d S%d-%d V%d-%d", L"H%d-%d S%d-%d V%d-%d"},
    {TXT_PICK_CANCELLED, L"取色已取消", L"Pick cancelled"},
    // ---- more message boxes
    {TXT_PICK_NEEDS_INIT, L"请先查找魔兽并点“初始化”，再取色。",
     L"Please find the game and click \"Init\" first, then \"Pick\"."},
    {TXT_PICK_WINDOW_GONE, L"游戏窗口移动、关闭或边缘裁剪改了，请重新初始化后再取色。",
     L"The game window moved or closed, or the crop margins changed. Please click \"Init\" again, "
     L"then \"Pick\"."},
    {TXT_WORKER_FAILED, L"钓鱼线程出错，本次钓鱼已停止，请重新初始化。\n出错原因：",
     L"The fishing thread failed and this run has stopped. Please initialise again.\nCause: "},
    {TXT_GAME_ELEVATED,
     L"游戏正以管理员身份运行，Windows 会拦截 Fenwater 发给它的按键和鼠标点击，钓鱼无法进行。\r\n"
     L"请关闭 Fenwater，右键点击 Fenwater.exe，选择“以管理员身份运行”，然后重新初始化。",
     L"The game runs as administrator: Windows blocks the keys and mouse clicks Fenwater sends it, "
     L"so fishing cannot work.\r\n"
     L"Please close Fenwater, right-click Fenwater.exe, choose \"Run as administrator\", then "
     L"initialise again."},
    // ---- the run and its recording
    {TXT_RECORDING_OPEN_FAILED, L"无法打开录音设备“", L"The recording device \""},
    {TXT_RECORDING_OPEN_FAILED_END, L"”。", L"\" could not be opened."},
    {TXT_RECORDING_LOST, L"录音设备“", L"The recording device \""},
    {TXT_RECORDING_LOST_END, L"”已断开或不再工作。", L"\" has gone away or stopped working."},
    {TXT_RECORDING_RUN_STOPPED, L"钓鱼已停止。", L" Fishing has stopped."},
    {TXT_RECORDING_WHAT_TO_DO, L"\r\n请在“Audio Device”中选择另一个录音设备，然后重新开始。",
     L"\r\nPlease pick another entry in \"Audio Device\", then start again."},
    {TXT_RECORDING_WARNING, L"录音设备“", L"The recording device \""},
    {TXT_RECORDING_WARNING_END, L"”报告：", L"\" reported: "},
    {TXT_WORKER_NOT_STARTED, L"无法启动钓鱼线程，钓鱼没有开始。请稍后再按“开始钓鱼”。",
     L"The fishing thread could not be started, so fishing has not begun. Please press \"Start\" again in a moment."},
    // ---- (end of the run and its recording)
    // ---- the cast cycle's own stops
    {IDC_DEAF_CASTS_LABEL, L"无声停：", L"Deaf stop:"},
    {TXT_DEAF_RUN,
     L"连续 %d 次抛竿都没有听到声音（音量没有超过门限），钓鱼已停止。\r\n"
     L"请检查“Audio Device”里选的录音设备，并用“试听”看看音量能否超过“门限”。",
     L"Nothing was heard for %d casts in a row (no level above the limit), so fishing has "
     L"stopped.\r\nPlease check the recording device in \"Audio Device\", and use \"Listen\" to "
     L"see whether a splash gets above \"Limit\"."},
    {TXT_ENDPOINT_SILENT, L"听不到声音", L"No sound at all"},
    // ---- (end of the cast cycle's own stops)
    // ---- files the player keeps
    {TXT_SAVE_DISK_FULL, L"保存失败：磁盘空间不足，无法写入文件", L"Not saved: the disk is full, could not write the file"},
    {TXT_SAVE_DISK_FULL_END, L"请腾出空间后再保存。", L"Please make room, then save again."},
    {TXT_SAVE_OLD_KEPT, L"文件里原来的设置仍在，没有改变。", L"The settings it held before are still there, unchanged."},
    // Short enough for the status line (checked under Wine; the waiting texts up to 999 lines:
    // when waiting begins it is the one line that failed).
    {TXT_LANGUAGE_NOT_SAVED, L"语言未能保存到 Config.ini", L"Language not saved in Config.ini"},
    {TXT_LOG_WAITING_BUSY, L"记录文件被占用，%d 行等待写入", L"Log file in use: %d lines waiting"},
    {TXT_LOG_WAITING, L"无法写入记录，%d 行等待写入", L"Log not writable: %d lines wait"},
    {TXT_LOG_CAUGHT_UP, L"记录文件已补写 %d 行", L"Log file caught up: %d lines"},
    {TXT_LOG_FULL, L"等待写入已满 %d 行，新行丢弃", L"%d lines wait; newer ones lost"},
    {TXT_LOG_LOST_AT_CLOSE, L"%d 行钓鱼记录无法写入文件", L"%d lines of the cast record could not be written to"},
    {TXT_LOG_LOST_AT_CLOSE_END, L"（文件被占用或磁盘已满），这些行已丢失。",
     L"(the file is held by another program or the disk is full); they are lost."},
    // ---- (end of files the player keeps)
    // ---- the bite rule and the sight cue
    {1190, L"咬钩：", L"Bite:"},
    {TXT_BITE_RULE_0, L"声音", L"Sound"},
    {TXT_BITE_RULE_0 + 1, L"声音+画面", L"Sound+sight"},
    {TXT_BITE_RULE_0 + 2, L"声音或画面", L"Sound or sight"},
    // ---- (end of the bite rule and the sight cue)
    // ---- fonts and the Linux run
    // Shown exactly when the Chinese cannot be drawn: the package name comes first, in letters
    // every font has.
    {TXT_NO_CJK_FONT, L"Install fonts-wqy-microhei：找不到中文字体，中文显示为方框",
     L"Install fonts-wqy-microhei: no CJK font, Chinese shows as boxes"},
    {TXT_PICK_DURING_RUN, L"取色：钓鱼时不能取色，请先结束钓鱼", L"Pick: stop fishing first"},
    // ---- (end of fonts and the Linux run)
};
const int kPanelTextCount = static_cast<int>(sizeof kPanelTexts / sizeof kPanelTexts[0]);

Language LanguageFromSetting(int32_t value) {
    return value == static_cast<int32_t>(Language::English) ? Language::English : Language::Chinese;
}

void SetLanguage(Language lang) { g_language.store(static_cast<int32_t>(lang), std::memory_order_relaxed); }

Language CurrentLanguage() { return static_cast<Language>(g_language.load(std::memory_order_relaxed)); }

const wchar_t* PanelTextIn(int key, Language lang) {
    if (key == 0) return nullptr;
    for (const PanelText& t : kPanelTexts)
        if (t.key == key) return lang == Language::English ? t.en : t.zh;
    return nullptr;
}

const wchar_t* PanelTextOf(int key) { return PanelTextIn(key, CurrentLanguage()); }

const wchar_t* LabelTextIn(const std::wstring& caption, Language lang) {
    for (const PanelText& t : kPanelTexts)
        if (t.key == 0 && caption == t.zh) return lang == Language::English ? t.en : t.zh;
    return nullptr;
}

std::wstring FormatRunSummary(int32_t casts, int32_t catches, uint32_t elapsedMs, bool logFailed,
                              Language lang) {
    const int rate = casts > 0 ? static_cast<int>((100.0 * catches) / casts + 0.5) : 0;
    const double perHour = elapsedMs > 0 ? catches * 3600000.0 / elapsedMs : 0.0;
    wchar_t buf[160];
    std::swprintf(buf, 160, PanelTextIn(TXT_RUN_SUMMARY, lang), static_cast<int>(casts),
                  static_cast<int>(catches), rate, perHour);
    std::wstring s = buf;
    if (logFailed) s += PanelTextIn(TXT_RUN_SUMMARY_NO_LOG, lang);
    return s;
}
