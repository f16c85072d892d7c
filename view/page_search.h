// Finding text in the page the help view shows: the match after or before
// a place, wrapping round the page; moving the cursor to a match; and the
// last text searched for, which F3 and Shift+F3 go on with on any page.
#pragma once

#include "pages/text_search.h"
#include "view/help_view.h"

struct PageMatch {
    bool found = false;
    std::int32_t line = 0;
    ColumnRange range;
};

// The first match at or after (line, column), wrapping to the top.
PageMatch findMatchForward(const HelpView& view, const SearchText& search, int line, int column);
// The last match before (line, column), wrapping to the bottom.
PageMatch findMatchBackward(const HelpView& view, const SearchText& search, int line, int column);

// Puts the cursor on the match; the view scrolls as little as it must to
// show it, or, with toTop, brings its line to the top as an anchor does.
void moveToMatch(HelpView* view, const PageMatch& match, bool toTop);

// The matches of `search` are highlighted until another page is shown or
// the highlight is set again (an empty text clears it).
void setPageHighlight(HelpView* view, const SearchText& search);

// The text F3 and Shift+F3 look for; empty until a search was made.
const SearchText& lastSearchText();
void setLastSearchText(const SearchText& search);

// The next (or previous) match of the last search text from the cursor,
// highlighted.  1 when the cursor went to one; 0 when there is no search
// text or the page does not hold it, and then nothing moves.
int findAgain(HelpView* view, bool forward);
