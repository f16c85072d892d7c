/*
 * Exercises the find bar and the page search beneath it: text typed a key at a time, F3 and
 * Shift+F3, Enter, Esc, wrapping round the page, and how matches are drawn. Some tests call the
 * searches directly and use a plain search as the measure for the quicker routes to the same
 * answer. The others drive a FindBar opened on the fixture's view, then look at the cursor, the
 * scroll position, the status text and the cells drawn. The last text searched outlives a bar, so
 * later steps of a test build on earlier ones.
 */
#include "view/find_bar.h"
#include "view/page_search.h"
#include "view/row_render.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

namespace {

using viewfixture::joinLines;
using viewfixture::link;
using viewfixture::numberedLines;
using viewfixture::Position;
using viewfixture::ViewTest;

class PageSearchTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        // The pages are made for what they can catch: Words hides a "beta" in a link's target,
        // Long has its markers 230 lines apart so that reaching the second scrolls, Other has a
        // "beta" at its first column, and Wide puts its word at column 150.
        useHelpFile({{"Words", joinLines({"alpha beta", "gamma " + link("beta", "delta") + " beta", "epsilon"})},
                     {"Long", joinLines(numberedLines(300, {{20, "first marker"}, {250, "second marker"}}))},
                     {"Other", "beta again"},
                     {"Wide", joinLines({"top", std::string(150, '.') + "needle end"})}});
    }
    void typeInto(FindBar& bar, std::string_view text) {
        for (char c : text) findBarKey(bar, std::string(1, c));
    }
    PageMatch forward(const std::string& text, int line, int column) {
        return findMatchForward(view, makeSearchText(text), line, column);
    }
    PageMatch backward(const std::string& text, int line, int column) {
        return findMatchBackward(view, makeSearchText(text), line, column);
    }
};

TEST_F(PageSearchTest, ForwardAndBackwardWrapRoundThePage) {
    startAt("Words");
    struct Case {
        const char* what;
        bool forward;
        int line, column;
        int foundLine, foundColumn;
    };
    // "beta" stands at line 0 column 6, line 1 column 12 (after the link's
    // text "delta"; its hidden target "beta" does not count).
    const Case cases[] = {
        {"at the start place itself", true, 0, 6, 0, 6},
        {"after it", true, 0, 7, 1, 12},
        {"past the last wraps to the top", true, 1, 13, 0, 6},
        {"from the row below the last line", true, 3, 0, 0, 6},
        {"the one before", false, 1, 12, 0, 6},
        {"before the first wraps to the bottom", false, 0, 6, 1, 12},
        {"back from the row below the last line", false, 3, 0, 1, 12},
    };
    for (const Case& c : cases) {
        const PageMatch m = c.forward ? forward("beta", c.line, c.column) : backward("beta", c.line, c.column);
        ASSERT_TRUE(m.found) << c.what;
        EXPECT_EQ(m.line, c.foundLine) << c.what;
        EXPECT_EQ(m.range.column, c.foundColumn) << c.what;
    }
    // Wrapping ends after one round: a text the page lacks comes back as not found, from the first
    // line and from the last alike.
    EXPECT_FALSE(forward("zeta", 0, 0).found);
    EXPECT_FALSE(backward("zeta", 2, 0).found);
}

