#include "app/program_path.h"

#include <climits>
#include <cstdlib>

#ifdef _WIN32
#include "helpfile/file_io.h"

#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
constexpr char SEPARATOR = '\\';
#else
// A backslash is no separator on POSIX, so paths are built with "/"; one
// that already ends in a backslash is still left alone.
constexpr char SEPARATOR = '/';
#endif

std::string& directoryStore() {
    static std::string directory;
    return directory;
}

#ifdef _WIN32
// The module's own file name, in a buffer grown until the name fits (a
// truncated name fills the buffer exactly).  Either separator may appear.
std::string executableDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return ".";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        if (path.size() >= 32768) return ".";
        path.resize(path.size() * 2);
    }
    const auto separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return ".";
    return narrowPath(path.substr(0, separator));
}
#else
// /proc/self/exe names the executable itself, with every link resolved.
std::string executableDirectory() {
    char* resolved = realpath("/proc/self/exe", nullptr);
    if (resolved == nullptr) return ".";
    std::string path(resolved);
    std::free(resolved);
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
#endif

}  // namespace

std::string ensureTrailingSeparator(const std::string& path) {
    if (!path.empty() && (path.back() == '/' || path.back() == '\\')) return path;
    return path + SEPARATOR;
}

const std::string& programDirectory() {
    std::string& directory = directoryStore();
    if (directory.empty()) directory = ensureTrailingSeparator(executableDirectory());
    return directory;
}

void setProgramDirectory(const std::string& directory) { directoryStore() = ensureTrailingSeparator(directory); }
