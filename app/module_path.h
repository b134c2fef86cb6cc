#pragma once
// Path rules of the settings files: every settings file lives in the program's folder.
#include <string>

// The folder part of the program's full file name: everything before its last backslash, without
// a trailing backslash; a name without any backslash gives the empty text.
std::wstring FolderOfModulePath(const std::wstring& modulePath);

// The file name with its extension of a path picked in a file dialog (after its last '\' or '/').
std::wstring FileNameOfPath(const std::wstring& path);

// Where a file picked in a file dialog is written or read: always the program's folder, whatever
// folder the player browsed to.
std::wstring PathInProgramFolder(const std::wstring& programFolder, const std::wstring& pickedPath);