TEST_F(PageSearchTest, TypingMovesTheCursorAndEscPutsEverythingBack) {
    startAt("Long");
    place({3, 5, 0, 2});
    FindBar bar;
    ASSERT_TRUE(openFindBar(bar, &view, 80, 50));
    typeInto(bar, "mark");
    EXPECT_EQ(position(), (Position{6, 20, 0, 2})) << "line 20 is already in view: no scroll";
    typeInto(bar, "er");
    EXPECT_EQ(view.highlight.needle, "marker");
    findBarKey(bar, KEY_F3);
    EXPECT_EQ(view.cursorLine, 250);
    EXPECT_EQ(view.topLine, 250 - view.height + 1) << "scrolled just far enough to show it";
    typeInto(bar, "zzz");
    EXPECT_EQ(position(), (Position{3, 5, 0, 2})) << "no match: back where the search started";
    EXPECT_EQ(bar.row.status, FIND_BAR_NO_MATCH);
    // Three Backspaces undo "zzz" and leave "marker", which does match, so the message has to go.
    for (int i = 0; i < 3; ++i) findBarKey(bar, KEY_BACKSPACE);
    EXPECT_EQ(bar.row.status, "");
    EXPECT_EQ(findBarKey(bar, KEY_ESC), FindBarOutcome::Cancelled);
    EXPECT_EQ(position(), (Position{3, 5, 0, 2}));
    EXPECT_TRUE(view.highlight.empty());
    EXPECT_TRUE(lastSearchText().empty()) << "Esc undoes the search, F3 in the bar included";
}

// Each key starts from what the shorter text found, narrows the list of
// the shorter text's starts, or knows at once that nothing can match; after
// every key the cursor and the current match stand where a search for the
// whole text from where the bar opened puts them, across the wrap, the case
// rule, markup between letters, the ways lines break and Backspace ("<" in
// the keys below).  Each sequence is typed with no time between keys (no
// list), with a line of the list read after each key (lists made partly,
// narrowed as keys come) and with the list finished after each key.
TEST_F(PageSearchTest, EveryKeyFindsWhatTheWholeTextFindsFromTheStart) {
    struct Case {
        const char* what;
        std::string page;
        Position origin;
        const char* keys;
    };
    const Case cases[] = {
        {"prefixes, Backspace, a capital typed later",
         joinLines({"abx ab", "abc", "zz Abd abcd", "abce", "ab abcdf", "tail"}), {1, 2, 0, 0},
         "abcdfg<<<e<<<Dx<<<<Abd<<<abx aq"},
        {"a capital typed after folded letters", joinLines({"AB ab Ab", "xaB", "Abc aBc"}), {0, 0, 0, 0},
         "aBc<<<abc<<Bc"},
        {"the wrap: matches only before the origin", joinLines({"find me", "x", "find you", "tail"}), {2, 3, 0, 0},
         "findi< yom<<<<<<<<i"},
        {"overlapping starts: the longer text's match overlaps the shorter's", joinLines({"aaab aaaab", "aab"}),
         {1, 0, 0, 0}, "aaab<<<<aab"},
        {"markup between letters: links, hidden targets, colour pairs, literal pairs",
         joinLines({"s" + link("target", "ta") + "rt", "\x1b\x8cst\x1b\x80" "art", "tar\x1b\x74get", "start"}),
         {0, 0, 0, 0}, "star<<<<target<<<<<<tat"},
        {"tabs take three columns", joinLines({"\tab\tab", "ab"}), {7, 0, 0, 0}, "ab<b"},
        {"lines broken by CR, LF and CR LF, and a break kept by a 27",
         std::string("one\rtwo\nthree\r\nfo\x1b\x1b\rur four"), {0, 1, 0, 0}, "fou<<<<two<<<<e<ur"},
        {"from below the last line", joinLines({"ab", "cab"}), {0, 9, 0, 0}, "cab<<<ab"},
    };
    enum class Idle { None, OneLine, All };
    for (const Case& c : cases)
        for (const Idle idle : {Idle::None, Idle::OneLine, Idle::All}) {
        SCOPED_TRACE(std::string(c.what) + ", idle " + std::to_string(int(idle)));
        useHelpFile({{"Steps", c.page}});
        startAt("Steps");
        place(c.origin);
        FindBar bar;
        ASSERT_TRUE(openFindBar(bar, &view, 80, 50));
        for (const char* key = c.keys; *key != 0; ++key) {
            findBarKey(bar, *key == '<' ? std::string(KEY_BACKSPACE) : std::string(1, *key));
            // The argument limits the work to one line, so the list may still be unfinished when
            // the next key comes; the loop below calls without it until there is nothing left to
            // do.
            if (idle == Idle::OneLine) findBarIdle(bar, 1);
            if (idle == Idle::All)
                while (findBarIdle(bar)) {
                }
            const std::string text = findBarText(bar);
            SCOPED_TRACE("after \"" + text + "\"");
            // The measure is one search for the whole text from the origin, which knows nothing of
            // earlier keys. Without a match, as with an empty text, the cursor has to be back at
            // the origin itself, even when that lies below the last line.
            const PageMatch fresh = forward(text, c.origin.cursorLine, c.origin.cursorColumn);
            const Position at = fresh.found ? Position{fresh.range.column, fresh.line, 0, 0} : c.origin;
            EXPECT_EQ(view.cursorLine, at.cursorLine);
            EXPECT_EQ(view.cursorColumn, at.cursorColumn);
            if (fresh.found) {
                EXPECT_EQ(view.currentMatchLine, fresh.line);
                EXPECT_EQ(view.currentMatch.width, fresh.range.width);
            }
            // An empty text finds nothing either, but after the last Backspace that is no failure,
            // and the status stays blank.
            EXPECT_EQ(bar.row.status, fresh.found || text.empty() ? "" : FIND_BAR_NO_MATCH);
        }
        // Esc undoes the search, so the next bar does not open with this run's text on offer.
        findBarKey(bar, KEY_ESC);
    }
}

