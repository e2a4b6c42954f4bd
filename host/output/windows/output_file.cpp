// Whole outputs on Windows: a temporary file beside the output, moved onto
// it with MoveFileExW when complete; names through the wide-character
// functions.
#include "host/output/output_file.h"

#include <io.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "host/base/messages.h"
#include "host/base/paths.h"
#include "host/base/printable.h"
#include "host/platform/windows/wide.h"

namespace pfshost {

namespace {

using windows::Wide;

std::string LastError() { return windows::SystemMessage(GetLastError()); }

// A handle on path that only asks what file it is (a folder too).
HANDLE OpenToIdentify(const std::wstring& path) {
    return CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The volume and index that name one file, whatever path leads to it.
bool Identity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info) {
    HANDLE h = OpenToIdentify(path);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    return ok;
}

// The file ids of the disk file that standard input reads and of the
// output.  Wine gives a standard input inherited from its host no volume
// (0): the ids alone then tell, refusing rather than replacing.
bool StandardInputIs(const std::wstring& output) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    if (in == INVALID_HANDLE_VALUE || in == nullptr || GetFileType(in) != FILE_TYPE_DISK) return false;
    FILE_ID_INFO x {}, y {};
    if (!GetFileInformationByHandleEx(in, FileIdInfo, &x, sizeof x)) return false;
    HANDLE h = OpenToIdentify(output);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = GetFileInformationByHandleEx(h, FileIdInfo, &y, sizeof y) != 0;
    CloseHandle(h);
    const bool sameVolume = x.VolumeSerialNumber == 0 || x.VolumeSerialNumber == y.VolumeSerialNumber;
    return ok && sameVolume && std::memcmp(&x.FileId, &y.FileId, sizeof x.FileId) == 0;
}

// The output is the input: the file named, or the one standard input
// reads ("-"; a pipe or a console there is no file to replace).
bool IsInput(const std::string& input, const std::wstring& output) {
    if (input.empty()) return false;
    if (input == "-") return StandardInputIs(output);
    BY_HANDLE_FILE_INFORMATION x {}, y {};
    return Identity(Wide(input), x) && Identity(output, y) && x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

// Why a temporary file could not be made in dir.
std::string CreateError(const std::string& shown, const std::string& dir, DWORD code) {
    const DWORD attrs = GetFileAttributesW(Wide(dir).c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES) {
        return "cannot write " + shown + ": the folder " + PrintableName(dir) +
               " does not exist; create it or choose another output";
    }
    if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        return "cannot write " + shown + ": " + PrintableName(dir) + " is not a folder; choose another output";
    }
    if (code == ERROR_ACCESS_DENIED) {
        return "cannot write " + shown + ": access denied in the folder " + PrintableName(dir) +
               "; choose another output or change the folder's permissions";
    }
    return "cannot write " + shown + ": " + windows::SystemMessage(code) + "; choose another output";
}

}  // namespace

bool OutputFile::Open(const std::string& input, std::string& error) {
    const std::wstring wide = Wide(path_);
    const DWORD attrs = GetFileAttributesW(wide.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES) {
        if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
            error = "cannot write " + shown_ + ": it is a folder; give a file name for the output";
            return false;
        }
        if (IsInput(input, wide)) {
            error = OutputIsInputMessage(shown_, input == "-");
            return false;
        }
    }
    const std::string dir = DirName(target_);
    const std::string tmp = dir + "\\." + BaseName(target_) + ".pfsconv-XXXXXX";
    std::vector<char> templ(tmp.begin(), tmp.end());
    templ.push_back('\0');
    temp_.reserve(templ.size());
    const int fd = pending_.Create(templ);
    if (fd < 0) {
        error = CreateError(shown_, dir, GetLastError());
        return false;
    }
    ::_close(fd);
    temp_.assign(templ.data());
    return OpenTemporary(error);
}

bool OutputFile::Commit(std::string& error) {
    if (!CloseStream(error)) return false;
    if (!MoveFileExW(Wide(temp_).c_str(), Wide(target_).c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const std::string why = LastError();
        Discard();
        error = "cannot put the finished output in place as " + shown_ + ": " + why + "; choose another output";
        return false;
    }
    temp_.clear();
    pending_.Release();
    return true;
}

// The temporary file is held by its stream alone.
void OutputFile::CloseTemporary() {}

}  // namespace pfshost
