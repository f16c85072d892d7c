// Finding text in the page the help view shows: the match after or before
// a place, wrapping round the page; moving the cursor to a match; and the
// last text searched for, which F3 and Shift+F3 go on with on any page.
#pragma once

#include "pages/text_search.h"
#include "view/help_view.h"

struct PageMatch {
    bool found = false;
    bool wrapped = false;  // found only past the page's end (or, backwards, its start)
    std::int32_t line = 0;
    ColumnRange range;
};

// What the main screen's bottom row says after a search that wrapped.
inline constexpr const char* SEARCH_WRAPPED_TOP = "Search wrapped to the top";
inline constexpr const char* SEARCH_WRAPPED_END = "Search wrapped to the end";

// The first match at or after (line, column), wrapping to the top.
PageMatch findMatchForward(const HelpView& view, const SearchText& search, int line, int column);
// The first match at or after (line, column) and no later than the end of
// `lastLine`, without wrapping.
PageMatch findMatchForwardUpTo(const HelpView& view, const SearchText& search, int line, int column, int lastLine);
// The last match before (line, column), wrapping to the bottom.
PageMatch findMatchBackward(const HelpView& view, const SearchText& search, int line, int column);

// Puts the cursor on the match, which becomes the current one; the view
// scrolls as little as it must to show it, or, with toTop, brings its line
// to the top as an anchor does.
void moveToMatch(HelpView* view, const PageMatch& match, bool toTop);

// The matches of `search` are highlighted until another page is shown or
// the highlight is set again (an empty text clears it); a new text leaves
// no current match.
void setPageHighlight(HelpView* view, const SearchText& search);
// Makes the match at `line` (-1 none) the current one, without moving.
void setCurrentMatchOf(HelpView* view, std::int32_t line, ColumnRange range);

// The text F3 and Shift+F3 look for; empty until a search was made.
const SearchText& lastSearchText();
void setLastSearchText(const SearchText& search);

enum class FindStep {
    NotFound,  // no search text, or the page does not hold it: nothing moved
    Found,
    Wrapped,  // found past the page's end (backwards, its start)
};

// The next (or previous) match of the last search text from the cursor,
// highlighted.
FindStep findAgain(HelpView* view, bool forward);

// The view's work while no key waits: the summary of its page, by which a
// search passes over the parts of the page that cannot hold its text
// (pages/page_summary.h), a slice of about `workBytes` of the page a call
// (some half a millisecond for the default).  True while there is more;
// helpViewIdleWork says so without doing any.
inline constexpr std::size_t VIEW_IDLE_WORK = 128u << 10;  // bytes of the page
bool helpViewIdle(HelpView* view, std::size_t workBytes = VIEW_IDLE_WORK);
// The summary, made whole, rules out every line of the page for `search`.
bool pageLacks(const HelpView& view, const SearchText& search);
bool helpViewIdleWork(const HelpView& view);
