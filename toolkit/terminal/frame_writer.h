// Turns the frame the screen layer hands over into the escape bytes that
// make the terminal show it, given what the terminal shows already.  Pure:
// no terminal is touched, so the output can be examined byte by byte.
#pragma once

#include "toolkit/console_device.h"
#include "toolkit/terminal/colour_map.h"

#include <cstdint>
#include <string>
#include <vector>

struct FrameWriterOptions {
    bool utf8 = true;  // glyphs as UTF-8; else ASCII and VT100 line drawing
    ColourProfile colours = ColourProfile::ANSI_16;
    // The terminal erases with the current background colour (terminfo's
    // bce): a long run of blanks is then erased rather than written.
    bool backgroundErase = false;
    // The writer may set a tab stop in the second column (a whole redraw
    // does) and reach that column with TAB: the first column of text
    // beside a window's border, from the row's start, in one byte rather
    // than "ESC [ C".  Whoever gives the terminal back clears that stop.
    bool ownTabStop = false;
    // Each frame is wrapped in synchronized output ("CSI ? 2026 h" before,
    // "l" after), which the terminal shows only once it is whole.
    bool synchronized = false;
    // The forms the terminal is known to have.  With backgroundErase, a run
    // of blanks mid-row is erased with ECH ("CSI n X") and one that reaches
    // the right edge with EL ("CSI K"), each only where the terminal has it.
    bool eraseCharacters = true;
    bool eraseLine = true;
    // REP: a run of one glyph in one colour is written once and repeated
    // ("CSI n-1 b" right after it) where that is shorter, such as a border
    // of three-byte box glyphs.
    bool repeat = false;
};

// A cell's attribute holds its colour (a CellAttribute) in these bits; the
// bits above them are no colour and are never drawn.
constexpr std::uint16_t COLOUR_BITS = 0xFF;
// The bit above the colour that marks a shown cell whose content is not
// known, such as a row the terminal's own scrolling brought in: no frame
// cell matches it, so the next frame writes that cell whatever it holds.
constexpr std::uint16_t UNKNOWN_ATTRIBUTE = 0x100;
static_assert((UNKNOWN_ATTRIBUTE & COLOUR_BITS) == 0);

// The colour a cell is drawn in.
constexpr int colourOf(const ScreenCell& cell) { return cell.attribute & COLOUR_BITS; }
// What the terminal shows once `cell` is written: its character in its colour.
constexpr ScreenCell shownForm(const ScreenCell& cell) { return {cell.character, std::uint16_t(colourOf(cell))}; }

// What the terminal shows, as far as the writer knows: the last frame sent
// and the colour the terminal draws with.  Until the first frame, and after
// forget(), nothing is known and the next frame is drawn whole.  A shown
// cell holds the colour drawn (shownForm), or UNKNOWN_ATTRIBUTE.
struct ShownScreen {
    bool known = false;
    int width = 0;
    int height = 0;
    std::vector<ScreenCell> cells;
    // The row of `cells` each screen row is, once a scroll reordered them
    // (the terminal's scroll is followed without copying the grid); empty
    // while they are in order.
    std::vector<int> rowOrder;
    // Where the terminal's cursor stands after the last frame; row -1 while
    // that is not known.  The next frame starts its moves from there.
    int cursorColumn = -1;
    int cursorRow = -1;
    bool cursorVisible = true;  // assumed shown until a frame hides it
    int colour = -1;            // attribute last selected; -1 when unknown
    // The terminal's scroll region, rows regionTop to regionBottom: it stays
    // set between frames, so that the same band scrolling again costs only
    // its line feeds.  -1 while not known; a whole redraw resets it.
    int regionTop = -1;
    int regionBottom = -1;
    // The writer's tab stop in the second column is known to be set (and
    // no other stop lies before it).
    bool tabStopSet = false;

    ScreenCell* row(int row) {
        const int stored = rowOrder.empty() ? row : rowOrder[std::size_t(row)];
        return cells.data() + std::size_t(stored) * std::size_t(width);
    }
    const ScreenCell* row(int row) const { return const_cast<ShownScreen*>(this)->row(row); }

    void forget() {
        known = false;
        cursorVisible = true;
        colour = -1;
        cursorColumn = cursorRow = -1;
        regionTop = regionBottom = -1;
        tabStopSet = false;
    }
};

// A run of at most this many unchanged cells between two changes on a row
// is written again rather than jumped over: a cursor move costs six to nine
// bytes, a cell one to three.  The scroll detector prices a frame with the
// same rule, so its estimate stays the cost the writer really pays.
constexpr int MAX_REWRITTEN_GAP = 4;

// Whether a terminal cell showing `shown` needs no writing to show `wanted`.
inline bool showsCell(const ScreenCell& shown, const ScreenCell& wanted) {
    return shown.character == wanted.character && shown.attribute == colourOf(wanted);
}

// Appends to `out` the bytes that turn `shown` into `frame` and makes
// `shown` describe the result.  Only changed cells are written; where a
// band of rows moved up or down, the terminal's scroll region moves it
// first when that saves bytes.  A frame of another size than the one
// shown, or an unknown screen, is drawn whole.  A frame that carries its
// damage (and `shown` is the frame before it) costs what changed: only the
// damaged columns are compared, and its move, if any, is the scroll.
void writeFrame(ShownScreen& shown, const ScreenFrame& frame, const FrameWriterOptions& options, std::string& out);
