// The page summary may rule a block out only where no line of it holds a
// match, under every rule of the search: markup taken out, case folded or
// not, a break kept by a 27, lines kept apart.
#include "pages/page_summary.h"
#include "pages/text_document.h"
#include "page_fixture.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr std::size_t TINY_BLOCK = 16;  // raw bytes: a block of a line or two

using pagefixture::documentOf;

// The count is clamped to the table, so the default covers the whole page. A smaller count leaves
// the later lines unsummarised, and another call on the same document carries on from there.
void summarize(TextDocument& document, std::size_t lines = SIZE_MAX) {
    document.summary.summarizeSome(document.lines, std::min(lines, document.lines.size()), SIZE_MAX, TINY_BLOCK);
}

// The lines the summary leaves to be read, walked forward by runFrom and
// backward by runBefore; both walks must agree.
std::vector<bool> candidates(const TextDocument& document, const SearchText& search) {
    const SummaryQuery query = summaryQuery(search);
    const std::size_t count = document.lines.size();
    std::vector<bool> forward(count, false);
    // Lines skipped between line and run.first stay false, which is how a ruled-out line shows. A
    // non-empty run starting at or after line ends beyond it, so the walk moves on; an empty run
    // means nothing further is left to read.
    for (std::size_t line = 0; line < count;) {
        const LineRun run = document.summary.runFrom(query, document.lines, line, count);
        if (run.empty()) break;
        EXPECT_GE(run.first, line);
        for (std::size_t l = run.first; l < run.end; ++l) forward[l] = true;
        line = run.end;
    }
    std::vector<bool> backward(count, false);
    // Here end is exclusive: each run lies before it, and the run's first line becomes the next
    // end.
    for (std::size_t end = count; end > 0;) {
        const LineRun run = document.summary.runBefore(query, document.lines, end);
        if (run.empty()) break;
        EXPECT_LE(run.end, end);
        for (std::size_t l = run.first; l < run.end; ++l) backward[l] = true;
        end = run.first;
    }
    EXPECT_EQ(forward, backward) << "the two walks leave different lines";
    return forward;
}

// The reference the summary is judged by: it searches the line itself and never asks the summary.
bool lineHolds(const TextDocument& document, const SearchText& search, std::size_t line) {
    std::vector<ColumnRange> found;
    std::string scratch;
    lineMatches(search, document.lines.bytesOf(line), &found, &scratch);
    return !found.empty();
}

// Filler that shows none of the letters searched for below: the blocks of
// it alone are ruled out.
std::string filler(int lines) {
    // Each line is 14 raw bytes, 12 shown and a CR LF, so five of them span several blocks of
    // TINY_BLOCK bytes.
    std::string out;
    for (int i = 0; i < lines; ++i) out += "0123 4567 89\r\n";
    return out;
}

