// What the reader refuses so that no help file costs more than the limits
// allow: many false candidates for one name, offsets past the stream limit,
// name tables, indexes and pages past their caps.  Every hostile file is made
// here, small; a plain and a gzip form of each are read alike.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "help_fixture.h"
#include "helpfile/gz_stream.h"
#include "helpfile/help_limits.h"

using namespace helpfixture;

namespace {

// A file of one name, "DocToc", that `falseCount` entries name with their
// chunks one byte apart inside a run of filler (no tag right), followed by
// one entry whose PAGE chunk is good.
std::string manyCandidates(int falseCount, const std::string& text) {
    const std::string names = chunk("NAME", 7, std::string("DocToc\0", 7));
    const std::int64_t namesOffset = HELP_FILE_HEADER_SIZE;
    const std::int64_t indexOffset = namesOffset + std::int64_t(names.size());
    const std::int64_t pageBase = indexOffset + 8 + 8 * std::int64_t(falseCount + 1);
    std::string index = chunk("INDX", falseCount + 1);
    for (int i = 0; i < falseCount; ++i) index += word(0) + word(i);
    index += word(0) + word(falseCount + 8);
    return header(indexOffset, namesOffset, pageBase) + names + index + std::string(std::size_t(falseCount + 8), 'x') +
           chunk("PAGE", std::int64_t(text.size()), text);
}

// One entry, "DocToc", for a page of these bytes.
std::string onePage(const std::string& text, std::int64_t claimedLength = -1) {
    const std::string names = chunk("NAME", 7, std::string("DocToc\0", 7));
    const std::int64_t indexOffset = HELP_FILE_HEADER_SIZE + std::int64_t(names.size());
    const std::string index = chunk("INDX", 1, word(0) + word(0));
    const std::int64_t pageBase = indexOffset + std::int64_t(index.size());
    return header(indexOffset, HELP_FILE_HEADER_SIZE, pageBase) + names + index +
           chunk("PAGE", claimedLength < 0 ? std::int64_t(text.size()) : claimedLength, text);
}

class HelpLimits : public ::testing::TestWithParam<Stored> {
protected:
    std::string write(const std::string& bytes) { return files.write(bytes, compressed(GetParam())); }
    TempFiles files;
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
};

// Each lookup checks at most MAX_TAG_CHECKS chunks and remembers the bad
// ones, so the good entry behind 199 false ones is found by the fourth
// lookup, and at once from then on; up to MAX_TAG_CHECKS false ones cost
// nothing visible.
TEST_P(HelpLimits, FalseCandidatesAreCheckedAFewAtATime) {
    HelpFile helpFile;
    ASSERT_EQ(MAX_TAG_CHECKS, 64);
    ASSERT_EQ(helpFile.open(write(manyCandidates(199, "the page"))), 1);
    for (int lookup = 1; lookup <= 3; ++lookup) EXPECT_EQ(helpFile.findPage("DocToc"), -1) << lookup;
    for (int lookup = 4; lookup <= 5; ++lookup) {
        const PageRead read = readPage(helpFile, "doctoc");
        EXPECT_TRUE(read.found) << lookup;
        EXPECT_EQ(read.text, "the page") << lookup;
    }

    ASSERT_EQ(helpFile.open(write(manyCandidates(63, "found first time"))), 1);
    EXPECT_EQ(readPage(helpFile, "DocToc").text, "found first time");

    // Thirty thousand false candidates: each lookup still gives up after its
    // share of checks rather than seeking to every chunk.
    ASSERT_EQ(helpFile.open(write(manyCandidates(30000, "far"))), 1);
    for (int lookup = 0; lookup < 3; ++lookup) EXPECT_EQ(helpFile.findPage("DocToc"), -1);
}

// Claims past the caps refuse the file at open; pages past them are not
// found, however little the file holds.
TEST_P(HelpLimits, TablesAndPagesPastTheirCapsAreRefused) {
    HelpFile helpFile;
    const std::string names = chunk("NAME", 7, std::string("DocToc\0", 7));
    const std::string blob(std::size_t(MAX_NAME_BYTES) + 1, '\0');
    EXPECT_EQ(helpFile.open(write(header(36 + 8 + std::int64_t(blob.size()), 36, 0) +
                                  chunk("NAME", std::int64_t(blob.size()), blob) + chunk("INDX", 0))),
              0)
        << "a name table of NUL bytes past the cap";
    const std::string entries(std::size_t(MAX_INDEX_ENTRIES + 1) * 8, '\0');
    EXPECT_EQ(helpFile.open(write(header(36 + std::int64_t(names.size()), 36, 0) + names +
                                  chunk("INDX", MAX_INDEX_ENTRIES + 1, entries))),
              0)
        << "an index of zero entries past the cap";

    struct Case {
        const char* what;
        std::string text;
        std::int64_t claimed;
        bool found;
    };
    const Case cases[] = {
        {"a page claiming 2 GiB of which 64 MiB + 1 exist", std::string(std::size_t(MAX_PAGE_BYTES) + 1, ' '),
         0x7fffffff, false},
        {"a page of exactly 64 MiB", std::string(std::size_t(MAX_PAGE_BYTES), ' '), -1, true},
        {"line ends at the cap", std::string(std::size_t(MAX_PAGE_LINE_ENDS), '\n'), -1, true},
        {"one line end past the cap", std::string(std::size_t(MAX_PAGE_LINE_ENDS) + 1, '\n'), -1, false},
        {"CR LF counts once", std::string(std::size_t(MAX_PAGE_LINE_ENDS) * 2, '\r'), -1, false},
        {"span starts past the cap", std::string(std::size_t(MAX_PAGE_SPANS) + 1, '\x10'), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(helpFile.open(write(onePage(c.text, c.claimed))), 1);
        const int length = helpFile.findPage("DocToc");
        EXPECT_EQ(length >= 0, c.found);
        if (c.found) {
            EXPECT_EQ(length, int(c.text.size()));
        }
    }
    std::string crlf;
    for (std::int64_t i = 0; i < MAX_PAGE_LINE_ENDS; ++i) crlf += "\r\n";
    ASSERT_EQ(helpFile.open(write(onePage(crlf))), 1);
    EXPECT_EQ(helpFile.findPage("DocToc"), int(crlf.size())) << "CR LF line ends at the cap";
}

INSTANTIATE_TEST_SUITE_P(PlainAndGzip, HelpLimits, ::testing::Values(Stored::Plain, Stored::Gzip));

// The caps count exactly, however the line ends and span starts fall
// against the sixteen-byte blocks the count reads: LF, CR LF and a lone CR
// one line end each, every DLE one span, each after a run of 1 to 7 other
// bytes.
TEST(PageLimits, EveryFormOfLineEndAndEverySpanStartCountsOnce) {
    const char* const lineEnds[] = {"\n", "\r\n", "\r"};
    std::string lines;
    for (std::int64_t i = 0; i < MAX_PAGE_LINE_ENDS; ++i)
        lines.append(lineEnds[i % 3]).append(std::size_t(1 + i % 7), 'x');
    std::string spans;
    for (std::int64_t i = 0; i < MAX_PAGE_SPANS; ++i) spans.append(1, '\x10').append(std::size_t(1 + i % 7), 'x');
    EXPECT_TRUE(pageWithinLimits(lines)) << "line ends at the cap";
    EXPECT_TRUE(pageWithinLimits(spans)) << "span starts at the cap";
    EXPECT_FALSE(pageWithinLimits(lines + "\r")) << "a lone CR at the very end";
    EXPECT_FALSE(pageWithinLimits("\n" + lines)) << "an LF at the very start";
    EXPECT_FALSE(pageWithinLimits(spans + "\x10")) << "one span start more";
    EXPECT_TRUE(pageWithinLimits(lines.substr(1) + "\r")) << "the first LF traded for a CR at the end";
}

// Offsets at or past the stream limit are never read: a sparse plain file
// with a page at 300 MiB has no such page, one at 200 MiB reads back.
TEST(HelpStreamLimit, PagesPastTheLimitDoNotExist) {
    TempFiles files;
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    for (const std::int64_t at : {std::int64_t(200) << 20, std::int64_t(300) << 20}) {
        SCOPED_TRACE(at);
        const std::string names = chunk("NAME", 7, std::string("DocToc\0", 7));
        const std::string start =
            header(36 + std::int64_t(names.size()), 36, 0) + names + chunk("INDX", 1, word(0) + word(at));
        const std::string path = files.write(start);
        // A sparse file: the page far out, nothing but a hole before it.
        {
            std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
            const std::string page = chunk("PAGE", 4, "far!");
            out.seekp(std::streamoff(at));
            out.write(page.data(), std::streamsize(page.size()));
            ASSERT_TRUE(out.good());
        }
        ASSERT_EQ(helpFile.open(path), 1);
        EXPECT_EQ(helpFile.findPage("DocToc"), at < MAX_HELP_STREAM_BYTES ? 4 : -1);
    }
}

// A page that starts before the stream limit and runs past it would come
// back cut ("to" for "toc"): it is refused, by the lookup and by the
// scan's read alike; the page that ends right at the limit reads whole.
TEST(HelpStreamLimit, APageTheLimitWouldCutIsRefused) {
    TempFiles files;
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    for (const std::int64_t past : {0, 1}) {
        SCOPED_TRACE(past);
        const std::int64_t at = MAX_HELP_STREAM_BYTES - 8 - 3 + past;  // the chunk's header, then "toc"
        const std::string names = chunk("NAME", 7, std::string("DocToc\0", 7));
        const std::string path =
            files.write(header(36 + std::int64_t(names.size()), 36, 0) + names + chunk("INDX", 1, word(0) + word(at)));
        {
            std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
            const std::string page = chunk("PAGE", 3, "toc");
            out.seekp(std::streamoff(at));
            out.write(page.data(), std::streamsize(page.size()));
            ASSERT_TRUE(out.good());
        }
        ASSERT_EQ(helpFile.open(path), 1);
        std::vector<char> text;
        if (past == 0) {
            EXPECT_EQ(readPage(helpFile, "DocToc").text, "toc");
            EXPECT_EQ(helpFile.readPageChunk(helpFile.entryChunk(0), &text), 3);
        } else {
            EXPECT_FALSE(readPage(helpFile, "DocToc").found);
            EXPECT_EQ(helpFile.readPageChunk(helpFile.entryChunk(0), &text), -1);
        }
    }
}

// Every page read of the whole-manual scan has an allowance of its own: a
// large page read again and again (each read of a stored page costs about a
// fifth of one allowance, its bytes in and out) reads whole every time.
TEST(HelpStreamLimit, EachPageReadHasItsOwnAllowance) {
    TempFiles files;
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    constexpr std::int64_t PAGE = std::int64_t(60) << 20;
    HelpFileImage image;
    image.pages = {std::string(std::size_t(PAGE), 'a')};
    image.entries = {{"Big", 0}};
    const std::string path = files.path("noise.daz");
    gzFile out = gzopen(path.c_str(), "wb0");  // stored: quick to write, and a read costs its bytes twice
    const std::string bytes = buildHelpFileImage(image);
    ASSERT_EQ(gzwrite(out, bytes.data(), unsigned(bytes.size())), int(bytes.size()));
    ASSERT_EQ(gzclose(out), Z_OK);
    ASSERT_EQ(helpFile.open(path), 1);
    std::vector<char> text;
    const int reads = int(MAX_INFLATE_WORK / (2 * PAGE)) + 2;
    for (int read = 0; read < reads; ++read) {
        SCOPED_TRACE(read);
        ASSERT_EQ(helpFile.readPageChunk(helpFile.entryChunk(0), &text), PAGE);
    }
}

// The decompression allowance: once spent, reads deliver nothing and say so;
// a new allowance goes on from where the passes stand.
TEST(HelpStreamLimit, SpentWorkStopsReadsUntilTheNextAllowance) {
    TempFiles files;
    const std::string zeros(8 << 20, '\0');
    const std::string path = files.write(zeros + "end", true);
    GzStream stream;
    ASSERT_EQ(stream.open(path), 1);
    ASSERT_TRUE(stream.hasAccessPoints());
    stream.allowWork(1 << 20);
    char byte[3] = {};
    ASSERT_EQ(stream.seek(std::int64_t(zeros.size())), 1);
    EXPECT_EQ(stream.read(byte, 3), 0u);
    EXPECT_TRUE(stream.workSpent());
    stream.allowWork(MAX_INFLATE_WORK);
    ASSERT_EQ(stream.seek(std::int64_t(zeros.size())), 1);
    EXPECT_EQ(stream.read(byte, 3), 3u);
    EXPECT_EQ(std::string(byte, 3), "end");
    EXPECT_FALSE(stream.workSpent());
}

}  // namespace
