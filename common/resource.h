// Resource numbers and control identifiers of the control panel. Plain #defines so that the
// resource compiler and the portable code (the data exchange) share one list.
#pragma once

#define IDD_ABOUTBOX                100
#define IDS_ABOUTBOX                101
#define IDD_FENWATER_DIALOG         102
#define IDR_MAINFRAME               128
#define IDM_ABOUTBOX                0x0010   // system-menu command of the About entry

#define IDC_INITIALIZE              1000
#define IDC_START_FISHING           1001
#define IDC_STOP_FISHING            1002
#define IDC_PREVIEW_PATCH           1003
#define IDC_PREVIEW_MASK            1004
#define IDC_SLIDER_DE               1005
#define IDC_PREVIEW_TEST            1006
#define IDC_LOAD_CONFIG             1007
#define IDC_WAIT_TIME               1008
#define IDC_LEFT_LEVEL              1009
#define IDC_SLIDER_DLEN             1010
#define IDC_CROP_L                  1011
#define IDC_CROP_T                  1012
#define IDC_CROP_R                  1013
#define IDC_CROP_B                  1014
#define IDC_SLIDER_COLOR_L          1015
#define IDC_SLIDER_COLOR_H          1016
#define IDC_SLIDER_FISH_MOVE        1017
#define IDC_SLIDER_VL               1018
#define IDC_SLIDER_VH               1019
#define IDC_SLIDER_SL               1020
#define IDC_SLIDER_SH               1021
#define IDC_CAST_COUNT              1022
#define IDC_SUCCESS_COUNT           1023
#define IDC_FAIL_COUNT              1024
#define IDC_ABNORMAL_COUNT          1025
#define IDC_RUN_TIME                1026
#define IDC_SLIDER_ELEN             1027
#define IDC_AUTO_BAIT               1028
#define IDC_SHOW_FLOAT              1029
#define IDC_TEST_FLOAT              1030
#define IDC_SLIDER_FIND_TIMES       1031
#define IDC_STATUS                  1032
#define IDC_GAME_LIST               1033
#define IDC_FIND_GAME               1034
#define IDC_AUDIO_DEVICE            1035
#define IDC_AUDIO_PLACEHOLDER       1036
#define IDC_SAVE_MOUSE              1037
#define IDC_SHUTDOWN_ON_ERROR       1038
#define IDC_MV                      1039
#define IDC_SAVE_CONFIG             1040
#define IDC_TIMER_HOURS             1041
#define IDC_RIGHT_LEVEL             1042
#define IDC_THRESHOLD               1043
#define IDC_SLIDER_SCREEN_CHANGE    1044
#define IDC_CLOSE_GAME_ON_ERROR     1045
#define IDC_KEEP_TIME               1046
#define IDC_LOOT_KEY                1047
#define IDC_HOTKEY_NOTE             1140     // the start/stop hot key, shown in the bottom strip
#define IDM_LANGUAGE                0x0020   // system-menu command: switch English / 中文

// Tuning without a run: listen, proposed threshold, colour pick.
#define IDC_LISTEN                  1120
#define IDC_AUTO_THRESHOLD          1121
#define IDC_PICK_COLOUR             1122

// Picture source for "初始化" (automatic, window, screen) and its label.
#define IDC_CAPTURE_SOURCE_LABEL    1160
#define IDC_CAPTURE_SOURCE          1161

// The cast cycle's own stops (1180..1189).
#define IDC_DEAF_CASTS_LABEL        1180     // "无声停：", beside "持续"
#define IDC_DEAF_CASTS              1181     // casts in a row without a level above "门限"

// The bite rule (1190..1199).
#define IDC_BITE_RULE_LABEL         1190
#define IDC_BITE_RULE               1191

#ifndef IDC_STATIC
#define IDC_STATIC                  (-1)
#endif
