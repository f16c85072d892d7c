// The Windows form of the safe replacement: the new bytes go to a file
// beside the target and replace it in one move once they are all written,
// so a failed write never costs the old content.  Windows has no FIFOs to
// freeze on and no POSIX owners to keep; a directory is refused, and a
// symbolic link is replaced by the move itself rather than followed.
#ifdef _WIN32

#include "helpfile/safe_replace.h"

#include "helpfile/file_io.h"

#include <io.h>
#include <cerrno>
#include <cstring>
#include <windows.h>
#include <sys/stat.h>

namespace {

void say(std::string* problem, const std::string& text) {
    if (problem != nullptr) *problem = text;
}

}  // namespace

int replaceFileSafely(const std::string& path, const ContentWriter& write, std::string* problem) {
    struct stat info {};
    if (pathStatus(path, &info) && (info.st_mode & S_IFMT) == S_IFDIR) {
        say(problem, "'" + path + "' is a directory");
        return 0;
    }
    std::string temporary = path + ".XXXXXX";
    const int descriptor = makeTemporaryFile(temporary);
    if (descriptor < 0) {
        say(problem, "cannot create a file beside '" + path + "': " + std::strerror(errno));
        return 0;
    }
    _close(descriptor);
    if (!write(temporary) || !replaceFile(temporary, path)) {
        removeFile(temporary);
        say(problem, "cannot write '" + path + "'; it was not changed");
        return 0;
    }
    return 1;
}

std::string symbolicLinkTarget(const std::string&) { return ""; }

namespace {

// The volume and the file index that name one file whatever the path.
struct FileIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    bool operator==(const FileIdentity&) const = default;
};

bool identityOf(const std::string& path, FileIdentity* identity) {
    const HANDLE file = CreateFileW(widePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (known) *identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return known;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
    FileIdentity x, y;
    return identityOf(a, &x) && identityOf(b, &y) && x == y;
}

#endif  // _WIN32
