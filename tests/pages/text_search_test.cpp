/*
 * Checks the search over raw page bytes, where matches are reported as a column and width of the
 * text as shown. Fixed cases pin the basic rules, and the larger inputs compare one route with
 * another: the page scan against the line search and the page model's line table, and the window
 * search against the whole line's matches. The callers own the scratch string and the result
 * vectors, and most tests pass the same ones to call after call.
 */
#include "pages/text_search.h"

#include "pages/text_document.h"

#include <gtest/gtest.h>

#include <random>

#include <string>
#include <vector>

namespace {

// The target between 16 and 2 is hidden and only the text up to 23 is shown, so `link("T", "go")`
// takes two columns.
std::string link(const std::string& target, const std::string& text) {
    return "\x10" + target + "\x02" + text + "\x17";
}

// `line` holds raw bytes with their markup, while `typed` is matched against what they show. The
// matches are listed from left to right, and an empty list means nothing may be found.
struct LineCase {
    const char* what;
    std::string line;
    std::string typed;
    std::vector<std::pair<int, int>> matches;  // column, width
};

TEST(TextSearchTest, MatchesTheTextAsShown) {
    // Some literals are cut in two because a hex escape takes in every hex digit after it: "\x8c"
    // directly followed by "cd" would be read as one escape. Columns count shown text: in the
    // colour case a and b take columns 0 and 1, the pair takes none and c takes column 2, so "bc"
    // is at column 1 with width 2.
    const LineCase cases[] = {
        {"plain", "one two one", "one", {{0, 3}, {8, 3}}},
        {"across a colour change",
         "ab\x1b\x8c"
         "cd",
         "bc",
         {{1, 2}}},
        {"across the start of a link", "see " + link("Target", "the page"), "see the", {{0, 7}}},
        {"across the end of a link", link("T", "go") + "ne", "one", {{1, 3}}},
        {"a hidden target is never matched", "x" + link("Secret", "shown"), "secret", {}},
        {"an anchor name is never matched",
         "\x10\x1d"
         "name\x17"
         "text",
         "name",
         {}},
        {"a literal pair is the byte it shows",
         "a\x1b\x10"
         "b",
         "a\x10"
         "b",
         {{0, 3}}},
        {"a literal pair of a letter",
         "\x1bZ"
         "ap",
         "zap",
         {{0, 3}}},
        {"a colour pair inside a target takes no room",
         link("a\x1b\x82"
              "b",
              "xy") +
             "z",
         "xyz",
         {{0, 3}}},
        {"a TAB is one character of three columns", "a\tb", "a\tb", {{0, 5}}},
        {"a TAB before the match moves it three columns", "\tfind", "find", {{3, 4}}},
        {"a literal pair of a TAB is one column, as the row shows it",
         "a\x1b\t"
         "bc\tbc",
         "bc",
         {{2, 2}, {7, 2}}},
        {"small letters match either case", "Word WORD word", "word", {{0, 4}, {5, 4}, {10, 4}}},
        {"a capital makes the case count", "Word WORD word", "Word", {{0, 4}}},
        {"matches do not overlap", "aaaa", "aa", {{0, 2}, {2, 2}}},
        {"a 27 at the end of the line shows nothing", "ab\x1b", "b\x1b", {}},
        {"bytes of 128 and more match as they are", "caf\x82 CAF\x82", "caf\x82", {{0, 4}, {5, 4}}},
    };
    // Both are reused across the cases, so a case that expects no match passes only if the search
    // clears what the case before it left in `found`.
    std::string scratch;
    std::vector<ColumnRange> found;
    for (const LineCase& c : cases) {
        lineMatches(makeSearchText(c.typed), c.line, &found, &scratch);
        std::vector<std::pair<int, int>> got;
        for (const ColumnRange& r : found) got.push_back({r.column, r.width});
        EXPECT_EQ(got, c.matches) << c.what;
        // The page scan, which the find bar and the manual search use, agrees.
        got.clear();
        // None of the case lines holds a break, so each is a page of one line and the hits'
        // columns compare directly with those of the line search.
        scanPage(
            c.line, makeSearchText(c.typed),
            [&](const PageHit& hit) {
                got.push_back({hit.range.column, hit.range.width});
                return true;
            },
            &scratch);
        EXPECT_EQ(got, c.matches) << c.what << ", scanned as a page";
    }
}

TEST(TextSearchTest, FirstFromAndLastBeforeAColumn) {
    // The matches start at columns 0, 3 and 6. The lower bound includes its own column and the
    // upper one does not: last before 6 gives 3, not 6. A width of 0 means there is no match.
    const SearchText search = makeSearchText("ab");
    std::string scratch;
    const std::string line = "ab ab ab";
    EXPECT_EQ(firstMatchFrom(search, line, 0, &scratch).column, 0);
    EXPECT_EQ(firstMatchFrom(search, line, 1, &scratch).column, 3);
    EXPECT_EQ(firstMatchFrom(search, line, 7, &scratch).width, 0);
    EXPECT_EQ(lastMatchBefore(search, line, 6, &scratch).column, 3);
    EXPECT_EQ(lastMatchBefore(search, line, 0, &scratch).width, 0);
}

TEST(TextSearchTest, ScanningAPageNumbersLinesAsThePageModelDoes) {
    // CR LF, a lone LF, a lone CR, a literal CR that breaks nothing, and an
    // empty last line.
    const std::string page = "hit\r\nno\nx hit\ry\x1b\rhit\r\n";
    std::vector<std::pair<int, int>> hits;
    std::vector<std::string> lines;
    std::string scratch;
    const auto count = scanPage(
        page, makeSearchText("hit"),
        [&](const PageHit& hit) {
            hits.push_back({hit.line, hit.range.column});
            lines.emplace_back(hit.lineBytes);
            return true;
        },
        &scratch);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(hits, (std::vector<std::pair<int, int>>{{0, 0}, {2, 2}, {3, 2}}));
    EXPECT_EQ(lines[2], "y\x1b\rhit");
}

TEST(TextSearchTest, ScannedLinesAreThePageModelsLines) {
    // Literal CRs and LFs, a 27 pair of a 27 before an LF, a link cut by a
    // line end, and a line far longer than the scanner converts at a time.
    const std::string pieces[] = {
        "hit\r\n",
        "\x1b\rhit\n",
        "\x1b\x1b\nhit\r",
        "a\x10x\nhit\x02hit\x17\r\n",
        "\x1b\r\nhit",
        "\n\r",
        std::string(40000, 'y') + "\x10hidden" + std::string(20000, 'z') + "\x02hit\x17hit\n"};
    std::string page;
    for (int round = 0; round < 3; ++round)
        for (const std::string& piece : pieces) page += piece;
    TextDocument document;
    ASSERT_TRUE(allocateDocument(&document, std::int32_t(page.size())));
    std::copy(page.begin(), page.end(), document.text.get());
    // The split has to come before the scan, because the callback looks up each hit's line in this
    // table.
    splitLines(&document);
    std::string scratch;
    std::string shown;
    int hits = 0;
    scanPage(
        page, makeSearchText("hit"),
        [&](const PageHit& hit) {
            ++hits;
            EXPECT_LT(hit.line, document.lineCount);
            const std::string_view line = document.lines[std::size_t(hit.line)].bytes();
            // The two views point into different buffers, so their offsets from the start of each
            // buffer are compared, not the pointers.
            EXPECT_EQ(line.data() - document.text.get(), hit.lineBytes.data() - page.data()) << "line " << hit.line;
            EXPECT_EQ(line.size(), hit.lineBytes.size()) << "line " << hit.line;
            shownCharacters(line, true, &shown);
            // The hit's column serves as an index into `shown`, which works only while `shown` has
            // one byte per column.
            EXPECT_EQ(shown.substr(std::size_t(hit.range.column), 3), "hit") << "line " << hit.line;
            return true;
        },
        &scratch);
    // The callback can only check hits that were reported. Counting again line by line also
    // catches hits that the scan missed.
    std::vector<ColumnRange> inLine;
    int expected = 0;
    for (int l = 0; l < document.lineCount; ++l) {
        lineMatches(makeSearchText("hit"), document.lines[std::size_t(l)].bytes(), &inLine, &shown);
        expected += int(inLine.size());
    }
    EXPECT_EQ(hits, expected);
    // Without this, two searches that both found nothing would pass as equal.
    EXPECT_GT(hits, 10);
    freeDocument(&document);
}

TEST(TextSearchTest, ScanningStopsWhenAskedAndSpansSlices) {
    // Far more than one slice of shown text, a hit on every 1000th line.
    std::string page;
    for (int i = 0; i < 30000; ++i)
        page += (i % 1000 == 999 ? "a needle here" : "nothing to see") + std::string("\r\n");
    std::string scratch;
    std::vector<int> lines;
    scanPage(
        page, makeSearchText("needle"),
        [&](const PageHit& hit) {
            lines.push_back(hit.line);
            return true;
        },
        &scratch);
    ASSERT_EQ(lines.size(), 30u);
    EXPECT_EQ(lines.front(), 999);
    EXPECT_EQ(lines.back(), 29999);
    int seen = 0;
    // The callback returns false on its second hit, and that hit is still counted.
    EXPECT_EQ(scanPage(
                  page, makeSearchText("needle"), [&](const PageHit&) { return ++seen < 2; }, &scratch),
              2);
}

// One long line of nothing but matches: every hit's column is right (the
// columns are counted on from the hit before, TABs three), and keepGoing is
// asked while the line is still being scanned, so a stop takes effect
// inside it.
TEST(TextSearchTest, ALineOfManyHitsIsScannedOnceAndCanBeStoppedInside) {
    constexpr int PAIRS = 1 << 20;
    std::string line;
    for (int i = 0; i < PAIRS; ++i) line += "\ta";
    std::string scratch;
    std::int64_t hits = 0;
    bool columnsRight = true;
    int asked = 0;
    const std::int64_t count = scanPage(
        line, makeSearchText("a"),
        [&](const PageHit& hit) {
            // Each pair is a TAB of three columns and an a of one, so hit n is at 4n + 3: 3, 7,
            // 11. `hits` must be raised after this check. The results gather in one flag, not in a
            // million expectations.
            columnsRight = columnsRight && hit.line == 0 && hit.range.column == 4 * hits + 3 && hit.range.width == 1;
            ++hits;
            return true;
        },
        &scratch, [&] { return ++asked > 0; });
    EXPECT_EQ(count, PAIRS);
    EXPECT_TRUE(columnsRight);
    EXPECT_GT(asked, 2) << "asked inside the one line";

    int askedBeforeStop = 0;
    const std::int64_t stopped = scanPage(
        line, makeSearchText("a"), [](const PageHit&) { return true; }, &scratch,
        [&] { return ++askedBeforeStop < 2; });
    EXPECT_LT(stopped, PAIRS) << "the stop took effect inside the line";
    // Exactly 2 also shows that `keepGoing` is not asked again once it has returned false.
    EXPECT_EQ(askedBeforeStop, 2);
}

// The matches of a window of columns are those of the whole line that touch
// it, for lines longer than the pieces the window search converts at a
// time, needles that overlap themselves, TABs, colours and hidden spans.
TEST(TextSearchTest, TheMatchesOfAWindowAreTheLinesMatchesThatTouchIt) {
    // The fixed seed gives the same lines and windows on each run, so a failing round can be
    // repeated.
    std::mt19937 random(20);
    const char* const pieces[] = {"a", "aa", "b", "\t", "\x1b\x8c", "\x1b\x1b", "\x10hidden aa\x02", "\x17", "A", "ab"};
    const char* const needles[] = {"a", "aa", "aab", "ba", "aaa"};
    std::string scratch;
    std::vector<ColumnRange> whole, window;
    for (int round = 0; round < 60; ++round) {
        std::string line;
        const int length = round % 3 == 0 ? 40000 : 200;
        while (int(line.size()) < length) line += pieces[random() % std::size(pieces)];
        // The needle cycles by 5 and the long lines by 3, so over 60 rounds each needle meets four
        // long lines.
        const SearchText search = makeSearchText(needles[round % std::size(needles)]);
        lineMatches(search, line, &whole, &scratch);
        // Windows start at most 9 columns past the start of the last match, so some can lie beyond
        // it and expect nothing.
        const std::int32_t lineColumns = whole.empty() ? 100 : whole.back().column + 10;
        for (int view = 0; view < 8; ++view) {
            const std::int32_t from = std::int32_t(random() % std::uint32_t(lineColumns));
            const std::int32_t to = from + 1 + std::int32_t(random() % 300);
            matchesInColumns(search, line, from, to, &window, &scratch);
            std::vector<std::pair<int, int>> expected, got;
            // Both ranges are half open: a match on columns 3 and 4 touches a window from 4, but
            // not one from 5.
            for (const ColumnRange& r : whole)
                if (r.column < to && r.column + r.width > from) expected.push_back({r.column, r.width});
            for (const ColumnRange& r : window) got.push_back({r.column, r.width});
            ASSERT_EQ(got, expected) << "round " << round << ", columns " << from << " to " << to;
        }
    }
    // A row of a line of 8 MiB of matches keeps the row's matches and one
    // piece of the line, not the line's.
    const std::string huge(8 << 20, 'a');
    // A new string is needed here, since `scratch` may keep the capacity it grew to in earlier
    // calls and would spoil the measurement.
    std::string small;
    matchesInColumns(makeSearchText("a"), huge, 100, 180, &window, &small);
    EXPECT_EQ(window.size(), 80u);
    EXPECT_LT(small.capacity(), std::size_t(256 << 10));
}

TEST(TextSearchTest, NamesHoldTheTextWithSmartCase) {
    EXPECT_TRUE(textContains(makeSearchText("loop"), "For Loops"));
    EXPECT_FALSE(textContains(makeSearchText("Loop"), "for loops"));
    // An empty search is contained in nothing, unlike an empty substring.
    EXPECT_FALSE(textContains(makeSearchText(""), "anything"));
}

}  // namespace
