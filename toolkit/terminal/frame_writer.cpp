#include "toolkit/terminal/frame_writer.h"

#include "toolkit/terminal/glyph_table.h"
#include "toolkit/terminal/scroll_detect.h"

#include <algorithm>
#include <array>
#include <vector>
#include <utility>
#include <charconv>
#include <cstdlib>

namespace {

constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
constexpr std::string_view LINE_DRAWING_ON = "\x1b(0";   // VT100 line-drawing set as G0
constexpr std::string_view LINE_DRAWING_OFF = "\x1b(B";  // ASCII as G0 again
constexpr std::string_view RESET_AND_CLEAR =
    "\x1b[0m"   // plain attributes, so that the clear paints the default colour
    "\x1b[2J";  // erase the whole screen before a full redraw
// Scrolling within a region: LF on its bottom row moves it up, reverse
// index (ESC M) on its top row moves it down.  With DECSTBM these are the
// forms that every VT100 descendant carries out, the Linux console and
// screen included; "ESC [ r" gives the whole screen back as the region.
constexpr char SCROLL_UP_LINE = '\n';
constexpr std::string_view SCROLL_DOWN_LINE = "\x1bM";
constexpr std::string_view RESET_REGION = "\x1b[r";

constexpr ScreenCell UNKNOWN_CELL{' ', UNKNOWN_ATTRIBUTE};

// With background erase, a run of at least this many blanks is erased
// ("ESC [ n X", then "ESC [ n C" past it) rather than written; a run that
// reaches the right edge is erased to the end of the line ("ESC [ K").
constexpr int MIN_ERASED_RUN = 12;
constexpr int MIN_ERASED_TAIL = 4;
// A frame that changes more rows than this hides the cursor while it is
// written.
constexpr int MAX_ROWS_DRAWN_UNHIDDEN = 8;

// The output of one frame, with what the terminal's cursor and character
// set are known to be while it is written.
class FrameOutput {
public:
    FrameOutput(ShownScreen& shown, const FrameWriterOptions& options, std::string& out)
        : shown(shown), options(options), out(out) {}

    // Hides the cursor before the first change so it does not flicker over
    // the cells being written.
    void begin() {
        if (started) return;
        started = true;
        if (!hideWhileDrawing) return;
        if (shown.cursorVisible) out += HIDE_CURSOR;
        shown.cursorVisible = false;
    }

    // A frame of a few changed rows goes out in one write, which terminals
    // draw at once: hiding the cursor for it would only cost bytes.
    bool hideWhileDrawing = true;

    void clearAll() {
        begin();
        out += RESET_AND_CLEAR;
        shown.colour = -1;
    }

    // Moves the rows of `move` with the terminal's scroll region.  The
    // output has no post-processing (raw mode), so LF only moves down.
    // With `keepRegion` the region stays set until endRegion(), and the
    // cursor is known to stand on the first row that came in; with
    // `fillColour` 0 or more, the terminal is to fill the rows that come in
    // with that colour (where it erases with the background colour).
    void scroll(const ScrollMove& move, bool keepRegion = false, int fillColour = -1) {
        begin();
        if (fillColour >= 0 && fillColour != shown.colour) {
            appendColourSgr(out, CellAttribute(fillColour), options.colours);
            shown.colour = fillColour;
        }
        out += "\x1b[";
        appendNumber(move.top + 1);
        out += ';';
        appendNumber(move.bottom + 1);
        out += 'r';
        cursorRow = -1;
        if (move.lines > 0) {
            moveTo(0, move.bottom);
            out.append(std::size_t(move.lines), SCROLL_UP_LINE);
        } else {
            moveTo(0, move.top);
            for (int line = 0; line < -move.lines; ++line) out += SCROLL_DOWN_LINE;
        }
        if (keepRegion) {
            regionSet = true;
            regionTop = move.top;
            regionBottom = move.bottom;
            return;
        }
        // Setting the region homes the cursor on every terminal that follows
        // the VT100, but the next change needs a move in any case, so its
        // place is taken as unknown rather than relied upon.
        out += RESET_REGION;
        cursorRow = -1;
    }

