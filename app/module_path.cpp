/*
 * Gives the folder part of a backslash-separated program path.
 */
#include "app/module_path.h"

std::wstring FolderOfModulePath(const std::wstring& modulePath) {
    std::size_t cut = modulePath.rfind(L'\\');
    return cut == std::wstring::npos ? std::wstring() : modulePath.substr(0, cut);
}

