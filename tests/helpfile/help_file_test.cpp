// The reader on well-formed files: both storage forms, lookup by name, the
// index accessors and the open/close lifecycle.
#include "helpfile/help_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "help_fixture.h"

using namespace helpfixture;

namespace {

std::string allByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(char(i));
    return bytes;
}

// Pages chosen to catch lost or shifted bytes: empty, every byte value, one
// larger than the stream's 256 KiB buffer, and one shared by two entries.
HelpFileImage sampleImage() {
    std::string big;
    for (int i = 0; big.size() < 700 * 1024; ++i) big += "line " + std::to_string(i) + "\r\n";
    HelpFileImage image;
    image.pages = {"\x1b\x8eTable\x1b\x87 of contents\r\n\x10Intro\x02Intro\x17", "", allByteValues(), big};
    image.entries = {{"DocToc", 0}, {"Empty", 1}, {"Bytes", 2}, {"Big", 3}, {"Contents", 0}};
    return image;
}

class BothForms : public ::testing::TestWithParam<Stored> {
protected:
    TempFiles files;
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
};

TEST_P(BothForms, EveryPageReadsBackByteForByte) {
    HelpFile helpFile;
    HelpFileImage image = sampleImage();
    ASSERT_EQ(helpFile.open(files.writeImage(image, compressed(GetParam()))), 1);
    ASSERT_EQ(helpFile.entryCount(), int(image.entries.size()));
    // Twice through, so that backward seeks in the compressed stream are
    // covered too.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t e = image.entries.size(); e-- > 0;) {
            SCOPED_TRACE(image.entries[e].name);
            PageRead page = readPage(helpFile, image.entries[e].name);
            ASSERT_TRUE(page.found);
            EXPECT_EQ(page.text, image.pages[std::size_t(image.entries[e].page)]);
            EXPECT_EQ(helpFile.entryName(int(e)), image.entries[e].name);
        }
    }
}

// The text findPage read is handed over whole, with a 0 after it, once;
// after part of it was read the rest goes through readPageBytes only.
TEST_P(BothForms, StagedPageIsHandedOverWholeOnce) {
    HelpFile helpFile;
    HelpFileImage image = sampleImage();
    ASSERT_EQ(helpFile.open(files.writeImage(image, compressed(GetParam()))), 1);
    ASSERT_EQ(helpFile.findPage("Bytes"), 256);
    OwnedBytes text;
    ASSERT_EQ(helpFile.takePageText(&text), 1);
    EXPECT_EQ(std::string(text.get(), 256), allByteValues());
    EXPECT_EQ(text[256], 0);
    EXPECT_EQ(helpFile.takePageText(&text), 0) << "nothing is staged any more";
    EXPECT_EQ(helpFile.takePageText(nullptr), 0);

    ASSERT_EQ(helpFile.findPage("Bytes"), 256);
    char first[10];
    ASSERT_EQ(helpFile.readPageBytes(first, 10), 1);
    EXPECT_EQ(helpFile.takePageText(&text), 0) << "part of the page was read already";
}

TEST_P(BothForms, PageOfLengthZeroIsFound) {
    HelpFile helpFile;
    ASSERT_EQ(helpFile.open(files.writeImage(sampleImage(), compressed(GetParam()))), 1);
    EXPECT_EQ(helpFile.findPage("Empty"), 0);
}

TEST_P(BothForms, IndexWithNoEntriesOpensAndFindsNothing) {
    HelpFile helpFile;
    ASSERT_EQ(helpFile.open(files.writeImage(HelpFileImage{}, compressed(GetParam()))), 1);
    EXPECT_EQ(helpFile.entryCount(), 0);
    EXPECT_EQ(helpFile.findPage("DocToc"), -1);
    EXPECT_EQ(helpFile.findPage(""), -1);
}

// Name table and index large enough that a plain file's are mapped, not
// read: every name lists and looks up as the image holds it.
TEST_P(BothForms, AnIndexOfManyEntriesListsAndFindsEveryName) {
    HelpFile helpFile;
    HelpFileImage image;
    image.pages = {"first", "second"};
    for (int e = 0; e < 20000; ++e) image.entries.push_back({"Entry number " + std::to_string(e), e % 2});
    ASSERT_EQ(helpFile.open(files.writeImage(image, compressed(GetParam()))), 1);
    ASSERT_EQ(helpFile.entryCount(), int(image.entries.size()));
    for (std::size_t e = 0; e < image.entries.size(); ++e)
        ASSERT_EQ(helpFile.entryName(int(e)), image.entries[e].name) << e;
    EXPECT_EQ(readPage(helpFile, "ENTRY NUMBER 19999").text, "second");
    EXPECT_EQ(readPage(helpFile, "entry number 0").text, "first");
    EXPECT_FALSE(readPage(helpFile, "Entry number 20000").found);
}

