#include "helpfile/safe_replace.h"

// The POSIX rules; safe_replace_windows.cpp holds the Windows ones.
#ifndef _WIN32

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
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

constexpr int OPEN_FLAGS = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
constexpr int SCRATCH_NAME_TRIES = 100;

FileIdentity identityOf(const struct stat& info) {
    const std::int64_t changed = std::int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return {std::uint64_t(info.st_dev), std::uint64_t(info.st_ino), S_ISDIR(info.st_mode) ? 0 : changed};
}

// A file made for this one write, open from its creation in a directory
// held open.  Its name is removed unless kept, and only while it still
// names this very file: in a directory another user owns, the name may by
// then be theirs.
struct ScratchFile {
    int directory = -1;  // borrowed
    std::string name;    // relative to `directory`
    std::string shown;   // in full, for the user and the step hook
    Descriptor file{-1};
    ScratchFile() = default;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile() { removeName(); }
    bool stillNamed() const {
        struct stat named {
        }, open{};
        return file.fd >= 0 && ::fstatat(directory, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
               ::fstat(file.fd, &open) == 0 && identityOf(named) == identityOf(open);
    }
    void removeName() {
        if (!name.empty() && stillNamed()) ::unlinkat(directory, name.c_str(), 0);
        name.clear();
    }
    void keep() { name.clear(); }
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

std::string joined(const std::string& directory, const std::string& name) {
    return directory + (directory.ends_with('/') ? "" : "/") + name;
}

std::string scratchDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? std::string(tmp) : std::string("/tmp");
}

int openDirectory(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// Makes an empty private file in the open `directory` (shown as
// `directoryName`): a fresh name, created here and now, no link followed.
int makeScratch(int directory, const std::string& directoryName, const std::string& name, ScratchFile* file) {
    static std::minstd_rand random(std::random_device{}());
    constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < SCRATCH_NAME_TRIES; ++attempt) {
        std::string candidate = "." + name + ".";
        for (int i = 0; i < 8; ++i) candidate.push_back(LETTERS[random() % (sizeof LETTERS - 1)]);
        const int fd = ::openat(directory, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | OPEN_FLAGS, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return 0;
        file->directory = directory;
        file->name = candidate;
        file->shown = joined(directoryName, candidate);
        file->file.fd = fd;
        return 1;
    }
    return 0;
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

// The content into a new scratch file, synced; 1 when it is on the disk.
int writeContent(const ContentWriter& write, ScratchFile* scratch) {
    return write(scratch->file.fd) && ::fsync(scratch->file.fd) == 0 && ::lseek(scratch->file.fd, 0, SEEK_SET) == 0;
}

// The kind of file, as a reason to refuse it, or "".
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

// One replacement under way: the target, its directory held open and what
// the step hook is told.
struct Replacement {
    const ReplaceTarget& target;
    const ReplaceStepHook& hook;
    std::string* problem;
    bool* changed;
    Descriptor directory{-1};

    void step(ReplaceStep done, const std::string& scratch = "") const {
        if (hook) hook(done, scratch);
    }
    int changedUnderfoot() const {
        if (changed != nullptr) *changed = true;
        say(problem, quoted(target.path) + " changed while it was being written; it was left as it is");
        return 0;
    }
    // Whether the name holds what was resolved: the same file, or still
    // nothing.
    bool nameUnchanged() const {
        struct stat info {};
        if (::fstatat(directory.fd, target.base.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT && !target.exists;
        return target.exists && identityOf(info) == target.file;
    }
    // The target itself, opened without following a link or waiting, and
    // only when it is still the file resolved.  -1 otherwise (with
    // `*different` set when something else is there).
    int openTarget(int access, bool* different) const {
        *different = false;
        const int fd = ::openat(directory.fd, target.base.c_str(), access | OPEN_FLAGS);
        struct stat info {};
        if (fd >= 0 && ::fstat(fd, &info) == 0 && identityOf(info) == target.file) return fd;
        *different = fd >= 0 || errno == ELOOP || errno == ENXIO || errno == ENOENT || errno == EISDIR;
        if (fd >= 0) ::close(fd);
        return -1;
    }
};

// Writes the new content over the file's own bytes, keeping a copy of the
// old ones until the new are on the disk; a failure puts the old back.
int writeInPlace(const Replacement& work, ScratchFile& content) {
    const std::string& target = work.target.path;
    bool different = false;
    Descriptor file(work.openTarget(O_RDWR, &different));
    if (different) return work.changedUnderfoot();
    if (file.fd < 0) {
        say(work.problem, quoted(target) + " cannot be opened for writing");
        return 0;
    }
    // The copy goes beside the file, or where the scratch files go when
    // that file system has no room for it.
    Descriptor elsewhere(openDirectory(scratchDirectory()));
    ScratchFile copy;
    const std::pair<int, std::string> places[] = {{work.directory.fd, work.target.directory},
                                                  {elsewhere.fd, scratchDirectory()}};
    for (const auto& [directory, shown] : places) {
        ScratchFile attempt;
        if (directory < 0 || !makeScratch(directory, shown, work.target.base + ".old", &attempt)) continue;
        if (!copyOnto(file.fd, attempt.file.fd)) continue;
        std::swap(copy.directory, attempt.directory);
        std::swap(copy.name, attempt.name);
        std::swap(copy.shown, attempt.shown);
        std::swap(copy.file.fd, attempt.file.fd);
        break;
    }
    if (copy.file.fd < 0) {
        say(work.problem, "no room for a copy of " + quoted(target) + ", so it was left as it was");
        return 0;
    }
    work.step(ReplaceStep::CopyMade, copy.shown);
    if (copyOnto(content.file.fd, file.fd)) return 1;
    if (copyOnto(copy.file.fd, file.fd)) {
        say(work.problem, quoted(target) + " could not be written (is the disk full?); its old content is back");
        return 0;
    }
    if (!copy.stillNamed()) {
        say(work.problem, quoted(target) + " could not be written, nor its old content put back");
        return 0;
    }
    copy.keep();
    say(work.problem,
        quoted(target) + " could not be written, nor its old content put back: that is kept in " + quoted(copy.shown));
    return 0;
}

// A character device takes the bytes as they come, once they are all made.
int writeThrough(const Replacement& work, const ContentWriter& write) {
    const std::string& target = work.target.path;
    Descriptor elsewhere(openDirectory(scratchDirectory()));
    ScratchFile scratch;
    if (elsewhere.fd < 0 || !makeScratch(elsewhere.fd, scratchDirectory(), "dravik-" + work.target.base, &scratch)) {
        say(work.problem, "the content for " + quoted(target) + " could not be prepared");
        return 0;
    }
    scratch.removeName();  // the descriptor is all that is needed
    if (!writeContent(write, &scratch)) {
        say(work.problem, "the content for " + quoted(target) + " could not be prepared");
        return 0;
    }
    work.step(ReplaceStep::BeforeReplace);
    bool different = false;
    Descriptor device(work.openTarget(O_WRONLY, &different));
    if (different) return work.changedUnderfoot();
    if (device.fd < 0) {
        say(work.problem, quoted(target) + " cannot be opened for writing");
        return 0;
    }
    // Blocking from here on: a terminal or a pipe device takes its time.
    ::fcntl(device.fd, F_SETFL, ::fcntl(device.fd, F_GETFL) & ~O_NONBLOCK);
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(scratch.file.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return 0;
        if (got == 0) return 1;
        if (!writeAll(device.fd, buffer, std::size_t(got))) {
            say(work.problem, quoted(target) + " did not take the content: " + std::strerror(errno));
            return 0;
        }
    }
}

// Gives the new file the old one's mode, owner and group; 0 when the owner
// cannot be given (the file is then written in place).
bool takeOldAttributes(int fd, const struct stat& old) {
    ::fchmod(fd, old.st_mode & 07777);
    struct stat made {};
    const bool owned = ::fchown(fd, old.st_uid, old.st_gid) == 0 ||
                       (::fstat(fd, &made) == 0 && made.st_uid == old.st_uid && made.st_gid == old.st_gid);
    // chown may clear the set-id bits; the mode goes on again after it.
    ::fchmod(fd, old.st_mode & 07777);
    return owned;
}

// The new file takes the name: over the resolved file, or where nothing
// was, only while still nothing is (so a name planted meanwhile is kept).
int takeName(const Replacement& work, ScratchFile& content) {
    if (!content.stillNamed() || !work.nameUnchanged()) return work.changedUnderfoot();
    const int fd = work.directory.fd;
    int moved = -1;
#ifdef RENAME_NOREPLACE
    if (!work.target.exists) {
        moved = ::renameat2(fd, content.name.c_str(), fd, work.target.base.c_str(), RENAME_NOREPLACE);
        if (moved != 0 && errno == EEXIST) return work.changedUnderfoot();
    }
#endif
    if (moved != 0) moved = ::renameat(fd, content.name.c_str(), fd, work.target.base.c_str());
    if (moved != 0) {
        say(work.problem, quoted(work.target.path) + " could not be replaced: " + std::strerror(errno));
        return 0;
    }
    content.keep();
    ::fsync(fd);
    return 1;
}

int replaceInDirectory(Replacement& work, const ContentWriter& write) {
    const ReplaceTarget& target = work.target;
    work.directory.fd = openDirectory(target.directory);
    struct stat folder {};
    if (work.directory.fd < 0) {
        say(work.problem, "cannot open the directory " + quoted(target.directory) + ": " + std::strerror(errno));
        return 0;
    }
    if (::fstat(work.directory.fd, &folder) != 0 || identityOf(folder) != target.folder) return work.changedUnderfoot();
    work.step(ReplaceStep::DirectoryOpened);

    // Whether the user may write the file is asked of the file itself.
    struct stat old {};
    if (target.exists) {
        bool different = false;
        Descriptor existing(work.openTarget(O_WRONLY, &different));
        if (different) return work.changedUnderfoot();
        if (existing.fd < 0 || ::fstat(existing.fd, &old) != 0) {
            say(work.problem, quoted(target.path) + " may not be written: " + std::strerror(errno));
            return 0;
        }
        if (std::string kind = refusedKind(old); !kind.empty()) {
            say(work.problem, quoted(target.path) + " is " + kind + "; nothing was written");
            return 0;
        }
        if (S_ISCHR(old.st_mode)) return writeThrough(work, write);
    }

    // The new content goes beside the target, or, where that directory
    // takes no new file and the target exists, to the scratch directory
    // and from there in place.
    Descriptor elsewhere(-1);  // outlives the scratch file made in it
    ScratchFile content;
    const bool beside = makeScratch(work.directory.fd, target.directory, target.base, &content) == 1;
    if (!beside) {
        const std::string why = std::strerror(errno);
        elsewhere.fd = target.exists ? openDirectory(scratchDirectory()) : -1;
        if (elsewhere.fd < 0 || !makeScratch(elsewhere.fd, scratchDirectory(), "dravik-" + target.base, &content)) {
            say(work.problem, "cannot create a file in " + quoted(target.directory) + ": " + why);
            return 0;
        }
    }
    work.step(ReplaceStep::ScratchMade, content.shown);
    if (!writeContent(write, &content)) {
        say(work.problem, "the new content of " + quoted(target.path) + " could not be written (is the disk full?)");
        return 0;
    }
    work.step(ReplaceStep::ContentWritten, content.shown);
    if (!target.exists) {
        ::fchmod(content.file.fd, newFileMode());
    } else if (!beside || old.st_nlink != 1 || !takeOldAttributes(content.file.fd, old)) {
        // The replacement is the old file in all but content, or it is
        // not made at all: the file is written in place instead.
        return writeInPlace(work, content);
    }
    work.step(ReplaceStep::AttributesGiven, content.shown);
    work.step(ReplaceStep::BeforeReplace, content.shown);
    return takeName(work, content);
}

}  // namespace

int resolveReplaceTarget(const std::string& name, ReplaceTarget* target, std::string* problem) {
    *target = ReplaceTarget{};
    target->name = name;
    target->path = name;
    struct stat link {};
    if (::lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        target->path = target->linkTarget = resolvedLink(name);
        if (target->path.empty()) {
            say(problem, quoted(name) +
                             " is a symbolic link to a file that does not exist; nothing is created "
                             "through it");
            return 0;
        }
    }
    target->directory = directoryOf(target->path);
    target->base = baseName(target->path);
    struct stat folder {};
    if (target->base.empty() || ::stat(target->directory.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) {
        say(problem, "cannot create a file in " + quoted(target->directory) + ": " +
                         std::strerror(target->base.empty() ? EISDIR : errno));
        return 0;
    }
    target->folder = identityOf(folder);
    struct stat info {};
    target->exists = ::lstat(target->path.c_str(), &info) == 0;
    if (!target->exists && errno != ENOENT) {
        say(problem, quoted(target->path) + ": " + std::strerror(errno));
        return 0;
    }
    if (target->exists) {
        if (std::string kind = refusedKind(info); !kind.empty()) {
            say(problem, quoted(target->path) + " is " + kind + "; nothing was written");
            return 0;
        }
        target->file = identityOf(info);
        target->overwrites = true;
    }
    return 1;
}

int replaceResolvedFile(const ReplaceTarget& target, const ContentWriter& write, std::string* problem, bool* changed,
                        const ReplaceStepHook& hook) {
    if (changed != nullptr) *changed = false;
    Replacement work{target, hook, problem, changed};
    work.step(ReplaceStep::Resolved);
    return replaceInDirectory(work, write);
}

int writeNewFile(const std::string& path, const ContentWriter& write, std::string* problem, bool* existed,
                 const ReplaceStepHook& hook) {
    if (existed != nullptr) *existed = false;
    Descriptor directory(openDirectory(directoryOf(path)));
    if (directory.fd < 0) {
        say(problem, "cannot open the directory " + quoted(directoryOf(path)) + ": " + std::strerror(errno));
        return 0;
    }
    if (hook) hook(ReplaceStep::DirectoryOpened, "");
    // Removed again, while it is still this file, unless every byte is in.
    ScratchFile file;
    file.directory = directory.fd;
    file.file.fd = ::openat(directory.fd, baseName(path).c_str(), O_RDWR | O_CREAT | O_EXCL | OPEN_FLAGS, 0666);
    if (file.file.fd < 0) {
        if (existed != nullptr) *existed = errno == EEXIST;
        say(problem,
            errno == EEXIST ? quoted(path) + " exists" : "cannot create " + quoted(path) + ": " + std::strerror(errno));
        return 0;
    }
    file.name = baseName(path);
    if (hook) hook(ReplaceStep::ScratchMade, "");
    if (!writeContent(write, &file)) {
        say(problem, "cannot write " + quoted(path));
        return 0;
    }
    if (hook) hook(ReplaceStep::ContentWritten, "");
    file.keep();
    return 1;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat x {
    }, y{};
    return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

#endif  // !_WIN32
