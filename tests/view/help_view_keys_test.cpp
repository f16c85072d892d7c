/*
 * Sends keys to the help view and checks where the cursor and the view end up, which flags are
 * set, what the scroll bar shows and which page is open. A typical test loads a page with startAt,
 * puts cursor and view in place, calls handleViewKey and compares position(). The order matters,
 * as loading a page sets the position anew. A few tests call the link lookups directly, including
 * on a view that has no page yet.
 */
#include "view/link_search.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using viewfixture::Position;
using viewfixture::ViewTest;

// One key press: the position before it and the one expected after it. A Position lists cursor
// column, cursor line, left column and top line, in that order.
struct KeyCase {
    const char* what;
    const char* page;
    Position start;
    std::string_view key;
    Position expected;
};

using HelpViewKeyTest = ViewTest;

// "Long" has 100 lines; the view is 78 x 48.
TEST_F(HelpViewKeyTest, MovementKeys) {
    const KeyCase cases[] = {
        {"Left at column 0", "Long", {0, 0, 0, 0}, KEY_LEFT, {0, 0, 0, 0}},
        {"Up on line 0", "Long", {3, 0, 0, 0}, KEY_UP, {3, 0, 0, 0}},
        {"Home at column 0", "Long", {0, 5, 0, 0}, KEY_HOME, {0, 5, 0, 0}},
        {"Home scrolls back to the cursor", "Long", {90, 5, 13, 0}, KEY_HOME, {0, 5, 0, 0}},
        {"Right past the line end", "Long", {20, 1, 0, 0}, KEY_RIGHT, {21, 1, 0, 0}},
        {"Right scrolls the view at its right edge", "Long", {77, 1, 0, 0}, KEY_RIGHT, {78, 1, 1, 0}},
        {"Right stops at column 1024", "Long", {1024, 1, 947, 0}, KEY_RIGHT, {1024, 1, 947, 0}},
        {"Ctrl+PgDn stops the cursor at 1024", "Long", {1000, 1, 940, 0}, KEY_CTRL_PAGE_DOWN, {1024, 1, 1018, 0}},
        {"Ctrl+PgDn at 1024 still moves the view", "Long", {1024, 1, 947, 0}, KEY_CTRL_PAGE_DOWN, {1024, 1, 1025, 0}},
        {"Ctrl+PgDn stops the view far past the limit",
         "Long",
         {1024, 1, MAX_LEFT_COLUMN - 10, 0},
         KEY_CTRL_PAGE_DOWN,
         {1024, 1, MAX_LEFT_COLUMN, 0}},
        {"Ctrl+PgDn one width short of the int range",
         "Long",
         {1024, 1, 2147483647 - 78, 0},
         KEY_CTRL_PAGE_DOWN,
         {1024, 1, MAX_LEFT_COLUMN, 0}},
        {"Ctrl+PgUp moves cursor and view back", "Long", {100, 1, 80, 0}, KEY_CTRL_PAGE_UP, {22, 1, 2, 0}},
        {"Left brings a view past the cursor back to it", "Long", {1024, 1, 1025, 0}, KEY_LEFT, {1023, 1, 1023, 0}},
        {"End goes to the line's width", "Long", {0, 7, 0, 0}, KEY_END, {6, 7, 0, 0}},
        {"End on the row below the last line", "Long", {5, 100, 0, 53}, KEY_END, {0, 100, 0, 53}},
        {"End counts display columns", "DocToc", {0, 0, 0, 0}, KEY_END, {4, 0, 0, 0}},
        {"Down to the row below the last line", "Long", {0, 99, 0, 52}, KEY_DOWN, {0, 100, 0, 53}},
        {"Down stops on the row below the last line", "Long", {0, 100, 0, 53}, KEY_DOWN, {0, 100, 0, 53}},
        {"Down scrolls at the bottom row", "Long", {0, 47, 0, 0}, KEY_DOWN, {0, 48, 0, 1}},
        {"Ctrl+End", "Long", {7, 3, 2, 0}, KEY_CTRL_END, {0, 100, 0, 53}},
        {"Ctrl+Home", "Long", {7, 80, 2, 50}, KEY_CTRL_HOME, {0, 0, 0, 0}},
        {"PgDn from the top", "Long", {0, 0, 0, 0}, KEY_PAGE_DOWN, {0, 48, 0, 48}},
        {"PgDn goes on while lines remain below the top", "Long", {0, 48, 0, 48}, KEY_PAGE_DOWN, {0, 96, 0, 96}},
        {"PgDn at the end stops the cursor below the last line",
         "Long",
         {0, 96, 0, 96},
         KEY_PAGE_DOWN,
         {0, 100, 0, 96}},
        {"PgUp near the top", "Long", {0, 10, 0, 5}, KEY_PAGE_UP, {0, 0, 0, 0}},
        {"PgUp", "Long", {0, 70, 0, 60}, KEY_PAGE_UP, {0, 22, 0, 12}},
    };
    for (const auto& c : cases) {
        // Loads the page again for each case, so no case starts from what the one before left.
        startAt(c.page);
        place(c.start);
        // The key counts as used even where nothing can move, as with Left at column 0.
        EXPECT_EQ(handleViewKey(&view, c.key), 1) << c.what;
        EXPECT_EQ(position(), c.expected) << c.what;
    }
}