// The page's summary only passes over lines that hold no match: every
// search from every line finds what it finds without one, with the page
// summarised in part or whole (in blocks of a line or two).
TEST_F(PageSearchTest, ThePageSummaryChangesNoSearchResult) {
    // The marked lines hold the texts in awkward forms: letters split by a link or colour pairs, a
    // TAB inside a word, both cases, and two matches on one line. A summary that looked at raw
    // bytes or at one case would pass over some of them.
    const std::string page = joinLines(numberedLines(40, {{3, "first marker"},
                                                          {9, "s" + link("target", "ta") + "rt \x1b\x8cMar\x1b\x80ker"},
                                                          {17, "mar\tker"},
                                                          {22, "ta\x1brget and TARGET"},
                                                          {31, "marker marker"},
                                                          {38, "Marker at the end"}}));
    useHelpFile({{"Spread", page}});
    startAt("Spread");
    const int lines = view.document.lineCount;
    const char* const texts[] = {"marker", "Marker", "start", "target", "TARGET", "mar\tker",
                                 "m",      "line 3", "zzz",   "line",   "t.r",    "ark|end"};
    struct Found {
        std::vector<PageMatch> forward, backward;
    };
    const auto everySearch = [&](const SearchText& search) {
        Found found;
        for (int line = 0; line <= lines; ++line)
            for (const int column : {0, 3}) {
                found.forward.push_back(findMatchForward(view, search, line, column));
                found.backward.push_back(findMatchBackward(view, search, line, column));
            }
        return found;
    };
    const auto same = [](const std::vector<PageMatch>& a, const std::vector<PageMatch>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const PageMatch& x, const PageMatch& y) {
            // The wrapped flag is compared as well: a search that passes over lines must still
            // know whether it went round the page.
            return x.found == y.found && x.wrapped == y.wrapped && x.line == y.line &&
                   x.range.column == y.range.column && x.range.width == y.range.width;
        });
    };
    for (const char* typed : texts) {
        const SearchText search =
            makeSearchText(typed, std::string_view(typed).find_first_of(".|") != std::string_view::npos);
        SCOPED_TRACE(typed);
        // Cleared for each text, so the first round runs with no summary and gives the measure.
        // The rounds after it have the page summarised in part, then whole.
        view.document.summary.clear();
        const Found unsummarised = everySearch(search);
        for (const std::size_t summarised : {std::size_t(20), std::size_t(lines)}) {
            view.document.summary.summarizeSome(view.document.lines, summarised, SIZE_MAX, 16);
            const Found found = everySearch(search);
            EXPECT_TRUE(same(found.forward, unsummarised.forward)) << summarised << " lines summarised";
            EXPECT_TRUE(same(found.backward, unsummarised.backward)) << summarised << " lines summarised";
        }
    }
}

