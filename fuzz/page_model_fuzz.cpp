// Page text as it comes from a help file or a text file: any bytes.  The
// input becomes a document exactly as a page load builds one, then every
// line is measured and drawn at several scroll positions and widths, and the
// link searches and the link lookup run from several cursor cells.  Besides
// the sanitizers, the target checks what the rest of the viewer relies on:
// lines and links point inside the text, and every search leaves the cursor
// and the scroll position inside their bounds.
#include "helpfile/topic_export.h"
#include "pages/text_document.h"
#include "view/help_view.h"
#include "view/link_search.h"
#include "view/row_render.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Display columns at which rows are drawn: the left edge, one past it, a
// TAB's width, the view's width, the horizontal scroll limit and beyond.
constexpr std::array<int, 6> FIRST_COLUMNS = {0, 1, 3, 78, MAX_COLUMN - 1, MAX_COLUMN};
// Row widths: empty, one cell, the view in an 80-column console, and wider
// than the widest row the screen layer writes (the builders clamp).
constexpr std::array<int, 5> WIDTHS = {0, 1, 78, CELL_ROW_MAX, CELL_ROW_MAX + 7};
// Lines searched and drawn per input, so that a page of many short lines
// costs the fuzzer time in proportion to its bytes, not to lines squared.
constexpr int LINES_EXAMINED = 16;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

void checkInside(const TextDocument& d, const char* p, std::int64_t length, const char* what) {
    const char* begin = d.text.get();
    if (p == nullptr) {
        if (length != 0) fault(what);
        return;
    }
    if (p < begin || length < 0 || p + length > begin + d.textLength) fault(what);
}

void checkDocument(const TextDocument& d) {
    if (d.lineCount < 1 || std::size_t(d.lineCount) != d.lines.size()) fault("line table size");
    if (d.text[std::size_t(d.textLength)] != 0) fault("terminating 0");
    const char* previousEnd = d.text.get();
    for (const TextLine& line : d.lines) {
        checkInside(d, line.start, line.byteCount, "line outside the text");
        if (line.start < previousEnd) fault("lines out of order or overlapping");
        previousEnd = line.start + line.byteCount;
        if (std::size_t(line.linkCount) > line.links.size()) fault("link count beyond table");
        for (int i = 0; i < line.linkCount; ++i) {
            const LinkSpan& span = line.links[std::size_t(i)];
            // A span never crosses its line, so its names lie inside it.
            const std::string_view bytes = line.bytes();
            auto insideLine = [&](const char* p, std::int64_t n) {
                return p == nullptr || (p >= bytes.data() && p + n <= bytes.data() + bytes.size());
            };
            if (!insideLine(span.targetName, span.targetLength) || !insideLine(span.anchorName, span.anchorLength))
                fault("span name outside its line");
            if (span.column < 0 || span.displayWidth < 0) fault("negative span column");
        }
    }
}

void checkPosition(const HelpView& v) {
    if (v.cursorLine < 0 || v.cursorLine > v.document.lineCount) fault("cursor line out of bounds");
    if (v.cursorColumn < 0 || v.cursorColumn > MAX_COLUMN) fault("cursor column out of bounds");
    if (v.topLine < 0 || v.leftColumn < 0) fault("negative scroll position");
}

void drawLines(HelpView& view) {
    const int lines = std::min(view.document.lineCount, LINES_EXAMINED);
    for (int l = -1; l <= lines; ++l) {
        const int width = lineDisplayWidth(&view, l);
        if (l >= 0 && l < view.document.lineCount) {
            const std::string_view bytes = view.document.lines[std::size_t(l)].bytes();
            if (width != markupDisplayWidth(bytes)) fault("line width differs from the markup width");
            for (int first : FIRST_COLUMNS) {
                for (int w : WIDTHS) {
                    const ScreenCell* cells = renderMarkupRow(bytes, first, w);
                    const int stored = std::clamp(w, 0, CELL_ROW_MAX);
                    if (cells[stored].character != 0 || cells[stored].attribute != 0) fault("row terminator");
                    const char* plain = renderPlainRow(bytes, first, w);
                    if (plain[stored] != 0) fault("plain row terminator");
                }
            }
        } else if (width != 0) {
            fault("a line outside the document has a width");
        }
    }
    drawHelpView(&view);
}

