// Run control of the panel: "初始化", "开始钓鱼", "结束钓鱼", the crop margins and the end of a
// run. Placeholders until the fishing run lands; this file is replaced as a whole then.
#include "app/panel_win.h"

void CBrimlowDlg::OnInitialize() {}

void CBrimlowDlg::OnStart() {}

void CBrimlowDlg::OnStop() {}

void CBrimlowDlg::OnCropEdgeChanged(int /*id*/) {
    // Until a capture exists there is nothing to stop: the margins are just read.
    UpdateDataFromControls();
}

void CBrimlowDlg::OnAudioClosed() {}

void CBrimlowDlg::EndRunForExit() {}
