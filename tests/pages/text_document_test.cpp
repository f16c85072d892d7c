// The page text model: line splitting, link tables, and the document's
// buffer operations.
#include "pages/text_document.h"
#include "temporary_directory.h"
#include "helpfile/page_limits.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

// A document holding `text`, as a page load leaves it before splitting.
TextDocument documentOf(const std::string& text) {
    TextDocument document;
    EXPECT_EQ(allocateDocument(&document, std::int32_t(text.size())), 1);
    std::copy(text.begin(), text.end(), document.text.get());
    return document;
}

std::vector<std::string> linesOf(const TextDocument& document) {
    std::vector<std::string> lines;
    for (std::int32_t i = 0; i < document.lineCount; ++i) lines.emplace_back(document.lines[std::size_t(i)].bytes());
    return lines;
}

struct SplitCase {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
};

TEST(SplitLines, BreaksAtCrLfAndCrLf) {
    const SplitCase cases[] = {
        {"CR LF is one break", "a\r\nb", {"a", "b"}},
        {"LF CR is two, an empty line between", "a\n\rb", {"a", "", "b"}},
        {"lone CR", "a\rb", {"a", "b"}},
        {"lone LF", "a\nb", {"a", "b"}},
        {"ending in CR LF leaves an empty last line", "a\r\n", {"a", ""}},
        {"empty text is one empty line", "", {""}},
        {"only breaks", "\r\n\n\r", {"", "", "", ""}},
        {"CR CR LF", "\r\r\n", {"", "", ""}},
        {"27 CR stays in the line", "a\x1b\rb", {"a\x1b\rb"}},
        {"27 LF stays in the line", "a\x1b\nb\nc", {"a\x1b\nb", "c"}},
        // The LF after a literal CR ends the line, so that "a" and the pair
        // stay visible.
        {"27 CR LF: the LF ends the line", "a\x1b\r\nb", {"a\x1b\r", "b"}},
        {"27 CR LF at the end", "\x1b\r\n", {"\x1b\r", ""}},
        {"27 as the very last byte", "ab\x1b", {"ab\x1b"}},
        {"27 27 CR: the byte before the CR is 27", "a\x1b\x1b\rb", {"a\x1b\x1b\rb"}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.what);
        TextDocument document = documentOf(c.text);
        ASSERT_EQ(splitLines(&document), 1);
        EXPECT_EQ(linesOf(document), c.lines);
        for (const TextLine& line : document.lines) EXPECT_EQ(line.linkCount, 0);
    }
}

// Every byte of any text is in exactly one line or is a break byte, lines
// are in text order and lie inside the buffer; checked on random bytes
// drawn mostly from the markup and break bytes.
TEST(SplitLines, LinesTileTheTextOnRandomInput) {
    std::mt19937 random(1234);
    const char alphabet[] = {'a', 13, 10, 27, 16, 2, 23, 29, 9, char(200)};
    for (int round = 0; round < 300; ++round) {
        std::string text(random() % 64, ' ');
        for (char& c : text) c = alphabet[random() % sizeof alphabet];
        SCOPED_TRACE(round);
        TextDocument document = documentOf(text);
        ASSERT_EQ(splitLines(&document), 1);
        ASSERT_EQ(buildLinkTables(&document), 1);
        const char* expectedStart = document.text.get();
        for (const TextLine& line : document.lines) {
            ASSERT_GE(line.start, expectedStart);
            std::string gap(expectedStart, line.start);
            EXPECT_TRUE(gap == "" || gap == "\r" || gap == "\n" || gap == "\r\n") << "gap " << gap.size();
            ASSERT_LE(line.start + line.byteCount, document.text.get() + document.textLength);
            expectedStart = line.start + line.byteCount;
            for (const LinkSpan& link : line.links) {
                EXPECT_GE(link.column, 0);
                EXPECT_GE(link.displayWidth, 0);
                const char* lineEnd = line.start + line.byteCount;
                if (link.targetName) {
                    EXPECT_LE(link.targetName + link.targetLength, lineEnd);
                }
                if (link.anchorName) {
                    EXPECT_LE(link.anchorName + link.anchorLength, lineEnd);
                }
            }
        }
        std::string tail(expectedStart, static_cast<const char*>(document.text.get() + document.textLength));
        EXPECT_TRUE(tail.empty()) << "last line stops short";
    }
}

