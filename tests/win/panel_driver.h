#pragma once
// Drives a real Fenwater.exe the way a player does, from another process: a fresh copy of the
// program in a temporary folder (optionally with a settings file beside it), its panel found by
// the caption "Fenwater" (or "Fenwater - <client>"), controls driven by ID with the messages a mouse or keyboard would cause,
// message boxes and file dialogs answered. Every action that could open a modal box is posted,
// never sent, so a test cannot hang on a box it has yet to answer.
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class PanelDriver {
public:
    PanelDriver();   // a fresh folder holding a copy of the Fenwater.exe beside the test program
    // Another program started from `folder`, another driver's Folder() (several panels from one
    // folder); the folder stays that driver's and is left in place when this one goes.
    explicit PanelDriver(const std::wstring& folder);
    ~PanelDriver();  // kills the program if it still runs, removes the folder
    PanelDriver(const PanelDriver&) = delete;
    PanelDriver& operator=(const PanelDriver&) = delete;

    // ---- files in the program's folder
    const std::wstring& Folder() const { return folder_; }
    std::wstring PathOf(const std::wstring& name) const { return folder_ + L"\\" + name; }
    void WriteFile(const std::wstring& name, const std::string& bytes) const;
    std::string ReadFile(const std::wstring& name) const;  // empty if missing
    bool FileExists(const std::wstring& name) const;

    // ---- the process
    // Starts the program and waits until its panel shows. Under Wine the program runs with the
    // locale (and so the ANSI code page) of the test run itself: set LC_ALL before starting Wine;
    // an LC_ALL in the Windows environment block does not reach the new process.
    bool Start(DWORD timeoutMs = 20000);
    bool Running() const;
    bool WaitForExit(DWORD timeoutMs = 10000, DWORD* exitCode = nullptr) const;
    DWORD Pid() const { return pi_.dwProcessId; }
    HWND Panel() const { return panel_; }
    HWND Item(int id) const { return GetDlgItem(panel_, id); }

    // Returns once the panel has handled everything posted so far (false if it did not answer
    // within the bound, which is generous so that a loaded machine is never taken for a hang).
    bool Sync(DWORD timeoutMs = 20000) const;

    // ---- controls of the panel (or of another dialog of the program where a HWND is taken)
    void Click(int id) const { Click(Item(id)); }
    static void Click(HWND button);
    // WM_SETTEXT; false if the program did not return in time (e.g. it shows a message box).
    bool SetText(int id, const std::wstring& text) const { return SetText(Item(id), text); }
    static bool SetText(HWND h, const std::wstring& text);
    std::wstring Text(int id) const { return Text(Item(id)); }
    static std::wstring Text(HWND h);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool checked) const;  // clicks it when it differs
    bool IsEnabled(int id) const { return IsWindowEnabled(Item(id)) != FALSE; }
    std::pair<int, int> SliderRange(int id) const;
    int SliderPos(int id) const;
    void DragSlider(int id, int pos) const;  // TBM_SETPOS + WM_HSCROLL, like the end of a drag
    int ComboCount(int id) const;
    std::wstring ComboText(int id, int index) const;
    int ComboSelection(int id) const;
    void SelectCombo(int id, int index) const;  // CB_SETCURSEL + CBN_SELCHANGE
    // Chooses the game list's (1033) entry for this window, as a player picks it after "查找魔兽".
    // Other windows of the same title (left by other tests) may be listed too. False if absent.
    bool SelectGame(HWND game) const;
    // "SaveConfig" into `name` (beside the program unless a full path), yes to the overwrite
    // question: the text of the message that follows, answered. Empty if a window never came.
    std::wstring SaveConfigAs(const std::wstring& name) const;
    void PressKey(HWND target, UINT vk) const;  // posted key down and up
    void PressKey(int id, UINT vk) const { PressKey(Item(id), vk); }
    void CloseBox() const;                      // the caption's close box (SC_CLOSE)
    void Cancel() const { PostMessageW(panel_, WM_COMMAND, IDCANCEL, 0); }  // like the hidden "取消"
    void SysCommand(WPARAM command) const;
    HWND Focus() const;                         // the control that has the keyboard focus
    std::pair<int, int> Selection(int id) const;  // EM_GETSEL

    // ---- other windows of the program
    // Waits for a visible top-level dialog of the program other than the panel that pred accepts.
    HWND WaitForDialog(const std::function<bool(HWND)>& pred, DWORD timeoutMs = 10000) const;
    HWND WaitForMessageBox(DWORD timeoutMs = 10000) const;
    HWND WaitForFileDialog(DWORD timeoutMs = 10000) const;
    HWND WaitForDialogWithCaption(const std::wstring& caption, DWORD timeoutMs = 10000) const;
    bool AnyMessageBox() const { return WaitForMessageBox(0) != nullptr; }
    static std::wstring MessageBoxText(HWND box);
    // Presses a button of a box (IDOK, IDYES, ...) and waits until the box is gone.
    bool Answer(HWND box, int buttonId = IDOK, DWORD timeoutMs = 10000) const;
    // Types a file name into a file dialog and presses its default button.
    bool ChooseFile(HWND dialog, const std::wstring& name) const;

    static bool IsFileDialog(HWND h);
    static std::wstring ClassOf(HWND h);  // without any "version!" prefix

private:
    std::vector<HWND> TopLevelDialogs() const;

    std::wstring folder_;
    bool ownFolder_ = true;
    PROCESS_INFORMATION pi_{};
    HWND panel_ = nullptr;
};

// Folder of the running test program.
std::wstring TestProgramFolder();

// pond.exe, the stand-in game, as a separate process with its own event log in the temp
// folder; closed (or, if it hangs, ended) when the object goes. See tools/pond for its options
// and the log format ("tick=.. event=.. key=value ..." lines).
class PondProcess {
public:
    using Event = std::vector<std::pair<std::string, std::string>>;
    // Waits for the pond's "ready". `program`: another stand-in beside this one that writes the
    // same log (tools/lightgame).
    explicit PondProcess(const std::wstring& args, const wchar_t* program = L"pond.exe");
    ~PondProcess();
    PondProcess(const PondProcess&) = delete;
    PondProcess& operator=(const PondProcess&) = delete;

    bool Ok() const { return hwnd_ && IsWindow(hwnd_); }
    HWND Hwnd() const { return hwnd_; }
    // Every logged event as (key, value) pairs; the first is ("tick", ..), the second ("event", ..).
    std::vector<Event> Events() const;
    // The index-th event of that name once it is logged; empty after the time-out.
    Event WaitFor(const std::string& name, DWORD timeoutMs, int index = 0) const;
    int Count(const std::string& name) const;
    static std::string Field(const Event& e, const std::string& key);  // "" if absent
    static long long IntField(const Event& e, const std::string& key);  // -1 if absent

private:
    std::wstring log_;
    PROCESS_INFORMATION pi_{};
    HWND hwnd_ = nullptr;
};