// A forward search hands the page scan a piece of the page at a time (a
// quarter of a megabyte): matches on either side of a piece's edge, and
// the origin's column, are as a search line by line finds them.
TEST_F(PageSearchTest, ASearchOverManyPiecesFindsWhatALineByLineSearchFinds) {
    std::vector<std::string> lines;
    for (int i = 0; i < 12000; ++i) lines.push_back("line " + std::to_string(i) + std::string(50, '.'));
    // From line 0 the first piece ends before line 4316, from line 4317
    // before 8615: those lines start a piece, where the column counts no more.
    for (const int marked : {4316, 8615, 11999}) lines[std::size_t(marked)] = "a mark, and a mark";
    useHelpFile({{"Big", joinLines(lines)}});
    startAt("Big");
    const SearchText search = makeSearchText("mark");
    std::string scratch;
    // The plain measure: one line at a time, the column counting on the first line and no wrap. A
    // width of 0 means the line has no match.
    const auto lineByLine = [&](int line, int column) {
        for (int l = line; l < view.document.lineCount; ++l) {
            const ColumnRange r =
                firstMatchFrom(search, view.document.lines[std::size_t(l)].bytes(), l == line ? column : 0, &scratch);
            if (r.width > 0) return std::pair{l, r.column};
        }
        return std::pair{-1, 0};
    };
    // The starts lie on and beside the edges. In a marked line "mark" stands at columns 2 and 14:
    // started there at column 3 the search must pass the first, but coming from a line above it
    // must stop at column 2.
    for (const int line : {0, 4315, 4316, 4317, 8614, 8615, 9000, 11999})
        for (const int column : {0, 3, 14}) {
            SCOPED_TRACE(std::to_string(line) + ", " + std::to_string(column));
            const PageMatch found = findMatchForward(view, search, line, column);
            const auto [expectedLine, expectedColumn] = lineByLine(line, column);
            if (expectedLine < 0) {
                EXPECT_TRUE(found.wrapped);
                continue;
            }
            EXPECT_FALSE(found.wrapped);
            EXPECT_EQ(found.line, expectedLine);
            EXPECT_EQ(found.range.column, expectedColumn);
        }
}

TEST_F(PageSearchTest, EnterKeepsTheMatchAndF3GoesOnAfterwards) {
    startAt("Long");
    FindBar bar;
    ASSERT_TRUE(openFindBar(bar, &view, 80, 50));
    typeInto(bar, "marker");
    EXPECT_EQ(findBarKey(bar, KEY_ENTER), FindBarOutcome::Accepted);
    EXPECT_EQ(view.cursorLine, 20);
    // Enter stores the text, and the stored text is what findAgain goes by once the bar is done.
    EXPECT_EQ(lastSearchText().typed, "marker");
    EXPECT_EQ(findAgain(&view, true), FindStep::Found);
    EXPECT_EQ(view.cursorLine, 250);
    EXPECT_EQ(view.cursorColumn, 7);
    EXPECT_EQ(findAgain(&view, true), FindStep::Wrapped);
    EXPECT_EQ(view.cursorLine, 20);
    EXPECT_EQ(findAgain(&view, false), FindStep::Wrapped);
    EXPECT_EQ(view.cursorLine, 250) << "wrapped back";
    EXPECT_EQ(findAgain(&view, false), FindStep::Found);
    EXPECT_EQ(view.cursorLine, 20);
}

