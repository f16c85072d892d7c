// The safe replacement against random swaps of the names in play between
// its steps.  Each input says what the target is at the start and, for each
// step, what another user who owns the directory does then: swap the
// target, the scratch file or the directory for a link, a FIFO or a
// directory, remove a name, or nothing.  Afterwards the file outside the
// directory that every link points at must be as it was, nothing may have
// appeared beside it, and the target must hold either the new content or
// what it held before (under its name or where the swap moved it).
//
// Input: byte 0 the starting situation, byte 1 how the content writer
// behaves (writes all, writes nothing and fails, writes part and fails),
// then one byte per step: the action.
#include "helpfile/safe_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

namespace {

constexpr const char* OLD = "the old content";
constexpr const char* NEW = "the new content, longer than the old";
constexpr const char* SECRET = "outside: never to change";

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "safe replace invariant broken: %s\n", what);
    std::abort();
}

std::string read(const std::string& path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return out;
    char buffer[256];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(n));
    ::close(fd);
    return out;
}

void write(const std::string& path, const std::string& bytes, mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, mode);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) fault("the scene cannot be set");
    ::fchmod(fd, mode);
    ::close(fd);
}

bool regular(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

mode_t modeOf(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

enum Action : std::uint8_t {
    NOTHING,
    TARGET_LINK,
    TARGET_FIFO,
    TARGET_DIRECTORY,
    TARGET_REMOVED,
    SCRATCH_LINK,
    SCRATCH_FIFO,
    SCRATCH_REMOVED,
    DIRECTORY_LINK,
    ACTIONS
};

struct Scene {
    std::string root, outside, directory, target, secret;
    bool targetAside = false, directoryAside = false;

    Scene() {
        static const std::string base = [] {
            std::string pattern = std::filesystem::temp_directory_path().string() + "/dravik-fuzz-replace-XXXXXX";
            if (::mkdtemp(pattern.data()) == nullptr) fault("no temporary directory");
            return pattern;
        }();
        root = base;
        std::error_code ignored;
        std::filesystem::remove_all(root + "/scene", ignored);
        std::filesystem::create_directories(root + "/scene/shared");
        std::filesystem::create_directories(root + "/scene/outside");
        outside = root + "/scene/outside";
        directory = root + "/scene/shared";
        target = directory + "/target.txt";
        secret = outside + "/secret";
        write(secret, SECRET, 0600);
    }

    // Where a name in the directory is now: once the directory was moved
    // aside (and a link planted for it), its names are there.
    std::string now(const std::string& path) const {
        if (!directoryAside || !path.starts_with(directory + "/")) return path;
        return directory + ".aside" + path.substr(directory.size());
    }

    void act(std::uint8_t action, const std::string& scratchName) {
        const std::string target = now(this->target);
        const std::string scratch = scratchName.empty() ? scratchName : now(scratchName);
        // The first thing under a name is kept aside; what is planted later
        // is simply removed again.
        const auto aside = [&](const std::string& path, bool* moved) {
            if (moved != nullptr && *moved) {
                ::unlink(path.c_str()), ::rmdir(path.c_str());
            } else if (::rename(path.c_str(), (path + ".aside").c_str()) == 0 && moved != nullptr) {
                *moved = true;
            }
        };
        switch (Action(action % ACTIONS)) {
        case NOTHING:
        case ACTIONS: break;
        case TARGET_LINK: aside(target, &targetAside), (void)!::symlink(secret.c_str(), target.c_str()); break;
        case TARGET_FIFO: aside(target, &targetAside), (void)!::mkfifo(target.c_str(), 0666); break;
        case TARGET_DIRECTORY: aside(target, &targetAside), (void)!::mkdir(target.c_str(), 0777); break;
        case TARGET_REMOVED: aside(target, &targetAside); break;
        case SCRATCH_LINK:
            if (!scratch.empty()) aside(scratch, nullptr), (void)!::symlink(secret.c_str(), scratch.c_str());
            break;
        case SCRATCH_FIFO:
            if (!scratch.empty()) aside(scratch, nullptr), (void)!::mkfifo(scratch.c_str(), 0666);
            break;
        case SCRATCH_REMOVED:
            if (!scratch.empty()) ::unlink(scratch.c_str());
            break;
        case DIRECTORY_LINK:
            if (!directoryAside) {
                directoryAside = ::rename(directory.c_str(), (directory + ".aside").c_str()) == 0;
                (void)!::symlink(outside.c_str(), directory.c_str());
            }
            break;
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    Scene scene;
    const int situation = data[0] % 4;
    const bool existed = situation != 0;
    if (existed) write(situation == 3 ? scene.directory + "/real.txt" : scene.target, OLD, 0640);
    if (situation == 2) (void)!::link(scene.target.c_str(), (scene.directory + "/other").c_str());
    std::string name = scene.target;
    if (situation == 3) {
        // The name is a link to a file in the same directory: the file it
        // leads to is the target.
        name = scene.directory + "/name.txt";
        scene.target = scene.directory + "/real.txt";
        (void)!::symlink(scene.target.c_str(), name.c_str());
    }
    const int writer = data[1] % 3;
    std::size_t next = 2;
    const ContentWriter content = [&](int fd) {
        const std::string text = NEW;
        if (writer == 1) return 0;
        if (writer == 2) (void)!::write(fd, text.data(), text.size() / 2);
        if (writer == 2) return 0;
        return ::write(fd, text.data(), text.size()) == ssize_t(text.size()) ? 1 : 0;
    };
    const ReplaceStepHook hook = [&](ReplaceStep, const std::string& scratch) {
        if (next < size) scene.act(data[next++], scratch);
    };
    const int result = replaceFileSafely(name, content, nullptr, hook);

    if (read(scene.secret) != SECRET || (modeOf(scene.secret) & 07777) != 0600) fault("the file outside changed");
    const auto entries =
        std::distance(std::filesystem::directory_iterator(scene.outside), std::filesystem::directory_iterator());
    if (entries != 1) fault("a file appeared outside the directory");
    const std::string where = (scene.directoryAside ? scene.directory + ".aside" : scene.directory) +
                              scene.target.substr(scene.directory.size());
    const std::string underName = read(where);
    const std::string moved = read(where + ".aside");
    const bool isNew = (regular(where) && underName == NEW) || (scene.targetAside && moved == NEW);
    if (result == 1 && !isNew) fault("done, but the target is not new");
    if (result == 0 && !isNew && existed && underName != OLD && moved != OLD)
        fault("the target is neither new nor as it was");
    if (result == 0 && !existed && regular(where) && underName == NEW) fault("a failed replacement made the file");
    return 0;
}
