#include "panel_driver.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

namespace {

// The same step is added to each wait loop's counter, so those time-outs count sleeps, not the
// time the scans themselves take.
constexpr DWORD kPoll = 50;  // ms between looks for a window

// Returns the message's own result, not SendMessageTimeoutW's. ok is set only when the call came
// back in time. On a time-out the result stays 0, so a caller that passes no ok cannot tell a 0
// answer from a busy window.
LRESULT SendWithTimeout(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool* ok = nullptr, DWORD ms = 5000) {
    DWORD_PTR result = 0;
    LRESULT r = SendMessageTimeoutW(h, msg, wp, lp, SMTO_NORMAL, ms, &result);
    if (ok) *ok = r != 0;
    return static_cast<LRESULT>(result);
}

// EnumChildWindows visits every descendant, not only direct children; the callback stops at the
// first control with that ID, and nullptr comes back when none matches.
HWND FindDescendant(HWND parent, int id) {
    struct Search { int id; HWND found; } s{id, nullptr};
    EnumChildWindows(parent, [](HWND h, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (GetDlgCtrlID(h) == s->id) { s->found = h; return FALSE; }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

}  // namespace

// Cuts the running executable's path at its last backslash, e.g. C:\t\run.exe gives C:\t.
std::wstring TestProgramFolder() {
    wchar_t buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH * 4);
    std::wstring p(buf, n);
    return p.substr(0, p.rfind(L'\\'));
}

// Removes a folder and everything below it (tests may leave folders behind, e.g. one that
// takes the record's file name).
static void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW fd;
    // Subfolders are emptied and removed before their parent, because RemoveDirectoryW takes only
    // an empty folder. The "." and ".." entries are skipped so the walk does not recurse into
    // itself.
    HANDLE f = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (f != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring p = folder + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(p);
                continue;
            }
            // A read-only attribute would make DeleteFileW refuse, so it is cleared first; failed
            // deletions are ignored.
            SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileW(p.c_str());
        } while (FindNextFileW(f, &fd));
        FindClose(f);
    }
    RemoveDirectoryW(folder.c_str());
}

PanelDriver::PanelDriver() {
    // The counter is shared by every driver in this test process, so each one tries new names:
    // with pid 12 these are fw-panel-12-1, then fw-panel-12-2, and so on.
    static int counter = 0;
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    // Always a folder of our own that did not exist before: Wine hands out the same process ids
    // run after run, so a folder a killed or failed test left in the prefix's Temp would
    // otherwise be reused with whatever it still holds.
    for (;;) {
        folder_ = std::wstring(tmp) + L"fw-panel-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(++counter);
        if (CreateDirectoryW(folder_.c_str(), nullptr)) break;
        // Any failure other than "already exists" also ends the loop, keeping that name.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
        RemoveTree(folder_);  // a leftover: clear it so Temp does not fill up, and take the next name
    }
    // FALSE overwrites any file of that name; PathOf can be used here because folder_ is already
    // set.
    CopyFileW((TestProgramFolder() + L"\\Fenwater.exe").c_str(), PathOf(L"Fenwater.exe").c_str(), FALSE);
}

// ownFolder_ is false, so the destructor leaves the other driver's folder in place.
PanelDriver::PanelDriver(const std::wstring& folder) : folder_(folder), ownFolder_(false) {}