TEST_F(PageSearchTest, EnterOnATextThePageLacksSaysSoAndKeepsTheBarOpen) {
    startAt("Long");
    place({1, 7, 0, 3});
    FindBar bar;
    ASSERT_TRUE(openFindBar(bar, &view, 80, 50));
    typeInto(bar, "nowhere");
    EXPECT_EQ(findBarKey(bar, KEY_ENTER), FindBarOutcome::Continue);
    EXPECT_EQ(bar.row.status, FIND_BAR_NO_MATCH);
    EXPECT_EQ(findBarText(bar), "nowhere");
    EXPECT_EQ(position(), (Position{1, 7, 0, 3}));
    EXPECT_EQ(findBarKey(bar, KEY_F3), FindBarOutcome::Continue);
    EXPECT_EQ(bar.row.status, FIND_BAR_NO_MATCH) << "F3 in the bar says it there too";
    EXPECT_EQ(findAgain(&view, true), FindStep::NotFound);

    // Corrected in the bar, Enter keeps the place found.
    for (int i = 0; i < 7; ++i) findBarKey(bar, KEY_BACKSPACE);
    typeInto(bar, "second");
    EXPECT_EQ(bar.row.status, "");
    EXPECT_EQ(findBarKey(bar, KEY_ENTER), FindBarOutcome::Accepted);
    EXPECT_EQ(view.cursorLine, 250);
    EXPECT_TRUE(bar.notice.empty());
}

TEST_F(PageSearchTest, F3InTheBarSaysWhenItWrapped) {
    startAt("Long");
    FindBar bar;
    ASSERT_TRUE(openFindBar(bar, &view, 80, 50));
    typeInto(bar, "marker");
    struct Step {
        std::string_view key;
        int line;
        const char* status;
    };
    const Step steps[] = {
        {KEY_F3, 250, ""},
        {KEY_F3, 20, SEARCH_WRAPPED_TOP},
        {KEY_F3, 250, ""},
        {KEY_SHIFT_F3, 20, ""},
        {KEY_SHIFT_F3, 250, SEARCH_WRAPPED_END},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(findBarKey(bar, s.key), FindBarOutcome::Continue);
        EXPECT_EQ(view.cursorLine, s.line);
        EXPECT_EQ(bar.row.status, s.status);
    }
    EXPECT_EQ(findBarKey(bar, KEY_ENTER), FindBarOutcome::Accepted);
    EXPECT_EQ(view.cursorLine, 250) << "Enter after F3 keeps the match F3 went to";
}

