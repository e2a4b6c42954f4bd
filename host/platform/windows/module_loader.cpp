// Loading pfsfilter.dll: LoadLibraryW with the name in UTF-16, looked for
// beside the program.
#include "host/platform/module_loader.h"

#include <windows.h>

#include "host/base/printable.h"
#include "host/platform/windows/wide.h"

namespace pfshost::loader {

const char* const kModuleFile = "pfsfilter.dll";

void* Open(const std::string& path, std::string& why) {
    const std::wstring wide = windows::Wide(path);
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
        why = "no such file";
        return nullptr;
    }
    // With a folder in the name, the DLLs it needs are looked for there too;
    // a name without one is the file in the current folder.
    HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr) why = PrintableName(windows::SystemMessage(GetLastError()));
    return reinterpret_cast<void*>(module);
}

VwGetRtnsFn GetRtns(void* handle) {
    const FARPROC entry = GetProcAddress(static_cast<HMODULE>(handle), "VwGetRtns");
    return reinterpret_cast<VwGetRtnsFn>(reinterpret_cast<void (*)(void)>(entry));
}

void Close(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

std::vector<std::string> Candidates() {
    std::wstring exe(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
    if (n == 0 || n >= exe.size()) return {};
    exe.resize(n);
    const std::size_t slash = exe.find_last_of(L"\\/");
    const std::string dir = slash == std::wstring::npos ? "." : windows::Utf8(exe.substr(0, slash));
    return {dir + "\\" + kModuleFile};
}

}  // namespace pfshost::loader
