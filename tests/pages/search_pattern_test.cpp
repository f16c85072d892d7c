// Regular-expression searches: the same table runs in the Linux build and,
// under Wine, in the Windows build, which must find the same matches.
#include "pages/search_pattern.h"
#include "pages/text_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct PatternCase {
    const char* what;
    std::string line;  // page markup
    std::string pattern;
    std::vector<std::pair<int, int>> matches;  // column, width
};

std::vector<std::pair<int, int>> matchesOf(const std::string& pattern, const std::string& line) {
    const SearchText search = makeSearchText(pattern, true);
    std::vector<ColumnRange> ranges;
    std::string scratch;
    lineMatches(search, line, &ranges, &scratch);
    std::vector<std::pair<int, int>> out;
    for (const ColumnRange& r : ranges) out.push_back({r.column, r.width});
    return out;
}

TEST(SearchPatternTest, MatchesTheShownTextOfALine) {
    const PatternCase cases[] = {
        {"a literal", "one two one", "one", {{0, 3}, {8, 3}}},
        {"alternation", "cat dog cow", "dog|cow", {{4, 3}, {8, 3}}},
        {"a class and a repeat", "a1 b22 c333", "[0-9]+", {{1, 1}, {4, 2}, {8, 3}}},
        {"greedy runs to the last", "<a><b>", "<.*>", {{0, 6}}},
        {"lazy stops at the first", "<a><b>", "<.*?>", {{0, 3}, {3, 3}}},
        {"^ is the start of the line only", "ab ab", "^ab", {{0, 2}}},
        {"$ is the end of the line", "ab ab", "ab$", {{3, 2}}},
        {"word boundaries", "cat concat cats", "\\bcat\\b", {{0, 3}}},
        {"\\w and \\s", "x = y1", "\\w+\\s", {{0, 2}}},
        {"a match runs across a colour change", "ab\x1b\x8c" "cd", "b.d", {{1, 3}}},
        {"a hidden link target is never matched", "x\x10Secret\x02shown\x17", "sec", {}},
        {"a TAB is one character of three columns", "a\tb", "a\\tb", {{0, 5}}},
        {"no capital: either case", "Value VALUE value", "val[a-z]e", {{0, 5}, {6, 5}, {12, 5}}},
        {"a capital: exact case", "Value VALUE value", "V[a-z]+", {{0, 5}}},
        {"an escape's capital is no capital", "Value\tvalue", "value\\S*", {{0, 5}, {8, 5}}},
        {"a class of capitals is exact", "aB Cd", "[A-Z]", {{1, 1}, {3, 1}}},
        {"a byte above 127 is one character", "caf\x82 \x82t\x82", "\x82.", {{3, 2}, {5, 2}}},
        {"bytes above 127 have no case", "\x80\x87", "\x87", {{1, 1}}},
        {"a dot takes any byte above 127", "a\xdb" "b", "a.b", {{0, 3}}},
        {"an empty match is no match", "abc", "x*", {}},
        {"empty matches give way to real ones", "baab", "a*", {{1, 2}}},
        {"matches do not overlap", "aaaa", "aa", {{0, 2}, {2, 2}}},
        {"nothing found", "plain text", "z+", {}},
    };
    for (const PatternCase& c : cases) EXPECT_EQ(matchesOf(c.pattern, c.line), c.matches) << c.what;
}

TEST(SearchPatternTest, PathologicalPatternsStayLinearOnLongLines) {
    // Each of these takes a backtracking engine exponential time or a
    // recursion as deep as the line; here each is one pass or a few.
    const std::string as(1 << 20, 'a');  // a 1 MiB line
    EXPECT_TRUE(matchesOf("(a*)*b", as).empty());
    EXPECT_TRUE(matchesOf("(a|aa)+$x", as).empty());
    EXPECT_TRUE(matchesOf("(x+x+)+y", std::string(5000, 'x')).empty());
    EXPECT_EQ(matchesOf("(a|b)*c", as + "c").size(), 1u);

    // A match at every byte, each needing a look to the end of the line
    // (a quadratic walk through the matches without the window, which
    // bounds each search).
    const std::string longLine(64 * 1024, 'a');
    const auto each = matchesOf("a(.*b)?", longLine);
    ASSERT_EQ(each.size(), longLine.size());
    EXPECT_EQ(each.back(), std::make_pair(int(longLine.size()) - 1, 1));

    // A row's highlight asks only for the matches left of the row's end.
    std::vector<ColumnRange> row;
    std::string scratch;
    matchesInColumns(makeSearchText("a(.*b)?", true), as, 0, 80, &row, &scratch);
    ASSERT_EQ(row.size(), 80u);
    EXPECT_EQ(row.back().column, 79);

    // Past the window a long match is found in pieces, none lost.
    const auto pieces = matchesOf("a+", as);
    int covered = 0;
    for (const auto& [column, width] : pieces) {
        EXPECT_EQ(column, covered);
        covered += width;
    }
    EXPECT_EQ(covered, int(as.size()));

    // $ is found at the end of a long line, past every window.
    const std::string tail = as + "end";
    EXPECT_EQ(matchesOf("end$", tail), (std::vector<std::pair<int, int>>{{int(as.size()), 3}}));
    // A short line is matched whole, as the engine alone matches it.
    const std::string shortLine(PATTERN_WINDOW, 'a');
    EXPECT_EQ(matchesOf("a+", shortLine), (std::vector<std::pair<int, int>>{{0, int(PATTERN_WINDOW)}}));
}