// The table of a split in two steps, stopped after any number of lines,
// is the one-pass table, and before the second step its first lines are
// already the one-pass lines.  The texts put the stopping break and the
// 16 KiB blocks the first step reads at every kind of border: a CR LF, a
// literal pair, a DLE right after the break, a break that ends the text.
TEST(SplitLines, FirstLinesThenTheRestGiveTheOnePassTable) {
    std::mt19937 random(99);
    const char alphabet[] = {'a', 'b', 13, 10, 27, 16, 2, 23, 29};
    std::vector<std::string> texts = {"", "a", "a\r\n", "a\r\nb", "\x1b\r\nx\x10y\x02z\x17\n", "\r\r\n\n\r"};
    for (int round = 0; round < 60; ++round) {
        std::string text(random() % 48, ' ');
        for (char& c : text) c = alphabet[random() % sizeof alphabet];
        texts.push_back(text);
    }
    const std::size_t block = 16 * 1024;
    for (const char* border : {"\r\n", "\x1b\r", "\x1b\n", "\n\x10", "\x10\r"}) {
        // The border's first byte is the last of a block.
        std::string text(block - 1, 'x');
        text += border;
        text += "\x10t\x02u\x17\r\nend";
        texts.push_back(text);
        texts.push_back("a\nb\n" + text);
    }
    for (const std::string& text : texts) {
        TextDocument whole = documentOf(text);
        ASSERT_EQ(splitLines(&whole), 1);
        ASSERT_EQ(buildLinkTables(&whole), 1);
        const std::vector<std::string> expected = linesOf(whole);
        for (std::size_t wanted = 0; wanted <= expected.size() + 1; ++wanted) {
            SCOPED_TRACE(testing::Message() << "text of " << text.size() << " bytes, first " << wanted << " lines");
            TextDocument document = documentOf(text);
            ASSERT_EQ(splitFirstLines(&document, wanted), 1);
            const std::size_t known = std::min<std::size_t>(wanted, expected.size());
            for (std::size_t line = 0; line < known; ++line)
                EXPECT_EQ(document.lines.bytesOf(line), expected[line]) << line;
            const std::int32_t counted = linesPending(document) ? std::int32_t(wanted + 1) : whole.lineCount;
            EXPECT_EQ(document.lineCount, counted);
            EXPECT_EQ(linesPending(document), wanted + 1 <= expected.size() &&
                                                  whole.lines.starts[wanted] < std::uint32_t(text.size()));
            ASSERT_EQ(finishSplitLines(&document), 1);
            ASSERT_EQ(buildLinkTables(&document), 1);
            EXPECT_FALSE(linesPending(document));
            EXPECT_EQ(document.lines.starts, whole.lines.starts);
            EXPECT_EQ(document.lines.reservedLinks, whole.lines.reservedLinks);
            ASSERT_EQ(document.lines.linked.size(), whole.lines.linked.size());
            for (std::size_t k = 0; k < whole.lines.linked.size(); ++k) {
                EXPECT_EQ(document.lines.linked[k].line, whole.lines.linked[k].line);
                EXPECT_EQ(document.lines.linked[k].first, whole.lines.linked[k].first);
                EXPECT_EQ(document.lines.linked[k].reserved, whole.lines.linked[k].reserved);
            }
            for (std::size_t line = 0; line < expected.size(); ++line) {
                const TextLine got = document.lines[line];
                const TextLine want = whole.lines[line];
                ASSERT_EQ(got.linkCount, want.linkCount) << line;
                for (std::int32_t k = 0; k < got.linkCount; ++k) {
                    EXPECT_EQ(got.links[std::size_t(k)].target(), want.links[std::size_t(k)].target());
                    EXPECT_EQ(got.links[std::size_t(k)].column, want.links[std::size_t(k)].column);
                }
            }
        }
    }
}

struct LinkExpect {
    std::int32_t column;
    std::int32_t width;
    std::string target;  // link target, or empty
    std::string anchor;  // anchor name, or empty
    char firstShown;     // the first byte of the link text; 0 for an anchor
};

struct LinkCase {
    const char* what;
    std::string text;
    std::vector<std::vector<LinkExpect>> lines;  // per line
};

