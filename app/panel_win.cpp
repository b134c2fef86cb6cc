// The control panel's life: creation, start-up order, system menu and About box, painting when
// minimised, closing, and the settings handlers (file, sliders, loot key, bound controls).
#include "app/panel_win.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstdlib>
#include <memory>
#include <ctime>
#include <vector>

#include "app/ini_file.h"
#include "common/resource.h"
#include "app/module_path.h"
#include "app/settings_file.h"
#include "common/fonted_message_box_win.h"
#include "common/panel_texts.h"

CBrimlowDlg* g_pMainDlg = nullptr;

namespace {

constexpr const wchar_t* kMessageCaption = L"Fenwater";

// The loot-key list 1047 (index = m_iGetKey) uses kLootKeyTexts of fishing/input.h, the same
// list the input synthesis splits into modifier and button.


struct SliderBinding {
    int id;
    SharedInt FishingSettings::*member;
    int min, max;
};
// In the order the scroll handler reads them (also the order "LoadConfig" moves them).
constexpr SliderBinding kSliders[] = {
    {IDC_SLIDER_COLOR_L, &FishingSettings::m_iColorL, 0, 360},
    {IDC_SLIDER_COLOR_H, &FishingSettings::m_iColorH, 0, 360},
    {IDC_SLIDER_SL, &FishingSettings::m_iSL, 0, 255},
    {IDC_SLIDER_SH, &FishingSettings::m_iSH, 0, 255},
    {IDC_SLIDER_VL, &FishingSettings::m_iVL, 0, 255},
    {IDC_SLIDER_VH, &FishingSettings::m_iVH, 0, 255},
    {IDC_SLIDER_FISH_MOVE, &FishingSettings::m_iFishMove, 0, 300},
    {IDC_SLIDER_DE, &FishingSettings::m_iDE, 0, 3},
    {IDC_SLIDER_DLEN, &FishingSettings::m_iDLen, 0, 3},
    {IDC_SLIDER_ELEN, &FishingSettings::m_iELen, 0, 3},
    {IDC_SLIDER_FIND_TIMES, &FishingSettings::m_iAllFindFloatTimes, 1, 200},
    {IDC_SLIDER_SCREEN_CHANGE, &FishingSettings::m_iScreenChange, 0, 100},
};
// The start-up sets the ranges, then the positions, in these orders.
constexpr int kRangeOrder[] = {IDC_SLIDER_COLOR_L, IDC_SLIDER_COLOR_H, IDC_SLIDER_SL, IDC_SLIDER_SH,
                               IDC_SLIDER_VL, IDC_SLIDER_VH, IDC_SLIDER_FISH_MOVE, IDC_SLIDER_DLEN,
                               IDC_SLIDER_ELEN, IDC_SLIDER_FIND_TIMES, IDC_SLIDER_DE, IDC_SLIDER_SCREEN_CHANGE};
constexpr int kStartPositionOrder[] = {IDC_SLIDER_COLOR_L, IDC_SLIDER_COLOR_H, IDC_SLIDER_SL, IDC_SLIDER_SH,
                                       IDC_SLIDER_VL, IDC_SLIDER_VH, IDC_SLIDER_DE, IDC_SLIDER_DLEN,
                                       IDC_SLIDER_ELEN, IDC_SLIDER_FIND_TIMES, IDC_SLIDER_FISH_MOVE,
                                       IDC_SLIDER_SCREEN_CHANGE};

const SliderBinding& SliderById(int id) {
    for (const SliderBinding& s : kSliders)
        if (s.id == id) return s;
    return kSliders[0];  // not reached: every id above is in kSliders
}

BOOL CALLBACK TranslateAboutChild(HWND child, LPARAM) {
    if (GetDlgCtrlID(child) == IDOK) {
        SetWindowTextW(child, PanelTextOf(IDOK));
    } else {
        wchar_t text[64] = L"";
        GetWindowTextW(child, text, 64);
        if (lstrcmpW(text, PanelTextIn(TXT_ABOUT_VERSION, Language::Chinese)) == 0)
            SetWindowTextW(child, PanelTextOf(TXT_ABOUT_VERSION));
    }
    return TRUE;
}

// Shown by the panel's own message loop: lParam a new std::wstring, deleted by the receiver.
constexpr UINT WM_FW_SHOW_MESSAGE = WM_APP + 0x60;

// lParam of WM_INITDIALOG: the panel's font.
INT_PTR CALLBACK AboutProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        // The template is Chinese; the texts follow the panel's language.
        SetWindowTextW(hwnd, PanelTextOf(TXT_ABOUT_CAPTION));
        if (lp) reinterpret_cast<const PanelFont*>(lp)->ApplyTo(hwnd);
        EnumChildWindows(hwnd, TranslateAboutChild, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) {
            EndDialog(hwnd, LOWORD(wp));
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// One file dialog (open or save) starting in the program's folder. Returns the full path of the
// file the player picked, in whatever folder that is; empty when the player cancels.
std::wstring AskForSettingsFile(HWND owner, bool saving) {
    static const wchar_t kFilter[] = L"Ini Files(*.ini)\0*.ini\0All Files(*.*)\0*.*\0\0";
    std::vector<wchar_t> name(32768, L'\0');
    if (saving) lstrcpynW(name.data(), L"config.ini", static_cast<int>(name.size()));
    const std::wstring folder = ModuleDirectory();
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = kFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = name.data();
    ofn.nMaxFile = static_cast<DWORD>(name.size());
    ofn.lpstrInitialDir = folder.c_str();
    ofn.lpstrDefExt = L"Ini";
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
    BOOL ok = saving ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
    return ok ? std::wstring(name.data()) : std::wstring();
}

}  // namespace

// The dialog's controls as the data exchange sees them.
class CBrimlowDlg::ExchangeControls final : public IPanelControls {
public:
    explicit ExchangeControls(CBrimlowDlg& dlg) : dlg_(dlg) {}
    bool IsChecked(int id) override { return dlg_.IsItemChecked(id); }
    void SetChecked(int id, bool c) override { dlg_.SetItemChecked(id, c); }
    std::wstring GetText(int id) override { return dlg_.GetItemText(id); }
    void SetText(int id, const std::wstring& t) override { dlg_.SetItemText(id, t.c_str()); }
    void ShowMessage(const wchar_t* text) override { dlg_.ShowMessage(text, MB_OK | MB_ICONEXCLAMATION); }
    void FocusAndSelectAll(int id) override {
        // WM_NEXTDLGCTL moves the focus the dialog way (the default button follows);
        // the edit then gets its whole text selected.
        SendMessageW(dlg_.m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(dlg_.Item(id)), TRUE);
        SendDlgItemMessageW(dlg_.m_hWnd, id, EM_SETSEL, 0, -1);
    }

private:
    CBrimlowDlg& dlg_;
};

std::wstring ModuleDirectory() {
    // Long enough for any path Windows allows, so a deep folder never cuts the name.
    std::vector<wchar_t> buf(32768);
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    return FolderOfModulePath(std::wstring(buf.data(), n));
}

// ------------------------------------------------------------------ life

CBrimlowDlg::CBrimlowDlg() {
    m_hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
    m_audio.Connect(m_run, m_tuning);
    g_pMainDlg = this;
}

CBrimlowDlg::~CBrimlowDlg() {
    m_bDestroying = true;
    // First the run (its workers read the settings, the images and the engines' levels), then
    // the rest; the engines' last reports have nobody left to go to.
    m_audio.BeginShutdown();
    m_run.EndForExit();
    if (g_pMainDlg == this) g_pMainDlg = nullptr;
}

INT_PTR CBrimlowDlg::DoModal() {
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_FENWATER_DIALOG), nullptr,
                           &CBrimlowDlg::DialogProc, reinterpret_cast<LPARAM>(this));
}

