// When a longer text may start from a shorter one's match.
#include "pages/incremental_search.h"
#include "pages/match_starts.h"
#include "pages/text_document.h"
#include "page_fixture.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

TEST(IncrementalSearch, OnlyAPlainTextTypedOnNarrowsTheSearch) {
    struct Case {
        const char* shorter;
        bool shorterRegex;
        const char* longer;
        bool longerRegex;
        bool narrows;
    };
    const Case cases[] = {
        {"ab", false, "abc", false, true},
        {"a", false, "aB", false, true},     // folded, then exact: still a subset
        {"aB", false, "aBc", false, true},   // exact stays exact
        {"ab", false, "ab", false, true},    // the same text
        {"abc", false, "ab", false, false},  // shorter
        {"ab", false, "xab", false, false},  // typed in front
        {"a.", true, "a.c", true, false},    // expressions promise nothing
        {"ab", false, "abc", true, false},
        {"", false, "a", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(narrowsSearch(makeSearchText(c.shorter, c.shorterRegex), makeSearchText(c.longer, c.longerRegex)),
                  c.narrows)
            << c.shorter << " -> " << c.longer;
}

}  // namespace

namespace {

using pagefixture::documentOf;

// Every start is listed, overlapping ones too, a slice at a time; a list
// past its budget is given up and keeps nothing.
TEST(MatchStarts, ListsEveryStartAndGivesUpPastItsBudget) {
    TextDocument document = documentOf("aaa b\r\nx\r\nAa");
    const SearchText search = makeSearchText("aa");
    MatchStarts list;
    std::vector<std::uint32_t> starts;
    ASSERT_TRUE(list.begin(search));
    ASSERT_TRUE(list.collectSome(document.lines, 3, search, &starts, 1));
    EXPECT_EQ(starts.size(), 2u) << "the first line's two starts, one line read";
    EXPECT_FALSE(list.complete(3));
    while (!list.complete(3)) ASSERT_TRUE(list.collectSome(document.lines, 3, search, &starts, 1));
    EXPECT_EQ(starts.size(), 3u);
    // From column 1: the start there is hidden by the match at 0, so the
    // next match is line 2's; from line 2, column 1, the search wraps.
    const ListedMatch next = list.firstFrom(starts, search, 0, 1);
    EXPECT_TRUE(next.found && !next.wrapped);
    EXPECT_EQ(next.line, 2);
    EXPECT_EQ(next.range.column, 0);
    const ListedMatch wrapped = list.firstFrom(starts, search, 2, 1);
    EXPECT_TRUE(wrapped.found && wrapped.wrapped);
    EXPECT_EQ(wrapped.line, 0);
    EXPECT_EQ(wrapped.range.column, 0);
    EXPECT_EQ(wrapped.range.width, 2);

    ASSERT_TRUE(list.begin(search));
    EXPECT_FALSE(list.collectSome(document.lines, 3, search, &starts, 1 << 20, 4));
    EXPECT_TRUE(starts.empty());
    EXPECT_FALSE(list.begin(makeSearchText("a.", true))) << "no list for an expression";
    freeDocument(&document);
}

// The lines a page's summary rules out are passed over: the list is the
// one made by reading every line, wherever the summary has got to.
TEST(MatchStarts, TheLinesTheSummaryRulesOutHoldNoStart) {
    TextDocument document = documentOf(
        "0123\r\nxaab\r\n4567\r\n89\r\nAab aa\r\n0000\r\nb"
        "\x1b\x8c"
        "aa");
    const std::size_t lines = document.lines.size();
    const SearchText search = makeSearchText("aa");
    const auto listOf = [&](const PageSummary* summary) {
        MatchStarts list;
        std::vector<std::uint32_t> starts;
        EXPECT_TRUE(list.begin(search));
        while (!list.complete(lines))
            EXPECT_TRUE(list.collectSome(document.lines, lines, search, &starts, 1, MATCH_STARTS_BUDGET, summary));
        return starts;
    };
    const std::vector<std::uint32_t> everyLine = listOf(nullptr);
    EXPECT_EQ(everyLine.size(), 4u);
    for (const std::size_t summarised : {std::size_t(2), lines}) {
        document.summary.summarizeSome(document.lines, summarised, SIZE_MAX, 4);
        EXPECT_EQ(listOf(&document.summary), everyLine) << summarised << " lines summarised";
    }
    freeDocument(&document);
}

}  // namespace
