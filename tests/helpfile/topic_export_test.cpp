// Topic export: the markup rules of the saved text, and the file it writes.
#include "helpfile/topic_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <vector>

#include "help_fixture.h"
#include "helpfile/file_text.h"

using namespace helpfixture;

namespace {

// markupToText needs a readable 0 after the page, as page buffers have.
std::string exported(const std::string& page) { return markupToText(page.c_str(), int(page.size())); }

// Both strings are built from plain literals, which end at the first NUL, so a page that holds a
// NUL needs an explicit length and has its own test below.
struct MarkupCase {
    const char* what;
    std::string page;
    std::string text;
};

TEST(MarkupToText, LeavesWhatTheReaderSees) {
    // A DLE starts hiding, an STX shows text again and an ETB ends the span: "see
    // \x10Target\x02the link\x17 here" hides "Target" and keeps "the link". A 27 always takes the
    // next byte with it, even while hidden. Some literals are split in two because a hex escape
    // swallows every hex digit after it, so "\x1d" and "b" written together would be one number.
    const MarkupCase cases[] = {
        {"plain text and line ends stay", "a\tb\r\nc\nd\re", "a\tb\r\nc\nd\re"},
        {"a link leaves its text", "see \x10Target\x02the link\x17 here", "see the link here"},
        {"a line of only an anchor is empty", "x\r\n\x10\x1dname\x17\r\ny", "x\r\n\r\ny"},
        {"an anchor with bytes before its GS", "\x10junk\x1dname\x17z", "z"},
        {"a colour pair inside a word", "wo\x1b\x8crd", "word"},
        {"a literal pair leaves its second byte", "\x1b\r|\x1b\x10|\x1b\x1b", "\r|\x10|\x1b"},
        {"a colour pair while hidden writes nothing", "\x10t\x1b\x82\x02x\x17", "x"},
        {"a literal pair while hidden writes nothing",
         "\x10t\x1b"
         "a\x02x\x17",
         "x"},
        {"a hidden part swallows the line end before its STX", "one \x10tar\r\nget\x02two\x17 three", "one two three"},
        {"GS alone changes nothing",
         "a\x1d"
         "b",
         "ab"},
        {"an ETB without a span",
         "a\x17"
         "b",
         "ab"},
        {"a lone final 27 writes nothing", "end\x1b", "end"},
        {"a page of one 27", "\x1b", ""},
        {"empty page", "", ""},
    };
    for (const MarkupCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(exported(c.page), c.text);
    }
    // The length of 5 is deliberate: a null page must give empty text whatever size comes with it.
    EXPECT_EQ(markupToText(nullptr, 5), "");
}

TEST(MarkupToText, TextMayHoldNulBytesOfThePage) {
    // The length 3 keeps the bytes after the NUL; without it the string would be just "a" and the
    // test would prove nothing.
    std::string page("a\0b", 3);
    EXPECT_EQ(exported(page), page);
}

// Gives each test its own directory and a freshly opened help file, so a test may close the file
// or leave output behind without touching the others.
class ExportTopic : public ::testing::Test {
protected:
    void SetUp() override {
        HelpFileImage image;
        image.pages = {"Words \x10Target\x02link\x17\r\nnext", "", "tail\x1b", std::string(100000, 'w'),
                       "Caf\x82 \x1b\x8c\xDA\xC4\xBF\r\n\tend"};
        // The number beside a name is an index into the pages above, so the order of the pages
        // matters.
        image.entries = {{"Topic", 0}, {"Empty", 1}, {"Tail", 2}, {"Long", 3}, {"Glyphs", 4}};
        ASSERT_EQ(helpFile.open(files.writeImage(image, true)), 1);
    }
    // Members are destroyed in reverse order, so the help file goes before the files it was opened
    // from.
    TempFiles files;
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
};

TEST_F(ExportTopic, WritesTheTextWithoutMarkup) {
    std::string out = files.path("topic.txt");
    // The entry is spelled "Topic"; asking for "topic" also shows that case does not matter in the
    // lookup.
    ASSERT_EQ(exportTopic(helpFile, "topic", out), 1);
    EXPECT_EQ(TempFiles::readAll(out), "Words link\r\nnext");
}

// On a UTF-8 system the saved page holds the UTF-8 form of every shown
// byte, its line ends and TABs as they are; elsewhere the bytes themselves.
TEST_F(ExportTopic, WritesTheSystemsCharacterSet) {
    const std::string out = files.path("glyphs.txt");
    // The encoding is set by a free function, not on the fixture, so it outlasts the export; the
    // test ends with RAW set.
    setFileTextEncoding(FileTextEncoding::UTF8);
    ASSERT_EQ(exportTopic(helpFile, "Glyphs", out), 1);
    // The byte 0x82 becomes two bytes and each of the three line-drawing bytes becomes three,
    // while the colour pair 27, 0x8C vanishes before any conversion.
    EXPECT_EQ(TempFiles::readAll(out), "Caf\xC3\xA9 \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\r\n\tend");
    setFileTextEncoding(FileTextEncoding::RAW);
    ASSERT_EQ(exportTopic(helpFile, "Glyphs", out), 1);
    EXPECT_EQ(TempFiles::readAll(out), "Caf\x82 \xDA\xC4\xBF\r\n\tend");
}

TEST_F(ExportTopic, ReplacesAnExistingFileCompletely) {
    std::string out = files.path("topic.txt");
    ASSERT_EQ(exportTopic(helpFile, "Long", out), 1);
    // 16 bytes go over 100,000, so a write that did not cut the old file would leave a tail of
    // w's.
    ASSERT_EQ(exportTopic(helpFile, "Topic", out), 1);
    EXPECT_EQ(TempFiles::readAll(out), "Words link\r\nnext");
    // An empty page is a success that leaves an empty file, unlike an unknown topic, which creates
    // none.
    ASSERT_EQ(exportTopic(helpFile, "Empty", out), 1);
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_EQ(std::filesystem::file_size(out), 0u);
}

TEST_F(ExportTopic, FinalEscapeLeavesNoNulInTheFile) {
    std::string out = files.path("tail.txt");
    ASSERT_EQ(exportTopic(helpFile, "Tail", out), 1);
    // The 27 is the last byte of the page, so taking its second byte blindly would pick up the 0
    // that ends the buffer.
    EXPECT_EQ(TempFiles::readAll(out), "tail");
}

TEST_F(ExportTopic, FailuresReportZeroAndCreateNoFile) {
    std::string out = files.path("none.txt");
    EXPECT_EQ(exportTopic(helpFile, "NoSuchTopic", out), 0);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(exportTopic(helpFile, "Topic", files.path("missing-dir/out.txt")), 0);
    EXPECT_FALSE(std::filesystem::exists(files.path("missing-dir")));
    // The topic exists and the path is good, so only the closed help file can make this last
    // export fail.
    helpFile.close();
    EXPECT_EQ(exportTopic(helpFile, "Topic", out), 0);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(ExportTopic, WriteErrorAfterOpeningIsReported) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no device that opens and then refuses every byte";
#else
    // /dev/full opens but refuses every byte; small texts fail only when the
    // stream's buffer is flushed at close.
    EXPECT_EQ(exportTopic(helpFile, "Topic", "/dev/full"), 0);
    EXPECT_EQ(exportTopic(helpFile, "Long", "/dev/full"), 0);
#endif
}

#ifndef _WIN32

// A full disk is stood in for by a file-size limit: every write beyond it
// fails as it would on a full file system.
struct FileSizeLimit {
    rlimit saved{};
    void (*savedHandler)(int) = nullptr;
    // SIGXFSZ is ignored before the limit drops, since by default it ends the process; ignored,
    // the write just fails. Only the soft limit is lowered, because an unprivileged process could
    // not raise a lowered hard limit again.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the steps in reverse: the limit goes up first, so no write can meet it with the old
    // signal handling back in place.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, savedHandler);
    }
};

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted to let two listings be
    // compared.
    std::sort(names.begin(), names.end());
    return names;
}
#endif

