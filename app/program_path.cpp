#include "app/program_path.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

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

void setProgramDirectory(const std::string& directory) {
    directoryStore() = ensureTrailingSeparator(directory);
}
