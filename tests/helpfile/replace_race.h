// The race between a replacement made as root and the user who owns the
// directory it writes in: between every two steps of the replacement
// (safe_replace.h) that user swaps one of the names in play: the target for
// a link to another file or for a FIFO, a scratch file for either, or the
// directory itself for a link to another directory.  Afterwards no file
// outside the target may have changed owner, mode or bytes, nothing that
// user planted may have been written or removed, and the target is either
// the new one or as it was.  POSIX, as root only (the directories belong
// to `nobody`).
#pragma once

#ifndef _WIN32

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "helpfile/safe_replace.h"
#include "temporary_directory.h"

namespace replacerace {

inline constexpr uid_t NOBODY = 65534;
inline constexpr const char* OLD_BYTES = "old bytes of root's file\n";

// What the target is before the replacement.
enum class Situation { Absent, Plain, HardLinked, LinkedElsewhere };
// What is swapped at the chosen step.
enum class Swap { TargetForLink, TargetForFifo, ScratchForLink, ScratchForFifo, DirectoryForLink };

inline constexpr Situation SITUATIONS[] = {Situation::Absent, Situation::Plain, Situation::HardLinked,
                                           Situation::LinkedElsewhere};
inline constexpr Swap SWAPS[] = {Swap::TargetForLink, Swap::TargetForFifo, Swap::ScratchForLink, Swap::ScratchForFifo,
                                 Swap::DirectoryForLink};
inline constexpr ReplaceStep STEPS[] = {
    ReplaceStep::Resolved,        ReplaceStep::DirectoryOpened, ReplaceStep::ScratchMade,  ReplaceStep::ContentWritten,
    ReplaceStep::AttributesGiven, ReplaceStep::CopyMade,        ReplaceStep::BeforeReplace};

inline std::string readAll(const std::string& path) {
    std::string out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) out.append(buffer, std::size_t(n));
    ::close(fd);
    return out;
}

inline void writeAll(const std::string& path, const std::string& bytes, mode_t mode, uid_t owner) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    EXPECT_EQ(::fchown(fd, owner, owner == 0 ? 0 : owner), 0);
    ::fchmod(fd, mode);
    ::close(fd);
}

// Owner, mode and content of one name, a link not followed.
struct Seen {
    bool exists = false;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    ino_t inode = 0;
    std::string bytes;  // a regular file's content, a link's target
    bool operator==(const Seen&) const = default;
};

inline Seen seen(const std::string& path) {
    Seen s;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return s;
    s = {true, info.st_uid, info.st_gid, info.st_mode, info.st_ino, ""};
    if (S_ISREG(info.st_mode)) s.bytes = readAll(path);
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        s.bytes.assign(target, std::size_t(n > 0 ? n : 0));
    }
    return s;
}

// Every name under `directory`, recursively, links not followed.
inline std::map<std::string, Seen> everything(const std::string& directory) {
    std::map<std::string, Seen> all;
    std::error_code code;
    for (auto it = std::filesystem::recursive_directory_iterator(directory, code);
         it != std::filesystem::recursive_directory_iterator(); it.increment(code))
        all[it->path().string()] = seen(it->path().string());
    all[directory] = seen(directory);
    return all;
}