    void moveTo(int column, int row) {
        if (moveRelative(column, row)) return;
        out += "\x1b[";
        appendNumber(row + 1);
        out += ';';
        appendNumber(column + 1);
        out += 'H';
        cursorColumn = column;
        cursorRow = row;
    }

    // Writes `cell` where the terminal's cursor is, then follows the cursor
    // as it steps right.  With automatic margins off the cursor stays on the
    // last column, so its place is unknown after writing there.
    void put(const ScreenCell& cell, int width) {
        const int colour = cell.attribute & 0xFF;
        if (colour != shown.colour) {
            appendColourSgr(out, CellAttribute(colour), options.colours);
            shown.colour = colour;
        }
        appendGlyph(cell.character);
        // Automatic margins are off, so the cursor stays on the last column;
        // where a terminal defers the wrap instead, any move clears it and
        // the writer never writes there twice without a move.
        if (cursorColumn + 1 < width) ++cursorColumn;
    }

    // Moves to (column, row) either by rewriting the few unchanged cells in
    // between or with one cursor position sequence.
    void reach(const ScreenFrame& frame, int column, int row) {
        if (cursorRow == row && cursorColumn == column) return;
        const int gap = column - cursorColumn;
        if (cursorRow == row && gap > 0 && gap <= MAX_REWRITTEN_GAP &&
            gapKeepsColour(frame, cursorColumn, column, row)) {
            const ScreenCell* cells = frame.row(row);
            for (int c = cursorColumn; c < column; ++c) put(cells[c], frame.width);
            return;
        }
        moveTo(column, row);
    }

    // Erases `count` cells from where the cursor is in `cell`'s colour; the
    // cursor stays.  `toEnd` when the cells reach the right edge.
    void erase(const ScreenCell& cell, int count, bool toEnd) {
        const int colour = cell.attribute & 0xFF;
        if (colour != shown.colour) {
            appendColourSgr(out, CellAttribute(colour), options.colours);
            shown.colour = colour;
        }
        out += "\x1b[";
        if (toEnd) {
            out += 'K';
            return;
        }
        appendNumber(count);
        out += 'X';
    }

    // Moves right along the row when that is shorter than a full move.
    void reachForward(const ScreenFrame& frame, int column, int row) {
        const int gap = column - cursorColumn;
        const bool sameRow = cursorRow == row && gap > 0;
        const bool rewrite = sameRow && gap <= MAX_REWRITTEN_GAP && gapKeepsColour(frame, cursorColumn, column, row);
        if (sameRow && !rewrite && gap < 1000) {
            out += "\x1b[";
            appendNumber(gap);
            out += 'C';
            cursorColumn = column;
            return;
        }
        reach(frame, column, row);
    }

    void endRegion() {
        if (!regionSet) return;
        out += RESET_REGION;
        regionSet = false;
        cursorRow = -1;
    }

    void end() {
        endRegion();
        if (lineDrawing) out += LINE_DRAWING_OFF;
        lineDrawing = false;
    }

    bool anythingWritten() const { return started; }

private:
    // From a known place in the same column (a scroll bar's cells put back
    // after a scroll), the cursor moves by rows when that is shorter than
    // naming the place: "ESC [ 4 6 A" against "ESC [ 2 ; 8 0 H".  A scroll
    // region stops vertical moves at its margins, so while one is set both
    // rows must lie inside it.
    bool moveRelative(int column, int row) {
        if (cursorRow < 0 || column != cursorColumn || row == cursorRow) return false;
        if (regionSet && (row < regionTop || row > regionBottom || cursorRow < regionTop || cursorRow > regionBottom))
            return false;
        const auto digits = [](int n) { return n >= 1000 ? 4 : n >= 100 ? 3 : n >= 10 ? 2 : 1; };
        const int lines = std::abs(row - cursorRow);
        const int relative = lines == 1 ? 3 : 3 + digits(lines);
        if (relative >= 4 + digits(row + 1) + digits(column + 1)) return false;
        out += "\x1b[";
        if (lines > 1) appendNumber(lines);
        out += row < cursorRow ? 'A' : 'B';
        cursorRow = row;
        return true;
    }

