// Every form of the page source compiles to the bytes of the page markup,
// and the extract writer gives the readable form back for each of them.
#include "tools/source_writer.h"
#include "tools_test_support.h"

#include <algorithm>
#include <random>

using namespace std::string_literals;

namespace {

// One form of the markup, used in both directions: the source must compile to the bytes, and the
// source written from those bytes must compile to them again.
struct MarkupCase {
    const char* what;
    std::string source;  // the lines after "@page T"
    // A std::string and not a C string, because a page may hold zero bytes. The raw bytes case
    // needs the s suffix on its literal for the same reason; without it the string would end
    // before its first byte.
    std::string bytes;   // the page they make
    // False where several sources make the same bytes and the writer picks another one. `{12}` and
    // `{YELLOW}` both give 1b 8c, for instance, so at most one spelling can come back.
    bool readable;       // extract writes exactly `source` back
};

// A colour is byte 1b followed by 80 hex plus its number, so 15 becomes 8f. A link is 10, the
// target, 02, the shown text and 17; without a text of its own it shows the target. An anchor is
// 10 1d, the name and 17. Some literals are split, as in "\x02" "End", because a following
// hexadecimal digit would be taken into the escape.
const MarkupCase MARKUP_CASES[] = {
    {"plain text gets an LF", "plain text\n", "plain text\n", true},
    {"colour by name", "{white}W{text}\n", "\x1b\x81W\x1b\x80\n", true},
    {"colour by number", "{12}Y\n", "\x1b\x8cY\n", false},
    {"colour name ignores case", "{YELLOW}\n", "\x1b\x8c\n", false},
    {"colour without a name", "{15}\n", "\x1b\x8f\n", true},
    {"link to a page", "[[Keys]]\n", "\x10Keys\x02Keys\x17\n", true},
    {"link with its own text", "[[Keys|the keys]]\n", "\x10Keys\x02the keys\x17\n", true},
    {"link to an anchor", "[[#end|End]]\n",
     "\x10#end\x02"
     "End\x17\n",
     true},
    {"link to a file", "[[*notes.txt|notes]]\n", "\x10*notes.txt\x02notes\x17\n", true},
    {"internet link", "[[https://x.org|web]]\n", "\x10https://x.org\x02web\x17\n", true},
    {"colour inside link text", "[[Keys|{yellow}k]]\n", "\x10Keys\x02\x1b\x8ck\x17\n", true},
    {"escaped bar and bracket in a link", "[[a\\|b|c\\]d]]\n",
     "\x10"
     "a|b\x02"
     "c]d\x17\n",
     true},
    {"anchor", "{#end}\n",
     "\x10\x1d"
     "end\x17\n",
     true},
    {"TAB escape", "a\\tb\n", "a\tb\n", true},
    {"raw bytes", "\\x00\\xff\\x10\n", "\0\xff\x10\n"s, true},
    {"literal escapes", "\\\\ \\{ } \\[[ ] | \\@\n", "\\ { } [[ ] | @\n", false},
    {"at sign at the line start", "\\@home\n", "@home\n", true},
    {"nothing escape", "a\\&b\n", "ab\n", false},
    {"line continues", "con\\\ntinued\n", "continued\n", false},
    {"last line without line end", "end\\\n", "end", true},
    {"glyphs of markup bytes are literal pairs", "►○◙♪←↔↨☻\n",
     "\x1b\x10\x1b\x09\x1b\x0a\x1b\x0d\x1b\x1b\x1b\x1d\x1b\x17\x1b\x02\n", true},
    // 27 27 LF would be one line with the next in the viewer, whose line
    // ends never follow a 27; a colour pair after the glyph keeps the break.
    {"an escape glyph before the line end is written raw", "a\\x1b\\x1b\n", "a\x1b\x1b\n", true},
    {"an escape glyph with a colour after it", "a←{text}\n", "a\x1b\x1b\x1b\x80\n", true},
    {"other control glyphs are their bytes", "☺♥⌂\n", "\x01\x03\x7f\n", true},
    {"box drawing is code page 437", "┌─┐│└┘\n", "\xda\xc4\xbf\xb3\xc0\xd9\n", true},
    {"a look-alike character", "ß β\n", "\xe1 \xe1\n", false},
    {"empty lines at the page end are dropped", "x\n\n\n", "x\n", false},
    {"empty lines inside a page are kept", "a\n\nb\n", "a\n\nb\n", true},
    {"a kept empty last line", "a\n\\&\n", "a\n\n", true},
    {"trailing spaces are kept", "a  \\&\n", "a  \n", true},
    {"CR LF source lines", "a\r\nb\r\n", "a\nb\n", false},
    {"single brackets stay text", "[x] ]] |\n", "[x] ]] |\n", true},
    {"a comment line is no page line", "a\n@# note\nb\n", "a\nb\n", false},
};

// Descriptions should differ in letters or digits, since any other character becomes an underscore
// and two that differ only in punctuation would print alike.
void PrintTo(const MarkupCase& c, std::ostream* out) { *out << caseName(c.what); }

// Both tests below use this fixture, so a new row in the table is checked in both directions.
class MarkupTable : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupTable, CompilesToPageBytes) {
    const MarkupCase& c = GetParam();
    std::vector<Diagnostic> diagnostics;
    // Passing the list keeps the problems for the loop below, because a correct form must compile
    // without even a warning. If no page came out, the helper returns a placeholder text that
    // fails this comparison.
    EXPECT_EQ(compilePage(c.source, &diagnostics), c.bytes);
    for (const auto& d : diagnostics) ADD_FAILURE() << formatDiagnostic(d);
}

