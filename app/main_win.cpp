// Fenwater's entry point: the common controls, then the control panel as a modal dialog.
// The program ends when the panel closes; it has no message loop of its own.
#include <windows.h>
#include <commctrl.h>

#include "app/panel_win.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    {
        CBrimlowDlg dlg;
        dlg.DoModal();
    }  // destroyed here: the run ends first, then the rest
    return 0;
}
