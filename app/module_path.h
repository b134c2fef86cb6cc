#pragma once
// The program's folder, where the start-up settings file Config.ini lives.
#include <string>

// The folder part of the program's full file name: everything before its last backslash, without
// a trailing backslash; a name without any backslash gives the empty text.
std::wstring FolderOfModulePath(const std::wstring& modulePath);


// The program's folder (no trailing backslash). Windows only (app/panel_win.cpp).
std::wstring ModuleDirectory();