    bool gapKeepsColour(const ScreenFrame& frame, int from, int to, int row) const {
        const ScreenCell* cells = frame.row(row);
        for (int c = from; c < to; ++c)
            if ((cells[c].attribute & 0xFF) != shown.colour) return false;
        return true;
    }

    void appendGlyph(std::uint8_t byte) {
        if (options.utf8) {
            appendUtf8(out, cp437ToUnicode(byte));
            return;
        }
        const FallbackGlyph glyph = cp437Fallback(byte);
        if (glyph.lineDrawing != lineDrawing) out += glyph.lineDrawing ? LINE_DRAWING_ON : LINE_DRAWING_OFF;
        lineDrawing = glyph.lineDrawing;
        out += glyph.character;
    }

    void appendNumber(int value) {
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, end);
    }

    ShownScreen& shown;
    const FrameWriterOptions& options;
    std::string& out;
    bool started = false;
    bool regionSet = false;
    int regionTop = 0;  // the rows of the region while one is set
    int regionBottom = 0;
    bool lineDrawing = false;  // G0 is the line-drawing set; back to ASCII at the end
    int cursorColumn = -1;     // where the terminal's cursor is; row -1 means unknown
    int cursorRow = -1;
};

}  // namespace

void writeFrame(ShownScreen& shown, const ScreenFrame& frame, const FrameWriterOptions& options, std::string& out) {
    const int width = std::max(0, frame.width);
    // A frame with fewer cells than its size claims is drawn as far as its
    // cells go, never read beyond them.
    int height = width == 0 ? 0 : std::max(0, std::min(frame.height, int(frame.cells.size() / std::size_t(width))));
    // A row order is followed only when it names each of those rows once.
    if (!frame.rowOrder.empty()) {
        bool valid = frame.rowOrder.size() >= std::size_t(height);
        std::vector<bool> seen(valid ? std::size_t(height) : 0, false);
        for (int r = 0; valid && r < height; ++r) {
            const int stored = frame.rowOrder[std::size_t(r)];
            valid = stored >= 0 && stored < height && !seen[std::size_t(stored)];
            if (valid) seen[std::size_t(stored)] = true;
        }
        if (!valid) height = 0;
    }
    ScreenFrame safe = frame;
    safe.width = width;
    safe.height = height;

    FrameOutput output(shown, options, out);
    const bool whole = !shown.known || shown.width != width || shown.height != height;
    const bool damageKnown = !whole && height == frame.height && frame.damage.size() == std::size_t(height);
    ScrollMove told;
    if (damageKnown) {
        const ScreenMove& m = frame.move;
        if (m.lines != 0 && m.top >= 0 && m.bottom < height && m.left >= 0 && m.right < width && m.left <= m.right &&
            std::abs(m.lines) < m.bottom - m.top + 1)
            told = {m.top, m.bottom, m.lines};
    }
    if (whole) {
        output.clearAll();
        shown.width = width;
        shown.height = height;
        shown.cells.assign(std::size_t(width) * std::size_t(height), UNKNOWN_CELL);
        shown.rowOrder.clear();
        shown.known = true;
    } else if (damageKnown) {
        int damagedRows = 0;
        for (const RowDamage& d : frame.damage) damagedRows += d.empty() ? 0 : 1;
        output.hideWhileDrawing = damagedRows > MAX_ROWS_DRAWN_UNHIDDEN;
        if (told.lines != 0) {
            // The rows that come in are filled with the colour of the block's
            // right column in the first of them, the fill of a text window.
            const int firstIn = told.lines > 0 ? told.bottom - told.lines + 1 : told.top;
            const int fill = options.backgroundErase ? safe.row(firstIn)[frame.move.right].attribute & 0xFF : -1;
            output.scroll(told, true, fill);
            applyScrollMove(shown, told);
            if (fill >= 0) {
                const ScreenCell blank{' ', std::uint16_t(fill)};
                for (int r = firstIn; r < firstIn + std::abs(told.lines); ++r) std::fill_n(shown.row(r), width, blank);
            }
        }
    } else if (const ScrollMove move = findScrollMove(shown, safe, options.utf8); move.lines != 0) {
        output.scroll(move);
        applyScrollMove(shown, move);
    }

    // Writes the cells of columns `from` to `to` of a row that differ from
    // what the terminal shows.
    const auto writeCells = [&](int row, int from, int to) {
        const ScreenCell* wanted = safe.row(row);
        ScreenCell* shownRow = shown.row(row);
        for (int column = from; column <= to; ++column) {
            const ScreenCell& cell = wanted[column];
            ScreenCell& old = shownRow[column];
            if (showsCell(old, cell)) continue;
            output.begin();
            if (options.backgroundErase && cell.character == ' ') {
                int run = 1;
                while (column + run < width && wanted[column + run].character == ' ' &&
                       (wanted[column + run].attribute & 0xFF) == (cell.attribute & 0xFF))
                    ++run;
                const bool toEnd = column + run == width;
                if (run >= (toEnd ? MIN_ERASED_TAIL : MIN_ERASED_RUN)) {
                    output.reach(safe, column, row);
                    output.erase(cell, run, toEnd);
                    const ScreenCell blank{' ', std::uint16_t(cell.attribute & 0xFF)};
                    std::fill_n(shownRow + column, run, blank);
                    column += run - 1;
                    continue;
                }
            }
            if (options.backgroundErase)
                output.reachForward(safe, column, row);
            else
                output.reach(safe, column, row);
            output.put(cell, width);
            old = ScreenCell{cell.character, std::uint16_t(cell.attribute & 0xFF)};
        }
    };
    // The rows that came in first, where the scroll left the cursor; then
    // the others from the top.
    const int firstIn = told.lines > 0 ? told.bottom - told.lines + 1 : told.top;
    const int countIn = std::abs(told.lines);
    for (int step = 0; step < height; ++step) {
        int row = step;
        if (countIn > 0) row = step < countIn ? firstIn + step : step - countIn < firstIn ? step - countIn : step;
        if (!damageKnown) {
            writeCells(row, 0, width - 1);
            continue;
        }
        // Beside a block the terminal scrolled, the cells moved that the
        // screen kept in place: those columns are compared too.
        const RowDamage& damage = frame.damage[std::size_t(row)];
        const int first = std::max(damage.first, 0);
        const int last = std::min(damage.last, width - 1);
        const bool moved = told.lines != 0 && row >= told.top && row <= told.bottom;
        if (!moved) {
            if (first <= last) writeCells(row, first, last);
            continue;
        }
        const int left = frame.move.left;
        const int right = frame.move.right;
        // The columns left of the block, the damage and the columns right
        // of it, in order and without overlap.
        std::array<std::pair<int, int>, 3> spans{{{0, left - 1}, {first, last}, {right + 1, width - 1}}};
        std::sort(spans.begin(), spans.end());
        int next = 0;
        for (auto [from, to] : spans) {
            from = std::max(from, next);
            if (from > to) continue;
            writeCells(row, from, to);
            next = to + 1;
        }
    }
    output.end();

    const bool visible = frame.cursorVisible && width > 0 && height > 0;
    const int cursorColumn = std::clamp(frame.cursorColumn, 0, std::max(0, width - 1));
    const int cursorRow = std::clamp(frame.cursorRow, 0, std::max(0, height - 1));
    if (visible) {
        if (output.anythingWritten() || !shown.cursorVisible || cursorColumn != shown.cursorColumn ||
            cursorRow != shown.cursorRow)
            output.moveTo(cursorColumn, cursorRow);
        if (!shown.cursorVisible) out += SHOW_CURSOR;
        shown.cursorColumn = cursorColumn;
        shown.cursorRow = cursorRow;
        shown.cursorVisible = true;
    } else if (shown.cursorVisible) {
        out += HIDE_CURSOR;
        shown.cursorVisible = false;
    }
}
