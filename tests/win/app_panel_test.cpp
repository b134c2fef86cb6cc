// The control panel under Wine, driven from outside like a player drives it.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/resource.h"
#include "panel_driver.h"
#include "tests/win/e2e_support.h"
#include "tests/win/file_holder.h"

namespace {

enum Kind { kButton, kHiddenButton, kEdit, kNumber, kNumberReadOnly, kReadOnly, kLabel, kCheck,
            kGroup, kFrame, kHiddenFrame, kSlider, kList };

struct ControlRow {
    int id;
    Kind kind;
    const wchar_t* caption;
    int x, y, w, h;  // dialog units
};

constexpr int S = IDC_STATIC;

// Template 102 in template order, which is also the tab order.
const ControlRow kTemplate[] = {
    {IDOK, kHiddenButton, L"确定", 209, 233, 50, 14},
    {IDCANCEL, kHiddenButton, L"取消", 262, 233, 50, 14},
    {1000, kButton, L"初始化", 170, 7, 31, 16},
    {1002, kButton, L"结束钓鱼", 240, 7, 35, 16},
    {1008, kNumber, L"", 237, 67, 27, 12},
    {S, kLabel, L"翻页:", 97, 45, 18, 8},
    {S, kLabel, L"成功:", 97, 55, 18, 8},
    {S, kLabel, L"失败:", 97, 65, 18, 8},
    {S, kLabel, L"异常:", 97, 75, 18, 8},
    {1022, kLabel, L"", 115, 46, 46, 8},
    {1023, kLabel, L"", 115, 56, 46, 8},
    {1024, kLabel, L"", 115, 66, 46, 8},
    {1025, kLabel, L"", 115, 77, 46, 8},
    {S, kLabel, L"等待拾取时间：", 181, 70, 56, 8},
    {S, kLabel, L"ms", 265, 70, 12, 8},
    {S, kLabel, L"用时:", 97, 34, 18, 8},
    {1026, kLabel, L"", 115, 35, 46, 8},
    {1028, kCheck, L"Auto鱼饵", 253, 167, 44, 9},
    {S, kLabel, L"边缘裁剪：", 19, 37, 39, 8},
    {1011, kNumber, L"", 59, 34, 23, 12},
    {1012, kNumber, L"", 59, 46, 23, 12},
    {1013, kNumber, L"", 59, 58, 23, 12},
    {1014, kNumber, L"", 59, 70, 23, 12},
    {S, kLabel, L"L", 83, 37, 9, 8},
    {S, kLabel, L"T", 83, 49, 9, 8},
    {S, kLabel, L"R", 83, 62, 9, 8},
    {S, kLabel, L"B", 83, 71, 9, 8},
    {1001, kButton, L"开始钓鱼", 203, 7, 33, 16},
    {S, kGroup, L"设置", 14, 25, 156, 187},
    {1015, kSlider, L"", 47, 86, 118, 14},
    {1016, kSlider, L"", 47, 99, 118, 14},
    {S, kLabel, L"颜色调节", 17, 96, 30, 8},
    {1018, kSlider, L"", 47, 141, 118, 14},
    {1019, kSlider, L"", 47, 153, 118, 14},
    {S, kLabel, L"亮度调节", 17, 151, 30, 8},
    {1020, kSlider, L"", 47, 113, 118, 14},
    {1021, kSlider, L"", 47, 126, 118, 14},
    {S, kLabel, L"饱和调节", 17, 125, 30, 8},
    {1009, kNumberReadOnly, L"", 205, 83, 49, 12},
    {S, kLabel, L"左声：", 179, 85, 25, 8},
    {1017, kSlider, L"", 47, 171, 118, 14},
    {S, kGroup, L"配置", 174, 25, 137, 222},
    {1029, kCheck, L"显示鱼漂", 188, 138, 42, 9},
    {1003, kFrame, L"", 181, 149, 34, 33},
    {1004, kFrame, L"", 217, 149, 34, 33},
    {1005, kSlider, L"", 14, 57, 38, 11},
    {S, kLabel, L"腐膨次数：", 19, 49, 40, 8},
    {1030, kCheck, L"测试鱼漂", 230, 138, 42, 9},
    {1006, kFrame, L"", 179, 186, 129, 56},
    {1040, kButton, L"SaveConfig", 184, 50, 51, 16},
    {1007, kButton, L"LoadConfig", 246, 50, 51, 16},
    {S, kLabel, L"翻页调节", 17, 174, 30, 8},
    {1010, kSlider, L"", 14, 77, 38, 11},
    {1027, kSlider, L"", 14, 66, 38, 11},
    {1031, kSlider, L"", 253, 156, 53, 11},
    {S, kLabel, L"屏幕变化", 17, 194, 30, 8},
    {1032, kReadOnly, L"", 64, 234, 109, 13},
    {S, kLabel, L"找漂平均次数", 257, 148, 49, 8},
    {1033, kList, L"", 77, 9, 84, 60},
    {1034, kButton, L"查找魔兽", 7, 7, 46, 16},
    {S, kLabel, L"列表", 57, 11, 15, 8},
    {S, kLabel, L"Audio Device", 7, 220, 50, 8},
    {1035, kList, L"", 59, 218, 112, 157},
    {1036, kHiddenFrame, L"", 7, 236, 13, 11},
    {1037, kCheck, L"保存鼠标", 271, 37, 41, 9},
    {1038, kCheck, L"异常关机", 177, 37, 41, 9},
    {1039, kCheck, L"MV", 286, 69, 26, 10},
    {1041, kNumber, L"", 131, 192, 19, 14},
    {S, kLabel, L"定时", 116, 195, 15, 8},
    {S, kLabel, L"小时", 151, 195, 15, 8},
    {1042, kNumberReadOnly, L"", 205, 101, 49, 12},
    {1043, kNumber, L"", 205, 118, 49, 12},
    {S, kLabel, L"门限：", 179, 119, 25, 8},
    {S, kLabel, L"右音：", 179, 101, 25, 8},
    {S, kLabel, L"1甩2=10饵3=5饵", 7, 239, 56, 8},
    {1044, kSlider, L"", 47, 191, 68, 14},
    {1045, kCheck, L"异常关WOW", 218, 37, 52, 9},
    {1046, kNumber, L"", 259, 92, 35, 11},
    {S, kLabel, L"持续：", 260, 83, 30, 9},
    {S, kLabel, L"ms", 295, 94, 12, 8},
    // The deaf-run limit, beside "持续" (its column closed up to make room).
    {1180, kLabel, L"无声停：", 260, 106, 36, 8},
    {1181, kNumber, L"", 294, 104, 16, 11},
    {S, kLabel, L"拾取按键：", 260, 116, 44, 8},
    {1047, kList, L"", 257, 125, 53, 87},
    // The strip below: tuning without a run.
    {1120, kCheck, L"试听", 9, 258, 30, 10},
    {1121, kButton, L"自动门限", 42, 256, 44, 14},
    {1122, kButton, L"取色", 90, 256, 36, 14},
    {1140, kLabel, L"Ctrl+Shift+F10：开始/结束钓鱼", 7, 276, 200, 8},
    {1160, kLabel, L"截图来源：", 174, 259, 40, 8},
    {1161, kList, L"", 216, 257, 60, 60},
    {1190, kLabel, L"咬钩：", 212, 276, 26, 8},
    {1191, kList, L"", 240, 273, 72, 60},
};

const wchar_t* ClassFor(Kind k) {
    switch (k) {
    case kButton: case kHiddenButton: case kCheck: case kGroup: return L"Button";
    case kEdit: case kNumber: case kNumberReadOnly: case kReadOnly: return L"Edit";
    case kSlider: return L"msctls_trackbar32";
    case kList: return L"ComboBox";
    default: return L"Static";
    }
}

struct SliderRow { int id, min, max; };
const SliderRow kSliderRanges[] = {{1015, 0, 360}, {1016, 0, 360}, {1020, 0, 255}, {1021, 0, 255},
                                   {1018, 0, 255}, {1019, 0, 255}, {1017, 0, 300}, {1010, 0, 3},
                                   {1027, 0, 3},   {1031, 1, 200}, {1005, 0, 3},   {1044, 0, 100}};

const wchar_t* const kLootKeys[] = {L"左键", L"右键", L"SHIFT+左键", L"SHIFT+右键",
                                    L"CTRL+左键", L"CTRL+右键", L"ALT+左键", L"ALT+右键"};

// One dialog template as stored in the program's resources (DLGTEMPLATEEX).
struct TemplateItem {
    int id;
    DWORD style;
    short x, y, w, h;
    std::wstring cls, title;
};
struct DialogTemplate {
    DWORD style = 0, exStyle = 0;
    short w = 0, h = 0;
    std::wstring title, font;
    WORD pointSize = 0;
    std::vector<TemplateItem> items;
};

DialogTemplate ReadTemplate(const std::wstring& exe, int number) {
    DialogTemplate t;
    HMODULE m = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC r = m ? FindResourceW(m, MAKEINTRESOURCEW(number), MAKEINTRESOURCEW(5)) : nullptr;  // RT_DIALOG
    const BYTE* p = r ? static_cast<const BYTE*>(LockResource(LoadResource(m, r))) : nullptr;
    if (!p || *reinterpret_cast<const WORD*>(p + 2) != 0xFFFF) {
        if (m) FreeLibrary(m);
        return t;
    }
    auto word = [&](size_t& o) { WORD v; memcpy(&v, p + o, 2); o += 2; return v; };
    auto dword = [&](size_t& o) { DWORD v; memcpy(&v, p + o, 4); o += 4; return v; };
    auto text = [&](size_t& o) {  // sz_Or_Ord
        std::wstring s;
        WORD first = word(o);
        if (first == 0xFFFF) {
            WORD ord = word(o);
            const wchar_t* names[] = {L"Button", L"Edit", L"Static", L"ListBox", L"ScrollBar", L"ComboBox"};
            return ord >= 0x80 && ord <= 0x85 ? std::wstring(names[ord - 0x80]) : L"#" + std::to_wstring(ord);
        }
        for (WORD c = first; c; c = word(o)) s += static_cast<wchar_t>(c);
        return s;
    };
    size_t o = 4;
    dword(o);  // help id
    t.exStyle = dword(o);
    t.style = dword(o);
    WORD count = word(o);
    word(o); word(o);
    t.w = static_cast<short>(word(o));
    t.h = static_cast<short>(word(o));
    text(o);  // menu
    text(o);  // class
    t.title = text(o);
    if (t.style & DS_SETFONT) {
        t.pointSize = word(o);
        word(o);
        o += 2;  // italic, charset
        t.font = text(o);
    }
    for (WORD i = 0; i < count; ++i) {
        o = (o + 3) & ~size_t{3};
        TemplateItem it;
        dword(o);  // help id
        dword(o);  // ex style
        it.style = dword(o);
        it.x = static_cast<short>(word(o));
        it.y = static_cast<short>(word(o));
        it.w = static_cast<short>(word(o));
        it.h = static_cast<short>(word(o));
        it.id = static_cast<int>(dword(o));
        it.cls = text(o);
        it.title = text(o);
        o += word(o);  // creation data
        t.items.push_back(it);
    }
    FreeLibrary(m);
    return t;
}

// A started panel, killed and cleaned up at the end of the test.
class AppPanel : public ::testing::Test {
protected:
    void StartPanel() { ASSERT_TRUE(p.Start()) << "the panel did not show"; }
    // Answers the message box that must be showing now and returns its text.
    std::wstring AnswerMessage(int button = IDOK) {
        HWND box = p.WaitForMessageBox();
        if (!box) return L"(no message box)";
        std::wstring text = PanelDriver::MessageBoxText(box);
        EXPECT_TRUE(p.Answer(box, button));
        p.Sync();
        return text;
    }
    // Clicks a file button, types the name into the dialog and presses its default button.
    void UseFileDialog(int button, const std::wstring& name) {
        p.Click(button);
        HWND dlg = p.WaitForFileDialog();
        ASSERT_NE(nullptr, dlg) << "no file dialog";
        ASSERT_TRUE(p.ChooseFile(dlg, name));
    }
    PanelDriver p;
};

}  // namespace

