#include "view/page_search.h"

#include "pages/page_summary.h"
#include "toolkit/module_state.h"

#include <algorithm>
#include <climits>

namespace {

SearchText lastSearch;
const int lastSearchReset = registerStateReset([] { lastSearch = SearchText{}; });

// One scratch line for every search of the view: a search allocates only
// when a line is longer than any before it.
std::string scratch;

// Raw bytes of lines the forward search hands to one page scan.
constexpr std::size_t SCAN_PIECE_BYTES = 256u << 10;

int searchableLines(const HelpView& view) {
    return std::clamp<int>(view.document.lineCount, 0, int(view.document.lines.size()));
}

std::string_view lineText(const HelpView& view, int line) { return view.document.lines[std::size_t(line)].bytes(); }

PageMatch matchAt(int line, ColumnRange range, bool wrapped) {
    if (range.width == 0) return {};
    return {true, wrapped, line, range};
}

// The first match at or after (start, column) that lies no later than the
// end of line `last`.  The search reads the page as one run of bytes from
// the start line on, which takes the markup out a slice at a time instead
// of a line at a time; it numbers lines as the page model does.
PageMatch scanBetween(const HelpView& view, const SearchText& search, int start, int column, int last, bool wrapped) {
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

// The end of the lines from `first` on, before `end`, that hold about
// SCAN_PIECE_BYTES of the page (one line at least).
std::size_t pieceEnd(const LineTable& lines, std::size_t first, std::size_t end) {
    const std::uint32_t at = lines.starts[first];
    const auto limit = std::uint32_t(at + std::min<std::size_t>(SCAN_PIECE_BYTES, UINT32_MAX - at));
    const auto past = std::upper_bound(lines.starts.begin() + std::ptrdiff_t(first) + 1,
                                       lines.starts.begin() + std::ptrdiff_t(end), limit);
    return std::size_t(past - lines.starts.begin());
}

// As scanBetween, reading only the runs of lines that the page's summary
// cannot rule out, a piece at a time: the scan's first look at a page, for
// the text's rarest byte, reads its whole range when the byte is not
// there, which for a match near would be most of a page read for nothing.
PageMatch firstMatchBetween(const HelpView& view, const SearchText& search, int start, int column, int last,
                            bool wrapped) {
    const SummaryQuery query = summaryQuery(search);
    const LineTable& lines = view.document.lines;
    for (std::size_t line = std::size_t(start); line <= std::size_t(last);) {
        const LineRun run = view.document.summary.runFrom(query, lines, line, std::size_t(last) + 1);
        if (run.empty()) break;
        for (std::size_t from = run.first; from < run.end;) {
            const std::size_t end = pieceEnd(lines, from, run.end);
            const PageMatch found = scanBetween(view, search, int(from),
                                                from == std::size_t(start) ? column : INT32_MIN, int(end) - 1, wrapped);
            if (found.found) return found;
            from = end;
        }
        line = run.end;
    }
    return {};
}

// The last match before (line, column) in the lines down to `lowest`, the
// runs of lines the page's summary rules out passed over.
PageMatch lastMatchDownTo(const HelpView& view, const SearchText& search, int line, int column, int lowest,
                          bool wrapped) {
    const SummaryQuery query = summaryQuery(search);
    const LineTable& lines = view.document.lines;
    for (int l = line; l >= lowest;) {
        const LineRun run = view.document.summary.runBefore(query, lines, std::size_t(l) + 1);
        if (run.empty()) break;
        const int bottom = std::max(int(run.first), lowest);
        for (l = int(run.end) - 1; l >= bottom; --l) {
            const int before = l == line ? column : INT32_MAX;
            const PageMatch m = matchAt(l, lastMatchBefore(search, lineText(view, l), before, &scratch), wrapped);
            if (m.found) return m;
        }
        l = int(run.first) - 1;
    }
    return {};
}

}  // namespace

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
    // A start below the last line has no column of its own to stop at.
    const int from = std::min(start, lines - 1);
    const PageMatch found = lastMatchDownTo(view, search, from, from == start ? column : INT32_MAX, 0, false);
    if (found.found) return found;
    return lastMatchDownTo(view, search, lines - 1, INT32_MAX, start, true);
}

bool pageLacks(const HelpView& view, const SearchText& search) {
    const auto lines = std::size_t(searchableLines(view));
    const PageSummary& summary = view.document.summary;
    return lines > 0 && summary.complete(view.document.lines, lines) &&
           summary.runFrom(summaryQuery(search), view.document.lines, 0, lines).empty();
}

bool helpViewIdle(HelpView* view, std::size_t workBytes) {
    if (view == nullptr) return false;
    TextDocument& document = view->document;
    // A table still being split is summarised once it is whole.
    if (linesPending(document)) return false;
    return document.summary.summarizeSome(document.lines, std::size_t(searchableLines(*view)), workBytes);
}

bool helpViewIdleWork(const HelpView& view) {
    return !linesPending(view.document) &&
           !view.document.summary.complete(view.document.lines, std::size_t(searchableLines(view)));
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
