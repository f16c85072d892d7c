// The raw look before a page search: it may pass a page by only when no
// match can be there, whatever markup the page holds.
#include "pages/raw_prefilter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

std::int64_t hits(std::string_view page, const SearchText& search) {
    std::string scratch;
    return scanPage(page, search, [](const PageHit&) { return true; }, &scratch);
}

TEST(RawPrefilter, PassesByOnlyPagesThatCannotMatch) {
    struct Case {
        const char* page;
        const char* typed;
        bool regex;
        bool mayHold;
    };
    const Case cases[] = {
        {"a quixotic plan", "quixotic", false, true},
        {"a QUIXOTIC plan", "quixotic", false, true},   // folded: either case
        {"a quixotic plan", "Quixotic", false, false},  // exact: the capital Q is not there
        {"a qui\x10T\x02xotic\x17 plan", "quixotic", false, true},  // across a link's edge
        {"a qui\x1b\xb0xotic plan", "quixotic", false, true},      // across a colour pair
        {"a tiny dog", "zebra", false, false},
        {"a lazy dog", "zeb.a", true, true},  // an expression promises no byte
        {"\x10zebra\x02here\x17", "zebra", false, true},  // a hidden target: a look, no match
    };
    for (const Case& c : cases) {
        const SearchText search = makeSearchText(c.typed, c.regex);
        EXPECT_EQ(pageMayHold(c.page, search), c.mayHold) << c.page << " / " << c.typed;
        // What it passes by holds no match.
        if (!c.mayHold) {
            EXPECT_EQ(hits(c.page, search), 0) << c.page;
        }
    }
    EXPECT_EQ(hits("a qui\x10T\x02xotic\x17 plan", makeSearchText("quixotic")), 1) << "the scan still finds it";
    // A literal pair's TAB is shown as a byte of its own, which the raw page
    // holds only as the pair's operand.
    const SearchText literalTab = makeSearchText(std::string_view("\0", 1));
    EXPECT_TRUE(pageMayHold("a\x1b\tb", literalTab));
    EXPECT_EQ(hits("a\x1b\tb", literalTab), 1);
}

}  // namespace
