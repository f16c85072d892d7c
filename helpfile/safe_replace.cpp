#include "helpfile/safe_replace.h"

// The POSIX rules; safe_replace_windows.cpp holds the Windows ones.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    explicit Descriptor(int fd) : fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// A file made for this one write, removed unless kept.
struct ScratchFile {
    std::string path;
    ScratchFile() = default;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile() {
        if (!path.empty()) ::unlink(path.c_str());
    }
    void keep() { path.clear(); }
};

void say(std::string* problem, const std::string& text) {
    if (problem != nullptr) *problem = text;
}

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string scratchDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? std::string(tmp) : std::string("/tmp");
}

// Makes an empty private file in `directory`; 1 on success.
int makeScratch(const std::string& directory, const std::string& name, ScratchFile* file) {
    std::string pattern = directory + (directory.ends_with('/') ? "" : "/") + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) return 0;
    ::close(fd);
    file->path = pattern;
    return 1;
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

int writeAll(int fd, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t done = ::write(fd, bytes, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return 0;
        bytes += done;
        count -= std::size_t(done);
    }
    return 1;
}

// Copies the whole of `from` (from its start) onto `to` at its start,
// cutting `to` to that length; 1 when every byte is on the disk.
int copyOnto(int from, int to) {
    if (::lseek(from, 0, SEEK_SET) != 0 || ::lseek(to, 0, SEEK_SET) != 0 || ::ftruncate(to, 0) != 0) return 0;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return 0;
        if (got == 0) break;
        if (!writeAll(to, buffer, std::size_t(got))) return 0;
    }
    return ::fsync(to) == 0 || errno == EINVAL;  // a device may not sync
}

int openNoWait(const std::string& path, int flags) {
    return ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// The new content into a scratch file beside `target`, or, where that
// directory takes no new file and `elsewhere` allows, in the scratch
// directory (then `beside` is false).  1 when the content is safely on the
// disk.
int writeNewContent(const std::string& target, const ContentWriter& write, bool elsewhere, ScratchFile* scratch,
                    bool* beside, std::string* problem) {
    *beside = makeScratch(directoryOf(target), baseName(target), scratch) == 1;
    if (!*beside) {
        const std::string why = std::strerror(errno);
        if (!elsewhere || !makeScratch(scratchDirectory(), "dravik-" + baseName(target), scratch)) {
            say(problem, "cannot create a file in " + quoted(directoryOf(target)) + ": " + why);
            return 0;
        }
    }
    Descriptor check(-1);
    if (!write(scratch->path) || (check.fd = openNoWait(scratch->path, O_RDONLY)) < 0 || ::fsync(check.fd) != 0) {
        say(problem, "the new content of " + quoted(target) + " could not be written (is the disk full?)");
        return 0;
    }
    return 1;
}

// Writes the new content over the file's own bytes, keeping a copy of the
// old ones until the new are on the disk; a failure puts the old back.
int writeInPlace(const std::string& target, const std::string& content, std::string* problem) {
    Descriptor file(openNoWait(target, O_RDWR));
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        say(problem, quoted(target) + " cannot be opened for writing");
        return 0;
    }
    // The copy goes beside the file, or where the scratch files go when
    // that file system has no room for it.
    ScratchFile copy;
    Descriptor old(-1);
    for (const std::string& directory : {directoryOf(target), scratchDirectory()}) {
        ScratchFile attempt;
        if (!makeScratch(directory, baseName(target) + ".old", &attempt)) continue;
        Descriptor descriptor(openNoWait(attempt.path, O_RDWR));
        if (descriptor.fd < 0 || !copyOnto(file.fd, descriptor.fd)) continue;
        std::swap(copy.path, attempt.path);
        std::swap(old.fd, descriptor.fd);
        break;
    }
    Descriptor fresh(openNoWait(content, O_RDONLY));
    if (old.fd < 0 || fresh.fd < 0) {
        say(problem, "no room for a copy of " + quoted(target) + ", so it was left as it was");
        return 0;
    }
    if (copyOnto(fresh.fd, file.fd)) return 1;
    if (copyOnto(old.fd, file.fd)) {
        say(problem, quoted(target) + " could not be written (is the disk full?); its old content is back");
        return 0;
    }
    copy.keep();
    say(problem,
        quoted(target) + " could not be written, nor its old content put back: that is kept in " + quoted(copy.path));
    return 0;
}