// One race: the scene, the swap made at one step, and the checks after.
class Race {
public:
    // `leaf` is the target's name in the shared directory.
    Race(Situation situation, ReplaceStep step, Swap swap, const std::string& leaf)
        : situation_(situation), step_(step), swap_(swap) {
        root_ = makeTemporaryDirectory("dravik-race-");
        EXPECT_EQ(::chmod(root_.c_str(), 0755), 0);
        for (const char* name : {"shared", "scratch", "elsewhere"}) {
            const std::string dir = root_ + "/" + name;
            EXPECT_EQ(::mkdir(dir.c_str(), 0755), 0);
            EXPECT_EQ(::chown(dir.c_str(), NOBODY, NOBODY), 0);
        }
        outside_ = root_ + "/outside";
        EXPECT_EQ(::mkdir(outside_.c_str(), 0755), 0);
        writeAll(outside_ + "/secret", "root's secret\n", 0600, 0);
        writeAll(outside_ + "/public", "nobody's file\n", 0644, NOBODY);
        name_ = root_ + "/shared/" + leaf;
        target_ = name_;
        switch (situation_) {
        case Situation::Absent: break;
        case Situation::Plain: writeAll(target_, OLD_BYTES, 0640, 0); break;
        case Situation::HardLinked:
            writeAll(target_, OLD_BYTES, 0640, 0);
            EXPECT_EQ(::link(target_.c_str(), (root_ + "/shared/other-name").c_str()), 0);
            break;
        case Situation::LinkedElsewhere:
            target_ = root_ + "/elsewhere/real.txt";
            writeAll(target_, OLD_BYTES, 0640, 0);
            EXPECT_EQ(::symlink(target_.c_str(), name_.c_str()), 0);
            break;
        }
        directory_ = target_.substr(0, target_.rfind('/'));
        base_ = target_.substr(target_.rfind('/') + 1);
        old_ = seen(target_);
        before_ = everything(outside_);
        const char* tmp = std::getenv("TMPDIR");
        if (tmp != nullptr) savedTmp_ = tmp;
        ::setenv("TMPDIR", (root_ + "/scratch").c_str(), 1);
    }
    ~Race() {
        if (savedTmp_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", savedTmp_.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    Race(const Race&) = delete;
    Race& operator=(const Race&) = delete;

    const std::string& name() const { return name_; }

    // The hook that makes the swap once, at the chosen step, and notes
    // the step as reached when it did.
    ReplaceStepHook hook(std::vector<bool>* reached) {
        return [this, reached](ReplaceStep step, const std::string& scratch) {
            if (step != step_ || swapped_) return;
            plant(scratch);
            if (swapped_) (*reached)[std::size_t(step)] = true;
        };
    }

    // The checks, once the replacement returned `result` with `wanted`
    // meant to be the target's new content.
    void check(int result, const std::string& wanted) const {
        EXPECT_EQ(everything(outside_), before_) << "a file outside the target changed";
        for (const auto& [path, was] : planted_) EXPECT_EQ(seen(path), was) << "planted " << path << " changed";
        const std::string directoryNow = directoryMoved_ ? directory_ + ".real" : directory_;
        const Seen now = seen(directoryNow + "/" + base_);
        // The old file, under its name or set aside by the swap.
        const Seen original = seen(directoryNow + "/" + base_ + (targetMoved_ ? ".aside" : ""));
        const auto keepsOld = [&](const Seen& s) {
            return !old_.exists || (s.uid == old_.uid && s.gid == old_.gid && s.mode == old_.mode);
        };
        // New: a new file under the name, or the old one written in place
        // (through the descriptor opened before the swap), or a file made
        // new under the name and then moved aside by the swap.
        const bool isNew =
            (S_ISREG(now.mode) && now.bytes == wanted && keepsOld(now)) ||
            (old_.exists && original.inode == old_.inode && original.bytes == wanted && keepsOld(original)) ||
            (!old_.exists && targetMoved_ && S_ISREG(original.mode) && original.bytes == wanted);
        if (result == 1) {
            EXPECT_TRUE(isNew) << "the replacement said it was done, but the target is not new";
        }
        if (!isNew) {
            // As it was; or, where there was none, none made.
            if (old_.exists) {
                EXPECT_EQ(original, old_) << "the target is neither new nor as it was";
            } else if (original.exists) {
                EXPECT_TRUE(planted_.count(directoryNow + "/" + base_))
                    << "a file was made though the replacement failed";
            }
        }
        // No scratch file is left behind, but one the swap took away.
        for (const std::string& dir : {directoryNow, root_ + "/scratch"}) {
            std::error_code code;
            for (const auto& entry : std::filesystem::directory_iterator(dir, code)) {
                const std::string leaf = entry.path().filename().string();
                if (leaf.starts_with(".") && !leaf.ends_with(".aside") && !planted_.count(entry.path().string())) {
                    ADD_FAILURE() << "left behind: " << entry.path();
                }
            }
        }
    }

private:
    // Moves `path` aside (keeping what it was) and plants a link to root's
    // secret file, or a FIFO, in its place.
    void replaceName(const std::string& path, bool fifo, bool* moved) {
        if (::rename(path.c_str(), (path + ".aside").c_str()) == 0 && moved != nullptr) *moved = true;
        if (fifo)
            EXPECT_EQ(::mkfifo(path.c_str(), 0666), 0);
        else
            EXPECT_EQ(::symlink((outside_ + "/secret").c_str(), path.c_str()), 0);
        EXPECT_EQ(::lchown(path.c_str(), NOBODY, NOBODY), 0);
        planted_[path] = seen(path);
    }

    void plant(const std::string& scratch) {
        swapped_ = true;
        switch (swap_) {
        case Swap::TargetForLink: replaceName(target_, false, &targetMoved_); break;
        case Swap::TargetForFifo: replaceName(target_, true, &targetMoved_); break;
        case Swap::ScratchForLink:
        case Swap::ScratchForFifo:
            if (scratch.empty()) {
                swapped_ = false;
                break;
            }
            replaceName(scratch, swap_ == Swap::ScratchForFifo, nullptr);
            break;
        case Swap::DirectoryForLink:
            directoryMoved_ = ::rename(directory_.c_str(), (directory_ + ".real").c_str()) == 0;
            EXPECT_EQ(::symlink(outside_.c_str(), directory_.c_str()), 0);
            planted_[directory_] = seen(directory_);
            break;
        }
    }

    Situation situation_;
    ReplaceStep step_;
    Swap swap_;
    std::string root_, outside_, name_, target_, directory_, base_, savedTmp_;
    Seen old_;
    std::map<std::string, Seen> before_;
    std::map<std::string, Seen> planted_;
    bool swapped_ = false, targetMoved_ = false, directoryMoved_ = false;
};

// Runs `replace` (the name, the hook; its result 1 or 0) in every situation
// with every swap at every step, and checks each.  `wanted` is the content
// the replacement writes; `steps` the steps it must reach.
inline void raceEverywhere(const std::function<int(const std::string&, const ReplaceStepHook&)>& replace,
                           const std::string& wanted, const std::vector<ReplaceStep>& steps,
                           const std::string& leaf = "target.txt") {
    std::vector<bool> reached(std::size(STEPS), false);
    for (Situation situation : SITUATIONS)
        for (ReplaceStep step : STEPS)
            for (Swap swap : SWAPS) {
                SCOPED_TRACE(testing::Message()
                             << "situation " << int(situation) << ", step " << int(step) << ", swap " << int(swap));
                Race race(situation, step, swap, leaf);
                const int result = replace(race.name(), race.hook(&reached));
                race.check(result, wanted);
            }
    for (ReplaceStep step : steps)
        EXPECT_TRUE(reached[std::size_t(step)]) << "step " << int(step) << " never swapped at";
}

}  // namespace replacerace

#endif  // !_WIN32
