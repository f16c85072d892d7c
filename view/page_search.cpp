#include "view/page_search.h"

#include "toolkit/module_state.h"

#include <algorithm>
#include <climits>

namespace {

SearchText lastSearch;
const int lastSearchReset = registerStateReset([] { lastSearch = SearchText{}; });

// One scratch line for every search of the view: a search allocates only
// when a line is longer than any before it.
std::string scratch;

int searchableLines(const HelpView& view) {
    return std::clamp<int>(view.document.lineCount, 0, int(view.document.lines.size()));
}

std::string_view lineText(const HelpView& view, int line) { return view.document.lines[std::size_t(line)].bytes(); }

PageMatch matchAt(int line, ColumnRange range, bool wrapped) {
    if (range.width == 0) return {};
    return {true, wrapped, line, range};
}

}  // namespace

// The first match at or after (start, column) that lies no later than the
// end of line `last`.  The search reads the page as one run of bytes from
// the start line on, which takes the markup out a slice at a time instead
// of a line at a time; it numbers lines as the page model does.
PageMatch firstMatchBetween(const HelpView& view, const SearchText& search, int start, int column, int last,
                            bool wrapped) {
    const char* text = view.document.text.get();
    const std::string_view whole(text, std::size_t(std::max(view.document.textLength, 0)));
    const TextLine& first = view.document.lines[std::size_t(start)];
    const TextLine& end = view.document.lines[std::size_t(last)];
    const std::size_t from = std::min(std::size_t(first.start - text), whole.size());
    const std::size_t upTo = std::size_t(end.start - text) + std::size_t(std::max(end.byteCount, 0));
    PageMatch found;
    if (upTo < from) return found;
    scanPage(
        whole.substr(from, std::min(upTo, whole.size()) - from), search,
        [&](const PageHit& hit) {
            if (hit.line == 0 && hit.range.column < column) return true;
            found = {true, wrapped, start + hit.line, hit.range};
            return false;
        },
        &scratch);
    return found;
}

PageMatch findMatchForward(const HelpView& view, const SearchText& search, int line, int column) {
    const int lines = searchableLines(view);
    if (search.empty() || lines == 0 || view.document.text == nullptr) return {};
    // The row below the last line holds nothing: the search wraps at once.
    const int start = std::clamp(line, 0, lines);
    if (start < lines) {
        const PageMatch found = firstMatchBetween(view, search, start, column, lines - 1, false);
        if (found.found) return found;
    }
    // The wrap: from the top up to the end of the start line, no further.
    return firstMatchBetween(view, search, 0, INT32_MIN, std::min(start, lines - 1), true);
}

PageMatch findMatchForwardUpTo(const HelpView& view, const SearchText& search, int line, int column, int lastLine) {
    const int lines = searchableLines(view);
    if (search.empty() || lines == 0 || view.document.text == nullptr || line >= lines) return {};
    const int start = std::max(line, 0);
    return firstMatchBetween(view, search, start, column, std::clamp(lastLine, start, lines - 1), false);
}

PageMatch findMatchBackward(const HelpView& view, const SearchText& search, int line, int column) {
    const int lines = searchableLines(view);
    if (search.empty() || lines == 0) return {};
    const int start = std::clamp(line, 0, lines);
    for (int l = std::min(start, lines - 1); l >= 0; --l) {
        const int before = l == start ? column : INT32_MAX;
        const PageMatch m = matchAt(l, lastMatchBefore(search, lineText(view, l), before, &scratch), false);
        if (m.found) return m;
    }
    for (int l = lines - 1; l >= start && l >= 0; --l) {
        const PageMatch m = matchAt(l, lastMatchBefore(search, lineText(view, l), INT32_MAX, &scratch), true);
        if (m.found) return m;
    }
    return {};
}

namespace {

// The rows on the screen show the old current match: all are drawn again.
void setCurrentMatch(HelpView* view, std::int32_t line, ColumnRange range) {
    if (view->currentMatchLine == line && view->currentMatch.column == range.column &&
        view->currentMatch.width == range.width)
        return;
    view->currentMatchLine = line;
    view->currentMatch = range;
    forgetDrawnRows();
    view->flags |= WF_REDRAW;
}

}  // namespace

void moveToMatch(HelpView* view, const PageMatch& match, bool toTop) {
    if (view == nullptr || !match.found) return;
    moveCursorTo(view, match.range.column, match.line);
    if (toTop) scrollViewTo(view, view->leftColumn, match.line);
    // The whole match in view where it fits, not only its first column.
    const int end = match.range.column + match.range.width;
    if (match.range.width <= view->width && end > view->leftColumn + view->width)
        scrollViewTo(view, end - view->width, view->topLine);
    setCurrentMatch(view, match.line, match.range);
}

void setPageHighlight(HelpView* view, const SearchText& search) {
    if (view == nullptr) return;
    if (!sameSearch(view->highlight, search)) {
        // Rows already on the screen carry the old highlight: none of them
        // may be moved into place instead of drawn.
        forgetDrawnRows();
        view->flags |= WF_REDRAW;
        view->currentMatchLine = -1;
    }
    view->highlight = search;
}

void setCurrentMatchOf(HelpView* view, std::int32_t line, ColumnRange range) {
    if (view != nullptr) setCurrentMatch(view, line, range);
}

const SearchText& lastSearchText() { return lastSearch; }

void setLastSearchText(const SearchText& search) { lastSearch = search; }

FindStep findAgain(HelpView* view, bool forward) {
    if (view == nullptr || lastSearch.empty()) return FindStep::NotFound;
    const PageMatch match = forward ? findMatchForward(*view, lastSearch, view->cursorLine, view->cursorColumn + 1)
                                    : findMatchBackward(*view, lastSearch, view->cursorLine, view->cursorColumn);
    if (!match.found) return FindStep::NotFound;
    setPageHighlight(view, lastSearch);
    moveToMatch(view, match, false);
    return match.wrapped ? FindStep::Wrapped : FindStep::Found;
}