// A 27 as the page's last byte pairs with the text's terminating 0: one
// column, as the link table counts it.
TEST_F(HelpViewKeyTest, EndCountsAPairEndingThePage) {
    useHelpFile({{"Esc", "x\r\nab\x1b"}});
    startAt("Esc");
    place({0, 1, 0, 0});
    handleViewKey(&view, KEY_END);
    // Two letters and one column for the pair make 3.
    EXPECT_EQ(position(), (Position{3, 1, 0, 0}));
}

TEST_F(HelpViewKeyTest, MovesMarkWhatChanged) {
    startAt("Long");
    // Loading the page has set the redraw and cursor marks; they are cleared here so that only
    // marks from the key remain.
    view.flags = WF_VISIBLE;
    handleViewKey(&view, KEY_DOWN);
    EXPECT_EQ(view.flags, WF_VISIBLE | WF_CURSOR) << "a cursor move only re-places the cursor";
    view.flags = WF_VISIBLE;
    handleViewKey(&view, KEY_UP);
    handleViewKey(&view, KEY_UP);
    EXPECT_EQ(view.flags, WF_VISIBLE | WF_CURSOR);
    view.flags = WF_VISIBLE;
    handleViewKey(&view, KEY_LEFT);
    EXPECT_EQ(view.flags, WF_VISIBLE) << "nothing moved";
    handleViewKey(&view, KEY_PAGE_DOWN);
    // PgDn moves the view as well as the cursor, so the rows need drawing again and the bar
    // follows.
    EXPECT_EQ(view.flags, WF_VISIBLE | WF_CURSOR | WF_REDRAW);
    EXPECT_EQ(bar.position, 48);
}

TEST_F(HelpViewKeyTest, PgDnAtTheEndPutsTheBarAtItsLargestPosition) {
    startAt("Long");
    EXPECT_EQ(bar.rangeMin, 0);
    EXPECT_EQ(bar.rangeMax, 53);
    EXPECT_EQ(bar.position, 0);
    // The top line goes 48, 96 and stays at 96, because a further page would start past the last
    // line. The bar cannot follow beyond its range and stops at 53.
    for (int i = 0; i < 3; ++i) handleViewKey(&view, KEY_PAGE_DOWN);
    EXPECT_EQ(view.topLine, 96);
    EXPECT_EQ(bar.position, bar.rangeMax);
}

