#include "tools/help_file_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "helpfile/file_io.h"

namespace {

// Removes the temporary file unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty()) removeFile(path_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return path_; }
    void keep() { path_.clear(); }

private:
    std::string path_;
};

}  // namespace

int writeHelpFileSafely(const std::string& path, const HelpFileImage& image, bool compress,
                        std::string* error) {
    const std::filesystem::path target(path);
    const std::filesystem::path directory = target.has_parent_path() ? target.parent_path() : ".";
    std::string pattern = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = makeTemporaryFile(pattern);
    if (fd < 0) {
        *error = "cannot create a file in '" + directory.string() + "': " + std::strerror(errno);
        return 0;
    }
    TemporaryFile temporary(pattern);
    // mkstemp makes the file private; a manual is for everyone to read, so
    // it gets the mode any new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    setFileMode(fd, 0666 & ~mask);
    ::close(fd);
    if (!writeHelpFile(temporary.path(), image, compress)) {
        *error = "cannot write '" + path + "'";
        return 0;
    }
    if (!replaceFile(temporary.path(), path)) {
        *error = "cannot replace '" + path + "': " + std::strerror(errno);
        return 0;
    }
    temporary.keep();
    return 1;
}
