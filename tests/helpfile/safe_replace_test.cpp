// Replacing a named file without losing what it held or writing somewhere
// else: regular files, hard and symbolic links, FIFOs, sockets, directories,
// devices (made with mknod in a private directory, as root only) and files
// the user may not write.
#include <gtest/gtest.h>

// The POSIX rules: links, devices, FIFOs, owners and modes.  The Windows
// form (a write beside and one move) is covered by the export tests.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "help_fixture.h"
#include "helpfile/safe_replace.h"

using namespace helpfixture;

namespace {

ContentWriter writing(const std::string& text) {
    return [text](int fd) { return ::write(fd, text.data(), text.size()) == ssize_t(text.size()) ? 1 : 0; };
}

struct stat statOf(const std::string& path, bool follow = true) {
    struct stat info {};
    if (follow)
        ::stat(path.c_str(), &info);
    else
        ::lstat(path.c_str(), &info);
    return info;
}

int filesIn(const std::string& dir) {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) count += entry.is_regular_file() ? 1 : 0;
    return count;
}

class SafeReplace : public ::testing::Test {
protected:
    std::string make(const std::string& name, const std::string& text, mode_t mode = 0644) {
        const std::string path = files.path(name);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        ::chmod(path.c_str(), mode);
        return path;
    }
    TempFiles files;
    std::string problem;
};

TEST_F(SafeReplace, RegularFilesAndLinksKeepWhatTheyAre) {
    // A regular file: replaced whole, with its mode.
    const std::string plain = make("plain.txt", "old old old", 0640);
    ASSERT_EQ(replaceFileSafely(plain, writing("new"), &problem), 1) << problem;
    EXPECT_EQ(TempFiles::readAll(plain), "new");
    EXPECT_EQ(statOf(plain).st_mode & 07777, 0640u);

    // A hard-linked file: both names see the new bytes, the file is the same.
    const std::string linked = make("linked.txt", "old");
    const std::string other = files.path("other-name.txt");
    ASSERT_EQ(::link(linked.c_str(), other.c_str()), 0);
    const ino_t inode = statOf(linked).st_ino;
    ASSERT_EQ(replaceFileSafely(linked, writing("new through one name"), &problem), 1) << problem;
    EXPECT_EQ(TempFiles::readAll(other), "new through one name");
    EXPECT_EQ(statOf(linked).st_ino, inode);

    // A symbolic link: its target is replaced, the link stays a link.
    ASSERT_EQ(::mkdir(files.path("elsewhere").c_str(), 0755), 0);
    const std::string target = make("elsewhere/target.txt", "old");
    const std::string link = files.path("link.txt");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ReplaceTarget resolved;
    ASSERT_EQ(resolveReplaceTarget(link, &resolved, &problem), 1) << problem;
    EXPECT_EQ(resolved.linkTarget, target);
    EXPECT_TRUE(resolved.overwrites);
    ASSERT_EQ(replaceFileSafely(link, writing("through the link"), &problem), 1) << problem;
    EXPECT_TRUE(S_ISLNK(statOf(link, false).st_mode));
    EXPECT_EQ(TempFiles::readAll(target), "through the link");

    // No scratch file is left behind anywhere (the link counts as the
    // regular file it leads to).
    EXPECT_EQ(filesIn(files.path("")), 4);
    EXPECT_EQ(filesIn(files.path("elsewhere")), 1);
}

TEST_F(SafeReplace, WhatCannotBeWrittenSafelyIsRefused) {
    const std::string fifo = files.path("fifo.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const std::string socketPath = files.path("socket.txt");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string dangling = files.path("dangling.txt");
    const std::string planted = files.path("planted-target.txt");
    ASSERT_EQ(::symlink(planted.c_str(), dangling.c_str()), 0);
    const std::string kept = make("kept.txt", "old bytes");

    struct Case {
        const char* what;
        std::string path;
        ContentWriter writer;
        const char* says;
    };
    const Case cases[] = {
        {"a FIFO, without blocking", fifo, writing("x"), "a FIFO"},
        {"a socket", socketPath, writing("x"), "a socket"},
        {"a directory", files.path(""), writing("x"), "a directory"},
        {"a dangling link", dangling, writing("x"), "does not exist"},
        {"a missing directory", files.path("none/x.txt"), writing("x"), "cannot create a file in"},
        {"a content that cannot be written", kept, [](int) { return 0; }, "could not be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        problem.clear();
        EXPECT_EQ(replaceFileSafely(c.path, c.writer, &problem), 0);
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
    ::close(sock);
    EXPECT_FALSE(std::filesystem::exists(planted)) << "a dangling link made its target";
    EXPECT_EQ(TempFiles::readAll(kept), "old bytes");
    EXPECT_TRUE(S_ISFIFO(statOf(fifo).st_mode));
    EXPECT_EQ(filesIn(files.path("")), 1);
}

// A character device is written through and stays a device.
TEST_F(SafeReplace, CharacterDevicesAreWrittenThrough) {
    const std::string null = files.path("null");
    if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod needs root";
    ASSERT_EQ(replaceFileSafely(null, writing("gone"), &problem), 1) << problem;
    EXPECT_TRUE(S_ISCHR(statOf(null).st_mode));
    const std::string full = files.path("full");
    ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
    EXPECT_EQ(replaceFileSafely(full, writing("no room"), &problem), 0);
    EXPECT_TRUE(S_ISCHR(statOf(full).st_mode));
}

// Permissions and ownership: a user may not replace a file they may not
// write, and a file of another owner that they may write keeps its owner.
// Run as another user in a child when the tests run as root.
TEST_F(SafeReplace, OwnersAndPermissionsAreKept) {
    const bool root = ::geteuid() == 0;
    ::chmod(files.path("").c_str(), 0777);
    const std::string readOnly = make("read-only.txt", "old", 0444);
    const std::string shared = make("shared.txt", "old", 0666);
    const pid_t child = root ? ::fork() : 0;
    if (child == 0) {
        if (root && ::setuid(65534) != 0) _exit(3);
        std::string why;
        const bool refused = replaceFileSafely(readOnly, writing("new"), &why) == 0 &&
                             why.find("may not be written") != std::string::npos;
        const bool written = replaceFileSafely(shared, writing("new"), &why) == 1;
        if (!root) {
            EXPECT_TRUE(refused) << why;
            EXPECT_TRUE(written) << why;
            return;
        }
        _exit(refused && written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TempFiles::readAll(readOnly), "old");
    EXPECT_EQ(TempFiles::readAll(shared), "new");
    EXPECT_EQ(statOf(shared).st_uid, 0u) << "root's file became the user's";
    EXPECT_EQ(statOf(readOnly).st_mode & 07777, 0444u);
}

}  // namespace

#endif  // !_WIN32