INT_PTR CALLBACK CBrimlowDlg::DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    CBrimlowDlg* self = nullptr;
    if (msg == WM_INITDIALOG) {
        self = reinterpret_cast<CBrimlowDlg*>(lp);
        SetWindowLongPtrW(hwnd, DWLP_USER, lp);
        self->m_hWnd = hwnd;
    } else {
        self = reinterpret_cast<CBrimlowDlg*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    }
    if (!self) return FALSE;
    INT_PTR r = self->HandleMessage(msg, wp, lp);
    if (msg == WM_NCDESTROY) self->m_hWnd = nullptr;
    return r;
}

INT_PTR CBrimlowDlg::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        // While the exchange runs, its own writes and anything sent meanwhile start no handler;
        // nor does the program's own write of a level box.
        if (m_exchange.Running() || m_iLevelWrites > 0) return TRUE;
        OnCommand(LOWORD(wp), HIWORD(wp));
        return TRUE;
    case WM_HSCROLL:
        OnSliderScroll();
        return FALSE;  // and the default processing
    case WM_SYSCOMMAND:
        if (!OnSysCommand(wp)) return FALSE;
        SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, 0);
        return TRUE;
    case WM_PAINT:
        return OnPaint();
    case WM_QUERYDRAGICON:
        return reinterpret_cast<INT_PTR>(m_hIcon);
    case WM_REFRESH_GAMELIST:
        RefreshGameList();
        return TRUE;
    case WM_TIMER:
        return m_tuning.OnTimer(wp) ? TRUE : FALSE;
    case WM_DESTROY:
        m_tuning.ClosePickWindow();
        // The run ends with the window: no key or click of it may follow the panel's close.
        m_run.OnPanelClosing();
        EndComfort();
        return FALSE;
    case WM_HOTKEY:
        OnHotKey();
        return TRUE;
    }
    if (m_run.OnWorkerMessage(msg, wp, lp)) return TRUE;
    if (OnShownLaterMessage(msg, lp)) return TRUE;
    return FALSE;
}

