// When a longer text may start from a shorter one's match.
#include "pages/incremental_search.h"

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
