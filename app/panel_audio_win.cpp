// The recording device list 1035 and the audio engine of the panel (start-up steps 10 and 11).
// Placeholder until the audio engine lands; this file is replaced as a whole then.
#include "app/panel_win.h"

void CBrimlowDlg::InitAudioDevices() {}