BOOL CBrimlowDlg::OnInitDialog() {
    // The bound edits and check boxes show the start values.
    ExchangeToControls();

    // The About entry of the system menu.
    if (HMENU sys = GetSystemMenu(m_hWnd, FALSE)) {
        wchar_t text[256] = L"";
        // The string resource says the entry exists; its text follows the panel's language.
        if (LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, text, 256) > 0 && text[0]) {
            lstrcpynW(text, PanelTextIn(TXT_ABOUT_MENU, CurrentLanguage()), 256);
            AppendMenuW(sys, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(sys, MF_STRING, IDM_ABOUTBOX, text);
        }
    }

    // Icons, big then small.
    SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
    SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));

    // Readable captions in any Wine prefix: a CJK font where the dialog font has no glyphs.
    const bool readable = m_font.Apply(m_hWnd);

    // The settings file beside the program and the lists it selects in.
    LoadConfigAtStartup();

    // Slider ranges, then positions.
    SetSliderRanges();
    for (int id : kStartPositionOrder) SetSliderPos(id, this->*SliderById(id).member);

    // Every bound edit and check box from the loaded members.
    ExchangeToControls();

    // The random jitter of the cursor paths.
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    // Nothing to start or stop before "初始化".
    EnableItem(IDC_START_FISHING, false);
    EnableItem(IDC_STOP_FISHING, false);

    // Recording devices and the engines.
    m_audio.Init();

    // The live mask of "测试鱼漂" between runs.
    m_tuning.Start();
    // The panel's language, its menu entry and the start/stop hot key.
    InitComfort();
    // Once, in the panel's language, with the package that makes it readable.
    if (!readable) SetItemText(IDC_STATUS, PanelTextOf(TXT_NO_CJK_FONT));

    // The focus goes to the first tab stop.
    return TRUE;
}

void CBrimlowDlg::OnCommand(int id, int code) {
    switch (id) {
    case IDOK: OnOK(); return;
    case IDCANCEL: EndDialog(m_hWnd, IDCANCEL); return;
    }
    switch (code) {
    case BN_CLICKED:
        switch (id) {
        case IDC_SAVE_MOUSE: case IDC_SHUTDOWN_ON_ERROR: case IDC_MV: case IDC_AUTO_BAIT:
        case IDC_SHOW_FLOAT: case IDC_TEST_FLOAT:
        case IDC_CLOSE_GAME_ON_ERROR:  // bound like the others, so a tick takes effect at once
            ExchangeFromControls(); return;
        case IDC_FIND_GAME: OnFindGame(); return;
        case IDC_INITIALIZE: m_run.OnInitialize(); return;
        case IDC_START_FISHING: OnStart(); return;
        case IDC_STOP_FISHING: m_run.OnStop(); return;
        case IDC_SAVE_CONFIG: SaveConfig(); return;
        case IDC_LOAD_CONFIG: LoadConfig(); return;
        case IDC_LISTEN: m_tuning.OnListenClicked(); return;
        case IDC_AUTO_THRESHOLD: m_tuning.OnAutoThreshold(); return;
        case IDC_PICK_COLOUR: m_tuning.OnPickColour(); return;
        }
        return;
    case EN_CHANGE:
        switch (id) {
        // The program's own level writes never get here (HandleMessage drops them): a player
        // who is retyping "门限" meanwhile must not get the integer message for the empty edit.
        case IDC_LEFT_LEVEL:
        case IDC_TIMER_HOURS: case IDC_WAIT_TIME: case IDC_THRESHOLD: case IDC_KEEP_TIME:
        case IDC_DEAF_CASTS:
            ExchangeFromControls(); return;
        case IDC_CROP_L: case IDC_CROP_R: case IDC_CROP_T: case IDC_CROP_B:
            m_run.OnCropEdgeChanged(id); return;
        }
        return;
    case CBN_SELCHANGE:
        if (id == IDC_LOOT_KEY) OnSelectLootKey();
        else if (id == IDC_GAME_LIST) OnSelectGameWindow();
        else if (id == IDC_AUDIO_DEVICE) m_audio.OnSelectDevice();
        else if (id == IDC_CAPTURE_SOURCE) OnSelectCaptureSource();
        else if (id == IDC_BITE_RULE) OnSelectBiteRule();
        return;
    }
}