TEST_P(MarkupTable, ExtractGivesTheSameBytesBack) {
    const MarkupCase& c = GetParam();
    // Starts from the expected bytes, not from the case's source, so a fault in compiling that
    // source cannot hide one in the writer.
    const std::string source = pageSource(c.bytes, false);
    // Must hold for each case, readable or not: extracting and building again may change the
    // spelling but not the page.
    EXPECT_EQ(compilePage(source), c.bytes) << source;
    if (c.readable) {
        EXPECT_EQ(source, c.source);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, MarkupTable, ::testing::ValuesIn(MARKUP_CASES));

// Covers what the parser records for names: a page may have several or none, and @entry adds a
// name by page number without opening a page.
TEST(SourceParser, NamesAliasesAndEntriesKeepTheirOrder) {
    std::vector<Diagnostic> diagnostics;
    const SourceFile file = parsePageSource("t.dvs",
                                            "@page DocToc\n"
                                            "@alias Contents\n"
                                            "toc\n"
                                            "\n"
                                            "@page  Two Words  \n"
                                            "two\n"
                                            "@page\n"
                                            "unnamed\n"
                                            "@entry 1 Index\n"
                                            "@entry 3 Third\\x20\n",
                                            diagnostics);
    EXPECT_TRUE(diagnostics.empty());
    ASSERT_EQ(file.pages.size(), 3u);
    // The empty line before the next @page is dropped from the end of the page.
    EXPECT_EQ(file.pages[0].bytes, "toc\n");
    EXPECT_EQ(file.pages[2].bytes, "unnamed\n");
    // Three pages but five entries: the first page has a name and an alias, the second a name, the
    // unnamed third none, and two come from @entry.
    ASSERT_EQ(file.entries.size(), 5u);
    // Plain spaces around a name are cut off, as with "Two Words", but a space written as \x20 is
    // kept, which gives "Third " its last character.
    const std::string names[] = {"DocToc", "Contents", "Two Words", "Index", "Third "};
    // The index into file.pages, so the alias has the same value as the name of its page. It is -1
    // for an @entry, which gives a page number instead.
    const int localPages[] = {0, 0, 1, -1, -1};
    // Set from the number written after @entry, and 0 for names that come from @page or @alias.
    const int pageNumbers[] = {0, 0, 0, 1, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(file.entries[i].name, names[i]);
        EXPECT_EQ(file.entries[i].localPage, localPages[i]);
        EXPECT_EQ(file.entries[i].pageNumber, pageNumbers[i]);
    }
    // "@page" takes columns 1 to 5 and the two spaces 6 and 7.
    EXPECT_EQ(file.entries[2].where.column, 8);  // the name, after the spaces
}

TEST(SourceParser, RecordsLinksAnchorsAndLineWidths) {
    std::vector<Diagnostic> diagnostics;
    const SourceFile file =
        parsePageSource("t.dvs", "@page T\n┌─ [[Keys|k\\tx]] {#top}{red}ab\\tc\nnext\\\nline\n", diagnostics);
    ASSERT_EQ(file.pages.size(), 1u);
    const SourcePage& page = file.pages[0];
    ASSERT_EQ(page.links.size(), 1u);
    EXPECT_EQ(page.links[0].target, "Keys");
    EXPECT_EQ(page.links[0].where.line, 2);
    EXPECT_EQ(page.links[0].where.column, 4);  // characters, not bytes
    ASSERT_EQ(page.anchors.size(), 1u);
    EXPECT_EQ(page.anchors[0].name, "top");
    // The link runs from column 4 to 16 and a space is 17. Its \t counts as two characters here,
    // since columns follow the source as written.
    EXPECT_EQ(page.anchors[0].where.column, 18);
    // "┌─ " 3, link text "k", TAB, "x" 5, " " 1, "ab" 2, TAB 3, "c" 1.
    ASSERT_EQ(page.lineWidths.size(), 2u);
    // Only what the reader sees is counted: 3 + 5 + 1 + 2 + 3 + 1 = 15, with 3 for each TAB. The
    // brackets, the link target, the anchor and the colour add nothing.
    EXPECT_EQ(page.lineWidths[0].columns, 15);
    EXPECT_EQ(page.lineWidths[1].columns, 8);  // "next" and "line" are one page line
    EXPECT_EQ(page.lineWidths[1].where.line, 3);
}

}  // namespace