// The bar offers the last text: Enter searches it again from the cursor, a
// typed byte starts a new text, Up and Down bring back the texts before.
TEST_F(PageSearchTest, TheBarOpensWithTheLastTextSelected) {
    startAt("Long");
    // One history serves all the bars below, each opened in a block of its own so that it is gone
    // before the next opens; what carries over is the history, the last text and the cursor.
    TextHistory history;
    {
        FindBar bar;
        ASSERT_TRUE(openFindBar(bar, &view, 80, 50, &history));
        EXPECT_EQ(findBarText(bar), "") << "nothing searched yet";
        typeInto(bar, "first");
        EXPECT_EQ(findBarKey(bar, KEY_ENTER), FindBarOutcome::Accepted);
    }
    {
        FindBar bar;
        ASSERT_TRUE(openFindBar(bar, &view, 80, 50, &history));
        typeInto(bar, "marker");
        EXPECT_EQ(findBarKey(bar, KEY_ENTER), FindBarOutcome::Accepted);
        EXPECT_EQ(view.cursorLine, 20);
    }
    EXPECT_EQ(history.at(0), "marker");
    EXPECT_EQ(history.at(1), "first");
    // Leaving Long and coming back puts the cursor at the top and drops the highlight, so what is
    // lit next comes from opening the bar.
    goToTopic(&view, "Words");
    goToTopic(&view, "Long");
    {
        FindBar bar;
        ASSERT_TRUE(openFindBar(bar, &view, 80, 50, &history));
        EXPECT_EQ(findBarText(bar), "marker");
        EXPECT_TRUE(bar.field.flags & TF_SELECTED);
        EXPECT_EQ(view.highlight.needle, "marker") << "the matches of the text offered are lit";
        EXPECT_EQ(view.cursorLine, 0) << "and nothing moved";
        EXPECT_EQ(findBarKey(bar, KEY_ENTER), FindBarOutcome::Accepted);
        EXPECT_EQ(view.cursorLine, 20);
    }
    {
        FindBar bar;
        ASSERT_TRUE(openFindBar(bar, &view, 80, 50, &history));
        EXPECT_EQ(findBarKey(bar, KEY_ENTER), FindBarOutcome::Accepted) << "again: the next match";
        EXPECT_EQ(view.cursorLine, 250);
        EXPECT_TRUE(bar.notice.empty());
    }
    {
        FindBar bar;
        ASSERT_TRUE(openFindBar(bar, &view, 80, 50, &history));
        EXPECT_EQ(findBarKey(bar, KEY_ENTER), FindBarOutcome::Accepted);
        EXPECT_EQ(view.cursorLine, 20);
        EXPECT_EQ(bar.notice, SEARCH_WRAPPED_TOP) << "for the bottom row once the bar has gone";
    }
    {
        FindBar bar;
        ASSERT_TRUE(openFindBar(bar, &view, 80, 50, &history));
        findBarKey(bar, KEY_UP);
        EXPECT_EQ(findBarText(bar), "first") << "Up: the text before the one offered";
        EXPECT_EQ(view.cursorLine, 20) << "searched as if typed, from where the bar opened";
        findBarKey(bar, KEY_DOWN);
        EXPECT_EQ(findBarText(bar), "marker");
        findBarKey(bar, "s");
        EXPECT_EQ(findBarText(bar), "markers") << "after a walk the text is no longer selected";
    }
    {
        FindBar bar;
        ASSERT_TRUE(openFindBar(bar, &view, 80, 50, &history));
        typeInto(bar, "sec");
        EXPECT_EQ(findBarText(bar), "sec") << "a typed byte replaces the text offered";
        EXPECT_EQ(view.cursorLine, 250);
        EXPECT_EQ(findBarKey(bar, KEY_ESC), FindBarOutcome::Cancelled);
        EXPECT_EQ(lastSearchText().typed, "marker");
    }
}

TEST_F(PageSearchTest, MatchesInViewAreDrawnInTheMatchColourUntilAnotherPage) {
    setColorEnabled(1);
    startAt("Words");
    setPageHighlight(&view, makeSearchText("beta"));
    drawHelpView(&view);
    // Page columns and rows are counted from the view's corner, screen cells from the screen's, so
    // the view's offsets are added. With the page unscrolled, a row is also a line number.
    const auto attributeAt = [&](int column, int row) { return screenCellAt(view.x + column, view.y + row).attribute; };
    const CellAttribute match = matchAttribute();
    EXPECT_NE(match, markupAttribute(0));
    EXPECT_NE(match, markupAttribute(MARKUP_LINK_COLOR));
    for (int c = 6; c < 10; ++c) EXPECT_EQ(attributeAt(c, 0), match) << c;
    EXPECT_EQ(attributeAt(5, 0), markupAttribute(0));
    EXPECT_EQ(attributeAt(6, 1), markupAttribute(MARKUP_LINK_COLOR)) << "the link's text is not \"beta\"";
    EXPECT_EQ(attributeAt(12, 1), match);
    // Other begins with "beta", so a highlight carried over would show in its first cell.
    goToTopic(&view, "Other");
    EXPECT_TRUE(view.highlight.empty());
    drawHelpView(&view);
    EXPECT_EQ(attributeAt(0, 0), markupAttribute(0));
}

