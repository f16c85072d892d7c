#include "view/help_view.h"

#include "toolkit/module_state.h"
#include "view/row_render.h"
#include "view/scroll_bar.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct ViewPosition {
    int topLine = 0;
    int leftColumn = 0;
    int cursorLine = 0;
    int cursorColumn = 0;
};

// One set for the one help view of the program.
ViewPosition snapshot;
const int viewStateReset = registerStateReset(resetHelpViewState);

// What the view's rows on the screen were drawn from.  When only topLine
// changed since, by less than a screen, the rows that stay are moved
// instead of built again, and only the rows that came in are drawn.
struct DrawnRows {
    bool valid = false;
    const HelpView* view = nullptr;
    int x = 0, y = 0, width = 0, height = 0;
    int topLine = 0;
    int leftColumn = 0;
    int renderMode = 0;
    const char* text = nullptr;
    int lineCount = 0;
    int foreColor = 0, backColor = 0, colorEnabled = 0;

    bool sameBut(const HelpView& v) const {
        return valid && view == &v && x == v.x && y == v.y && width == v.width && height == v.height &&
               leftColumn == v.leftColumn && renderMode == v.renderMode && text == v.document.text.get() &&
               lineCount == v.document.lineCount && foreColor == v.foreColor && backColor == v.backColor &&
               colorEnabled == ::colorEnabled;
    }
};
DrawnRows drawn;

void rememberDrawn(const HelpView& v) {
    drawn = DrawnRows{true,
                      &v,
                      v.x,
                      v.y,
                      v.width,
                      v.height,
                      v.topLine,
                      v.leftColumn,
                      v.renderMode,
                      v.document.text.get(),
                      v.document.lineCount,
                      v.foreColor,
                      v.backColor,
                      ::colorEnabled};
    screenTrackRegion(v.x, v.y, v.width, v.height);
}

ViewPosition positionOf(const HelpView& view) {
    return {view.topLine, view.leftColumn, view.cursorLine, view.cursorColumn};
}

std::string_view lineBytes(const HelpView& view, int line) {
    if (line < 0 || line >= view.document.lineCount || std::size_t(line) >= view.document.lines.size()) return {};
    return view.document.lines[std::size_t(line)].bytes();
}

// A row wider than one output call takes is written in pieces of
// CELL_ROW_MAX cells, each built from the line's start again, so that a view
// of any width is painted to its right edge and no further.
void drawRow(HelpView* view, int row) {
    const std::string_view bytes = lineBytes(*view, view->topLine + row);
    setColor(view->foreColor, view->backColor);
    for (int offset = 0; offset < view->width; offset += CELL_ROW_MAX) {
        const int width = std::min(view->width - offset, CELL_ROW_MAX);
        const int firstColumn = view->leftColumn + offset;
        if (view->renderMode == RENDER_RAW) {
            // The length is given: a raw row may hold 0 bytes of its own.
            putText(view->x + offset, view->y + row, renderPlainRow(bytes, firstColumn, width), width);
        } else {
            const ScreenCell* cells = renderMarkupRow(bytes, firstColumn, width);
            if (!view->highlight.empty()) {
                cells = highlightMatches(view->highlight, bytes, firstColumn, width);
                if (view->topLine + row == view->currentMatchLine)
                    cells = markCurrentMatch(view->currentMatch, firstColumn, width);
            }
            putCells(view->x + offset, view->y + row, cells, width);
        }
    }
}

}  // namespace

void resetHelpViewState() {
    drawn = DrawnRows{};
    snapshot = ViewPosition{};
}

void forgetDrawnRows() { drawn.valid = false; }

void replaceDocument(HelpView* view, TextDocument document) {
    if (view == nullptr) return;
    releaseReplacedPage(view);
    view->replaced = std::move(view->document);
    view->replacedShown = false;
    view->document = std::move(document);
    view->currentMatchLine = -1;  // a match belongs to the page it was found on
    // A press made on the page left is no press on this one: its release
    // on the same cell of the new page follows nothing.
    view->pressColumn = NO_PRESS;
    view->pressLine = NO_PRESS;
}

void releaseReplacedPage(HelpView* view) {
    if (view == nullptr) return;
    freeDocument(&view->replaced);
    view->replacedShown = false;
}