namespace {

// Arbitrary bytes never make the reader fail in a way it does not report:
// every diagnostic points at a line and column that exist.
TEST(SourceParser, ArbitraryInputGivesDiagnosticsInsideTheText) {
    // The fixed seed makes each run on the same standard library try the same texts, so a failure
    // can be repeated.
    std::mt19937 random(7);
    // Pieces that open, close or cut short the parser's constructs. \xff is never valid in UTF-8,
    // and \xe2\x94 is a three-byte character without its last byte, so whatever piece follows it
    // breaks the sequence.
    const std::string pieces[] = {"@page ", "@alias ", "@entry ", "[[",       "]]", "|",  "{",
                                  "}",      "{#",      "\\",      "\\x",      "\n", "\r", "\t",
                                  "┌",      "€",       "\xff",    "\xe2\x94", "a",  " ",  "0"};
    // Both bounds are inclusive, hence the size minus one.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        for (int n = 0; n < 40; ++n) text += pieces[pick(random)];
        std::vector<Diagnostic> diagnostics;
        // The parsed file is dropped; only the places of the problems matter here.
        parsePageSource("f.dvs", text, diagnostics);
        // Text after the last LF is a line too, even when empty, hence the added one. A lone CR
        // does not count as a line end.
        const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        for (const auto& d : diagnostics) {
            ASSERT_GE(d.where.line, 1) << formatDiagnostic(d);
            ASSERT_LE(d.where.line, lines) << formatDiagnostic(d);
            ASSERT_GE(d.where.column, 1) << formatDiagnostic(d);
            // A loose bound: the size is that of the whole text in bytes, while a column counts
            // characters within one line. The check for at least 1 must come first, because a
            // negative column would turn into a huge number in the cast.
            ASSERT_LE(static_cast<std::size_t>(d.where.column), text.size()) << formatDiagnostic(d);
        }
    }
}

}  // namespace
