// The writer: its fixed layout, what it refuses, failed writes, and the
// extract/build round trip that a help compiler relies on.
#include "helpfile/help_file_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "help_fixture.h"
#include "helpfile/help_limits.h"

using namespace helpfixture;

namespace {

// Each page is named by at least one entry and the pages are first used in the order 0, 1, 2, 3.
// The round trip test needs both: a page without an entry would be dropped on writing, and the
// lists of pages could then not compare equal.
HelpFileImage roundTripImage() {
    HelpFileImage image;
    std::string binary;
    // Holds each of the 256 byte values once, from 255 down to 0, so NUL, CR, LF and the markup
    // bytes must all survive as page content.
    for (int i = 255; i >= 0; --i) binary.push_back(char(i));
    image.pages = {"toc \x10Intro\x02Intro\x17\r\n", binary, "", std::string(300000, 'z')};
    image.entries = {{"DocToc", 0}, {"Binary", 1}, {"Empty", 2}, {"Big", 3}, {"Contents", 0}, {"", 2}};
    return image;
}

// Pages are stored by page number, not in entry order, and "unused" is left out because no entry
// names it. "hi" sits at offset 0 and takes 8 + 2 bytes, so "yo" is at 10. Entry B therefore holds
// name offset 0 and page offset 10, and entry A holds 2 and 0.
TEST(HelpFileWriter, LayoutIsHeaderNamesIndexPages) {
    HelpFileImage image;
    image.pages = {"hi", "unused", "yo"};
    image.entries = {{"B", 2}, {"A", 0}};
    // The header is 36 bytes. The NAME chunk takes 8 + 4, which puts the index at 48; the INDX
    // chunk takes 8 + 16 for two entries, which puts the page base at 72.
    std::string expected = header(/*index*/ 36 + 8 + 4, /*names*/ 36, /*pageBase*/ 48 + 8 + 16) +
                           chunk("NAME", 4, std::string("B\0A\0", 4)) +
                           chunk("INDX", 2, word(0) + word(10) + word(2) + word(0)) + chunk("PAGE", 2, "hi") +
                           chunk("PAGE", 2, "yo");
    EXPECT_EQ(buildHelpFileImage(image), expected);
}

struct InvalidCase {
    const char* what;
    HelpFileImage image;
};

TEST(HelpFileWriter, RefusesImagesItCannotWriteFaithfully) {
    // Each image lists its entries first, then its pages. The explicit length 7 keeps the text
    // after the NUL, which a plain literal would lose.
    const InvalidCase cases[] = {
        {"name holding a NUL", {{{std::string("Doc\0Toc", 7), 0}}, {"page"}, {}}},
        {"entry past the last page", {{{"DocToc", 1}}, {"page"}, {}}},
        {"negative page", {{{"DocToc", -1}}, {"page"}, {}}},
        {"entry with no pages at all", {{{"DocToc", 0}}, {}, {}}},
    };
    TempFiles files;
    for (const InvalidCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(checkHelpFileImage(c.image, &error), 0);
        EXPECT_FALSE(error.empty());
        // A refused image builds to an empty string, which no valid image gives, since even the
        // header has bytes.
        EXPECT_EQ(buildHelpFileImage(c.image), "");
        std::string path = files.path("refused.dat");
        EXPECT_EQ(writeHelpFile(path, c.image, false), 0);
        // The path is the same for every case, so a file left by one refusal would also fail the
        // cases after it.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// What the viewer's reader would refuse of the file an image gives: each
// case is checked against the reader itself, which opens the file and finds
// every page exactly when the check passes.
TEST(HelpFileWriter, LimitsCheckAgreesWithTheReader) {
    struct Case {
        const char* what;
        HelpFileImage image;
        bool accepted;
    };
    auto onePage = [](std::string name, std::string page) {
        HelpFileImage image;
        image.pages = {std::move(page)};
        image.entries = {{std::move(name), 0}};
        return image;
    };
    // An empty name needs no more than its closing NUL in the name table, so here it is the number
    // of entries that meets a cap.
    auto emptyNames = [](std::int64_t count) {
        HelpFileImage image;
        image.pages = {"page"};
        image.entries.assign(std::size_t(count), {"", 0});
        return image;
    };
    // The caps are inclusive. A name's closing NUL counts too: MAX_NAME_BYTES - 1 letters fill the
    // table exactly, and one more letter passes the cap.
    const Case cases[] = {
        {"span starts at the cap", onePage("DocToc", std::string(std::size_t(MAX_PAGE_SPANS), '\x10')), true},
        {"one span start past the cap", onePage("DocToc", std::string(std::size_t(MAX_PAGE_SPANS) + 1, '\x10')), false},
        {"line ends past the cap", onePage("DocToc", std::string(std::size_t(MAX_PAGE_LINE_ENDS) + 1, '\n')), false},
        {"name table at the cap", onePage(std::string(std::size_t(MAX_NAME_BYTES) - 1, 'n'), "page"), true},
        {"name table one byte past the cap", onePage(std::string(std::size_t(MAX_NAME_BYTES), 'n'), "page"), false},
        {"index at the cap", emptyNames(MAX_INDEX_ENTRIES), true},
        {"index one entry past the cap", emptyNames(MAX_INDEX_ENTRIES + 1), false},
    };
    TempFiles files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(checkHelpFileLimits(c.image, &error), c.accepted ? 1 : 0);
        EXPECT_EQ(error.empty(), c.accepted) << error;
        HelpFile helpFile;  // closed when the test ends, whatever it asserted
        bool read = helpFile.open(files.writeImage(c.image)) == 1;
        // Samples the entries, since an index at its cap is long. The step of 1 + size / 4 gives
        // at most four lookups: one entry gives one, eight entries give 0, 3 and 6. The first
        // failed lookup ends the loop.
        for (std::size_t e = 0; read && e < c.image.entries.size(); e += 1 + c.image.entries.size() / 4)
            read = helpFile.findPage(c.image.entries[e].name) >= 0;
        EXPECT_EQ(read, c.accepted);
    }
    std::string error;
    // The page is refused for its span starts, so the message must name it. The ESC byte in the
    // name shows as "?", while the printable "[2J" stays.
    EXPECT_EQ(checkHelpFileLimits(onePage("a\x1b[2J", std::string(std::size_t(MAX_PAGE_SPANS) + 1, '\x10')), &error),
              0);
    EXPECT_NE(error.find("page 'a?[2J'"), std::string::npos) << "no control byte reaches the terminal: " << error;
}

TEST(HelpFileWriter, FailedWritesReportZero) {
    HelpFileImage image = roundTripImage();
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        // On Linux this device can be opened but fails each write for lack of space. The image
        // compresses to very little, so a buffered writer may meet the error only when it flushes
        // or closes.
        EXPECT_EQ(writeHelpFile("/dev/full", image, compress), 0);
        EXPECT_EQ(writeHelpFile("/nonexistent-dir/dravik.dat", image, compress), 0);
    }
}

TEST(HelpFileRoundTrip, ReadThenBuildGivesTheSameBytes) {
    HelpFileImage image = roundTripImage();
    // Built once, uncompressed: what is read from either stored form must build to these same
    // bytes.
    const std::string built = buildHelpFileImage(image);
    for (bool compress : {false, true}) {
        SCOPED_TRACE(compress);
        TempFiles files;
        HelpFileImage back;
        std::string error;
        ASSERT_EQ(readHelpFileImage(files.writeImage(image, compress), &back, &error), 1) << error;
        EXPECT_EQ(buildHelpFileImage(back), built);
        // Entries in index order; the shared page is one page.
        ASSERT_EQ(back.entries.size(), image.entries.size());
        for (std::size_t e = 0; e < image.entries.size(); ++e) {
            EXPECT_EQ(back.entries[e].name, image.entries[e].name);
            // Compares page contents through each entry's own page number, so it holds whatever
            // numbers the reader gave out.
            EXPECT_EQ(back.pages[std::size_t(back.entries[e].page)], image.pages[std::size_t(image.entries[e].page)]);
        }
        EXPECT_EQ(back.pages, image.pages);
        // Offsets count from the page base, and each page adds an 8-byte chunk header. Page 0 has
        // 19 bytes, so the offsets are 0, 27, 291 and 299; the empty page still takes its 8.
        const std::int32_t first = 8 + std::int32_t(image.pages[0].size());
        EXPECT_EQ(back.pageOffsets, (std::vector<std::int32_t>{0, first, first + 8 + 256, first + 8 + 256 + 8}));
    }
}

TEST(HelpFileRoundTrip, PagesComeBackInTheOrderOfTheirOffsets) {
    // A hand-made file whose index lists the later page first and shares the
    // earlier one.
    std::string names("Late\0Early\0Again\0", 17);
    std::size_t namesAt = HELP_FILE_HEADER_SIZE;
    std::size_t indexAt = namesAt + 8 + names.size();
    // Three index entries of 8 bytes each make the 24.
    std::size_t pageBase = indexAt + 8 + 24;
    std::string pages = chunk("PAGE", 5, "early") + chunk("PAGE", 4, "late");
    // The names start at 0, 5 and 11. The chunk of "early" takes 8 + 5 bytes, so "late" is at 13.
    // Offsets refer to the uncompressed bytes, though the file is stored as gzip.
    std::string bytes = header(std::int64_t(indexAt), std::int64_t(namesAt), std::int64_t(pageBase)) +
                        chunk("NAME", std::int64_t(names.size()), names) +
                        chunk("INDX", 3, word(0) + word(13) + word(5) + word(0) + word(11) + word(0)) + pages;
    TempFiles files;
    HelpFileImage image;
    std::string error;
    ASSERT_EQ(readHelpFileImage(files.write(bytes, true), &image, &error), 1) << error;
    EXPECT_EQ(image.pages, (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(image.pageOffsets, (std::vector<std::int32_t>{0, 13}));
    ASSERT_EQ(image.entries.size(), 3u);
    // Page numbers follow offsets, so the first entry gets page 1, and the two entries with offset
    // 0 share page 0.
    EXPECT_EQ(image.entries[0].page, 1);
    EXPECT_EQ(image.entries[1].page, 0);
    EXPECT_EQ(image.entries[2].name, "Again");
    EXPECT_EQ(image.entries[2].page, 0);
}

TEST(HelpFileRoundTrip, UnreachablePagesAreNotWritten) {
    HelpFileImage image;
    image.pages = {"orphan", "kept"};
    image.entries = {{"Kept", 1}};
    TempFiles files;
    HelpFileImage back;
    ASSERT_EQ(readHelpFileImage(files.writeImage(image), &back, nullptr), 1);
    EXPECT_EQ(back.pages, std::vector<std::string>{"kept"});
    // "kept" was page 1 and comes back as page 0, yet the bytes match, because the file stores
    // offsets among the written pages and not page numbers.
    EXPECT_EQ(buildHelpFileImage(back), buildHelpFileImage(image));
}

TEST(HelpFileRoundTrip, DamagedFilesAreRefusedWithAReason) {
    HelpFileImage image;
    image.pages = {"page"};
    image.entries = {{"DocToc", 0}};
    const std::string good = buildHelpFileImage(image);
    // Skips the INDX tag and count to reach the name offset of the first entry.
    const std::size_t entryAt = std::size_t(wordAt(good, INDEX_OFFSET_AT)) + 8;
    const std::size_t pageAt = std::size_t(wordAt(good, PAGE_BASE_AT));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each copy gets one kind of damage, so a refusal can be put down to that alone.
    std::string badName = good, badPage = good, badTag = good;
    // The name table holds only the 7 bytes of "DocToc" and its NUL, so offset 99 lies outside it.
    putWord(&badName, entryAt, 99);
    // Overwrites the length after the PAGE tag: the chunk claims 1000 bytes where 4 follow.
    putWord(&badPage, pageAt + 4, 1000);
    badTag[pageAt] = 'X';
    const Case cases[] = {{"not a help file", "hello"},
                          {"name outside the NAME blob", badName},
                          {"page past the end", badPage},
                          {"wrong PAGE tag", badTag}};
    TempFiles files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HelpFileImage back;
        // Filled beforehand to show that a failed read empties the image and leaves no earlier
        // pages behind.
        back.pages = {"stale"};
        std::string error;
        EXPECT_EQ(readHelpFileImage(files.write(c.bytes), &back, &error), 0);
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(back.pages.empty());
    }
    std::string error;
    HelpFileImage back;
    EXPECT_EQ(readHelpFileImage(files.path("missing.dat"), &back, &error), 0);
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
