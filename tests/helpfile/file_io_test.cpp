// The file calls whose POSIX and Windows forms differ, on real files.
#include "helpfile/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <limits>

#include "help_fixture.h"

using namespace helpfixture;

namespace {

// A size the status record cannot hold is given as the largest it can,
// never as the few low bits that fit: a reader that trusts it must see a
// file too large, not a small one.  Sparse files, no disk used.
TEST(FileIo, AStatusNeverGivesALargeFileASmallSize) {
    TempFiles files;
    for (const std::uintmax_t bytes : {(std::uintmax_t(1) << 31) + 5, (std::uintmax_t(1) << 32) + 5}) {
        SCOPED_TRACE(bytes);
        const std::string path = files.write("");
        ASSERT_FALSE(path.empty());
        std::filesystem::resize_file(path, bytes);
        struct stat info {};
        using Size = decltype(info.st_size);
        const auto expected =
            std::int64_t(std::min<std::uintmax_t>(bytes, std::uintmax_t(std::numeric_limits<Size>::max())));
        ASSERT_EQ(pathStatus(path, &info), 1);
        EXPECT_EQ(std::int64_t(info.st_size), expected);
        info = {};
        ASSERT_EQ(linkStatus(path, &info), 1);
        EXPECT_EQ(std::int64_t(info.st_size), expected);
        // An open file's size needs no record: it comes whole.
        const int fd = openForReading(path);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(regularFileBytes(fd), std::int64_t(bytes));
        closeDescriptor(fd);
    }
}

TEST(FileIo, OnlyARegularFileHasABytesCount) {
    TempFiles files;
    const int fd = openForReading(files.write("four"));
    ASSERT_GE(fd, 0);
    EXPECT_EQ(regularFileBytes(fd), 4);
    closeDescriptor(fd);
    EXPECT_EQ(regularFileBytes(-1), -1);
#ifndef _WIN32
    const int directory = openForReading(files.path(""));
    ASSERT_GE(directory, 0);
    EXPECT_EQ(regularFileBytes(directory), -1);
    closeDescriptor(directory);
#endif
}

}  // namespace