// A character device takes the bytes as they come.
int writeThrough(const std::string& target, const ContentWriter& write, std::string* problem) {
    ScratchFile scratch;
    if (!makeScratch(scratchDirectory(), "dravik-" + baseName(target), &scratch) || !write(scratch.path)) {
        say(problem, "the content for " + quoted(target) + " could not be prepared");
        return 0;
    }
    Descriptor device(openNoWait(target, O_WRONLY));
    struct stat info {};
    Descriptor content(openNoWait(scratch.path, O_RDONLY));
    if (device.fd < 0 || ::fstat(device.fd, &info) != 0 || !S_ISCHR(info.st_mode) || content.fd < 0) {
        say(problem, quoted(target) + " cannot be opened for writing");
        return 0;
    }
    // Blocking from here on: a terminal or a pipe device takes its time.
    ::fcntl(device.fd, F_SETFL, ::fcntl(device.fd, F_GETFL) & ~O_NONBLOCK);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(content.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return 0;
        if (got == 0) return 1;
        if (!writeAll(device.fd, buffer, std::size_t(got))) {
            say(problem, quoted(target) + " did not take the content: " + std::strerror(errno));
            return 0;
        }
    }
}

// The kind of file at `target`, as a reason to refuse it, or "".
std::string refusedKind(const struct stat& info) {
    if (S_ISDIR(info.st_mode)) return "a directory";
    if (S_ISFIFO(info.st_mode)) return "a FIFO";
    if (S_ISSOCK(info.st_mode)) return "a socket";
    if (S_ISBLK(info.st_mode)) return "a block device";
    if (!S_ISREG(info.st_mode) && !S_ISCHR(info.st_mode)) return "not a regular file";
    return "";
}

// The file a symbolic link leads to, in full; "" when it leads nowhere.
std::string resolvedLink(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

}  // namespace

std::string symbolicLinkTarget(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return "";
    return resolvedLink(path);
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

int replaceFileSafely(const std::string& path, const ContentWriter& write, std::string* problem) {
    std::string target = path;
    struct stat link {};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        target = resolvedLink(path);
        if (target.empty()) {
            say(problem, quoted(path) +
                             " is a symbolic link to a file that does not exist; nothing is created "
                             "through it");
            return 0;
        }
    }
    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        say(problem, quoted(target) + ": " + std::strerror(errno));
        return 0;
    }
    if (exists) {
        if (std::string kind = refusedKind(info); !kind.empty()) {
            say(problem, quoted(target) + " is " + kind + "; nothing was written");
            return 0;
        }
        if (S_ISCHR(info.st_mode)) return writeThrough(target, write, problem);
        if (::access(target.c_str(), W_OK) != 0) {
            say(problem, quoted(target) + " may not be written: " + std::strerror(errno));
            return 0;
        }
    }
    ScratchFile content;
    bool beside = false;
    if (!writeNewContent(target, write, exists, &content, &beside, problem)) return 0;
    if (!exists) {
        ::chmod(content.path.c_str(), newFileMode());
    } else if (beside && info.st_nlink == 1) {
        // The replacement is the old file in all but content, or it is not
        // made at all: where the owner cannot be given, the file is
        // written in place instead.
        ::chmod(content.path.c_str(), info.st_mode & 07777);
        struct stat made {};
        const bool owned =
            (::chown(content.path.c_str(), info.st_uid, info.st_gid) == 0 ||
             (::stat(content.path.c_str(), &made) == 0 && made.st_uid == info.st_uid && made.st_gid == info.st_gid));
        if (!owned) return writeInPlace(target, content.path, problem);
        // chown may clear the set-id bits; the mode goes on again after it.
        ::chmod(content.path.c_str(), info.st_mode & 07777);
    } else {
        return writeInPlace(target, content.path, problem);
    }
    if (::rename(content.path.c_str(), target.c_str()) != 0) {
        say(problem, quoted(target) + " could not be replaced: " + std::strerror(errno));
        return 0;
    }
    content.keep();
    return 1;
}

#endif  // !_WIN32