bool CBrimlowDlg::OnSysCommand(WPARAM id) {
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        ShowAboutBox();
        return true;
    }
    if ((id & 0xFFF0) == IDM_LANGUAGE) {
        OnSwitchLanguage();
        return true;
    }
    if ((id & 0xFFF0) == SC_CLOSE) {
        OnOK();  // the close box reads the controls like Enter does
        return true;
    }
    return false;
}

void CBrimlowDlg::ShowAboutBox() {
    DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ABOUTBOX), m_hWnd, AboutProc,
                    reinterpret_cast<LPARAM>(&m_font));
}

void CBrimlowDlg::OnStart() {
    m_tuning.ClosePickWindow();  // its topmost picture would catch the run's loot clicks
    m_run.OnStart();
}

bool CBrimlowDlg::OnPaint() {
    if (!IsIconic(m_hWnd)) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    SendMessageW(m_hWnd, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT rc;
    GetClientRect(m_hWnd, &rc);
    int x = (rc.right - rc.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (rc.bottom - rc.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, m_hIcon);
    EndPaint(m_hWnd, &ps);
    return true;
}

void CBrimlowDlg::OnOK() {
    if (ExchangeFromControls()) EndDialog(m_hWnd, IDOK);
}

// ------------------------------------------------------------------ controls

void CBrimlowDlg::ExchangeToControls() {
    ExchangeControls c(*this);
    m_exchange.ToControls(c);
}

bool CBrimlowDlg::ExchangeFromControls() {
    ExchangeControls c(*this);
    return m_exchange.ToMembers(c);
}

void CBrimlowDlg::SetItemText(int id, const wchar_t* text) { SetDlgItemTextW(m_hWnd, id, text); }

std::wstring CBrimlowDlg::GetItemText(int id) const {
    HWND h = Item(id);
    int n = GetWindowTextLengthW(h);
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    n = GetWindowTextW(h, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return s;
}

void CBrimlowDlg::EnableItem(int id, bool enable) { EnableWindow(Item(id), enable ? TRUE : FALSE); }

bool CBrimlowDlg::IsItemChecked(int id) const { return IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED; }

void CBrimlowDlg::SetItemChecked(int id, bool checked) {
    CheckDlgButton(m_hWnd, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

int CBrimlowDlg::GetSliderPos(int id) const {
    return static_cast<int>(SendDlgItemMessageW(m_hWnd, id, TBM_GETPOS, 0, 0));
}

void CBrimlowDlg::SetSliderPos(int id, int pos) { SendDlgItemMessageW(m_hWnd, id, TBM_SETPOS, TRUE, pos); }

void CBrimlowDlg::ShowLevel(int id, int32_t value) {
    (id == IDC_LEFT_LEVEL ? m_iLeftLevel : m_iRightLevel) = value;
    // The same text again would only repaint the box.
    const std::wstring text = std::to_wstring(value);
    if (GetItemText(id) == text) return;
    ++m_iLevelWrites;
    SetItemText(id, text.c_str());
    --m_iLevelWrites;
}

int CBrimlowDlg::ShowMessage(const wchar_t* text, UINT type) {
    return FontedMessageBox(m_hWnd, text, kMessageCaption, type);
}

void CBrimlowDlg::ShowMessageLater(const std::wstring& text) {
    auto* owned = new std::wstring(text);
    if (!m_hWnd || !PostMessageW(m_hWnd, WM_FW_SHOW_MESSAGE, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
}

bool CBrimlowDlg::OnShownLaterMessage(UINT msg, LPARAM lp) {
    if (msg != WM_FW_SHOW_MESSAGE) return false;
    const std::unique_ptr<std::wstring> text(reinterpret_cast<std::wstring*>(lp));
    if (text && !m_bDestroying) ShowMessage(text->c_str(), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

void CBrimlowDlg::SetSliderRanges() {
    for (int id : kRangeOrder) {
        const SliderBinding& s = SliderById(id);
        SendDlgItemMessageW(m_hWnd, id, TBM_SETRANGEMIN, FALSE, s.min);
        SendDlgItemMessageW(m_hWnd, id, TBM_SETRANGEMAX, FALSE, s.max);
    }
}

void CBrimlowDlg::SetSliderPositions() {
    for (const SliderBinding& s : kSliders) SetSliderPos(s.id, this->*s.member);
}

void CBrimlowDlg::FillLootKeyList() {
    HWND list = Item(IDC_LOOT_KEY);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < kLootKeyCount; ++i)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PanelTextOf(TXT_LOOT_KEY_0 + i)));
    // An index outside 0..7 leaves the list without a selection.
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(m_iGetKey.get()), 0);
}

// ------------------------------------------------------------------ settings handlers

void CBrimlowDlg::LoadConfigAtStartup() {
    // A missing or unreadable file reads as all zeros, like an empty one.
    IniDocument doc;
    CIniFile(ModuleDirectory() + L"\\Config.ini").Load(doc);
    ReadSettings(*this, doc, kStartupKeys);
    m_audio.SetRememberedAtStartup(ReadRememberedDevice(doc));  // taken when the device list is filled
    ReadSettings(*this, doc, kStartupLateKeys);
    FillLootKeyList();
    ReadSettings(*this, doc, kClickPointKeys);
    ReadCaptureSource(*this, doc);
    FillCaptureSourceList();
    ReadBiteRule(*this, doc);
    FillBiteRuleList();
    ReadDeafCasts(*this, doc);
}

void CBrimlowDlg::FillCaptureSourceList() {
    HWND list = Item(IDC_CAPTURE_SOURCE);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    // Index = m_iCaptureSource (CaptureSourceChoice), in the panel's language.
    for (int i = 0; i < 3; ++i)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(PanelTextOf(TXT_CAPTURE_SOURCE_0 + i)));
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(m_iCaptureSource.get()), 0);
}

void CBrimlowDlg::OnSelectCaptureSource() {
    const LRESULT sel = SendDlgItemMessageW(m_hWnd, IDC_CAPTURE_SOURCE, CB_GETCURSEL, 0, 0);
    if (sel != CB_ERR) m_iCaptureSource = static_cast<int32_t>(sel);
}

void CBrimlowDlg::SaveConfig() {
    const std::wstring path = AskForSettingsFile(m_hWnd, true);
    if (path.empty()) return;
    // The members as they stand; the controls are not read again first.
    IniStatus st = SaveSettingsFile(*this, CIniFile(path), m_audio.Remembered());
    if (st != IniStatus::Ok) {
        // A failed save never touches the file: one that is there now was there before.
        const bool kept = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        ShowMessage(SettingsFileErrorText(st, true, path, kept).c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    ShowMessage(PanelTextOf(TXT_SAVED), MB_OK);
}

void CBrimlowDlg::LoadConfig() {
    const std::wstring path = AskForSettingsFile(m_hWnd, false);
    if (path.empty()) return;
    // A file that is missing, cannot be read or holds no [config] section changes nothing.
    RememberedDevice device;
    IniStatus st = LoadSettingsFile(*this, CIniFile(path), &device);
    if (st != IniStatus::Ok) {
        ShowMessage(SettingsFileErrorText(st, false, path).c_str(), MB_OK | MB_ICONERROR);
        return;
    }
    // A file without the device key leaves the device as it is.
    if (device.present) m_audio.SelectLoaded(device);
    SendDlgItemMessageW(m_hWnd, IDC_LOOT_KEY, CB_SETCURSEL, static_cast<WPARAM>(m_iGetKey.get()), 0);
    SendDlgItemMessageW(m_hWnd, IDC_CAPTURE_SOURCE, CB_SETCURSEL, static_cast<WPARAM>(m_iCaptureSource.get()), 0);
    SendDlgItemMessageW(m_hWnd, IDC_BITE_RULE, CB_SETCURSEL, static_cast<WPARAM>(m_iBiteRule.get()), 0);
    SetSliderPositions();
    ExchangeToControls();
}

void CBrimlowDlg::OnSliderScroll() {
    for (const SliderBinding& s : kSliders) this->*s.member = GetSliderPos(s.id);
}

void CBrimlowDlg::OnSelectLootKey() {
    LRESULT sel = SendDlgItemMessageW(m_hWnd, IDC_LOOT_KEY, CB_GETCURSEL, 0, 0);
    if (sel != CB_ERR) m_iGetKey = static_cast<int32_t>(sel);
}