TEST(SearchPatternTest, AnInvalidPatternSaysWhyAndFindsNothing) {
    const std::pair<const char*, const char*> cases[] = {
        {"(ab", "missing )"},
        {"ab)", "unmatched )"},
        {"[a-", "missing ]"},
        {"[z-a]", "bad class range: z-a"},
        {"[[:foo:]]", "bad class range: [:foo:]"},
        {"\\p{Foo}", "bad class range: \\p{Foo}"},
        {"*a", "nothing to repeat: *"},
        {"a**", "bad repeat: **"},
        {"a{2000}", "repeat count over 1000"},
        {"a\\", "trailing \\"},
        {"\\q", "bad escape: \\q"},
        {"(?<name>x)", "bad group: (?<"},
        {"(?P<>x)", "bad group name: (?P<>"},
    };
    for (const auto& [pattern, error] : cases) {
        const SearchText search = makeSearchText(pattern, true);
        EXPECT_TRUE(search.invalid()) << pattern;
        EXPECT_TRUE(search.empty()) << pattern;
        EXPECT_EQ(search.error, error) << pattern;
        EXPECT_TRUE(matchesOf(pattern, "ab) (ab [a- *a a\\").empty()) << pattern;
        EXPECT_FALSE(textContains(search, pattern)) << pattern;
    }
    const SearchText valid = makeSearchText("a+", true);
    EXPECT_FALSE(valid.invalid());
    EXPECT_TRUE(valid.error.empty());
    // The same text as plain text is no expression and always valid.
    EXPECT_FALSE(makeSearchText("(ab", false).invalid());
    EXPECT_EQ(makeSearchText("(ab", false).needle, "(ab");
}

TEST(SearchPatternTest, CapitalsThatStandForThemselves) {
    const std::pair<const char*, bool> cases[] = {
        {"abc", false},     {"aBc", true},         {"\\W\\S\\D\\B", false}, {"\\pL\\p{Greek}", false},
        {"\\PL", false},    {"\\x4A\\x{4A}", false}, {"(?U)a+", false},       {"(?P<Name>x)", false},
        {"[A-Z]", true},    {"\\bFoo", true},       {"(?i:x)Y", true},      {"a\\", false},
    };
    for (const auto& [pattern, capital] : cases) EXPECT_EQ(patternHasCapital(pattern), capital) << pattern;
}

TEST(SearchPatternTest, PagesAndNamesAreSearchedLineByLine) {
    // The page scan takes each line as the context of ^ and $, and a match
    // never runs from one line into the next.
    const std::string page = "first line\r\nline two\nthree\rline\r\nend";
    const SearchText search = makeSearchText("^line|e$", true);
    std::vector<std::pair<int, int>> hits;
    std::string scratch;
    scanPage(
        page, search,
        [&](const PageHit& hit) {
            hits.push_back({hit.line, hit.range.column});
            return true;
        },
        &scratch);
    EXPECT_EQ(hits, (std::vector<std::pair<int, int>>{{0, 9}, {1, 0}, {2, 4}, {3, 0}}));
    EXPECT_EQ(scanPage(page, makeSearchText("e.l", true), [](const PageHit&) { return true; }, &scratch), 0);

    // The page scan passes over runs of lines in which the expression, run
    // over the lines joined, finds nothing: it must find in each line what a
    // search of that line alone finds, in runs of every size, with a line
    // that shows a line feed (a literal pair) and a line over 4 kB.
    std::string big;
    std::vector<std::string> bigLines;
    for (int n = 0; n < 400; ++n) {
        std::string line = n % 50 == 7   ? "line " + std::to_string(n) + " holds a\x1b\nliteral feed"
                           : n % 97 == 3 ? std::string(5000, 'x') + " tail"
                                         : "filler text " + std::to_string(n) + (n % 13 == 0 ? " the end" : "");
        bigLines.push_back(line);
        big += line + "\r\n";
    }
    for (const char* pattern : {"^line", "end$", "\\bthe\\b", "\\Aline", "\\zd", "(?i)TAIL", "a[^x]*feed",
                                "\\n", "x{4000}", "3 h", "^$", "z"}) {
        const SearchText each = makeSearchText(pattern, true);
        std::vector<std::pair<int, int>> want;
        std::vector<ColumnRange> ranges;
        for (std::size_t n = 0; n < bigLines.size(); ++n) {
            lineMatches(each, bigLines[n], &ranges, &scratch);
            for (const ColumnRange& r : ranges) want.push_back({int(n), r.column});
        }
        std::vector<std::pair<int, int>> got;
        scanPage(
            big, each,
            [&](const PageHit& hit) {
                got.push_back({hit.line, hit.range.column});
                return true;
            },
            &scratch);
        EXPECT_EQ(got, want) << pattern;
    }

    EXPECT_TRUE(textContains(makeSearchText("^doc[a-z]+$", true), "DocToc"));
    EXPECT_FALSE(textContains(makeSearchText("^Doc[a-z]+$", true), "DocToc"));
    EXPECT_TRUE(sameSearch(makeSearchText("a.b", true), makeSearchText("a.b", true)));
    EXPECT_FALSE(sameSearch(makeSearchText("a.b", true), makeSearchText("a.b", false)));
}

}  // namespace