INSTANTIATE_TEST_SUITE_P(PlainAndGzip, BothForms, ::testing::Values(Stored::Plain, Stored::Gzip));

// A large last page is mapped from the file; its 0 after the text is the
// file's next byte, or the zeros after the end of the file in its last
// memory page, or (when the file ends on a page boundary) the page is read.
TEST(HelpFileLayout, ALargeLastPageEndsInAZeroWhereverTheFileEnds) {
    constexpr std::size_t PAGE_BYTES = 4096;
    HelpFileImage image;
    image.entries = {{"DocToc", 0}};
    image.pages = {std::string(300 * 1024, 'a')};
    TempFiles files;
    const std::size_t size = std::filesystem::file_size(files.writeImage(image));
    const std::size_t toBoundary = (PAGE_BYTES - size % PAGE_BYTES) % PAGE_BYTES;
    for (const std::size_t extra : {toBoundary, toBoundary + 1, toBoundary + PAGE_BYTES - 1}) {
        SCOPED_TRACE(extra);
        HelpFileImage sized = image;
        sized.pages[0] += std::string(extra, 'b');
        HelpFile helpFile;  // closed when the test ends, whatever it asserted
        ASSERT_EQ(helpFile.open(files.writeImage(sized)), 1);
        ASSERT_EQ(helpFile.findPage("DocToc"), int(sized.pages[0].size()));
        OwnedBytes text;
        ASSERT_EQ(helpFile.takePageText(&text), 1);
        EXPECT_EQ(std::string_view(text.get(), sized.pages[0].size()), sized.pages[0]);
        EXPECT_EQ(text[sized.pages[0].size()], 0);
    }
}

struct LookupCase {
    const char* asked;
    bool found;
};

TEST(HelpFileLookup, FoldsOnlyTheCaseOfAToZ) {
    TempFiles files;
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    HelpFileImage image;
    image.pages = {"toc", "brackets", "at"};
    image.entries = {{"DocToc", 0}, {"a[b]", 1}, {"x@y", 2}};
    ASSERT_EQ(helpFile.open(files.writeImage(image)), 1);
    // '[' and '{', '@' and '`' differ by 32 like letters of two cases do,
    // but they are not letters.
    const LookupCase cases[] = {
        {"DocToc", true}, {"doctoc", true}, {"DOCTOC", true}, {"dOCtOC", true}, {"DocToc ", false}, {"DocTo", false},
        {"", false},      {"A[B]", true},   {"a{b}", false},  {"X@Y", true},    {"x`y", false},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(helpFile.findPage(c.asked) >= 0, c.found);
    }
    EXPECT_EQ(helpFile.findPage(std::string_view("DocToc\0", 7)), -1);
}

// Two entries named alike.  The first entry's page lies after the second's
// in one layout and before it in the other, so both directions of the
// reader's tag checks are used.
struct DuplicateCase {
    const char* what;
    bool firstPageLater;
    bool breakFirstTag;
    bool breakSecondTag;
    const char* expected;  // nullptr: not found
};

TEST(HelpFileLookup, EarliestEntryWithAGoodPageTagWins) {
    const DuplicateCase cases[] = {
        {"both good, first later", true, false, false, "first"},
        {"both good, first earlier", false, false, false, "first"},
        {"first broken, first later", true, true, false, "second"},
        {"first broken, first earlier", false, true, false, "second"},
        {"second broken, first later", true, false, true, "first"},
        {"both broken", true, true, true, nullptr},
    };
    for (bool compress : {false, true}) {
        for (const DuplicateCase& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (compress ? " gzip" : " plain"));
            TempFiles files;
            HelpFile helpFile;  // closed when the test ends, whatever it asserted
            HelpFileImage image;
            // Page 0 comes first in the file; the first entry uses page 1 when
            // its page lies later.
            image.pages = {c.firstPageLater ? "second" : "first", c.firstPageLater ? "first" : "second"};
            image.entries = {{"Same", c.firstPageLater ? 1 : 0}, {"SAME", c.firstPageLater ? 0 : 1}};
            std::string bytes = buildHelpFileImage(image);
            std::size_t pageBase = std::size_t(wordAt(bytes, PAGE_BASE_AT));
            std::size_t secondChunk = pageBase + 8 + image.pages[0].size();
            std::size_t firstEntryChunk = c.firstPageLater ? secondChunk : pageBase;
            std::size_t secondEntryChunk = c.firstPageLater ? pageBase : secondChunk;
            if (c.breakFirstTag) bytes[firstEntryChunk] = 'p';
            if (c.breakSecondTag) bytes[secondEntryChunk] = 'p';
            ASSERT_EQ(helpFile.open(files.write(bytes, compress)), 1);
            PageRead page = readPage(helpFile, "same");
            EXPECT_EQ(page.found, c.expected != nullptr);
            if (c.expected != nullptr) {
                EXPECT_EQ(page.text, c.expected);
            }
        }
    }
}

