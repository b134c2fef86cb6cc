#pragma once
// Every text the player sees, in Chinese (the default) and in English, in one table. Controls
// of the panel are keyed by their control ID; labels that have no ID of their own by their
// caption in the dialog template; message boxes, status texts and menu entries by a TXT_ key.
// Adding a control's text is one line in kPanelTexts (common/panel_texts.cpp).
//
// The language is a process-wide setting (an atomic), read by whichever thread formats a text,
// so the worker's status texts follow a switch at once without touching the run.
#include <cstdint>
#include <string>

enum class Language : int32_t { Chinese = 0, English = 1 };

// Value of key "Language" in [config]: 0 (or missing, or anything else) Chinese, 1 English.
Language LanguageFromSetting(int32_t value);
void SetLanguage(Language lang);
Language CurrentLanguage();

// Keys of texts that belong to no control. Far above every control ID.
enum TextId : int {
    TXT_FIRST = 0x10000,
    TXT_NOT_AN_INTEGER,       // the data exchange's validation message
    TXT_NO_GAME_WINDOW,       // "初始化" without a game window
    TXT_WINDOW_TOO_SMALL,     // swprintf format: width, height, L, T, R, B, area width, height
    TXT_CAPTURE_FAILED,
    TXT_SAVED,
    TXT_SAVE_UNREADABLE,      // settings file messages: a text, the path, a text
    TXT_SAVE_UNREADABLE_END,
    TXT_SAVE_TOO_LARGE,
    TXT_SAVE_TOO_LARGE_END,
    TXT_SAVE_FAILED,
    TXT_SAVE_FAILED_END,
    TXT_LOAD_MISSING,
    TXT_LOAD_MISSING_END,
    TXT_LOAD_TOO_LARGE,
    TXT_LOAD_TOO_LARGE_END,
    TXT_LOAD_FAILED,
    TXT_LOAD_FAILED_END,
    TXT_LOAD_NO_SECTION,
    TXT_LOAD_NO_SECTION_END,
    TXT_AUDIO_INIT_FAILED,
    TXT_SCREEN_CHANGE,
    TXT_ABOUT_MENU,           // system menu
    TXT_LANGUAGE_MENU,        // system menu: names the language it switches to
    TXT_ABOUT_CAPTION,
    TXT_ABOUT_VERSION,
    TXT_GAME_ENTRY,           // game window list entry, followed by its number
    TXT_RUN_SUMMARY,          // swprintf format: casts, catches, catch rate %, catches per hour
    TXT_RUN_SUMMARY_NO_LOG,   // appended when the record could not be written
    TXT_HOTKEY_TAKEN,         // status line when another program holds that key
    TXT_LISTEN_PEAK,          // tuning status line; swprintf formats, %d in the order noted
    TXT_MEASURING,
    TXT_PROPOSED,             // background peak, proposed threshold
    TXT_NOTHING_HEARD,
    TXT_MEASURE_CANCELLED,
    TXT_PICK_CLICK,
    TXT_PICK_NOTHING,
    TXT_PICK_DONE,            // hue low, high, saturation low, high, value low, high
    TXT_PICK_CANCELLED,
    TXT_PICK_NEEDS_INIT,      // message boxes of the colour pick
    TXT_PICK_WINDOW_GONE,
    TXT_WORKER_FAILED,        // message box; what failed follows it
    TXT_GAME_ELEVATED,        // message box at "初始化" and at the end of such a run
    TXT_CAPTURE_SOURCE_0,     // the picture-source list 1161: automatic, window, screen
    TXT_CAPTURE_SOURCE_2 = TXT_CAPTURE_SOURCE_0 + 2,
    TXT_SCREEN_SOURCE_NOTE,   // follows the window size in the status line
    TXT_BLANK_BOTH,           // "初始化": window picture and screen both black
    TXT_BLANK_WINDOW,         // "初始化": the window picture (forced) is black
    TXT_BLANK_SCREEN,         // "初始化": the screen (forced) is black
    TXT_AUDIO_CHOICE_NEXT_RUN,     // status line, followed by the entry's name
    TXT_AUDIO_REMEMBERED_MISSING,  // status line: name, TXT_AUDIO_FALLBACK_TO, the entry used
    TXT_AUDIO_FALLBACK_TO,
    TXT_AUDIO_DEFAULT_DEVICE,      // no entry selected
    TXT_LOOT_KEY_0,           // the loot-key list 1047, entries 0..7
    TXT_LOOT_KEY_7 = TXT_LOOT_KEY_0 + 7,
    // ---- the run and its recording
    TXT_RECORDING_OPEN_FAILED,      // message box: this, the device's name, the _END text,
    TXT_RECORDING_OPEN_FAILED_END,  // then TXT_RECORDING_RUN_STOPPED when a run stopped,
    TXT_RECORDING_LOST,             // then TXT_RECORDING_WHAT_TO_DO, then the engine's words
    TXT_RECORDING_LOST_END,
    TXT_RECORDING_RUN_STOPPED,
    TXT_RECORDING_WHAT_TO_DO,
    TXT_RECORDING_WARNING,          // status line: this, the device's name, the _END text, the
    TXT_RECORDING_WARNING_END,      // engine's words
    TXT_WORKER_NOT_STARTED,         // message box: "开始钓鱼" could not start its worker
    // ---- (end of the run and its recording)
    // ---- the cast cycle's own stops
    TXT_DEAF_RUN,             // message box; swprintf format: the number of casts
    TXT_ENDPOINT_SILENT,      // status line: an endpoint gave exactly 0 for a whole cast
    // ---- (end of the cast cycle's own stops)
    // ---- files the player keeps
    TXT_SAVE_DISK_FULL,       // settings file message: a text, the path, a text
    TXT_SAVE_DISK_FULL_END,
    TXT_SAVE_OLD_KEPT,        // follows a failed save's message when the file was there before
    TXT_LANGUAGE_NOT_SAVED,   // status line
    TXT_LOG_WAITING_BUSY,     // status line, swprintf format: lines waiting
    TXT_LOG_WAITING,          // the same when the file cannot be written for another reason
    TXT_LOG_CAUGHT_UP,        // status line, swprintf format: lines written late
    TXT_LOG_FULL,             // status line, swprintf format: the bound
    TXT_LOG_LOST_AT_CLOSE,    // message box at the close, swprintf format: lines; the path follows
    TXT_LOG_LOST_AT_CLOSE_END,
    // ---- (end of files the player keeps)
    // ---- the bite rule and the sight cue
    TXT_BITE_RULE_0,          // the bite-rule list 1191: sound, sound and sight, either
    TXT_BITE_RULE_2 = TXT_BITE_RULE_0 + 2,
    // ---- (end of the bite rule and the sight cue)
    // ---- fonts and the Linux run
    TXT_NO_CJK_FONT,          // status line at start-up: no installed font has the captions' glyphs
    TXT_PICK_DURING_RUN,      // status line: "取色" while a run is in progress
    // ---- (end of fonts and the Linux run)
};

struct PanelText {
    int key;             // control ID, TXT_ key, or 0 for a label matched by its caption
    const wchar_t* zh;   // also the template caption of a label without an ID
    const wchar_t* en;
};
extern const PanelText kPanelTexts[];
extern const int kPanelTextCount;

// The text of `key` in `lang` (the current language when omitted); null if the table has none.
const wchar_t* PanelTextIn(int key, Language lang);
const wchar_t* PanelTextOf(int key);
// The text for a label without an ID whose template caption is `caption`; null if none.
const wchar_t* LabelTextIn(const std::wstring& caption, Language lang);

// The status line's end-of-run summary: casts, catches, catch rate and catches per hour.
std::wstring FormatRunSummary(int32_t casts, int32_t catches, uint32_t elapsedMs, bool logFailed,
                              Language lang);