// The stored template: exact positions in dialog units and the styles of every kind of control.
TEST_F(AppPanel, TemplateResourceMatchesTheTable) {
    DialogTemplate t = ReadTemplate(p.PathOf(L"Fenwater.exe"), IDD_FENWATER_DIALOG);
    EXPECT_EQ(L"Fenwater", t.title);
    EXPECT_EQ(319, t.w);
    EXPECT_EQ(290, t.h);
    EXPECT_EQ(L"MS Shell Dlg", t.font);
    EXPECT_EQ(9, t.pointSize);
    const DWORD frame = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    EXPECT_EQ(frame, t.style & frame);
    EXPECT_EQ(0u, t.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(t.exStyle & WS_EX_APPWINDOW);
    ASSERT_EQ(std::size(kTemplate), t.items.size());
    for (size_t i = 0; i < t.items.size(); ++i) {
        const ControlRow& row = kTemplate[i];
        const TemplateItem& it = t.items[i];
        SCOPED_TRACE(testing::Message() << "item #" << i << " id " << row.id);
        EXPECT_EQ(row.id, it.id == 0xFFFF ? -1 : it.id);
        EXPECT_EQ(0, _wcsicmp(ClassFor(row.kind), it.cls.c_str())) << "class " << testing::PrintToString(it.cls);  // class names are case-blind
        EXPECT_EQ(row.caption, it.title);
        EXPECT_EQ(row.x, it.x);
        EXPECT_EQ(row.y, it.y);
        EXPECT_EQ(row.w, it.w);
        EXPECT_EQ(row.h, it.h);
        if (row.kind == kList) {
            EXPECT_EQ(static_cast<DWORD>(CBS_DROPDOWNLIST), it.style & 3);
            EXPECT_TRUE(it.style & WS_VSCROLL);
            EXPECT_FALSE(it.style & CBS_SORT);
        }
        if (row.kind == kSlider) {
            EXPECT_EQ(static_cast<DWORD>(TBS_NOTICKS | TBS_TOOLTIPS), it.style & (TBS_NOTICKS | TBS_TOOLTIPS | TBS_VERT));
        }
    }
    DialogTemplate about = ReadTemplate(p.PathOf(L"Fenwater.exe"), IDD_ABOUTBOX);
    EXPECT_EQ(L"关于 Brimlow", about.title);
    EXPECT_EQ(170, about.w);
    EXPECT_EQ(62, about.h);
    ASSERT_EQ(3u, about.items.size());
    EXPECT_EQ(L"Brimlow，1.0 版", about.items[1].title);
    EXPECT_TRUE(about.items[1].style & SS_NOPREFIX);
    EXPECT_EQ(IDOK, about.items[2].id);
    EXPECT_EQ(static_cast<DWORD>(BS_DEFPUSHBUTTON), about.items[2].style & BS_TYPEMASK);
}

TEST_F(AppPanel, TemplateHasEveryControlInTabOrder) {
    StartPanel();
    HWND panel = p.Panel();
    EXPECT_EQ(L"Fenwater", PanelDriver::Text(panel));
    LONG style = GetWindowLongW(panel, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(GetWindowLongW(panel, GWL_EXSTYLE) & WS_EX_APPWINDOW);

    RECT client;
    GetClientRect(panel, &client);
    const double ux = client.right / 319.0, uy = client.bottom / 290.0;  // pixels per dialog unit

    std::vector<HWND> children;
    // The audio engine's own small child window (made at start-up at 1036's place) is no
    // control of the template.
    for (HWND c = GetWindow(panel, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (PanelDriver::ClassOf(c) != L"FenwaterAudioEngineWnd") children.push_back(c);
    ASSERT_EQ(std::size(kTemplate), children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        const ControlRow& row = kTemplate[i];
        HWND c = children[i];
        SCOPED_TRACE(testing::Message() << "control #" << i << " id " << row.id);
        EXPECT_EQ(row.id, GetDlgCtrlID(c) == 0xFFFF ? -1 : GetDlgCtrlID(c));
        EXPECT_EQ(ClassFor(row.kind), PanelDriver::ClassOf(c));
        if (row.kind != kNumber && row.kind != kNumberReadOnly && row.kind != kEdit && row.kind != kList) {
            EXPECT_EQ(row.caption, PanelDriver::Text(c));
        }
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_NEAR(row.x, r.left / ux, 1.0);
        EXPECT_NEAR(row.y, r.top / uy, 1.0);
        EXPECT_NEAR(row.w, (r.right - r.left) / ux, 1.0);
        if (row.kind != kList) {  // a drop-down list's height is its open height
            EXPECT_NEAR(row.h, (r.bottom - r.top) / uy, 1.0);
        }

        const LONG st = GetWindowLongW(c, GWL_STYLE);
        const bool visible = (st & WS_VISIBLE) != 0, tab = (st & WS_TABSTOP) != 0;
        EXPECT_EQ(row.kind != kHiddenButton && row.kind != kHiddenFrame, visible);
        const bool wantTab = row.kind == kButton || row.kind == kHiddenButton || row.kind == kCheck ||
                             row.kind == kNumber || row.kind == kNumberReadOnly || row.kind == kReadOnly ||
                             row.kind == kSlider || row.kind == kList;
        EXPECT_EQ(wantTab, tab);
        switch (row.kind) {
        case kNumber: case kNumberReadOnly: case kReadOnly:
            EXPECT_EQ(row.kind != kReadOnly, (st & ES_NUMBER) != 0);
            EXPECT_EQ(row.kind != kNumber, (st & ES_READONLY) != 0);
            EXPECT_TRUE(st & ES_AUTOHSCROLL);
            EXPECT_TRUE((st & WS_BORDER) || (GetWindowLongW(c, GWL_EXSTYLE) & WS_EX_CLIENTEDGE));
            break;
        case kLabel:
            EXPECT_EQ(SS_LEFT, st & SS_TYPEMASK);
            EXPECT_TRUE(st & WS_GROUP);
            break;
        case kCheck: EXPECT_EQ(BS_AUTOCHECKBOX, st & BS_TYPEMASK); break;
        case kGroup: EXPECT_EQ(BS_GROUPBOX, st & BS_TYPEMASK); break;
        case kFrame: case kHiddenFrame: EXPECT_EQ(SS_BLACKFRAME, st & SS_TYPEMASK); break;
        case kSlider:
            EXPECT_TRUE(st & TBS_NOTICKS);
            EXPECT_TRUE(st & TBS_TOOLTIPS);
            EXPECT_FALSE(st & TBS_VERT);
            break;
        case kList:
            EXPECT_EQ(CBS_DROPDOWNLIST, st & 3);
            EXPECT_FALSE(st & CBS_SORT);
            // (the scroll bar style goes to the drop-down part; the template test checks it)
            break;
        default: break;
        }
    }
}

TEST_F(AppPanel, StartsWithoutSettingsFile) {
    StartPanel();
    for (const SliderRow& s : kSliderRanges) {
        EXPECT_EQ(std::make_pair(s.min, s.max), p.SliderRange(s.id)) << s.id;
        EXPECT_EQ(s.id == 1031 ? 1 : 0, p.SliderPos(s.id)) << s.id;  // 1031 cannot show 0
    }
    struct { int id; const wchar_t* text; } edits[] = {{1008, L"0"}, {1043, L"0"}, {1046, L"0"}, {1041, L"0"},
                                                       {1011, L"120"}, {1012, L"60"}, {1013, L"140"},
                                                       {1014, L"120"}, {1009, L"0"}, {1042, L"0"},
                                                       {1181, L"10"}};  // DeafCasts: missing is 10
    for (const auto& e : edits) EXPECT_EQ(e.text, p.Text(e.id)) << e.id;
    for (int id : {1028, 1039}) EXPECT_TRUE(p.IsChecked(id)) << id;
    for (int id : {1029, 1030, 1037, 1038, 1045}) EXPECT_FALSE(p.IsChecked(id)) << id;
    ASSERT_EQ(8, p.ComboCount(1047));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(kLootKeys[i], p.ComboText(1047, i));
    EXPECT_EQ(0, p.ComboSelection(1047));
    // Nothing to start or stop before "初始化".
    EXPECT_FALSE(p.IsEnabled(1001));
    EXPECT_FALSE(p.IsEnabled(1002));
    EXPECT_TRUE(p.IsEnabled(1000));
    EXPECT_FALSE(p.AnyMessageBox());
}

TEST_F(AppPanel, StartsFromSettingsFileBesideTheProgram) {
    p.WriteFile(L"Config.ini",
                "; tuned at the lake\r\n[CONFIG]\r\nM_ICOLORL=500\r\nm_iColorH=200\r\nm_iSL=30\r\nm_iSH=-5\r\n"
                "m_iVL=40\r\nm_iVH=250\r\nm_iFishMove=77\r\nm_iDE=2\r\nm_iDLen=3\r\nm_iELen=1\r\n"
                "m_iAllFindFloatTimes=50\r\nm_iScreenChange=85\r\nm_iWaitTime=2500\r\n"
                "m_iMoveDistance3=1200junk\r\nm_iKeepTime=20000\r\nm_iGetKey=6\r\n");
    StartPanel();
    struct { int id, pos; } sliders[] = {{1015, 360}, {1016, 200}, {1020, 30}, {1021, 0}, {1018, 40},
                                         {1019, 250}, {1017, 77}, {1005, 2}, {1010, 3}, {1027, 1},
                                         {1031, 50}, {1044, 85}};
    for (const auto& s : sliders) EXPECT_EQ(s.pos, p.SliderPos(s.id)) << s.id;
    EXPECT_EQ(L"2500", p.Text(1008));
    EXPECT_EQ(L"1200", p.Text(1043));
    EXPECT_EQ(L"20000", p.Text(1046));
    EXPECT_EQ(6, p.ComboSelection(1047));
    EXPECT_FALSE(p.IsEnabled(1001));
    EXPECT_FALSE(p.IsEnabled(1002));
}

TEST_F(AppPanel, LootKeyOutsideTheListShowsNoSelection) {
    p.WriteFile(L"Config.ini", "[config]\nm_iGetKey=9\n");
    StartPanel();
    EXPECT_EQ(8, p.ComboCount(1047));
    EXPECT_EQ(CB_ERR, p.ComboSelection(1047));
}

TEST_F(AppPanel, AboutBoxFromTheSystemMenu) {
    // The menu text is string 101 of the program.
    HMODULE exe = LoadLibraryExW(p.PathOf(L"Fenwater.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, exe);
    wchar_t text[128] = L"";
    LoadStringW(exe, IDS_ABOUTBOX, text, 128);
    FreeLibrary(exe);
    EXPECT_EQ(std::wstring(L"关于 Brimlow(&A)..."), text);

    StartPanel();
    p.SysCommand(IDM_ABOUTBOX);
    HWND about = p.WaitForDialogWithCaption(L"关于 Brimlow");
    ASSERT_NE(nullptr, about);
    EXPECT_EQ(L"Brimlow，1.0 版", PanelDriver::MessageBoxText(about));
    EXPECT_EQ(L"确定", PanelDriver::Text(GetDlgItem(about, IDOK)));
    ASSERT_TRUE(p.Answer(about, IDOK));
    EXPECT_TRUE(p.Sync());
    EXPECT_TRUE(p.Running());
    EXPECT_EQ(L"0", p.Text(1008));  // the panel answers again, unchanged
}

TEST_F(AppPanel, EnterReadsTheControlsThenEndsTheProgram) {
    StartPanel();
    // An edit without a number: Enter reads the controls, so the panel stays with the message.
    ASSERT_FALSE(p.SetText(1046, L"")) << "clearing a bound edit should show the message at once";
    EXPECT_EQ(L"请输入一个整数。", AnswerMessage());
    p.PressKey(1046, VK_RETURN);
    EXPECT_EQ(L"请输入一个整数。", AnswerMessage());
    EXPECT_TRUE(p.Running());
    ASSERT_TRUE(p.SetText(1046, L"15000"));
    p.PressKey(1046, VK_RETURN);
    DWORD code = 99;
    ASSERT_TRUE(p.WaitForExit(10000, &code));
    EXPECT_EQ(0u, code);
}

TEST_F(AppPanel, EscapeEndsWithoutReadingTheControls) {
    StartPanel();
    ASSERT_FALSE(p.SetText(1008, L""));
    AnswerMessage();
    p.PressKey(1043, VK_ESCAPE);
    EXPECT_TRUE(p.WaitForExit());
    EXPECT_FALSE(p.AnyMessageBox());
}

TEST_F(AppPanel, CloseBoxWithEmptyEditKeepsThePanelOpen) {
    StartPanel();
    // Clearing the wait time shows the message at once and puts the focus back, text selected.
    ASSERT_FALSE(p.SetText(1008, L""));
    EXPECT_EQ(L"请输入一个整数。", AnswerMessage());
    EXPECT_EQ(p.Item(1008), p.Focus());
    p.CloseBox();
    EXPECT_EQ(L"请输入一个整数。", AnswerMessage());
    EXPECT_TRUE(p.Running());
    EXPECT_EQ(p.Item(1008), p.Focus());
    // A text that is not a number is selected as a whole, ready to be typed over.
    ASSERT_FALSE(p.SetText(1008, L"12 3"));
    AnswerMessage();
    EXPECT_EQ(std::make_pair(0, 4), p.Selection(1008));
    ASSERT_TRUE(p.SetText(1008, L"4000"));
    p.CloseBox();
    EXPECT_TRUE(p.WaitForExit());
}

// Every check box reads the controls when clicked, "异常关WOW" (1045) included: with an edit
// left empty each click brings the validation message back.
TEST_F(AppPanel, CheckBoxClicksReadTheControls) {
    StartPanel();
    ASSERT_FALSE(p.SetText(1046, L""));
    EXPECT_EQ(L"请输入一个整数。", AnswerMessage());
    for (int id : {1037, 1038, 1045, 1039, 1028, 1029, 1030}) {
        p.Click(id);
        EXPECT_EQ(L"请输入一个整数。", AnswerMessage()) << id;
    }
    // The level boxes and the other bound edits read the controls too when their text changes.
    for (int id : {1041, 1008, 1009, 1043}) {
        EXPECT_FALSE(p.SetText(id, L"5")) << id;
        EXPECT_EQ(L"请输入一个整数。", AnswerMessage()) << id;
    }
    ASSERT_TRUE(p.SetText(1046, L"5"));
    const bool before = p.IsChecked(1045);
    p.Click(1045);
    ASSERT_TRUE(p.Sync());
    EXPECT_FALSE(p.AnyMessageBox());
    EXPECT_NE(before, p.IsChecked(1045));
}

TEST_F(AppPanel, SaveConfigWritesSixteenKeysAndKeepsForeignLines) {
    p.WriteFile(L"Config.ini",
                "; hand-made\r\n[config]\r\nm_xYuPiao=150\r\nm_yYuPiao=220\r\nm_xQueDing=300\r\n"
                "m_yQueDing=310\r\nm_iColorL=10\r\n\r\n[friends]\r\nname=value\r\n");
    StartPanel();
    p.DragSlider(1015, 123);
    p.DragSlider(1031, 40);
    p.SelectCombo(1047, 7);  // "ALT+右键"
    ASSERT_TRUE(p.SetText(1043, L"1500"));
    ASSERT_TRUE(p.SetText(1008, L"2800"));
    // The proposed name is config.ini; it exists, so the dialog asks before overwriting.
    UseFileDialog(1040, L"config.ini");
    HWND box = p.WaitForDialog([](HWND h) { return !PanelDriver::IsFileDialog(h) && !GetDlgItem(h, 1000); });
    ASSERT_NE(nullptr, box);
    if (GetDlgItem(box, IDYES)) {  // the overwrite question of the file dialog
        ASSERT_TRUE(p.Answer(box, IDYES));
    }
    EXPECT_EQ(L"保存成功", AnswerMessage());

    const std::string text = p.ReadFile(L"Config.ini");
    EXPECT_EQ(0u, text.find("; hand-made\r\n[config]\r\nm_xYuPiao=150\r\nm_yYuPiao=220\r\nm_xQueDing=300\r\n"
                            "m_yQueDing=310\r\nm_iColorL=123\r\nm_iMoveDistance3=1500\r\nm_iColorH=0\r\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("m_iAllFindFloatTimes=40\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("m_iWaitTime=2800\r\n")) << text;
    EXPECT_NE(std::string::npos, text.find("m_iGetKey=7\r\n\r\n[friends]\r\nname=value\r\n")) << text;
}

// A folder beside the program's for files the player picks elsewhere; emptied and removed at the end.
struct OtherFolder {
    explicit OtherFolder(const PanelDriver& p) : path(p.PathOf(L"elsewhere")) { CreateDirectoryW(path.c_str(), nullptr); }
    ~OtherFolder() {
        for (const wchar_t* name : {L"picked.ini", L"lake.ini"}) DeleteFileW(Of(name).c_str());
        RemoveDirectoryW(path.c_str());
    }
    std::wstring Of(const wchar_t* name) const { return path + L"\\" + name; }
    std::wstring path;
};

// "SaveConfig" writes the file the player picked, in whatever folder that is, and nothing beside
// the program.
TEST_F(AppPanel, SaveConfigWritesTheFileThePlayerPicked) {
    StartPanel();
    OtherFolder other(p);
    p.DragSlider(1044, 66);
    UseFileDialog(1040, other.Of(L"picked.ini"));
    EXPECT_EQ(L"保存成功", AnswerMessage());
    EXPECT_FALSE(p.FileExists(L"picked.ini"));
    EXPECT_EQ("[config]\r\nm_iMoveDistance3=0\r\nm_iColorH=0\r\nm_iColorL=0\r\nm_iSH=0\r\n"
              "m_iScreenChange=66\r\nm_iSL=0\r\nm_iVL=0\r\nm_iVH=0\r\nm_iFishMove=0\r\nm_iWaitTime=0\r\n"
              "m_iDE=0\r\nm_iDLen=0\r\nm_iELen=0\r\nm_iAllFindFloatTimes=1\r\nm_iKeepTime=0\r\n"
              "m_iGetKey=0\r\n",
              p.ReadFile(L"elsewhere\\picked.ini"));
}

// "LoadConfig" reads the file the player picked, not a file of the same name beside the program.
TEST_F(AppPanel, LoadConfigReadsTheFileThePlayerPicked) {
    p.WriteFile(L"lake.ini", "[config]\r\nm_iColorL=11\r\nm_iWaitTime=1111\r\n");
    StartPanel();
    OtherFolder other(p);
    p.WriteFile(L"elsewhere\\lake.ini", "[config]\r\nm_iColorL=22\r\nm_iWaitTime=2222\r\nm_iKeepTime=9000\r\n");
    UseFileDialog(1007, other.Of(L"lake.ini"));
    ASSERT_TRUE(p.Sync());
    EXPECT_EQ(22, p.SliderPos(1015));
    EXPECT_EQ(L"2222", p.Text(1008));
    EXPECT_EQ(L"9000", p.Text(1046));
    EXPECT_FALSE(p.AnyMessageBox());
}

// Some other file picked by mistake: a message naming it, and every setting stays.
TEST_F(AppPanel, LoadConfigOfAFileWithoutConfigSectionSaysSoAndChangesNothing) {
    p.WriteFile(L"Config.ini", "[config]\r\nm_iColorL=44\r\nm_iWaitTime=3100\r\n");
    p.WriteFile(L"desktop.ini", "[.ShellClassInfo]\r\nm_iColorL=5\r\nIconResource=x.dll,3\r\n");
    StartPanel();
    UseFileDialog(1007, L"desktop.ini");
    const std::wstring text = AnswerMessage();
    EXPECT_NE(std::wstring::npos, text.find(p.PathOf(L"desktop.ini"))) << testing::PrintToString(text);
    EXPECT_NE(std::wstring::npos, text.find(L"[config]")) << testing::PrintToString(text);
    EXPECT_EQ(44, p.SliderPos(1015));
    EXPECT_EQ(L"3100", p.Text(1008));
}

// A Config.ini saved by a Windows editor with a byte order mark and a quoted value reads as the
// platform reads it, and a save over it keeps the mark.
TEST_F(AppPanel, HandEditedSettingsFileWithByteOrderMarkAndQuotes) {
    p.WriteFile(L"Config.ini", "\xEF\xBB\xBF[config]\r\nm_iWaitTime=\"1500\"\r\nm_iColorL=44\r\n");
    StartPanel();
    EXPECT_EQ(L"1500", p.Text(1008));
    EXPECT_EQ(44, p.SliderPos(1015));
    UseFileDialog(1040, L"config.ini");
    HWND box = p.WaitForDialog([](HWND h) { return !PanelDriver::IsFileDialog(h) && !GetDlgItem(h, 1000); });
    ASSERT_NE(nullptr, box);
    if (GetDlgItem(box, IDYES)) {  // the overwrite question of the file dialog
        ASSERT_TRUE(p.Answer(box, IDYES));
    }
    EXPECT_EQ(L"保存成功", AnswerMessage());
    const std::string text = p.ReadFile(L"Config.ini");
    EXPECT_EQ(0u, text.find("\xEF\xBB\xBF[config]\r\nm_iWaitTime=1500\r\nm_iColorL=44\r\nm_iMoveDistance3=0\r\n"))
        << text;
}

TEST_F(AppPanel, FailedSaveSaysSoAndNamesTheFile) {
    p.WriteFile(L"locked.ini", "[config]\r\nm_iColorL=5\r\n");
    StartPanel();
    // Another program holds the file open for reading only: it can be read but not written.
    HANDLE lock = CreateFileW(p.PathOf(L"locked.ini").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, lock);
    UseFileDialog(1040, L"locked.ini");
    HWND box = p.WaitForDialog([](HWND h) { return !PanelDriver::IsFileDialog(h) && !GetDlgItem(h, 1000); });
    ASSERT_NE(nullptr, box);
    if (GetDlgItem(box, IDYES)) {  // the overwrite question of the file dialog
        ASSERT_TRUE(p.Answer(box, IDYES));
    }
    std::wstring text = AnswerMessage();
    CloseHandle(lock);
    EXPECT_EQ(std::wstring::npos, text.find(L"保存成功"));
    EXPECT_NE(std::wstring::npos, text.find(p.PathOf(L"locked.ini"))) << testing::PrintToString(text);
    EXPECT_EQ("[config]\r\nm_iColorL=5\r\n", p.ReadFile(L"locked.ini"));
    EXPECT_TRUE(p.Running());
}

// A folder on a disk with no room left: a 64 KiB tmpfs, mounted for this test, mapped into the
// Wine prefix as a drive and filled up with a file, so the new text cannot fit. "SaveConfig"
// over the config.ini there says it failed, that the old settings are still there, and the file
// is byte for byte the old one, with no temporary file beside it. With room again, it saves.
namespace {

class FullDisk {
public:
    FullDisk() {
        unix_ = L"/tmp/fw-full-" + UniqueUnixTag();
        if (RunShell(L"mkdir -p " + unix_ + L" && mount -t tmpfs -o size=64k tmpfs " + unix_) != 0) return;
        mounted_ = true;
        // The prefix's drive folder: where Wine keeps C: (its path names the prefix).
        using UnixName = char*(CDECL*)(LPCWSTR);
        const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        char* c = unixName ? unixName(L"C:\\") : nullptr;
        const std::string cPath = c ? c : "";
        if (c) HeapFree(GetProcessHeap(), 0, c);
        const size_t at = cPath.find("/dosdevices/");
        if (at == std::string::npos) return;
        const std::wstring dosdevices(cPath.begin(), cPath.begin() + static_cast<std::ptrdiff_t>(at) + 11);
        const DWORD used = GetLogicalDrives();
        for (wchar_t d = L'T'; d <= L'Y'; ++d)
            if (!(used & (1u << (d - L'A')))) {
                letter_ = d;
                break;
            }
        if (!letter_) return;
        link_ = dosdevices + L"/" + static_cast<wchar_t>(towlower(letter_)) + L":";
        if (RunShell(L"ln -s " + unix_ + L" " + link_) != 0) letter_ = 0;
    }
    ~FullDisk() {
        if (!link_.empty()) RunShell(L"rm -f " + link_);
        if (mounted_) RunShell(L"umount " + unix_ + L" && rmdir " + unix_);
    }
    bool Ready() const { return mounted_ && letter_ != 0; }
    std::wstring Path(const wchar_t* name) const { return std::wstring(1, letter_) + L":\\" + name; }
    // Fills what room is left with a file (dd ends when the disk is full).
    void Fill() const { RunShell(L"dd if=/dev/zero of=" + unix_ + L"/filler bs=1024 2>/dev/null"); }
    std::vector<std::wstring> Files() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW(Path(L"*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return names;
        do {
            if (wcscmp(fd.cFileName, L".") && wcscmp(fd.cFileName, L"..")) names.push_back(fd.cFileName);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::wstring unix_, link_;
    bool mounted_ = false;
    wchar_t letter_ = 0;
};



}  // namespace

TEST_F(AppPanel, SaveConfigOnAFullDiskKeepsTheOldFileWhole) {
    FullDisk disk;
    ASSERT_TRUE(disk.Ready()) << "a tmpfs mapped as a drive (needs root and mount)";
    const std::string old = "; mine\r\n[config]\r\nm_iColorL=44\r\nm_xYuPiao=150\r\n";
    {
        FILE* f = _wfopen(disk.Path(L"config.ini").c_str(), L"wb");
        ASSERT_NE(nullptr, f);
        fwrite(old.data(), 1, old.size(), f);
        fclose(f);
    }
    disk.Fill();
    StartPanel();
    p.DragSlider(1015, 123);
    const auto save = [&] {
        UseFileDialog(1040, disk.Path(L"config.ini"));
        HWND box = p.WaitForDialog([](HWND h) { return !PanelDriver::IsFileDialog(h) && !GetDlgItem(h, 1000); });
        if (box && GetDlgItem(box, IDYES)) {  // the overwrite question
            EXPECT_TRUE(p.Answer(box, IDYES));
        }
        return AnswerMessage();
    };
    const std::wstring text = save();
    std::printf("[ message    ] %s\n", e2e::Utf8(text).c_str());
    EXPECT_EQ(std::wstring::npos, text.find(L"保存成功"));
    EXPECT_NE(std::wstring::npos, text.find(L"磁盘空间不足")) << e2e::Utf8(text);
    EXPECT_NE(std::wstring::npos, text.find(L":\\config.ini")) << "names the file: " << e2e::Utf8(text);
    EXPECT_NE(std::wstring::npos, text.find(L"文件里原来的设置仍在，没有改变。")) << e2e::Utf8(text);
    EXPECT_EQ(old, e2e::ReadWhole(disk.Path(L"config.ini"))) << "the old file, byte for byte";
    EXPECT_EQ((std::vector<std::wstring>{L"config.ini", L"filler"}), disk.Files()) << "no temporary file left";
    EXPECT_TRUE(p.Running());

    // Room again: the same save goes through, keeping the file's own lines.
    ASSERT_TRUE(DeleteFileW(disk.Path(L"filler").c_str()));
    EXPECT_EQ(L"保存成功", save());
    const std::string saved = e2e::ReadWhole(disk.Path(L"config.ini"));
    EXPECT_EQ(0u, saved.find("; mine\r\n[config]\r\nm_iColorL=123\r\nm_xYuPiao=150\r\nm_iMoveDistance3=0\r\n")) << saved;
    EXPECT_EQ(std::vector<std::wstring>{L"config.ini"}, disk.Files());
    p.Cancel();
    EXPECT_TRUE(p.WaitForExit());
}

TEST_F(AppPanel, LoadConfigRestoresSettingsAndMovesTheSliders) {
    p.WriteFile(L"lake.ini", "[config]\r\nm_iMoveDistance3=900\r\nm_iColorH=280\r\nm_iColorL=15\r\nm_iSH=200\r\n"
                             "m_iScreenChange=70\r\nm_iSL=20\r\nm_iVL=30\r\nm_iVH=240\r\nm_iFishMove=12\r\n"
                             "m_iWaitTime=2600\r\nm_iDE=1\r\nm_iDLen=2\r\nm_iELen=3\r\n"
                             "m_iAllFindFloatTimes=25\r\nm_iKeepTime=18000\r\nm_iGetKey=3\r\n");
    StartPanel();
    ASSERT_TRUE(p.SetText(1011, L"99"));  // a panel-only setting: a load leaves it alone
    UseFileDialog(1007, L"lake.ini");
    ASSERT_TRUE(p.Sync());            // the load has been handled, any box it shows is up
    EXPECT_FALSE(p.AnyMessageBox());  // no confirmation after a load
    struct { int id, pos; } sliders[] = {{1015, 15}, {1016, 280}, {1020, 20}, {1021, 200}, {1018, 30},
                                         {1019, 240}, {1017, 12}, {1005, 1}, {1010, 2}, {1027, 3},
                                         {1031, 25}, {1044, 70}};
    for (const auto& s : sliders) EXPECT_EQ(s.pos, p.SliderPos(s.id)) << s.id;
    EXPECT_EQ(L"2600", p.Text(1008));
    EXPECT_EQ(L"900", p.Text(1043));
    EXPECT_EQ(L"18000", p.Text(1046));
    EXPECT_EQ(L"99", p.Text(1011));
    EXPECT_EQ(3, p.ComboSelection(1047));

    // Saved again under a new name, the same sixteen values come back out.
    UseFileDialog(1040, L"again.ini");
    EXPECT_EQ(L"保存成功", AnswerMessage());
    EXPECT_EQ(p.ReadFile(L"lake.ini"), p.ReadFile(L"again.ini"));
}

TEST_F(AppPanel, LoadConfigOfAMissingNameChangesNothing) {
    p.WriteFile(L"Config.ini", "[config]\r\nm_iColorL=44\r\nm_iWaitTime=3100\r\n");
    StartPanel();
    UseFileDialog(1007, L"nosuch.ini");
    std::wstring text = AnswerMessage();
    EXPECT_NE(std::wstring::npos, text.find(p.PathOf(L"nosuch.ini"))) << testing::PrintToString(text);
    EXPECT_EQ(44, p.SliderPos(1015));
    EXPECT_EQ(L"3100", p.Text(1008));
}

// The Chinese texts read the same whatever the system's code page. Under Wine the code page follows
// LC_ALL of the test run (936 with zh_CN.GBK, 1252 with an English locale); scripts/test.sh runs
// this suite under both.
TEST(AppPanelLocale, ChineseTextsReadTheSameUnderAnyCodePage) {
    std::printf("ANSI code page of this run: %u\n", GetACP());
    PanelDriver p;
    ASSERT_TRUE(p.Start());
    EXPECT_EQ(L"开始钓鱼", p.Text(1001));
    EXPECT_EQ(L"查找魔兽", p.Text(1034));
    EXPECT_EQ(L"异常关WOW", p.Text(1045));
    EXPECT_EQ(L"SHIFT+右键", p.ComboText(1047, 3));
    ASSERT_FALSE(p.SetText(1041, L"x"));
    HWND box = p.WaitForMessageBox();
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(L"请输入一个整数。", PanelDriver::MessageBoxText(box));
    EXPECT_TRUE(p.Answer(box));
}
