#include "app/module_path.h"

std::wstring FolderOfModulePath(const std::wstring& modulePath) {
    std::size_t cut = modulePath.rfind(L'\\');
    return cut == std::wstring::npos ? std::wstring() : modulePath.substr(0, cut);
}

std::wstring FileNameOfPath(const std::wstring& path) {
    std::size_t cut = path.find_last_of(L"\\/");
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

std::wstring PathInProgramFolder(const std::wstring& programFolder, const std::wstring& pickedPath) {
    return programFolder + L"\\" + FileNameOfPath(pickedPath);
}