TEST_F(HelpViewKeyTest, KeysTheViewDoesNotUse) {
    startAt("DocToc");
    place({2, 1, 0, 0});
    // A return of 0 tells the caller that the key is still free. The empty key must be accepted
    // without a look at its first byte, and a blank starts no letter search.
    const std::string_view unused[] = {"", " ", KEY_ESC, KEY_F1, KEY_F2, KEY_ALT_X, KEY_ALT_I_HIGH, KEY_CTRL_C};
    for (const auto& key : unused) {
        view.flags = WF_VISIBLE;
        // The message prints -1 for the empty key, which has no first byte; the cast keeps bytes
        // above 127 from printing as negative numbers.
        EXPECT_EQ(handleViewKey(&view, key), 0) << int(key.empty() ? -1 : (unsigned char)key[0]);
        EXPECT_EQ(position(), (Position{2, 1, 0, 0}));
        EXPECT_EQ(view.flags, WF_VISIBLE);
    }
}

// DocToc: line 0 "AgoB" (link at 1, width 2); line 1 "   apple Banana 7up"
// (links at 3, 9 and 16); line 2 plain; line 3 "Grape" (link at 0).
TEST_F(HelpViewKeyTest, LinkSearches) {
    // Forward searches take links strictly right of the cursor on its line, then later lines, then
    // wrap to the top, but never come back to a link at or left of the cursor on that same line:
    // "b" from column 9 does not find the link at 9 again. Backward searches wrap to the page's
    // last link even on the cursor's line, as "OneLink" shows by going from column 0 to 6. Letters
    // match in either case.
    const KeyCase cases[] = {
        {"Tab from the line start", "DocToc", {0, 0, 0, 0}, KEY_TAB, {1, 0, 0, 0}},
        {"Tab on a link's first column goes to the next one", "DocToc", {3, 1, 0, 0}, KEY_TAB, {9, 1, 0, 0}},
        {"Tab inside a link goes to the next one", "DocToc", {2, 0, 0, 0}, KEY_TAB, {3, 1, 0, 0}},
        {"Tab on a later line takes its first link", "DocToc", {30, 0, 0, 0}, KEY_TAB, {3, 1, 0, 0}},
        {"Tab from the last link wraps to the top", "DocToc", {0, 3, 0, 0}, KEY_TAB, {1, 0, 0, 0}},
        {"Tab from the row below the last line wraps", "DocToc", {0, 4, 0, 0}, KEY_TAB, {1, 0, 0, 0}},
        {"Shift+Tab inside a link goes to its start", "DocToc", {2, 0, 0, 0}, KEY_SHIFT_TAB, {1, 0, 0, 0}},
        {"Shift+Tab takes the last link of an earlier line", "DocToc", {0, 3, 0, 0}, KEY_SHIFT_TAB, {16, 1, 0, 0}},
        {"Shift+Tab at the first link wraps to the last", "DocToc", {1, 0, 0, 0}, KEY_SHIFT_TAB, {0, 3, 0, 0}},
        {"Shift+Tab from below the last line", "DocToc", {0, 4, 0, 0}, KEY_SHIFT_TAB, {0, 3, 0, 0}},
        {"a small letter finds a capital", "DocToc", {0, 0, 0, 0}, "b", {9, 1, 0, 0}},
        {"a capital finds a capital", "DocToc", {0, 0, 0, 0}, "B", {9, 1, 0, 0}},
        {"a capital finds a small letter", "DocToc", {0, 0, 0, 0}, "A", {3, 1, 0, 0}},
        {"a digit matches exactly", "DocToc", {0, 0, 0, 0}, "7", {16, 1, 0, 0}},
        {"a letter search wraps", "DocToc", {0, 3, 0, 0}, "g", {1, 0, 0, 0}},
        {"on the cursor's line only links right of it", "DocToc", {9, 1, 0, 0}, "b", {9, 1, 0, 0}},
        {"no link begins with the letter", "DocToc", {2, 1, 0, 0}, "z", {2, 1, 0, 0}},
        {"Tab with the only links left of the cursor finds nothing", "OneLink", {10, 0, 0, 0}, KEY_TAB, {10, 0, 0, 0}},
        {"Shift+Tab with the only links right of the cursor finds the last",
         "OneLink",
         {0, 0, 0, 0},
         KEY_SHIFT_TAB,
         {6, 0, 0, 0}},
        {"a search moves the view to show the link", "DocToc", {0, 3, 40, 0}, KEY_TAB, {1, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        startAt(c.page);
        place(c.start);
        // A search that finds nothing still returns 1: the letter "z" belongs to the view although
        // no link begins with it.
        EXPECT_EQ(handleViewKey(&view, c.key), 1) << c.what;
        EXPECT_EQ(position(), c.expected) << c.what;
    }
}

TEST_F(HelpViewKeyTest, BackwardSearchOnLaterLinesSkipsLinksPastTheColumnLimit) {
    useHelpFile({{"Far", viewfixture::link("Beta", "near") + "\r\nend\r\n" + std::string(1030, ' ') +
                             viewfixture::link("Alpha", "far")}});
    startAt("Far");
    place({0, 3, 0, 0});
    handleViewKey(&view, KEY_SHIFT_TAB);
    EXPECT_EQ(position(), (Position{0, 0, 0, 0})) << "the link at 1030 is not taken on a later line";
    // From the first link of the page there is nothing earlier, so this press wraps to the last
    // link, the one at 1030.
    handleViewKey(&view, KEY_SHIFT_TAB);
    EXPECT_EQ(view.cursorLine, 2) << "the wrap-around has no column test";
    EXPECT_EQ(view.cursorColumn, MAX_COLUMN) << "the cursor itself stops at 1024";
}

// The cursor stops at 1024, so a link that starts further right is never
// under it: from there Tab and a letter go on to the links after it.
TEST_F(HelpViewKeyTest, TabGoesOnPastALinkBeyondTheColumnLimit) {
    useHelpFile({{"Far", std::string(1030, ' ') + viewfixture::link("Alpha", "far") + " " +
                             viewfixture::link("Beta", "nearer") + "\r\n" + viewfixture::link("Gamma", "next")}});
    const std::pair<const char*, std::string_view> keys[] = {{"Tab", KEY_TAB}, {"a letter", "n"}};
    for (const auto& [name, key] : keys) {
        startAt("Far");
        handleViewKey(&view, KEY_TAB);
        EXPECT_EQ(position(), (Position{MAX_COLUMN, 0, MAX_COLUMN - 77, 0})) << "as far as the cursor goes";
        handleViewKey(&view, key);
        EXPECT_EQ(position(), (Position{0, 1, 0, 0})) << name << ": held on the line by links it cannot reach";
    }
}

// A link's text may begin with a colour: the letter it shows first is the
// one its key finds.  A literal pair shows its second byte.
TEST_F(HelpViewKeyTest, ALetterFindsALinkWhoseTextBeginsWithAColour) {
    useHelpFile(
        {{"Coloured", "plain " + viewfixture::link("Alpha", "\x1b\x8c\x1b\x81Keys") + " " +
                          viewfixture::link("Beta", "\x1b!bang") + " " + viewfixture::link("Gamma", "\x1b\x8c")}});
    // "Keys" shows at 6 to 9 and the next link at 11. The key "b" leaves the cursor at 0, because
    // that link shows '!' before "bang", and the last link holds a colour pair alone and has no
    // letter to match.
    const std::pair<std::string_view, int> cases[] = {{"k", 6}, {"K", 6}, {"!", 11}, {"b", 0}};
    for (const auto& [key, column] : cases) {
        startAt("Coloured");
        handleViewKey(&view, key);
        EXPECT_EQ(view.cursorColumn, column) << key;
    }
}

TEST_F(HelpViewKeyTest, EnterFollowsTheLinkUnderTheCursor) {
    // The link covers columns 1 and 2; its start belongs to it, while column 1 + 2 = 3 is already
    // outside, where Enter leaves the page as it is.
    const std::pair<int, const char*> cases[] = {{0, "DocToc"}, {1, "xy"}, {2, "xy"}, {3, "DocToc"}};
    for (const auto& [column, shown] : cases) {
        startAt("DocToc");
        place({column, 0, 0, 0});
        EXPECT_EQ(handleViewKey(&view, KEY_ENTER), 1);
        EXPECT_EQ(view.page.name, shown) << "column " << column;
    }
}

TEST_F(HelpViewKeyTest, LinkTargetAt) {
    startAt("DocToc");
    EXPECT_EQ(linkTargetAt(&view, 1, 0), "xy");
    EXPECT_EQ(linkTargetAt(&view, 2, 0), "xy");
    EXPECT_EQ(linkTargetAt(&view, 3, 0), "");
    // A column left of the text and a line past the last one give an empty target, the same answer
    // as a cell without a link.
    EXPECT_EQ(linkTargetAt(&view, -1, 0), "");
    EXPECT_EQ(linkTargetAt(&view, 0, 4), "");
    EXPECT_EQ(linkTargetAt(&view, 9, 1), "Beta");
    // "Banana" is six wide from column 9, so 14 is its last column.
    EXPECT_EQ(linkTargetAt(&view, 14, 1), "Beta");
}

TEST_F(HelpViewKeyTest, SearchesOnAViewWithNoPageFindNothing) {
    // No startAt comes before this, so the lookups must cope with a view that has no lines. The
    // keys are still taken, though they do nothing.
    EXPECT_EQ(nextLink(&view, 0), 0);
    EXPECT_EQ(previousLink(&view, 'a'), 0);
    EXPECT_EQ(findLinkForward(&view, 0, std::string_view("x")), 0);
    EXPECT_EQ(handleViewKey(&view, KEY_TAB), 1);
    EXPECT_EQ(handleViewKey(&view, KEY_ENTER), 1);
    EXPECT_EQ(position(), (Position{0, 0, 0, 0}));
}

// "Anchors" has 200 lines: links "#Middle" and "#END" on line 0, an anchor
// "TOP" at column 2 of line 10, "middle" at column 4 of line 120, a link
// "#top" on line 150 and an anchor "end" on line 190.
TEST_F(HelpViewKeyTest, AnchorJumps) {
    const KeyCase cases[] = {
        {"an anchor below comes to the top of the view", "Anchors", {0, 0, 0, 0}, KEY_ENTER, {4, 120, 0, 120}},
        {"near the end the view stops at its bound", "Anchors", {5, 0, 0, 0}, KEY_ENTER, {0, 190, 0, 153}},
        {"an anchor above scrolls only as far as needed", "Anchors", {0, 150, 0, 140}, KEY_ENTER, {2, 10, 0, 10}},
    };
    for (const auto& c : cases) {
        startAt(c.page);
        place(c.start);
        handleViewKey(&view, c.key);
        EXPECT_EQ(position(), c.expected) << c.what;
        EXPECT_EQ(bar.position, std::min(view.topLine, bar.rangeMax)) << c.what;
        // The first page sits in slot 1 of the history; a jump within the page must leave the
        // current index there.
        EXPECT_EQ(historyRing().current, 1) << "an anchor jump is no history step";
    }
}

TEST_F(HelpViewKeyTest, AnEmptyAnchorNameOrAMissingAnchorMovesNothing) {
    useHelpFile({{"Page", viewfixture::link("#", "empty") + " " + viewfixture::link("#nowhere", "gone") + "\r\n" +
                              viewfixture::anchor("x") + "\r\n" + viewfixture::link("Page", "self")}});
    startAt("Page");
    handleViewKey(&view, KEY_ENTER);
    EXPECT_EQ(position(), (Position{0, 0, 0, 0}));
    // "empty" is five wide and a blank follows, so the second link starts at column 6.
    place({6, 0, 0, 0});
    handleViewKey(&view, KEY_ENTER);
    EXPECT_EQ(position(), (Position{6, 0, 0, 0}));
}

TEST_F(HelpViewKeyTest, ALinkEndingTheTextIsFollowed) {
    // No line break follows the link, so its closing byte is the last of the text and the link
    // must still be recorded.
    useHelpFile({{"Last", "text\r\n" + viewfixture::link("Next", "n")}, {"Next", "next"}});
    startAt("Last");
    place({0, 1, 0, 0});
    handleViewKey(&view, KEY_ENTER);
    EXPECT_EQ(view.page.name, "Next");
}

}  // namespace