TEST(PageSummary, NoBlockThatHoldsAMatchIsRuledOut) {
    struct Case {
        const char* what;
        std::string lines;  // between filler
        const char* typed;
        bool regex;
    };
    // The two long lines test lengths. The first is 86 bytes, far over a block of 16. In the
    // second the last w is the byte at SUMMARY_LINE_BYTES - 1 and needle follows, so the text
    // searched for stands across that limit.
    const Case cases[] = {
        {"a colour pair between letters",
         "xa\x1b\x8c"
         "by",
         "ab", false},
        {"a link's hidden target between shown letters", "s\x10target\x02ta\x17rt", "start", false},
        {"an anchor between letters",
         "ab\x10\x1d"
         "name\x17"
         "cd",
         "abcd", false},
        {"a literal pair", "ta\x1brget", "target", false},
        {"folded letters", "QUIXotic", "quix", false},
        {"an exact text", "the Quixotic one", "Quix", false},
        {"one letter", "q", "q", false},
        {"a TAB", "a\tb", "a\tb", false},
        {"a CR kept by a 27", "fo\x1b\rur", "o\ru", false},
        {"an LF after a literal 27", "x\x1b\x1b\ny", "\x1b\ny", false},
        {"a line longer than a block", std::string(40, 'w') + "needle" + std::string(40, 'w'), "wneedlew", false},
        {"a line too long to be read", std::string(SUMMARY_LINE_BYTES, 'w') + "needle", "wneedle", false},
        {"high bytes", "caf\xe9 au lait", "\xe9 a", false},
        {"an expression", "abc", "a.c", true},
        {"an expression of a byte the text lacks", "xyz", "q|y", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's lines stand twice: once between filler and once at the very end of the page
        // with no line break after, so the last block is tried too.
        TextDocument document = documentOf(filler(5) + c.lines + "\r\n" + filler(5) + c.lines);
        summarize(document);
        const SearchText search = makeSearchText(c.typed, c.regex);
        const std::vector<bool> left = candidates(document, search);
        std::size_t holding = 0;
        // Only one direction is checked: a line with a match must be left to read. A line without
        // one may be left as well, since that costs a read and loses nothing.
        for (std::size_t l = 0; l < document.lines.size(); ++l) {
            if (!lineHolds(document, search, l)) continue;
            ++holding;
            EXPECT_TRUE(left[l]) << "line " << l << " holds a match and was ruled out";
        }
        // Guards against an empty pass: if the search matched nowhere, the loop above would have
        // checked no line at all. Two is one matching line for each copy.
        EXPECT_EQ(holding, 2u) << "the case's lines hold the text";
        // Without this a summary that ruled nothing out would pass every case. Expressions are
        // exempt, as the summary rules out nothing for them.
        if (!c.regex) {
            EXPECT_FALSE(left.front()) << "a block of filler alone is ruled out";
        }
        freeDocument(&document);
    }
}

// The other direction: how sharp the summary must be. "ab bc" holds both pairs of "abc" but not
// the three in a row, and "a\r\nb" fits in one block yet must not join across the line end. QUIX
// is left for Quix although it does not match, because the summary goes by folded letters and the
// line search settles the case.
TEST(PageSummary, ABlockLackingAByteOrARunOfTheTextIsRuledOut) {
    struct Case {
        const char* what;
        std::string line;
        const char* typed;
        bool ruledOut;
    };
    const Case cases[] = {
        {"a byte missing", "abd", "abc", true},
        {"the letters, not side by side", "a b", "ab", true},
        {"each pair, not the three in a row", "ab bc", "abc", true},
        {"the letters on two lines", "a\r\nb", "ab", true},
        {"only in a link's hidden target", "\x10target\x02go\x17", "target", true},
        {"only as a colour pair's operand", "x\x1b\xe9y", "\xe9", true},
        {"an exact text whose folded form stands there", "QUIX", "Quix", false},
        {"an expression", "abd", "abc", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextDocument document = documentOf(c.line);
        summarize(document);
        // The name of the case decides whether its text is an expression. Renamed, that case would
        // search for plain "abc" in "abd", be ruled out and fail.
        const std::vector<bool> left =
            candidates(document, makeSearchText(c.typed, std::string(c.what) == "an expression"));
        // Ruled out means that no line of the page is left; one line left is enough for the other
        // cases.
        EXPECT_EQ(std::none_of(left.begin(), left.end(), [](bool l) { return l; }), c.ruledOut);
        freeDocument(&document);
    }
}

// Lines the summary has not reached stand as they are; a new page (or the
// same table split anew) is summarised from its start.
TEST(PageSummary, LinesNotYetSummarisedAreNeverRuledOut) {
    TextDocument document = documentOf(filler(20) + "quixotic");
    const std::size_t last = document.lines.size() - 1;
    const SearchText search = makeSearchText("quix");
    EXPECT_TRUE(candidates(document, search)[0]) << "nothing summarised: every line is read";
    summarize(document, 10);
    EXPECT_FALSE(document.summary.complete(document.lines, document.lines.size()));
    std::vector<bool> left = candidates(document, search);
    EXPECT_FALSE(left[0]);
    EXPECT_TRUE(left[10]) << "the first line not summarised";
    EXPECT_TRUE(left[last]);
    summarize(document);
    EXPECT_TRUE(document.summary.complete(document.lines, document.lines.size()));
    left = candidates(document, search);
    // Holds only while the last line shares no block with filler, so a change to TINY_BLOCK or to
    // the filler count may upset it.
    EXPECT_EQ(std::count(left.begin(), left.end(), true), 1) << "only the last line is read";
    EXPECT_TRUE(left[last]);

    TextDocument other = documentOf(filler(3));
    EXPECT_FALSE(other.summary.complete(other.lines, other.lines.size()));
    EXPECT_TRUE(candidates(other, makeSearchText("0123"))[0]);
    freeDocument(&document);
    // The document object outlives the freeing of its contents, so its summary can still be asked.
    EXPECT_EQ(document.summary.bytes(), 0u) << "a freed page keeps no summary";
    freeDocument(&other);
}

}  // namespace