TEST_F(ExportTopic, AFailedWriteKeepsTheFileItWouldReplace) {
#ifdef _WIN32
    GTEST_SKIP() << "a full disk is stood in for by a POSIX file-size limit, and modes are POSIX";
#else
    const std::string out = files.path("saved.txt");
    ASSERT_EQ(exportTopic(helpFile, "Topic", out), 1);
    chmod(out.c_str(), 0640);
    const auto before = namesIn(files.path(""));
    {
        // The limit holds for every file the process writes, so the block covers just the two
        // exports: one over an existing file, one to a new name. Eight bytes is far below the
        // 100,000 of "Long".
        FileSizeLimit full(8);
        EXPECT_EQ(exportTopic(helpFile, "Long", out), 0);
        EXPECT_EQ(exportTopic(helpFile, "Long", files.path("new.txt")), 0);
    }
    EXPECT_EQ(TempFiles::readAll(out), "Words link\r\nnext");
    EXPECT_EQ(namesIn(files.path("")), before) << "no new file and no temporary file is left";

    // A replacement that succeeds keeps the permissions of the old file.
    ASSERT_EQ(exportTopic(helpFile, "Long", out), 1);
    struct stat status {};
    ASSERT_EQ(stat(out.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
#endif
}

TEST_F(ExportTopic, ALinkIsWrittenThroughNotReplaced) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need a privilege on Windows that a test cannot count on";
#else
    const std::string real = files.path("real.txt");
    const std::string link = files.path("link.txt");
    ASSERT_EQ(exportTopic(helpFile, "Topic", real), 1);
    std::filesystem::create_symlink(real, link);
    // The real file held 16 bytes, so a size of 0 proves the write went through the link.
    ASSERT_EQ(exportTopic(helpFile, "Empty", link), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::file_size(real), 0u);
#endif
}

}  // namespace
