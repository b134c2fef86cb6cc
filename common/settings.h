#pragma once
// The settings model: every value that tunes the fishing cycle, one signed 32-bit integer each,
// named by its key in the settings file. The panel derives from this struct, so the handlers,
// the worker and the vision code all read the same members; check boxes hold 0 or 1.
#include "common/shared_value.h"

struct FishingSettings {
    // Persisted (section "config" of the settings file).
    SharedInt m_iColorL{0};            // hue lower bound, slider 1015 (0..360)
    SharedInt m_iColorH{0};            // hue upper bound, slider 1016 (0..360)
    SharedInt m_iSL{0};                // saturation lower bound, 1020 (0..255)
    SharedInt m_iSH{0};                // saturation upper bound, 1021
    SharedInt m_iVL{0};                // value lower bound, 1018
    SharedInt m_iVH{0};                // value upper bound, 1019
    SharedInt m_iFishMove{0};          // stored and shown only, 1017 (0..300)
    SharedInt m_iDE{0};                // erode/dilate iterations, 1005 (0..3)
    SharedInt m_iELen{0};              // erosion element radius, 1027 (0..3)
    SharedInt m_iDLen{0};              // dilation element radius, 1010 (0..3)
    SharedInt m_iAllFindFloatTimes{0}; // finds averaged into the bobber box, 1031 (1..200)
    SharedInt m_iScreenChange{0};      // screen-change threshold in hundredths, 1044 (0..100)
    SharedInt m_iWaitTime{3000};       // ms waited after a loot click, edit 1008
    SharedInt m_iMoveDistance3{1000};  // bite threshold on the audio level, edit 1043
    SharedInt m_iKeepTime{0};          // ms from cast to bite before the cast fails, edit 1046
    SharedInt m_iGetKey{0};            // loot key index 0..7, list 1047
    SharedInt m_xYuPiao{0};            // first 10-minute-bait click point, from the game window's
    SharedInt m_yYuPiao{0};            //   top-left corner; read from the file, never written
    SharedInt m_xQueDing{0};           // second (confirming) click point
    SharedInt m_yQueDing{0};
    // Where "初始化" takes the pictures from (key CaptureSource): 0 automatic, 1 the game
    // window's DC, 2 the screen at the window's place. Missing from a file: 0.
    SharedInt m_iCaptureSource{0};
    // Which cues make a bite (key BiteRule, fishing/bite_rule.h): 0 the sound alone, 1 sound and
    // sight together, 2 either. Missing from a file (or outside 0..2): 0, as before.
    SharedInt m_iBiteRule{0};
    // A run stops by itself after this many casts in a row that heard nothing above the
    // threshold (key DeafCasts, edit 1181); below 1 never. Missing from a file: 10.
    SharedInt m_iDeafCasts{10};

    // Panel-only (not persisted); the values here are the start values.
    SharedInt m_iCropL{120};           // capture margins in pixels, edits 1011..1014
    SharedInt m_iCropT{60};
    SharedInt m_iCropR{140};
    SharedInt m_iCropB{120};
    SharedInt m_bAutoBait{1};          // 1028 "Auto鱼饵"
    SharedInt m_bShowFloat{0};         // 1029 "显示鱼漂"
    SharedInt m_bTestFloat{0};         // 1030 "测试鱼漂"
    SharedInt m_bSaveMouse{0};         // 1037 "保存鼠标"
    SharedInt m_bShutdownOnError{0};   // 1038 "异常关机"
    SharedInt m_bCloseGameOnError{0};  // 1045 "异常关WOW"
    SharedInt m_bMV{1};                // 1039 "MV": every cursor move is one jump
    SharedInt m_iTimerHours{0};        // 1041: timed stop after whole hours, below 1 never
};
