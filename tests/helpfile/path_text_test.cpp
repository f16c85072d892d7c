// Paths and page text: a path shown in code page 437 and turned back into
// the very path shown, whatever the user kept of it.
#include "helpfile/file_text.h"
#include "helpfile/path_text.h"

#include "platform.h"

#include <gtest/gtest.h>

namespace {

// The tests set the locale's encoding themselves and put it back.
class PathText : public ::testing::Test {
protected:
    void TearDown() override { setFileTextEncoding(FileTextEncoding::RAW); }
};

// "Zoë" (ë is 0x89 in code page 437), "ő" (none), then a byte that is not
// UTF-8 at all.
const std::string DIRECTORY = "/w/Zo\xC3\xAB \xC5\x91/";
const std::string BROKEN = "/w/x\xFFy/";

TEST_F(PathText, Utf8PathsShowAsCodePage437WithQuestionMarks) {
    setFileTextEncoding(FileTextEncoding::UTF8);
    EXPECT_EQ(pageTextFromPath(DIRECTORY), "/w/Zo\x89 ?/");
    EXPECT_EQ(pageTextFromPath(BROKEN), "/w/x?y/");
    EXPECT_EQ(pathFromPageText("A\xA4o nuevo.txt"), "A\xC3\xB1o nuevo.txt");
}

TEST_F(PathText, WhereThePathsAreNotUtf8BytesPassAsTheyAre) {
    if (PATHS_ALWAYS_UTF8) GTEST_SKIP() << "Windows paths are always UTF-8";
    EXPECT_EQ(pageTextFromPath(DIRECTORY), DIRECTORY);
    EXPECT_EQ(pathFromPageText("A\xA4o"), "A\xA4o");
    const ShownPath shown = showPath(BROKEN);
    EXPECT_EQ(pathFromShown(shown, shown.shown + "z"), BROKEN + "z");
}

TEST_F(PathText, WhatTheUserKeptStandsForThePathItShowed) {
    setFileTextEncoding(FileTextEncoding::UTF8);
    const ShownPath shown = showPath(DIRECTORY + "A\xC3\xB1o.txt");
    ASSERT_EQ(shown.shown, "/w/Zo\x89 ?/A\xA4o.txt");
    struct Case {
        const char* what;
        std::string edited;
        std::string path;
    };
    const Case cases[] = {
        {"unchanged", shown.shown, DIRECTORY + "A\xC3\xB1o.txt"},
        {"the name changed, typed in code page 437", "/w/Zo\x89 ?/\x81.txt", DIRECTORY + "\xC3\xBC.txt"},
        {"the start changed, the end kept", "/v/Zo\x89 ?/A\xA4o.txt", "/v/Zo\xC3\xAB \xC5\x91/A\xC3\xB1o.txt"},
        // The "?" kept neither at the start nor at the end is typed text.
        {"both ends changed", "/v/Zo\x89 ?/A\xA4o.md", "/v/Zo\xC3\xAB ?/A\xC3\xB1o.md"},
        {"all of it replaced", "notes.txt", "notes.txt"},
        {"emptied", "", ""},
        {"a repeated letter", "/w/Zo\x89 ?/A\xA4\xA4o.txt", DIRECTORY + "A\xC3\xB1\xC3\xB1o.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(pathFromShown(shown, c.edited), c.path) << c.what;
}

}  // namespace
