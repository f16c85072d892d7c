#include "toolkit/terminal/frame_writer.h"

#include "toolkit/terminal/column_sweep.h"
#include "toolkit/terminal/glyph_table.h"
#include "toolkit/terminal/scroll_detect.h"

#include <algorithm>
#include <array>
#include <vector>
#include <utility>
#include <charconv>
#include <cstdlib>

namespace {

// Synchronized output (private mode 2026): the terminal holds what comes
// between the two and shows it at once.
constexpr std::string_view BEGIN_SYNCHRONIZED = "\x1b[?2026h";
constexpr std::string_view END_SYNCHRONIZED = "\x1b[?2026l";
constexpr std::string_view HIDE_CURSOR = "\x1b[?25l";
constexpr std::string_view SHOW_CURSOR = "\x1b[?25h";
constexpr std::string_view LINE_DRAWING_ON = "\x1b(0";   // VT100 line-drawing set as G0
constexpr std::string_view LINE_DRAWING_OFF = "\x1b(B";  // ASCII as G0 again
constexpr std::string_view PLAIN_ATTRIBUTES =
    "\x1b[0m";                                        // plain attributes, so that the clear paints the default colour
constexpr std::string_view CLEAR_SCREEN = "\x1b[2J";  // erase the whole screen before a full redraw
// Scrolling within a region: LF on its bottom row moves it up, reverse
// index (ESC M) on its top row moves it down.  With DECSTBM these are the
// forms that every VT100 descendant carries out, the Linux console and
// screen included; "ESC [ r" gives the whole screen back as the region.
constexpr char SCROLL_UP_LINE = '\n';
constexpr std::string_view SCROLL_DOWN_LINE = "\x1bM";
constexpr std::string_view RESET_REGION = "\x1b[r";
// A tab stop in the second column, set from the top row's second cell
// (HTS), so that TAB from the first column lands there: the default stops
// lie every eight columns.
constexpr std::string_view SET_SECOND_COLUMN_TAB_STOP = "\x1b[1;2H\x1bH";
constexpr char TAB_FORWARD = '\t';

constexpr ScreenCell UNKNOWN_CELL{' ', UNKNOWN_ATTRIBUTE};

// With background erase, a run of at least this many blanks is erased
// ("ESC [ n X", then "ESC [ n C" past it) rather than written; a run that
// reaches the right edge is erased to the end of the line ("ESC [ K").
constexpr int MIN_ERASED_RUN = 12;
constexpr int MIN_ERASED_TAIL = 4;
// What the sweeps down the first and the last column (column_sweep.h) are
// priced at, in bytes: a cell of the last column costs a move along its
// row ("ESC [ n C", four or five bytes) or one LF from the cell above; a
// sweep starts with a move that names its place and often a colour change.
constexpr int LAST_COLUMN_SWEEP_SAVING = 3;
constexpr int SWEEP_ENTRY = 8;
constexpr int COLOUR_CHANGE = 5;
// A frame that changes more rows than this hides the cursor while it is
// written.
constexpr int MAX_ROWS_DRAWN_UNHIDDEN = 8;

int digits(int n) { return n >= 1000 ? 4 : n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// "ESC [ n A" and its kin: the count is left out when it is one.
int relativeCost(int count) { return count == 1 ? 3 : 3 + digits(count); }

// How the cursor gets along a row from one column to another.
enum class Horizontal : std::uint8_t {
    NONE,
    FORWARD,
    REWRITE,
    BACKSPACE,
    BACKWARD,
    RETURN,
    RETURN_FORWARD,
    RETURN_REWRITE,
    TAB,
    RETURN_TAB,
    RETURN_TAB_REWRITE
};
// And from one row to another in its column.
enum class Vertical : std::uint8_t { NONE, LINE_FEEDS, DOWN, REVERSE_INDEX, UP };

// At most this many backspaces stand for "ESC [ n D".
constexpr int MAX_BACKSPACES = 3;
// At most this many line feeds stand for "ESC [ n B".
constexpr int MAX_LINE_FEEDS = 3;

// The output of one frame, with what the terminal's cursor, scroll region
// and character set are known to be while it is written.
class FrameOutput {
public:
    FrameOutput(ShownScreen& shown, const FrameWriterOptions& options, std::string& out, int width)
        : shown(shown),
          options(options),
          out(out),
          width(width),
          regionTop(shown.regionTop),
          regionBottom(shown.regionBottom),
          cursorColumn(shown.cursorRow >= 0 ? shown.cursorColumn : -1),
          cursorRow(shown.cursorRow) {}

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

    // Blanks the screen for a whole redraw, in `fillColour` where that is 0
    // or more (a terminal that erases with the background colour), else in
    // the terminal's default colour.  A region left from an earlier
    // screen, or one not known, is given back to the whole screen first:
    // the moves of the redraw count on its margins.
    void clearAll(int height, int fillColour) {
        begin();
        if (fillColour >= 0) {
            // Plain attributes and the fill in one sequence: "CSI 0 ; ... m".
            std::string fill;
            appendColourSgr(fill, CellAttribute(fillColour), options.colours);
            out += PLAIN_ATTRIBUTES.substr(0, 3);
            out += ';';
            out.append(fill, 2);
            shown.colour = fillColour;
        } else {
            out += PLAIN_ATTRIBUTES;
            shown.colour = -1;
        }
        if (regionTop != 0 || regionBottom != height - 1) {
            out += RESET_REGION;
            regionTop = 0;
            regionBottom = height - 1;
            cursorRow = -1;
        }
        out += CLEAR_SCREEN;
        if (options.ownTabStop && width > 1) {
            out += SET_SECOND_COLUMN_TAB_STOP;
            cursorColumn = 1;
            cursorRow = 0;
            shown.tabStopSet = true;
        }
    }

    // Moves the rows of `move` with the terminal's scroll region, which
    // stays set for the next frame: a band that scrolls again is not set
    // twice.  The output has no post-processing (raw mode), so LF only
    // moves down and keeps the column; the cursor is left on the region's
    // edge where the rows came in.  With `fillColour` 0 or more, the
    // terminal is to fill those rows with that colour (where it erases with
    // the background colour).
    void scroll(const ScrollMove& move, int fillColour = -1) {
        begin();
        if (fillColour >= 0) selectColour(fillColour);
        if (regionTop != move.top || regionBottom != move.bottom) {
            out += "\x1b[";
            appendNumber(move.top + 1);
            out += ';';
            appendNumber(move.bottom + 1);
            out += 'r';
            regionTop = move.top;
            regionBottom = move.bottom;
            // Setting the region homes the cursor on every terminal that
            // follows the VT100, but the next change needs a move in any
            // case, so its place is taken as unknown rather than relied upon.
            cursorRow = -1;
        }
        // The scroll keeps the cursor's column; where a write left it owing
        // a wrap, a move to the row's start clears that first.
        const int edge = move.lines > 0 ? move.bottom : move.top;
        moveTo(cursorRow >= 0 && !atEdge ? cursorColumn : 0, edge);
        if (move.lines > 0)
            out.append(std::size_t(move.lines), SCROLL_UP_LINE);
        else
            for (int line = 0; line < -move.lines; ++line) out += SCROLL_DOWN_LINE;
        atEdge = false;
    }

    // Moves the cursor to (column, row) by the shortest of: naming the
    // place, and a move by rows (LF, reverse index, "ESC [ n A/B") joined
    // with one along the row (CR, backspaces, "ESC [ n C/D", or writing
    // again the few cells of `frame` in between when they keep the colour).
    // Moves by rows never cross a margin of the scroll region, where they
    // would stop or scroll.
    void moveTo(int column, int row, const ScreenFrame* frame = nullptr) {
        if (cursorRow == row && cursorColumn == column) return;
        int best = absoluteCost(column, row);
        Vertical vertical = Vertical::NONE;
        Horizontal horizontal = Horizontal::NONE;
        bool absolute = true;
        if (cursorRow >= 0) {
            Vertical v = Vertical::NONE;
            const int verticalCost = verticalMove(row, v);
            if (verticalCost >= 0 && verticalCost < best) {
                Horizontal h = Horizontal::NONE;
                const int cost = verticalCost + horizontalMove(column, row, frame, h);
                if (cost < best) {
                    best = cost;
                    vertical = v;
                    horizontal = h;
                    absolute = false;
                }
            }
        }
        if (absolute) {
            out += "\x1b[";
            if (row > 0 || column > 0) appendNumber(row + 1);
            if (column > 0) {
                out += ';';
                appendNumber(column + 1);
            }
            out += 'H';
        } else {
            emitVertical(vertical, row);
            emitHorizontal(horizontal, column, row, frame);
        }
        cursorColumn = column;
        cursorRow = row;
        atEdge = false;
    }

    // Writes `cell` where the terminal's cursor is, then follows the cursor
    // as it steps right.  With automatic margins off the cursor stays on the
    // last column; where a terminal defers the wrap instead, a move clears
    // it, and the writer neither writes there twice nor steps back from
    // there without one.
    void put(const ScreenCell& cell) { putRun(cell, 1); }

    // Writes `count` copies of `cell` from where the cursor is: the glyph,
    // then REP for the others where `count` is more than one (the caller
    // checks that the terminal has it and that it is shorter).  REP comes
    // right after the glyph, with nothing between that could make another
    // character the one repeated.
    void putRun(const ScreenCell& cell, int count) {
        selectColour(colourOf(cell));
        appendGlyph(cell.character);
        if (count > 1) appendRelative(count - 1, 'b');
        if (cursorColumn + count < width) {
            cursorColumn += count;
        } else {
            cursorColumn = width - 1;
            atEdge = true;
        }
    }

    // How many of the `available` alike copies of `cell` from the cursor on
    // putRun writes with REP: all of them where the glyph and "ESC [ n b"
    // are shorter than the glyph n + 1 times, else 1.  Only a glyph sent as
    // one byte is repeated: tmux repeats no character of more than one byte
    // (it drops the REP, and the cells after it land short), and the type
    // tmux runs under is often set to xterm's, whose entry lists rep.  The
    // box glyphs are repeated where they are line-drawing letters.
    int repeatedCopies(const ScreenCell& cell, int available) const {
        if (!options.repeat || available < 2) return 1;
        if (options.utf8 && cp437ToUnicode(cell.character) >= 0x80) return 1;
        return relativeCost(available - 1) < available - 1 ? available : 1;
    }

    bool cursorAt(int column, int row) const { return cursorRow == row && cursorColumn == column && !atEdge; }

    // Erases `count` cells from where the cursor is in `cell`'s colour; the
    // cursor stays.  `toEnd` when the cells reach the right edge.
    void erase(const ScreenCell& cell, int count, bool toEnd) {
        selectColour(colourOf(cell));
        out += "\x1b[";
        if (toEnd) {
            out += 'K';
            return;
        }
        appendNumber(count);
        out += 'X';
    }

    // Ends the frame and hands what the terminal is known to be in over to
    // `shown`, for the next frame to start from.
    void end() {
        if (lineDrawing) out += LINE_DRAWING_OFF;
        lineDrawing = false;
        shown.regionTop = regionTop;
        shown.regionBottom = regionBottom;
        // A cursor left on the last column may owe a deferred wrap, which
        // only a move clears: the next frame starts with one.
        const bool known = cursorRow >= 0 && !atEdge;
        shown.cursorColumn = known ? cursorColumn : -1;
        shown.cursorRow = known ? cursorRow : -1;
    }

    bool anythingWritten() const { return started; }

    // Makes the terminal draw with `colour`, saying only what changes.
    void selectColour(int colour) {
        if (colour == shown.colour) return;
        appendColourChange(out, shown.colour, CellAttribute(colour), options.colours);
        shown.colour = colour;
    }

private:
    int absoluteCost(int column, int row) const {
        if (row == 0 && column == 0) return 3;
        return 3 + digits(row + 1) + (column > 0 ? 1 + digits(column + 1) : 0);
    }

    // The cheapest move by rows from the cursor's to `row` in its column,
    // or -1 where none is sure to arrive: while the region is not known,
    // or across one of its margins.
    int verticalMove(int row, Vertical& how) const {
        const int lines = row - cursorRow;
        if (lines == 0) {
            how = Vertical::NONE;
            return 0;
        }
        if (regionTop < 0) return -1;
        if (lines > 0) {
            if (cursorRow <= regionBottom && row > regionBottom) return -1;
            if (lines <= MAX_LINE_FEEDS && lines < relativeCost(lines)) {
                how = Vertical::LINE_FEEDS;
                return lines;
            }
            how = Vertical::DOWN;
            return relativeCost(lines);
        }
        if (cursorRow >= regionTop && row < regionTop) return -1;
        if (lines == -1) {
            how = Vertical::REVERSE_INDEX;
            return 2;
        }
        how = Vertical::UP;
        return relativeCost(-lines);
    }

    // The cheapest move along `row` from the cursor's column to `column`.
    int horizontalMove(int column, int row, const ScreenFrame* frame, Horizontal& how) const {
        const int gap = column - cursorColumn;
        if (gap == 0) {
            how = Horizontal::NONE;
            return 0;
        }
        int best;
        if (gap > 0) {
            how = Horizontal::FORWARD;
            best = relativeCost(gap);
            if (const int rewrite = rewriteCost(frame, row, cursorColumn, column); rewrite >= 0 && rewrite < best) {
                how = Horizontal::REWRITE;
                best = rewrite;
            }
        } else {
            // From the last column, where a deferred wrap may be pending,
            // terminals disagree on where a step back lands.
            best = 1 << 20;
            if (!atEdge) {
                how = Horizontal::BACKWARD;
                best = relativeCost(-gap);
                if (-gap <= MAX_BACKSPACES && -gap < best) {
                    how = Horizontal::BACKSPACE;
                    best = -gap;
                }
            }
        }
        const int fromStart = column == 0 ? 0 : relativeCost(column);
        if (1 + fromStart < best) {
            how = column == 0 ? Horizontal::RETURN : Horizontal::RETURN_FORWARD;
            best = 1 + fromStart;
        }
        if (column > 0)
            if (const int rewrite = rewriteCost(frame, row, 0, column); rewrite >= 0 && 1 + rewrite < best) {
                how = Horizontal::RETURN_REWRITE;
                best = 1 + rewrite;
            }
        if (shown.tabStopSet && column >= 1) {
            if (column == 1 && cursorColumn == 0 && best > 1) {
                how = Horizontal::TAB;
                best = 1;
            }
            if (column == 1 && best > 2) {
                how = Horizontal::RETURN_TAB;
                best = 2;
            }
            if (const int rewrite = rewriteCost(frame, row, 1, column);
                column > 1 && rewrite >= 0 && 2 + rewrite < best) {
                how = Horizontal::RETURN_TAB_REWRITE;
                best = 2 + rewrite;
            }
        }
        return best;
    }

    // Bytes to write cells `from` to `to` - 1 of the frame's `row` again, or
    // -1 when they are too many or need another colour than the pen's.
    int rewriteCost(const ScreenFrame* frame, int row, int from, int to) const {
        if (frame == nullptr || to - from > MAX_REWRITTEN_GAP) return -1;
        const ScreenCell* cells = frame->row(row);
        int cost = 0;
        bool drawing = lineDrawing;
        for (int c = from; c < to; ++c) {
            if (colourOf(cells[c]) != shown.colour) return -1;
            if (options.utf8) {
                cost += utf8Length(cp437ToUnicode(cells[c].character));
                continue;
            }
            const bool wantsDrawing = cp437Fallback(cells[c].character).lineDrawing;
            cost += wantsDrawing != drawing ? 4 : 1;
            drawing = wantsDrawing;
        }
        return cost;
    }

    void emitVertical(Vertical how, int row) {
        const int lines = row - cursorRow;
        switch (how) {
        case Vertical::NONE: return;
        case Vertical::LINE_FEEDS: out.append(std::size_t(lines), SCROLL_UP_LINE); return;
        case Vertical::REVERSE_INDEX: out += SCROLL_DOWN_LINE; return;
        case Vertical::DOWN: appendRelative(lines, 'B'); return;
        case Vertical::UP: appendRelative(-lines, 'A'); return;
        }
    }

    void emitHorizontal(Horizontal how, int column, int row, const ScreenFrame* frame) {
        const int gap = column - cursorColumn;
        switch (how) {
        case Horizontal::NONE: return;
        case Horizontal::FORWARD: appendRelative(gap, 'C'); return;
        case Horizontal::BACKWARD: appendRelative(-gap, 'D'); return;
        case Horizontal::BACKSPACE: out.append(std::size_t(-gap), '\b'); return;
        case Horizontal::REWRITE: rewrite(*frame, row, cursorColumn, column); return;
        case Horizontal::RETURN: out += '\r'; return;
        case Horizontal::RETURN_FORWARD:
            out += '\r';
            appendRelative(column, 'C');
            return;
        case Horizontal::RETURN_REWRITE:
            out += '\r';
            rewrite(*frame, row, 0, column);
            return;
        case Horizontal::TAB: out += TAB_FORWARD; return;
        case Horizontal::RETURN_TAB:
            out += '\r';
            out += TAB_FORWARD;
            return;
        case Horizontal::RETURN_TAB_REWRITE:
            out += '\r';
            out += TAB_FORWARD;
            rewrite(*frame, row, 1, column);
            return;
        }
    }

    // Writes cells `from` to `to` - 1 of the frame's `row` again; the
    // terminal then shows them as the frame has them.
    void rewrite(const ScreenFrame& frame, int row, int from, int to) {
        const ScreenCell* cells = frame.row(row);
        ScreenCell* shownCells = shown.row(row);
        for (int c = from; c < to; ++c) {
            appendGlyph(cells[c].character);
            shownCells[c] = shownForm(cells[c]);
        }
    }

    void appendRelative(int count, char final) {
        out += "\x1b[";
        if (count != 1) appendNumber(count);
        out += final;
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
    int width;
    bool started = false;
    int regionTop;  // the terminal's scroll region; -1 while not known
    int regionBottom;
    bool lineDrawing = false;  // G0 is the line-drawing set; back to ASCII at the end
    int cursorColumn;          // where the terminal's cursor is; row -1 means unknown
    int cursorRow;
    bool atEdge = false;  // a cell was just written in the last column
};

// The frame as far as it can be drawn: a frame with fewer cells than its
// size claims is drawn as far as its cells go, never read beyond them, and
// a row order is followed only when it names each of those rows once (else
// no row is drawn).  The copy holds spans only.
ScreenFrame drawableFrame(const ScreenFrame& frame) {
    ScreenFrame drawable = frame;
    drawable.width = std::max(0, frame.width);
    const int width = drawable.width;
    int height = width == 0 ? 0 : std::max(0, std::min(frame.height, int(frame.cells.size() / std::size_t(width))));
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
    drawable.height = height;
    return drawable;
}

// The move the frame carries, when it lies within the screen and moves
// fewer rows than its band holds; else no move.
ScrollMove toldMove(const ScreenFrame& frame, int width, int height) {
    const ScreenMove& m = frame.move;
    if (m.lines != 0 && m.top >= 0 && m.bottom < height && m.left >= 0 && m.right < width && m.left <= m.right &&
        std::abs(m.lines) < m.bottom - m.top + 1)
        return {m.top, m.bottom, m.lines};
    return {};
}

// The colour most of a frame's blanks have: a screen cleared in it needs
// none of them written.
int commonBlankColour(const ScreenFrame& frame) {
    std::array<int, COLOUR_BITS + 1> blanks{};
    const std::size_t cells = std::size_t(frame.width) * std::size_t(frame.height);
    for (std::size_t i = 0; i < cells; ++i)
        if (frame.cells[i].character == ' ') ++blanks[std::size_t(colourOf(frame.cells[i]))];
    return int(std::max_element(blanks.begin(), blanks.end()) - blanks.begin());
}

// Blanks the terminal for a frame drawn whole.  Where the terminal erases
// with the background colour, it is blanked in the colour of most of the
// frame's blanks, which `shown` then holds, so that only the cells that
// differ from them are written (after a resize, the text, the frame and
// what else the new size shows); elsewhere `shown` holds cells no frame
// cell matches.
void startWholeRedraw(ShownScreen& shown, FrameOutput& output, const ScreenFrame& frame,
                      const FrameWriterOptions& options) {
    const int width = frame.width;
    const int height = frame.height;
    const int fill = options.backgroundErase && width > 0 && height > 0 ? commonBlankColour(frame) : -1;
    output.clearAll(height, fill);
    shown.width = width;
    shown.height = height;
    shown.cells.assign(std::size_t(width) * std::size_t(height),
                       fill >= 0 ? ScreenCell{' ', std::uint16_t(fill)} : UNKNOWN_CELL);
    shown.rowOrder.clear();
    shown.known = true;
}

// Carries out the move a frame with its damage names.  The rows that come
// in are filled with the colour of the block's right column in the first
// of them, the fill of a text window, where the terminal erases with it.
void scrollAsTold(ShownScreen& shown, FrameOutput& output, const ScreenFrame& frame, const ScrollMove& told,
                  bool backgroundErase) {
    const int firstIn = told.lines > 0 ? told.bottom - told.lines + 1 : told.top;
    const int fill = backgroundErase ? colourOf(frame.row(firstIn)[frame.move.right]) : -1;
    output.scroll(told, fill);
    applyScrollMove(shown, told);
    if (fill < 0) return;
    const ScreenCell blank{' ', std::uint16_t(fill)};
    for (int r = firstIn; r < firstIn + std::abs(told.lines); ++r) std::fill_n(shown.row(r), frame.width, blank);
}

// Where the frame's cursor stands, and the cell just left of it that is
// written last when it changed, so that writing it brings the cursor to its
// place - where it is in the colour of its row's last column (a window's
// frame, a scroll bar, that the frame's last cells are likely written in),
// not to cost a colour.  `lastColumn` -1 for none.
struct CursorPlace {
    bool visible = false;
    int column = 0;
    int row = 0;
    int lastColumn = -1;
};

CursorPlace cursorPlace(const ScreenFrame& frame) {
    const int width = frame.width;
    CursorPlace place;
    place.visible = frame.cursorVisible && width > 0 && frame.height > 0;
    place.column = std::clamp(frame.cursorColumn, 0, std::max(0, width - 1));
    place.row = std::clamp(frame.cursorRow, 0, std::max(0, frame.height - 1));
    if (place.visible && place.column > 0) {
        const ScreenCell* row = frame.row(place.row);
        if (colourOf(row[place.column - 1]) == colourOf(row[width - 1])) place.lastColumn = place.column - 1;
    }
    return place;
}

// Writes the cells of a frame that differ from what the terminal shows,
// row by row.
class ChangedCells {
public:
    ChangedCells(ShownScreen& shown, FrameOutput& output, const ScreenFrame& frame, const FrameWriterOptions& options,
                 const CursorPlace& cursor)
        : shown(shown), output(output), frame(frame), options(options), cursor(cursor) {}

    // The frame's damage, and the move it told (carried out already), name
    // the columns to compare; without them every column is compared.
    void useDamage(const ScrollMove& move) {
        damageKnown = true;
        told = move;
    }

    // The rows that came in first, where the scroll left the cursor; then
    // away from them through the band, so that the cells beside it are put
    // back in one sweep; then the rest.  Runs of first or last cells to
    // write may be left out of the rows and written down their column after
    // them, where that is shorter.
    void writeRows(const ScrollMove& made) {
        planSweeps();
        writeRowsInOrder(made);
        sweepColumn(0, sweptFirst);
        sweepColumn(frame.width - 1, sweptLast);
    }

    // Writes the cell left of the cursor, held back by writeCells.
    void writeHeldBack() {
        if (cursor.lastColumn < 0) return;
        const ScreenCell& cell = frame.row(cursor.row)[cursor.lastColumn];
        ScreenCell& old = shown.row(cursor.row)[cursor.lastColumn];
        if (showsCell(old, cell)) return;
        output.begin();
        output.moveTo(cursor.lastColumn, cursor.row, &frame);
        output.put(cell);
        old = shownForm(cell);
    }

private:
    void writeRowsInOrder(const ScrollMove& made) {
        const int height = frame.height;
        if (made.lines == 0) {
            for (int row = 0; row < height; ++row) writeRow(row);
            return;
        }
        const int countIn = std::abs(made.lines);
        const int firstIn = made.lines > 0 ? made.bottom - countIn + 1 : made.top;
        for (int row = firstIn; row < firstIn + countIn; ++row) writeRow(row);
        const auto downward = [&] {
            for (int row = firstIn + countIn; row < height; ++row) writeRow(row);
        };
        const auto upward = [&] {
            for (int row = firstIn - 1; row >= 0; --row) writeRow(row);
        };
        if (made.lines > 0) {
            upward();
            downward();
        } else {
            downward();
            upward();
        }
    }

    // Which rows leave their first and their last cell to the sweeps down
    // those columns.  The scroll bar's column gains on every row; the
    // border's where the rows begin in another colour than it, such as a
    // list of links, whose colour a row written whole changes twice.
    void planSweeps() {
        const std::size_t height = std::size_t(std::max(frame.height, 0));
        const int last = frame.width - 1;
        sweptFirst.assign(height, false);
        sweptLast.assign(height, false);
        if (last < 1) return;
        std::vector<int> saving(height);
        for (std::size_t row = 0; row < height; ++row)
            saving[row] = edgeCellWritten(int(row), last) ? LAST_COLUMN_SWEEP_SAVING : NOT_WRITTEN;
        sweptLast = sweptRows(saving, SWEEP_ENTRY);
        int pen = shown.colour;
        for (std::size_t row = 0; row < height; ++row)
            saving[row] = edgeCellWritten(int(row), 0) ? firstColumnSaving(int(row), pen) : NOT_WRITTEN;
        sweptFirst = sweptRows(saving, SWEEP_ENTRY + COLOUR_CHANGE);
    }

    // Whether writeRow would write the cell of `row` in `column`: the
    // columns it compares reach it (beside a scrolled block, those left and
    // right of it are compared whenever one differs), and it differs.
    bool edgeCellWritten(int row, int column) const {
        if (row == cursor.row && column == cursor.lastColumn) return false;
        if (showsCell(shown.row(row)[column], frame.row(row)[column])) return false;
        if (!damageKnown) return true;
        const RowDamage& damage = frame.damage[std::size_t(row)];
        const bool damaged = std::max(damage.first, 0) <= column && column <= std::min(damage.last, frame.width - 1);
        if (told.lines == 0 || row < told.top || row > told.bottom) return damaged;
        return damaged || column < frame.move.left || column > frame.move.right;
    }

    // What sweeping the first column saves on `row`, by an estimate: in the
    // row, its cell may cost a change from the pen's colour to its own and
    // one back to the text's; swept, the text after it is reached with TAB
    // (or "ESC [ C") from the row's start, and the sweep steps down and
    // back (LF, BS).  `pen` is the colour the row pass finds, and leaves.
    int firstColumnSaving(int row, int& pen) const {
        const ScreenCell* wanted = frame.row(row);
        const ScreenCell* shownRow = shown.row(row);
        const int end = frame.width - (sweptLast[std::size_t(row)] ? 1 : 0);
        int first = -1, last = -1;
        for (int column = 1; column < end; ++column)
            if (!showsCell(shownRow[column], wanted[column])) {
                if (first < 0) first = column;
                last = column;
            }
        const int border = colourOf(wanted[0]);
        if (first < 0) {
            pen = border;
            return 0;  // the cell alone, the same bytes either way
        }
        const int text = colourOf(wanted[first]);
        const int inRow = COLOUR_CHANGE * (int(pen != border) + int(border != text));
        const int reach = first > 1 ? 0 : shown.tabStopSet ? 1 : 3;
        const int swept = COLOUR_CHANGE * int(pen != text) + reach + 2;
        pen = colourOf(wanted[last]);
        return inRow - swept;
    }

    void sweepColumn(int column, const std::vector<bool>& swept) {
        for (int row = 0; row < frame.height; ++row) {
            if (!swept[std::size_t(row)]) continue;
            const ScreenCell& cell = frame.row(row)[column];
            ScreenCell& old = shown.row(row)[column];
            if (showsCell(old, cell)) continue;  // written with its row after all
            output.begin();
            output.moveTo(column, row, &frame);
            output.put(cell);
            old = shownForm(cell);
        }
    }

    void writeRow(int row) {
        const int width = frame.width;
        if (!damageKnown) return writeCells(row, 0, width - 1);
        const RowDamage& damage = frame.damage[std::size_t(row)];
        const int first = std::max(damage.first, 0);
        const int last = std::min(damage.last, width - 1);
        if (told.lines == 0 || row < told.top || row > told.bottom) {
            if (first <= last) writeCells(row, first, last);
            return;
        }
        writeBesideBlock(row, first, last);
    }

    // A row of a block the terminal scrolled: the cells moved that the
    // screen kept in place (a border, a scroll bar) beside the block are
    // compared too, in a pass that calls the writer only where one differs.
    // The columns left of the block, the damage and the columns right of
    // it go out in order and without overlap.
    void writeBesideBlock(int row, int first, int last) {
        const int width = frame.width;
        const int left = frame.move.left;
        const int right = frame.move.right;
        const bool leftDiffers = left > 0 && differs(row, 0, left - 1);
        const bool rightDiffers = right + 1 < width && differs(row, right + 1, width - 1);
        std::array<std::pair<int, int>, 3> spans{};
        std::size_t count = 0;
        if (leftDiffers) spans[count++] = {0, left - 1};
        if (first <= last) spans[count++] = {first, last};
        if (rightDiffers) spans[count++] = {right + 1, width - 1};
        std::sort(spans.begin(), spans.begin() + std::ptrdiff_t(count));
        int next = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const int from = std::max(spans[i].first, next);
            if (from > spans[i].second) continue;
            writeCells(row, from, spans[i].second);
            next = spans[i].second + 1;
        }
    }

    bool differs(int row, int from, int to) const {
        const ScreenCell* wanted = frame.row(row);
        const ScreenCell* shownRow = shown.row(row);
        for (int column = from; column <= to; ++column)
            if (!showsCell(shownRow[column], wanted[column])) return true;
        return false;
    }

    // Writes the cells of columns `from` to `to` of a row that differ from
    // what the terminal shows.
    void writeCells(int row, int from, int to) {
        const ScreenCell* wanted = frame.row(row);
        ScreenCell* shownRow = shown.row(row);
        for (int column = from; column <= to; ++column) {
            const ScreenCell& cell = wanted[column];
            ScreenCell& old = shownRow[column];
            if (showsCell(old, cell)) continue;
            if (column == cursor.lastColumn && row == cursor.row) continue;
            if (column == 0 && sweptFirst[std::size_t(row)]) continue;
            if (column == frame.width - 1 && sweptLast[std::size_t(row)] && !output.cursorAt(column, row)) continue;
            output.begin();
            const int alike = alikeRun(row, column, to);
            // A run of blanks is erased, where the terminal fills with the
            // colour and has the form, unless the next cell to write follows
            // it: REP then writes the blanks and brings the cursor there.
            const bool repeatedUpToAWrite = output.repeatedCopies(cell, alike) > 1 && column + alike <= to &&
                                            !showsCell(shownRow[column + alike], wanted[column + alike]);
            if (options.backgroundErase && cell.character == ' ' && !repeatedUpToAWrite) {
                if (const int run = erasedRun(wanted, column); run > 0) {
                    output.moveTo(column, row, &frame);
                    output.erase(cell, run, column + run == frame.width);
                    std::fill_n(shownRow + column, run, shownForm(cell));
                    column += run - 1;
                    continue;
                }
            }
            output.moveTo(column, row, &frame);
            const int copies = output.repeatedCopies(cell, alike);
            output.putRun(cell, copies);
            std::fill_n(shownRow + column, copies, shownForm(cell));
            column += copies - 1;
        }
    }

    // The cells from `column` to `to` that are like the one at `column` and
    // may be written with it: not past the cell held back for the cursor,
    // and not past the last of them the terminal does not show already.
    int alikeRun(int row, int column, int to) const {
        const ScreenCell* wanted = frame.row(row);
        const ScreenCell* shownRow = shown.row(row);
        const ScreenCell& cell = wanted[column];
        if (row == cursor.row && cursor.lastColumn > column) to = std::min(to, cursor.lastColumn - 1);
        int run = 1;
        int needed = 1;
        while (column + run <= to && wanted[column + run].character == cell.character &&
               colourOf(wanted[column + run]) == colourOf(cell)) {
            ++run;
            if (!showsCell(shownRow[column + run - 1], cell)) needed = run;
        }
        return needed;
    }

    // The blanks of one colour from `column` on, when they are enough to
    // erase rather than write and the terminal has the form that erases
    // them (EL for a run that reaches the right edge, else ECH); else 0.
    int erasedRun(const ScreenCell* wanted, int column) const {
        const int width = frame.width;
        const int colour = colourOf(wanted[column]);
        int run = 1;
        while (column + run < width && wanted[column + run].character == ' ' && colourOf(wanted[column + run]) == colour)
            ++run;
        if (column + run == width) return options.eraseLine && run >= MIN_ERASED_TAIL ? run : 0;
        return options.eraseCharacters && run >= MIN_ERASED_RUN ? run : 0;
    }

    ShownScreen& shown;
    FrameOutput& output;
    const ScreenFrame& frame;
    const FrameWriterOptions& options;
    const CursorPlace& cursor;
    bool damageKnown = false;
    ScrollMove told;
    // The rows whose first, and whose last, cell the sweep down that column
    // writes.
    std::vector<bool> sweptFirst;
    std::vector<bool> sweptLast;
};

// Ends the frame with the cursor where the frame has it, shown or hidden.
void placeCursor(ShownScreen& shown, FrameOutput& output, ChangedCells& cells, const CursorPlace& cursor,
                 std::string& out) {
    if (cursor.visible) {
        cells.writeHeldBack();
        output.moveTo(cursor.column, cursor.row);
        output.end();
        if (!shown.cursorVisible) out += SHOW_CURSOR;
        shown.cursorVisible = true;
        return;
    }
    output.end();
    if (shown.cursorVisible) {
        out += HIDE_CURSOR;
        shown.cursorVisible = false;
    }
}

// The frame itself, without the wrapping.
void writeFrameBody(ShownScreen& shown, const ScreenFrame& given, const FrameWriterOptions& options, std::string& out) {
    const ScreenFrame frame = drawableFrame(given);
    const int width = frame.width;
    const int height = frame.height;
    const bool whole = !shown.known || shown.width != width || shown.height != height;
    if (whole && (shown.width != width || shown.height != height)) {
        // The terminal may have moved its cursor and margins to fit a new
        // size.
        shown.cursorRow = shown.cursorColumn = -1;
        shown.regionTop = shown.regionBottom = -1;
    }
    FrameOutput output(shown, options, out, width);
    const CursorPlace cursor = cursorPlace(frame);
    ChangedCells cells(shown, output, frame, options, cursor);
    ScrollMove made;  // the move the terminal carried out, if any
    if (whole) {
        startWholeRedraw(shown, output, frame, options);
    } else if (height == given.height && given.damage.size() == std::size_t(height)) {
        const ScrollMove told = toldMove(frame, width, height);
        cells.useDamage(told);
        const auto damaged = std::count_if(given.damage.begin(), given.damage.end(),
                                           [](const RowDamage& d) { return !d.empty(); });
        output.hideWhileDrawing = damaged > MAX_ROWS_DRAWN_UNHIDDEN;
        if (told.lines != 0) scrollAsTold(shown, output, frame, told, options.backgroundErase);
        made = told;
    } else if (const ScrollMove move = findScrollMove(shown, frame, options.utf8); move.lines != 0) {
        output.scroll(move);
        applyScrollMove(shown, move);
        made = move;
    }
    cells.writeRows(made);
    placeCursor(shown, output, cells, cursor, out);
}

}  // namespace

void writeFrame(ShownScreen& shown, const ScreenFrame& given, const FrameWriterOptions& options, std::string& out) {
    // A frame that writes nothing is not wrapped: the begin is taken back.
    const std::size_t start = out.size();
    if (options.synchronized) out += BEGIN_SYNCHRONIZED;
    writeFrameBody(shown, given, options, out);
    if (!options.synchronized) return;
    if (out.size() == start + BEGIN_SYNCHRONIZED.size())
        out.resize(start);
    else
        out += END_SYNCHRONIZED;
}