PanelDriver::~PanelDriver() {
    if (pi_.hProcess) {
        if (Running()) {
            // The process is ended and waited for before RemoveTree runs, since the copied
            // executable cannot be deleted while it runs.
            TerminateProcess(pi_.hProcess, 1);
            WaitForSingleObject(pi_.hProcess, 5000);
        }
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    if (ownFolder_) RemoveTree(folder_);
}

void PanelDriver::WriteFile(const std::wstring& name, const std::string& bytes) const {
    // Binary mode writes the bytes unchanged, "\r\n" included; the call does nothing if the file
    // cannot be opened.
    FILE* f = _wfopen(PathOf(name).c_str(), L"wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

std::string PanelDriver::ReadFile(const std::wstring& name) const {
    std::string out;
    FILE* f = _wfopen(PathOf(name).c_str(), L"rb");
    if (!f) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, n);
    fclose(f);
    return out;
}

bool PanelDriver::FileExists(const std::wstring& name) const {
    return GetFileAttributesW(PathOf(name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool PanelDriver::Start(DWORD timeoutMs) {
    std::wstring exe = PathOf(L"Fenwater.exe");
    // CreateProcessW may write into the command line, so it gets the string's own writable buffer
    // rather than a literal. The working folder is folder_, so files written there sit beside the
    // program.
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // A start that fails says why in the test's log: the cause is otherwise lost with the process.
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(), &si, &pi_)) {
        std::fprintf(stderr, "[ panel    ] CreateProcess failed, error %lu\n", GetLastError());
        return false;
    }
    for (DWORD waited = 0; waited <= timeoutMs; waited += kPoll) {
        for (HWND h : TopLevelDialogs()) {
            const std::wstring title = Text(h);
            // The rfind(..., 0) == 0 test is a prefix match on "Fenwater - "; control 1000 tells
            // the panel apart from a message box with the same caption.
            if ((title == L"Fenwater" || title.rfind(L"Fenwater - ", 0) == 0) && GetDlgItem(h, 1000)) {
                panel_ = h;
                if (Sync()) return true;
                std::fprintf(stderr, "[ panel    ] the panel showed but did not answer\n");
                return false;
            }
        }
        // The exit check comes after the scan, so a panel that showed just before the process
        // ended is still found.
        if (!Running()) {
            DWORD code = 0;
            GetExitCodeProcess(pi_.hProcess, &code);
            std::fprintf(stderr, "[ panel    ] Fenwater.exe ended before its panel showed, exit code 0x%lx\n", code);
            return false;
        }
        Sleep(kPoll);
    }
    std::fprintf(stderr, "[ panel    ] no panel within %lu ms\n", timeoutMs);
    return false;
}

bool PanelDriver::Running() const {
    // A zero-time wait that times out means the process object is not yet signalled, i.e. it still
    // runs; this is false before Start.
    return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT;
}

bool PanelDriver::WaitForExit(DWORD timeoutMs, DWORD* exitCode) const {
    if (!pi_.hProcess || WaitForSingleObject(pi_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    // The exit code is filled only when the process has ended within the time-out.
    if (exitCode) GetExitCodeProcess(pi_.hProcess, exitCode);
    return true;
}

bool PanelDriver::Sync(DWORD timeoutMs) const {
    bool ok = false;
    SendWithTimeout(panel_, WM_NULL, 0, 0, &ok, timeoutMs);
    if (!ok) return false;
    // A sent message is handled before anything posted, so WM_NULL alone can come back while a
    // posted click still waits in the queue (or before the panel has even looked at it). A
    // marker posted now queues behind everything posted so far; once the panel's thread has
    // dispatched it, the earlier messages have been handled (a modal box or a wait on another
    // window included: those loops dispatch it too, in order). The marker is the text limit of
    // the read-only status line, which nothing else sets; each call uses a number of its own.
    HWND status = GetDlgItem(panel_, 1032);
    // Without the status line only the WM_NULL round trip is checked.
    if (!status) return true;
    static LONG calls = 0;
    // The third call in a test process, for example, posts 0x40000003.
    const LRESULT marker = 0x40000000 + InterlockedIncrement(&calls);
    if (!PostMessageW(status, EM_SETLIMITTEXT, static_cast<WPARAM>(marker), 0)) return false;
    const DWORD start = GetTickCount();
    for (;;) {
        // Each send can itself wait up to timeoutMs, so a Sync may take longer than the bound
        // before it gives up.
        if (SendWithTimeout(status, EM_GETLIMITTEXT, 0, 0, &ok, timeoutMs) == marker && ok) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(2);
    }
}

// Returns at once; the panel's reaction is seen only after a Sync.
void PanelDriver::Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

bool PanelDriver::SetText(HWND h, const std::wstring& text) {
    bool ok = false;
    // Sent so the text is in place when this returns. If the change makes the panel open a modal
    // box, the handler does not return and the 1500 ms bound gives false instead of blocking the
    // test.
    SendWithTimeout(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), &ok, 1500);
    return ok;
}

std::wstring PanelDriver::Text(HWND h) {
    bool ok = false;
    LRESULT n = SendWithTimeout(h, WM_GETTEXTLENGTH, 0, 0, &ok);
    if (!ok) {  // the window's thread is busy: fall back to the text the system keeps
        wchar_t buf[1024] = L"";
        GetWindowTextW(h, buf, 1024);
        return buf;
    }
    // The panel's worker may set the text between the two messages: a text that grew would come
    // back cut to the old length ("听不到声音" then the summary's first five characters). Read
    // again until the length after the copy is the length copied.
    std::wstring s;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // One extra character for the terminating null: for a length of 3 the buffer holds 4, and
        // WM_GETTEXT copies at most 3 characters and returns that count.
        s.assign(static_cast<size_t>(n) + 1, L'\0');
        const LRESULT copied = SendWithTimeout(h, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()));
        // A zero or negative result leaves an empty string. After five attempts the last copy is
        // returned as it is.
        s.resize(static_cast<size_t>(std::max<LRESULT>(copied, 0)));
        const LRESULT now = SendWithTimeout(h, WM_GETTEXTLENGTH, 0, 0, &ok);
        if (!ok || now == copied) break;
        n = now;
    }
    return s;
}

// An indeterminate box, or a send that timed out (result 0), counts as unchecked.
bool PanelDriver::IsChecked(int id) const { return SendWithTimeout(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void PanelDriver::SetChecked(int id, bool checked) const {
    // Sync runs even when nothing was clicked, so the call always returns with the panel's queue
    // handled.
    if (IsChecked(id) != checked) Click(id);
    Sync();
}

std::pair<int, int> PanelDriver::SliderRange(int id) const {
    return {static_cast<int>(SendWithTimeout(Item(id), TBM_GETRANGEMIN, 0, 0)),
            static_cast<int>(SendWithTimeout(Item(id), TBM_GETRANGEMAX, 0, 0))};
}

int PanelDriver::SliderPos(int id) const { return static_cast<int>(SendWithTimeout(Item(id), TBM_GETPOS, 0, 0)); }

void PanelDriver::DragSlider(int id, int pos) const {
    // TBM_SETPOS moves the thumb but does not notify the parent, so the WM_HSCROLL a drag ends
    // with is posted by hand, carrying the trackbar's handle as lParam.
    SendWithTimeout(Item(id), TBM_SETPOS, TRUE, pos);
    PostMessageW(panel_, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(Item(id)));
    Sync();
}

int PanelDriver::ComboCount(int id) const { return static_cast<int>(SendWithTimeout(Item(id), CB_GETCOUNT, 0, 0)); }

std::wstring PanelDriver::ComboText(int id, int index) const {
    LRESULT n = SendWithTimeout(Item(id), CB_GETLBTEXTLEN, index, 0);
    // CB_ERR (-1) for an index outside the list gives an empty string.
    if (n < 0) return L"";
    std::wstring s(static_cast<size_t>(n) + 1, L'\0');
    n = SendWithTimeout(Item(id), CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(s.data()));
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}

int PanelDriver::ComboSelection(int id) const {
    return static_cast<int>(SendWithTimeout(Item(id), CB_GETCURSEL, 0, 0));
}

void PanelDriver::SelectCombo(int id, int index) const {
    // CB_SETCURSEL sends no CBN_SELCHANGE, so the notification is posted to the panel with the
    // control's ID and handle.
    SendWithTimeout(Item(id), CB_SETCURSEL, index, 0);
    PostMessageW(panel_, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)));
    Sync();
}

void PanelDriver::PressKey(HWND target, UINT vk) const {
    UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    // lParam holds a repeat count of 1 and the scan code in bits 16-23; the key-up adds bit 30
    // (previously down) and bit 31 (being released). Neither is followed by a Sync.
    PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
    PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
}

void PanelDriver::CloseBox() const { SysCommand(SC_CLOSE); }

void PanelDriver::SysCommand(WPARAM command) const { PostMessageW(panel_, WM_SYSCOMMAND, command, 0); }

HWND PanelDriver::Focus() const {
    GUITHREADINFO gti{};
    gti.cbSize = sizeof gti;
    // Reads the focus of the thread CreateProcessW started; nullptr if the query fails.
    return GetGUIThreadInfo(pi_.dwThreadId, &gti) ? gti.hwndFocus : nullptr;
}

std::pair<int, int> PanelDriver::Selection(int id) const {
    LRESULT r = SendWithTimeout(Item(id), EM_GETSEL, 0, 0);
    // EM_GETSEL packs the start into the low word and the end into the high word, so positions
    // above 65535 would be cut.
    return {LOWORD(r), HIWORD(r)};
}

std::wstring PanelDriver::ClassOf(HWND h) {
    wchar_t buf[256] = L"";
    GetClassNameW(h, buf, 256);
    std::wstring c = buf;
    size_t bang = c.find(L'!');
    // Keeps what follows the first '!', e.g. "x!Button" gives "Button"; a name without '!' is
    // returned whole.
    return bang == std::wstring::npos ? c : c.substr(bang + 1);
}

std::vector<HWND> PanelDriver::TopLevelDialogs() const {
    struct Ctx { DWORD pid; std::vector<HWND> found; } ctx{pi_.dwProcessId, {}};
    // EnumWindows lists only top-level windows. The callback keeps those of the driven process
    // that are visible and of the dialog class #32770, in the order the enumeration gives them.
    EnumWindows([](HWND h, LPARAM lp) -> BOOL {
        auto* c = reinterpret_cast<Ctx*>(lp);
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (pid == c->pid && IsWindowVisible(h) && ClassOf(h) == L"#32770") c->found.push_back(h);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

HWND PanelDriver::WaitForDialog(const std::function<bool(HWND)>& pred, DWORD timeoutMs) const {
    // The scan runs before the time-out check, so a time-out of 0 still looks once; AnyMessageBox
    // relies on that.
    for (DWORD waited = 0;; waited += kPoll) {
        for (HWND h : TopLevelDialogs())
            if (h != panel_ && pred(h)) return h;
        if (waited >= timeoutMs) return nullptr;
        Sleep(kPoll);
    }
}

bool PanelDriver::IsFileDialog(HWND h) {
    return FindDescendant(h, 0x47c) != nullptr || FindDescendant(h, 0x480) != nullptr;  // cmb13, edt1
}

HWND PanelDriver::WaitForMessageBox(DWORD timeoutMs) const {
    // The caption must be exactly "Fenwater". Missing control 1000 excludes the panel itself, and
    // a file dialog is excluded even when it carries that caption.
    return WaitForDialog([](HWND h) { return !IsFileDialog(h) && !GetDlgItem(h, 1000) && Text(h) == L"Fenwater"; },
                         timeoutMs);
}

HWND PanelDriver::WaitForFileDialog(DWORD timeoutMs) const {
    return WaitForDialog([](HWND h) { return IsFileDialog(h); }, timeoutMs);
}

HWND PanelDriver::WaitForDialogWithCaption(const std::wstring& caption, DWORD timeoutMs) const {
    return WaitForDialog([&](HWND h) { return Text(h) == caption; }, timeoutMs);
}

std::wstring PanelDriver::MessageBoxText(HWND box) {
    std::wstring text;
    // Walks only direct children in order and joins the non-empty texts of static controls with
    // newlines; icon statics are skipped.
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (ClassOf(c) != L"Static") continue;
        if ((GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) continue;
        std::wstring t = Text(c);
        if (!t.empty()) text += (text.empty() ? L"" : L"\n") + t;
    }
    return text;
}

bool PanelDriver::Answer(HWND box, int buttonId, DWORD timeoutMs) const {
    HWND button = GetDlgItem(box, buttonId);
    if (!button) return false;
    Click(button);
    // The box counts as answered once it is destroyed or hidden; false if the button is missing or
    // the box is still there after the time-out.
    for (DWORD waited = 0; waited <= timeoutMs; waited += kPoll) {
        if (!IsWindow(box) || !IsWindowVisible(box)) return true;
        Sleep(kPoll);
    }
    return false;
}

bool PanelDriver::ChooseFile(HWND dialog, const std::wstring& name) const {
    // The combo box field is tried before the plain edit; true comes back once OK has been posted,
    // without waiting for the dialog to close.
    HWND field = FindDescendant(dialog, 0x47c);
    if (!field) field = FindDescendant(dialog, 0x480);
    if (!field || !SetText(field, name)) return false;
    Click(GetDlgItem(dialog, IDOK));
    return true;
}

bool PanelDriver::SelectGame(HWND game) const {
    for (int i = 0; i < ComboCount(1033); ++i) {
        // Each entry's item data holds a game window handle, so entries are matched by handle, not
        // by text. Selecting only when the entry differs avoids a second CBN_SELCHANGE.
        if (reinterpret_cast<HWND>(SendMessageW(Item(1033), CB_GETITEMDATA, i, 0)) != game) continue;
        if (ComboSelection(1033) != i) SelectCombo(1033, i);
        return true;
    }
    return false;
}

std::wstring PanelDriver::SaveConfigAs(const std::wstring& name) const {
    Click(1040);
    HWND dlg = WaitForFileDialog();
    if (!dlg || !ChooseFile(dlg, name)) return L"";
    // The first dialog that is not a file dialog is either the overwrite question, recognised by
    // its Yes button, or already the result message.
    HWND box = WaitForDialog([](HWND h) { return !IsFileDialog(h); });
    if (box && GetDlgItem(box, IDYES)) {  // the file dialog's overwrite question
        if (!Answer(box, IDYES)) return L"";
        box = WaitForMessageBox(10000);
    }
    if (!box) return L"";
    const std::wstring text = MessageBoxText(box);
    // Answered with IDOK after its text has been read, so the returned text is that of the closed
    // box.
    Answer(box);
    return text;
}

// ------------------------------------------------------------------ the stand-in game

PondProcess::PondProcess(const std::wstring& args, const wchar_t* program) {
    // The serial gives each pond in this test process a log name of its own.
    static int serial = 0;
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    log_ = std::wstring(tmp) + L"fw_pond_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(++serial) + L".log";
    // A log left under the same name would otherwise feed old events to WaitFor.
    DeleteFileW(log_.c_str());
    std::wstring cmd = L"\"" + TestProgramFolder() + L"\\" + program + L"\" --log \"" + log_ + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // On failure hwnd_ stays null, so Ok() reports false.
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) return;
    const Event start = WaitFor("start", 10000);
    if (WaitFor("ready", 10000).empty() || start.empty()) return;
    // The start event's hwnd field is hexadecimal: "hwnd=1a2b" gives the handle 0x1a2b.
    hwnd_ = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(Field(start, "hwnd"), nullptr, 16)));
}

PondProcess::~PondProcess() {
    if (!pi_.hProcess) return;
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
        // WM_CLOSE lets the pond end by itself; it is terminated only if it has not ended after 5
        // s. The log is deleted last, once no process holds it.
        if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(pi_.hProcess, 5000) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 1);
    }
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
    DeleteFileW(log_.c_str());
}

