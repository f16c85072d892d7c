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

PageMatch matchAt(int line, ColumnRange range) {
    if (range.width == 0) return {};
    return {true, line, range};
}

}  // namespace

PageMatch findMatchForward(const HelpView& view, const SearchText& search, int line, int column) {
    const int lines = searchableLines(view);
    if (search.empty() || lines == 0) return {};
    // The row below the last line holds nothing: the search wraps at once.
    const int start = std::clamp(line, 0, lines);
    for (int l = start; l < lines; ++l) {
        const PageMatch m = matchAt(l, firstMatchFrom(search, lineText(view, l), l == start ? column : INT32_MIN, &scratch));
        if (m.found) return m;
    }
    for (int l = 0; l <= std::min(start, lines - 1); ++l) {
        const PageMatch m = matchAt(l, firstMatchFrom(search, lineText(view, l), INT32_MIN, &scratch));
        if (m.found) return m;
    }
    return {};
}

PageMatch findMatchBackward(const HelpView& view, const SearchText& search, int line, int column) {
    const int lines = searchableLines(view);
    if (search.empty() || lines == 0) return {};
    const int start = std::clamp(line, 0, lines);
    for (int l = std::min(start, lines - 1); l >= 0; --l) {
        const int before = l == start ? column : INT32_MAX;
        const PageMatch m = matchAt(l, lastMatchBefore(search, lineText(view, l), before, &scratch));
        if (m.found) return m;
    }
    for (int l = lines - 1; l >= start && l >= 0; --l) {
        const PageMatch m = matchAt(l, lastMatchBefore(search, lineText(view, l), INT32_MAX, &scratch));
        if (m.found) return m;
    }
    return {};
}

void moveToMatch(HelpView* view, const PageMatch& match, bool toTop) {
    if (view == nullptr || !match.found) return;
    moveCursorTo(view, match.range.column, match.line);
    if (toTop) scrollViewTo(view, view->leftColumn, match.line);
}

void setPageHighlight(HelpView* view, const SearchText& search) {
    if (view == nullptr) return;
    if (view->highlight.needle != search.needle || view->highlight.exactCase != search.exactCase)
        view->flags |= WF_REDRAW;
    view->highlight = search;
}

const SearchText& lastSearchText() { return lastSearch; }

void setLastSearchText(const SearchText& search) { lastSearch = search; }

int findAgain(HelpView* view, bool forward) {
    if (view == nullptr || lastSearch.empty()) return 0;
    const PageMatch match = forward
                                ? findMatchForward(*view, lastSearch, view->cursorLine, view->cursorColumn + 1)
                                : findMatchBackward(*view, lastSearch, view->cursorLine, view->cursorColumn);
    if (!match.found) return 0;
    setPageHighlight(view, lastSearch);
    moveToMatch(view, match, false);
    return 1;
}
