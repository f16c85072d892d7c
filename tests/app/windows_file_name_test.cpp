// The names Windows cannot hold as files, and where the save refuses them.
#include "app/windows_file_name.h"

#include "platform.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowsFileName, TheLastPartDecides) {
    const std::pair<const char*, bool> cases[] = {
        {"notes.txt", true},
        {"C:\\work\\notes.txt", true},
        {"C:notes.txt", true},  // the drive's colon is no stream
        {"dir:x\\notes.txt", true},  // only the last part is a file name
        {"C:\\work\\", true},  // no name at all: the write refuses a directory
        {"notes:v1.txt", false},
        {"C:\\work\\notes:v1.txt", false},
        {"a*b", false},   {"a?b", false},     {"a\"b", false}, {"a<b", false}, {"a>b", false}, {"a|b", false},
        {"a\tb", false},
        {"notes.", false}, {"notes ", false}, {"/w/notes.txt.", false},
        {"con", false},   {"CON", false},     {"Con.txt", false}, {"nul .txt", false}, {"prn.tar.gz", false},
        {"aux", false},   {"COM1", false},    {"com9.log", false}, {"LPT1", false}, {"lpt9.txt", false},
        {"COM\xC2\xB9", false},  // COM¹
        {"COM0", true},   {"LPT10", true},    {"console", true}, {"nul_.txt", true}, {"xcon", true},
        {".txt", true},   {"a.b c", true},
    };
    for (const auto& [name, holds] : cases) EXPECT_EQ(windowsCanHoldFileName(name), holds) << name;
}

// On Windows the save refuses what Windows cannot hold; elsewhere such a
// name is an ordinary file and is saved.
TEST(WindowsFileName, OnlyWindowsRefusesThem) {
    EXPECT_EQ(saveNameRefused("notes:v1.txt"), PLATFORM_NAME == "win32");
    EXPECT_EQ(saveNameRefused("NUL.txt"), PLATFORM_NAME == "win32");
    EXPECT_FALSE(saveNameRefused("notes.txt"));
}

}  // namespace