void searchLinks(HelpView& view) {
    const int lines = std::min(view.document.lineCount, LINES_EXAMINED);
    for (int l = 0; l < lines; ++l) {
        const TextLine& line = view.document.lines[std::size_t(l)];
        for (int i = 0; i < line.linkCount; ++i) {
            const LinkSpan span = line.links[std::size_t(i)];
            linkTargetAt(&view, span.column, l);
            if (span.isAnchor()) {
                view.cursorLine = 0;
                view.cursorColumn = 0;
                findLinkForward(&view, 0, span.anchor());
                checkPosition(view);
            }
        }
        linkTargetAt(&view, -1, l);
        linkTargetAt(&view, MAX_COLUMN, l);
    }
    // From the top, from the middle and from the row below the last line, by
    // any link and by first letter, in both directions.
    const std::array<int, 3> starts = {0, view.document.lineCount / 2, view.document.lineCount};
    for (int start : starts) {
        for (int letter : {0, int('a'), int('#'), 0xE9}) {
            view.cursorLine = start;
            view.cursorColumn = 0;
            findLinkForward(&view, letter, std::nullopt);
            checkPosition(view);
            view.cursorColumn = MAX_COLUMN;
            findLinkBackward(&view, letter);
            checkPosition(view);
        }
    }
    findLinkForward(&view, 0, std::string_view{});
    scrollViewTo(&view, MAX_COLUMN * 2, view.document.lineCount * 2);
    checkPosition(view);
    moveCursorTo(&view, -5, -5);
    checkPosition(view);
}

// The split in two steps, stopped after a number of lines the input picks,
// finds the table the one pass found.
void checkTwoStepSplit(const TextDocument& whole, const std::uint8_t* data, std::size_t size) {
    TextDocument d;
    if (!allocateDocument(&d, std::int32_t(size))) return;
    if (size > 0) std::memcpy(d.text.get(), data, size);
    const std::size_t firstLines = size > 0 ? data[0] % 64 : 0;
    if (!splitFirstLines(&d, firstLines)) return;
    if (linesPending(d) && std::size_t(d.lineCount) != firstLines + 1) fault("first lines counted wrong");
    for (std::size_t line = 0; line < std::min(firstLines, whole.lines.size()); ++line)
        if (d.lines.bytesOf(line) != whole.lines.bytesOf(line)) fault("first lines differ from the one pass");
    if (!finishSplitLines(&d)) return;
    const LineTable& a = d.lines;
    const LineTable& b = whole.lines;
    const bool sameLinked = std::equal(a.linked.begin(), a.linked.end(), b.linked.begin(), b.linked.end(),
                                       [](const LineTable::LinkedLine& x, const LineTable::LinkedLine& y) {
                                           return x.line == y.line && x.first == y.first && x.reserved == y.reserved;
                                       });
    if (d.lineCount != whole.lineCount || a.starts != b.starts || a.reservedLinks != b.reservedLinks || !sameLinked)
        fault("two-step split differs from the one pass");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > std::size_t(INT32_MAX)) return 0;
    static HelpView view;
    view.x = 1;
    view.y = 1;
    view.width = 78;
    view.height = 48;
    view.renderMode = RENDER_MARKUP;
    view.cursorLine = view.cursorColumn = view.topLine = view.leftColumn = 0;
    resetHelpViewState();

    TextDocument& document = view.document;
    if (!allocateDocument(&document, std::int32_t(size))) return 0;
    if (size > 0) std::memcpy(document.text.get(), data, size);
    if (!splitLines(&document) || !buildLinkTables(&document)) return 0;
    checkDocument(document);
    checkTwoStepSplit(document, data, size);

    drawLines(view);
    searchLinks(view);
    markupToText(document.text.get(), document.textLength);
    return 0;
}