std::vector<PondProcess::Event> PondProcess::Events() const {
    std::vector<Event> out;
    // The share flags let the log be read while the pond still has it open for writing.
    HANDLE h = CreateFileW(log_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    std::string text;
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) text.append(buf, n);
    CloseHandle(h);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) break;  // a line still being written
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        Event e;
        size_t i = 0;
        while (i < line.size()) {
            // Fields end at a space or '\r', so CRLF lines lose their '\r'. A field without '=' is
            // dropped, and a line that yields no pairs adds no event: "tick=5 event=cast
            // prev=idle" gives three pairs.
            size_t sp = line.find_first_of(" \r", i);
            if (sp == std::string::npos) sp = line.size();
            const std::string f = line.substr(i, sp - i);
            const size_t eq = f.find('=');
            if (eq != std::string::npos) e.emplace_back(f.substr(0, eq), f.substr(eq + 1));
            i = sp + 1;
        }
        if (!e.empty()) out.push_back(e);
    }
    return out;
}

PondProcess::Event PondProcess::WaitFor(const std::string& name, DWORD timeoutMs, int index) const {
    const DWORD t0 = GetTickCount();
    // The whole log is reread every 20 ms, and index counts matches from 0; the do-while scans at
    // least once even with a zero time-out.
    do {
        int seen = 0;
        for (const Event& e : Events())
            if (Field(e, "event") == name && seen++ == index) return e;
        Sleep(20);
    } while (GetTickCount() - t0 < timeoutMs);
    return {};
}

int PondProcess::Count(const std::string& name) const {
    int n = 0;
    // The comparison adds 1 for each matching event and 0 otherwise.
    for (const Event& e : Events()) n += Field(e, "event") == name;
    return n;
}

std::string PondProcess::Field(const Event& e, const std::string& key) {
    for (const auto& kv : e)
        if (kv.first == key) return kv.second;
    return {};
}

long long PondProcess::IntField(const Event& e, const std::string& key) {
    const std::string v = Field(e, key);
    // Base 0 reads "0x1f" as hex, "017" as octal and "42" as decimal.
    return v.empty() ? -1 : std::stoll(v, nullptr, 0);
}