TEST_F(PageSearchTest, WithoutColourAMatchIsBrightAndTheCurrentOneReverseVideo) {
    setColorEnabled(0);
    // An attribute holds the text colour in its low four bits and the background in the high four:
    // 7 on 0 gives 0x0F for a match, the same colour with the bright bit, and 0x70 for the current
    // one, the two swapped.
    setColor(7, 0);
    EXPECT_EQ(matchAttribute(), CellAttribute(0x0F));
    EXPECT_EQ(currentMatchAttribute(), CellAttribute(0x70));
    setColor(15, 0);
    EXPECT_EQ(matchAttribute(), CellAttribute(0x07)) << "bright text: the matches are not";
    setColorEnabled(1);
    EXPECT_EQ(currentMatchAttribute(), CellAttribute(0xE0)) << "black on yellow";
    EXPECT_EQ(matchAttribute(), CellAttribute(0x30)) << "black on cyan";
}

// The match the cursor went to is drawn apart from the others while typing,
// after F3, after Enter; Esc gives back the one before; a new page has none.
TEST_F(PageSearchTest, TheCurrentMatchIsDrawnApartUntilThePageChanges) {
    setColorEnabled(1);
    startAt("Words");
    const auto attributeAt = [&](int column, int row) { return screenCellAt(view.x + column, view.y + row).attribute; };
    // Draws first, as the cells hold what was last drawn, then checks both matches: the one named
    // has the current colour over its four columns, and the other, at 12 on row 1 or 6 on row 0,
    // the ordinary one.
    const auto currentAt = [&](int column, int row) {
        drawHelpView(&view);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(attributeAt(column + c, row), currentMatchAttribute()) << column + c << "," << row;
            // "beta" at (6, 0) and (12, 1): the other one is an ordinary match.
            const int otherColumn = row == 0 ? 12 : 6;
            EXPECT_EQ(attributeAt(otherColumn + c, 1 - row), matchAttribute()) << otherColumn + c << "," << 1 - row;
        }
    };
    {
        FindBar bar;
        ASSERT_TRUE(openFindBar(bar, &view, 80, 50));
        typeInto(bar, "beta");
        currentAt(6, 0);
        findBarKey(bar, KEY_F3);
        currentAt(12, 1);
        EXPECT_EQ(findBarKey(bar, KEY_ENTER), FindBarOutcome::Accepted);
    }
    currentAt(12, 1);
    {
        FindBar bar;
        ASSERT_TRUE(openFindBar(bar, &view, 80, 50));
        typeInto(bar, "gamma");
        drawHelpView(&view);
        EXPECT_EQ(attributeAt(0, 1), currentMatchAttribute());
        EXPECT_EQ(findBarKey(bar, KEY_ESC), FindBarOutcome::Cancelled);
    }
    currentAt(12, 1);
    EXPECT_EQ(findAgain(&view, false), FindStep::Found);
    currentAt(6, 0);
    goToTopic(&view, "Other");
    EXPECT_EQ(view.currentMatchLine, -1);
    setPageHighlight(&view, makeSearchText("beta"));
    drawHelpView(&view);
    EXPECT_EQ(attributeAt(0, 0), matchAttribute()) << "highlighted, but none is current";
}

TEST_F(PageSearchTest, AMatchPastTheRightEdgeIsBroughtWhollyIntoView) {
    startAt("Wide");
    FindBar bar;
    ASSERT_TRUE(openFindBar(bar, &view, 80, 50));
    typeInto(bar, "needle");
    EXPECT_EQ(view.cursorLine, 1);
    EXPECT_EQ(view.cursorColumn, 150);
    // The match covers columns 150 to 155, so 156 is the first column after it. Both bounds are
    // needed: scrolled too little the end is cut off, too far the start is.
    EXPECT_GE(view.leftColumn + view.width, 156) << "the match's last column is in view";
    EXPECT_LE(view.leftColumn, 150);
}

}  // namespace
