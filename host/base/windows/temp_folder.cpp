// Unnamed temporary files on Windows: a file made in the user's temporary
// folder and opened to be deleted when closed (the "D" of _wfopen), so that
// it goes however the process ends.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "host/base/temp_file.h"

namespace pfshost {

namespace {

std::wstring WideFolder() {
    wchar_t path[MAX_PATH + 1];
    const DWORD n = ::GetTempPathW(MAX_PATH + 1, path);
    return n == 0 || n > MAX_PATH ? std::wstring(L".") : std::wstring(path, n);
}

std::string Utf8(const std::wstring& wide) {
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                        nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, nullptr);
    }
    return out;
}

}  // namespace

std::string TemporaryFolder() { return Utf8(WideFolder()); }

std::FILE* OpenUnnamedFile() {
    const std::wstring folder = WideFolder();
    wchar_t name[MAX_PATH + 1];
    if (::GetTempFileNameW(folder.c_str(), L"pfs", 0, name) == 0) {
        errno = ENOENT;
        return nullptr;
    }
    std::FILE* file = ::_wfopen(name, L"w+bTD");
    if (file == nullptr) ::DeleteFileW(name);
    return file;
}

}  // namespace pfshost