void drawHelpView(HelpView* view) {
    if (view == nullptr) return;
    // A drawing before this one has shown the new page: the old one can go.
    if (view->replacedShown) releaseReplacedPage(view);
    const int lines = view->topLine - drawn.topLine;
    if (lines != 0 && std::abs(lines) < view->height && drawn.sameBut(*view) && screenRegionIntact()) {
        scrollRect(view->x, view->y, view->width, view->height, lines);
        const int first = lines > 0 ? view->height - lines : 0;
        for (int row = first; row < first + std::abs(lines); ++row) drawRow(view, row);
    } else {
        for (int row = 0; row < view->height; ++row) drawRow(view, row);
    }
    rememberDrawn(*view);
    view->flags &= ~WF_REDRAW;
    view->replacedShown = view->replaced.text != nullptr;
}

void placeCursor(HelpView* view) {
    if (view == nullptr) return;
    const bool columnShown =
        view->leftColumn <= view->cursorColumn && view->cursorColumn - view->leftColumn < view->width;
    const bool lineShown = view->topLine <= view->cursorLine && view->cursorLine - view->topLine < view->height;
    if (columnShown && lineShown) {
        setCursorPosition(view->x + view->cursorColumn - view->leftColumn, view->y + view->cursorLine - view->topLine);
        showCursor();
    } else {
        hideCursor();
    }
    view->flags &= ~WF_CURSOR;
}

void snapshotPosition(HelpView* view) {
    if (view != nullptr) snapshot = positionOf(*view);
}

// The bounds a move enforces follow its directions: a move to the left can
// only have gone below 0, a move down only past the end.  SCROLL_ONLY keeps
// the cursor where it is and bounds the view instead.
void commitMove(HelpView* view, int flags) {
    if (view == nullptr) return;
    const bool scrollOnly = (flags & SCROLL_ONLY) != 0;
    const int lineCount = view->document.lineCount;
    if (flags & MOVED_LEFT) {
        view->cursorColumn = std::max(view->cursorColumn, 0);
        view->leftColumn = std::max(view->leftColumn, 0);
        if (!scrollOnly && view->leftColumn > view->cursorColumn) view->leftColumn = view->cursorColumn;
    }
    if (flags & MOVED_RIGHT) {
        view->cursorColumn = std::min(view->cursorColumn, MAX_COLUMN);
        if (!scrollOnly) {
            if (view->cursorColumn > view->leftColumn + view->width - 1)
                view->leftColumn = view->cursorColumn - view->width + 1;
        } else if (view->leftColumn + view->width > MAX_COLUMN) {
            view->leftColumn = std::max(MAX_COLUMN - view->width, 0);
        }
    }
    if (flags & MOVED_UP) {
        view->cursorLine = std::max(view->cursorLine, 0);
        view->topLine = std::max(view->topLine, 0);
        if (!scrollOnly && view->topLine > view->cursorLine) view->topLine = view->cursorLine;
    }
    if (flags & MOVED_DOWN) {
        view->cursorLine = std::min(view->cursorLine, lineCount);
        if (!scrollOnly) {
            if (view->topLine < view->cursorLine - view->height + 1)
                view->topLine = view->cursorLine - view->height + 1;
        } else if (view->topLine > lineCount - view->height + 1) {
            view->topLine = std::max(lineCount - view->height + 1, 0);
        }
    }
    if (view->topLine != snapshot.topLine) {
        if (view->scrollBar != nullptr) setScrollPosition(view->scrollBar, view->topLine);
        view->flags |= WF_REDRAW | WF_CURSOR;
    } else if (view->leftColumn != snapshot.leftColumn) {
        view->flags |= WF_REDRAW | WF_CURSOR;
    }
    if (view->cursorLine != snapshot.cursorLine || view->cursorColumn != snapshot.cursorColumn)
        view->flags |= WF_CURSOR;
}

void moveCursorTo(HelpView* view, int column, int line) {
    if (view == nullptr) return;
    snapshotPosition(view);
    view->cursorColumn = column;
    view->cursorLine = line;
    commitMove(view, MOVED_LEFT | MOVED_RIGHT | MOVED_UP | MOVED_DOWN);
}

void scrollViewTo(HelpView* view, int leftColumn, int topLine) {
    if (view == nullptr) return;
    snapshotPosition(view);
    view->leftColumn = leftColumn;
    view->topLine = topLine;
    commitMove(view, MOVED_LEFT | MOVED_RIGHT | MOVED_UP | MOVED_DOWN | SCROLL_ONLY);
}

int lineDisplayWidth(HelpView* view, int line) {
    if (view == nullptr) return 0;
    return markupDisplayWidth(lineBytes(*view, line));
}