TEST(HelpFileLayout, ChunksMayLieInAnyOrder) {
    // Pages first, then INDX, then NAME, all behind a pageBase that is not
    // the first page's offset.
    std::string page = chunk("PAGE", 5, "hello");
    std::size_t pageAt = HELP_FILE_HEADER_SIZE;
    std::size_t indexAt = pageAt + page.size();
    std::string names("One\0Two\0", 8);
    std::string index = chunk("INDX", 2, word(4) + word(10) + word(0) + word(10));
    std::size_t namesAt = indexAt + index.size();
    std::string bytes = header(std::int64_t(indexAt), std::int64_t(namesAt), std::int64_t(pageAt) - 10, 0x7eadbeef) +
                        page + index + chunk("NAME", std::int64_t(names.size()), names);
    for (bool compress : {false, true}) {
        TempFiles files;
        HelpFile helpFile;  // closed when the test ends, whatever it asserted
        ASSERT_EQ(helpFile.open(files.write(bytes, compress)), 1);
        EXPECT_EQ(readPage(helpFile, "one").text, "hello");
        EXPECT_EQ(readPage(helpFile, "TWO").text, "hello");
        EXPECT_EQ(helpFile.entryName(0), "Two");
        EXPECT_EQ(helpFile.entryPageOffset(1), 10);
        EXPECT_EQ(helpFile.header().reserved, 0x7eadbeef);
        EXPECT_EQ(helpFile.header().namesOffset, std::int32_t(namesAt));
    }
}

TEST(HelpFileLayout, LastNameNeedsNoNulOfItsOwn) {
    std::string names = "Tail";  // no NUL: the reader appends one
    std::size_t namesAt = HELP_FILE_HEADER_SIZE;
    std::size_t indexAt = namesAt + 8 + names.size();
    std::size_t pageAt = indexAt + 16;
    std::string bytes = header(std::int64_t(indexAt), std::int64_t(namesAt), std::int64_t(pageAt)) +
                        chunk("NAME", 4, names) + chunk("INDX", 1, word(0) + word(0)) + chunk("PAGE", 2, "ok");
    TempFiles files;
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    ASSERT_EQ(helpFile.open(files.write(bytes)), 1);
    EXPECT_EQ(readPage(helpFile, "tail").text, "ok");
}

TEST(HelpFileLifecycle, NothingAnswersWhileClosed) {
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    helpFile.close();
    char buffer[4] = {};
    EXPECT_EQ(helpFile.findPage("DocToc"), -1);
    EXPECT_EQ(helpFile.readPageBytes(buffer, 4), 0);
    EXPECT_EQ(helpFile.entryCount(), 0);
    EXPECT_EQ(helpFile.entryName(0), "");
    EXPECT_EQ(helpFile.open("/nonexistent/dravik.dat"), 0);
    EXPECT_EQ(helpFile.findPage("DocToc"), -1);
}

TEST(HelpFileLifecycle, SecondOpenReplacesTheFirstAndAFailedOneLeavesNothingOpen) {
    TempFiles files;
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    HelpFileImage first;
    first.pages = {"first"};
    first.entries = {{"DocToc", 0}};
    HelpFileImage second;
    second.pages = {"second"};
    second.entries = {{"Other", 0}};
    ASSERT_EQ(helpFile.open(files.writeImage(first)), 1);
    ASSERT_EQ(helpFile.open(files.writeImage(second, true)), 1);
    EXPECT_EQ(helpFile.findPage("DocToc"), -1);
    EXPECT_EQ(readPage(helpFile, "Other").text, "second");
    EXPECT_EQ(helpFile.open(files.write("not a help file")), 0);
    EXPECT_EQ(helpFile.findPage("Other"), -1);
    EXPECT_EQ(helpFile.entryCount(), 0);
}

TEST(HelpFileReading, NullBufferOrNoCountReadsNothing) {
    TempFiles files;
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    ASSERT_EQ(helpFile.open(files.writeImage(sampleImage())), 1);
    ASSERT_EQ(helpFile.findPage("DocToc"), int(sampleImage().pages[0].size()));
    EXPECT_EQ(helpFile.readPageBytes(nullptr, 4), 0);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(helpFile.readPageBytes(buffer, -5), 1);
    EXPECT_EQ(buffer[0], 'x');
}

TEST(HelpFileReading, PageReadInPiecesContinuesWhereTheLastPieceStopped) {
    TempFiles files;
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    HelpFileImage image = sampleImage();
    ASSERT_EQ(helpFile.open(files.writeImage(image, true)), 1);
    ASSERT_EQ(helpFile.findPage("Bytes"), 256);
    std::string text(256, '\0');
    ASSERT_EQ(helpFile.readPageBytes(text.data(), 100), 1);
    ASSERT_EQ(helpFile.readPageBytes(text.data() + 100, 156), 1);
    EXPECT_EQ(text, allByteValues());
}

}  // namespace
