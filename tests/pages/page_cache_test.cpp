// The cache of pages left: taken back whole by kind, name and source, held
// under a budget of bytes with the page kept longest ago going first.
#include "pages/page_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds the link tables as well as splitting the lines, so what documentBytes counts for such a
// page covers a page loaded in full.
TextDocument pageOf(const std::string& text) {
    TextDocument document;
    EXPECT_EQ(allocateDocument(&document, std::int32_t(text.size())), 1);
    std::copy(text.begin(), text.end(), document.text.get());
    splitLines(&document);
    buildLinkTables(&document);
    return document;
}

PageCache::Key key(const std::string& name, std::uint64_t source = 1) { return {0, name, source}; }

TEST(PageCache, TakesBackOnlyWhatWasKeptUnderTheSameKey) {
    PageCache cache;
    cache.keep(key("A"), pageOf("alpha"));
    TextDocument out;
    // Each miss differs from the kept key in one field only: source, kind, then the case of the
    // name. The hit after them shows that a miss leaves the page held.
    EXPECT_EQ(cache.take(key("A", 2), &out), 0) << "another source";
    EXPECT_EQ(cache.take({1, "A", 1}, &out), 0) << "another kind";
    EXPECT_EQ(cache.take(key("a"), &out), 0) << "names are compared as given";
    ASSERT_EQ(cache.take(key("A"), &out), 1);
    EXPECT_EQ(out.lines.bytesOf(0), "alpha");
    EXPECT_EQ(cache.take(key("A"), &out), 0) << "taken, it is no longer held";
    EXPECT_EQ(cache.bytes(), 0u);

    cache.keep(key("A"), pageOf("first"));
    cache.keep(key("A"), pageOf("second"));
    EXPECT_EQ(cache.size(), 1u) << "a page kept again replaces the one kept before";
    ASSERT_EQ(cache.take(key("A"), &out), 1);
    EXPECT_EQ(out.lines.bytesOf(0), "second");
}

TEST(PageCache, TheOldestPagesGoWhenOverTheBudget) {
    const std::string text(1000, 'x');
    // Equal texts give equal sizes, so one page measured here sets a budget that A, B and C fill
    // exactly; nothing may go at equality.
    const std::size_t one = documentBytes(pageOf(text));
    PageCache cache(3 * one);
    for (const char* name : {"A", "B", "C"}) cache.keep(key(name), pageOf(text));
    EXPECT_EQ(cache.bytes(), 3 * one);
    TextDocument out;
    ASSERT_EQ(cache.take(key("A"), &out), 1);
    // Taking A and keeping it again makes the order B, C, A. D would be a fourth page, so B goes.
    cache.keep(key("A"), std::move(out));  // A is now the newest
    cache.keep(key("D"), pageOf(text));
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.take(key("B"), &out), 0) << "B was kept longest ago";
    for (const char* name : {"A", "C", "D"}) EXPECT_EQ(cache.take(key(name), &out), 1) << name;

    // The takes above emptied the cache, so a size of 0 shows that this page itself was refused:
    // its text alone is 4 * one bytes against 3 * one.
    cache.keep(key("Huge"), pageOf(std::string(4 * one, 'y')));
    EXPECT_EQ(cache.size(), 0u) << "a page over the whole budget is not kept";
    EXPECT_EQ(cache.bytes(), 0u);
}

}  // namespace