TEST(BuildLinkTables, RecordsLinksAndAnchorsAtTheirColumns) {
    const LinkCase cases[] = {
        {"one link", "\x10Pages\x02Texts\x17", {{{0, 5, "Pages", "", 'T'}}}},
        {"colour pair before a link shifts nothing",
         "ab\x1b\x8e"
         "c\x10T\x02L\x17",
         {{{3, 1, "T", "", 'L'}}}},
        {"TAB moves the link by 3", "\t\x10T\x02xy\x17", {{{3, 2, "T", "", 'x'}}}},
        {"literal pair takes one column", "\x1b\x10\x10T\x02x\x17", {{{1, 1, "T", "", 'x'}}}},
        {"anchor at the line start",
         "\x10\x1d"
         "abc\x17rest",
         {{{0, 0, "", "abc", 0}}}},
        {"anchor with bytes before its GS",
         "xy\x10junk\x1d"
         "name\x17",
         {{{2, 0, "", "name", 0}}}},
        {"link text with a KEY_TAB and colour",
         "\x10T\x02"
         "a\t\x1b\x81"
         "b\x17",
         {{{0, 5, "T", "", 'a'}}}},
        {"two links",
         "\x10"
         "A\x02one\x17 \x10"
         "B\x02two\x17",
         {{{0, 3, "A", "", 'o'}, {4, 3, "B", "", 't'}}}},
        {"empty target", "\x10\x02text\x17", {{{0, 4, "", "", 't'}}}},
        {"span closing on the next line records nothing", "\x10T\x02x\ny\x17", {{}, {}}},
        {"DLE with no ETB", "a\x10T\x02x", {{}}},
        {"ETB with neither STX nor GS", "\x10T\x17", {{}}},
        {"a 27 does not pair while hidden", "\x10T\x1b\x02x\x17", {{{0, 1, "T\x1b", "", 'x'}}}},
        {"links on the second line count from its start", "ab\r\n\x10T\x02x\x17", {{}, {{0, 1, "T", "", 'x'}}}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        TextDocument document = documentOf(c.text);
        ASSERT_EQ(splitLines(&document), 1);
        ASSERT_EQ(buildLinkTables(&document), 1);
        ASSERT_EQ(std::size_t(document.lineCount), c.lines.size());
        for (std::size_t l = 0; l < c.lines.size(); ++l) {
            const TextLine& line = document.lines[l];
            ASSERT_EQ(std::size_t(line.linkCount), c.lines[l].size());
            for (std::size_t k = 0; k < c.lines[l].size(); ++k) {
                const LinkSpan& got = line.links[k];
                const LinkExpect& want = c.lines[l][k];
                EXPECT_EQ(got.line, std::int32_t(l));
                EXPECT_EQ(got.column, want.column);
                EXPECT_EQ(got.displayWidth, want.width);
                EXPECT_EQ(got.target(), want.target);
                EXPECT_EQ(got.anchor(), want.anchor);
                if (want.firstShown != 0) {
                    ASSERT_NE(got.displayText, nullptr);
                    EXPECT_EQ(*got.displayText, want.firstShown);
                    // Both point into the line: the target runs up to the STX
                    // just before the link text.
                    EXPECT_EQ(got.targetName + got.targetLength + 1, got.displayText);
                    EXPECT_GT(got.targetName, line.start);
                    EXPECT_LT(got.displayText, line.start + line.byteCount);
                } else {
                    EXPECT_EQ(got.displayText, nullptr);
                    EXPECT_EQ(got.targetName, nullptr);
                }
            }
        }
    }
}

TEST(BuildLinkTables, StopsAtTheCapacityOfOneEntryPerDle) {
    // After its one link, a second ETB would record the same span again;
    // the line's single DLE allows one entry.
    TextDocument document = documentOf("\x10T\x02x\x17y\x17");
    ASSERT_EQ(splitLines(&document), 1);
    ASSERT_EQ(buildLinkTables(&document), 1);
    EXPECT_EQ(document.lines[0].linkCount, 1);
    EXPECT_EQ(document.lines[0].links.capacity(), 1u);
}

// Links are read in blocks of linked lines as lines are asked for: asked in
// any order, every line gives the links its own text holds, and lines
// without a DLE, between and after the linked ones, give none.
TEST(BuildLinkTables, LinesAskedForInAnyOrderGiveTheirOwnLinks) {
    std::string text;
    const int lines = 1000;
    for (int i = 0; i < lines; ++i) {
        if (i % 3 == 0) text += "\x10p" + std::to_string(i) + "\x02go\x17 \x10q\x02x\x17";
        text += "plain\r\n";
    }
    TextDocument document = documentOf(text);
    ASSERT_EQ(splitLines(&document), 1);
    ASSERT_EQ(buildLinkTables(&document), 1);
    std::vector<int> order(lines);
    for (int i = 0; i < lines; ++i) order[std::size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int i : order) {
        const TextLine line = document.lines[std::size_t(i)];
        if (i % 3 != 0) {
            EXPECT_EQ(line.linkCount, 0) << i;
            continue;
        }
        ASSERT_EQ(line.linkCount, 2) << i;
        EXPECT_EQ(line.links[0].line, i);
        EXPECT_EQ(line.links[0].target(), "p" + std::to_string(i));
        EXPECT_EQ(line.links[1].column, 3);
        EXPECT_EQ(line.links[1].target(), "q");
    }
}

TEST(TextDocumentBuffer, AllocateGivesAZeroedBufferWithATerminator) {
    TextDocument document = documentOf("old\r\ntext");
    ASSERT_EQ(splitLines(&document), 1);
    ASSERT_EQ(allocateDocument(&document, 5), 1);
    EXPECT_EQ(document.textLength, 5);
    EXPECT_EQ(document.lineCount, 0);
    EXPECT_TRUE(document.lines.empty());
    EXPECT_EQ(std::string(document.text.get(), 6), std::string(6, '\0'));
    EXPECT_EQ(allocateDocument(&document, -1), 0);
    EXPECT_EQ(document.text, nullptr);
    EXPECT_EQ(document.textLength, 0);
    freeDocument(nullptr);
    freeDocument(&document);
    EXPECT_EQ(splitLines(&document), 0);
}

class LoadTextFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTemporaryDirectory("dravik-pages-");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string write(const std::string& name, const std::string& bytes) {
        std::string path = dir + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
    std::string dir;
};

TEST_F(LoadTextFile, ReadsRawBytesWithATerminator) {
    std::string bytes("line\r\nmore\0x\n", 13);
    TextDocument document = documentOf("previous");
    ASSERT_EQ(loadTextFile(&document, write("a.txt", bytes)), 1);
    EXPECT_EQ(document.textLength, 13);
    EXPECT_EQ(std::string(document.text.get(), 14), bytes + '\0');
    ASSERT_EQ(loadTextFile(&document, write("empty.txt", "")), 1);
    EXPECT_EQ(document.textLength, 0);
    ASSERT_EQ(splitLines(&document), 1);
    EXPECT_EQ(document.lineCount, 1);
}

TEST_F(LoadTextFile, WhatCannotBeOpenedLeavesTheDocumentAlone) {
    TextDocument document = documentOf("kept\nhere");
    ASSERT_EQ(splitLines(&document), 1);
    // A name with a 0 byte in it names no file, not the file its first part
    // names: a "*" link's target comes from page content.
    const std::string present = write("present.txt", "other");
    const std::string withNul = present + std::string(1, '\0') + "x";
    // Sizes past the page limits whose low 32 bits read as a negative or a
    // small size (sparse files, no disk used).
    const std::string past2G = write("past2G.txt", "");
    const std::string past4G = write("past4G.txt", "");
    std::filesystem::resize_file(past2G, (std::uintmax_t(1) << 31) + 5);
    std::filesystem::resize_file(past4G, (std::uintmax_t(1) << 32) + 5);
    for (const std::string& path : {dir + "/missing.txt", dir, std::string("/dev/zero"), withNul, past2G, past4G}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(loadTextFile(&document, path), 0);
        EXPECT_EQ(linesOf(document), (std::vector<std::string>{"kept", "here"}));
    }
}

#ifndef _WIN32
// A "*" link's file comes from page content: a FIFO is refused without
// waiting for a writer, and a file past the page limits is not taken in.
TEST_F(LoadTextFile, FifosAndFilesPastTheLimitsAreRefused) {
    const std::string fifo = dir + "/fifo.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = write("big.txt", "");
    ASSERT_EQ(truncate(big.c_str(), off_t(MAX_PAGE_BYTES) + 1), 0);
    const std::string lines = write("lines.txt", std::string(std::size_t(MAX_PAGE_LINE_ENDS) + 1, '\n'));
    for (const std::string& path : {fifo, big, lines}) {
        SCOPED_TRACE(path);
        TextDocument document;
        EXPECT_EQ(loadTextFile(&document, path), 0);
    }
    TextDocument document;
    EXPECT_EQ(loadTextFile(&document, write("at_cap.txt", std::string(std::size_t(MAX_PAGE_LINE_ENDS), '\n'))), 1);
}
#endif

}  // namespace
