// A console that the screen layer can drive.  The screen layer keeps the
// off-screen grid and the cursor; a device shows a frame, delivers input and
// keeps time.  Two implementations: the terminal one (toolkit/terminal) and
// the in-memory one (memory_console.h) that the tests script.
#pragma once

#include "toolkit/screen.h"

#include <cstddef>
#include <span>
#include <string>

struct MouseReading {
    int column = 0;
    int row = 0;
    int wheel = 0;    // running count: +1 per notch turned away from the user
    int buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

// The columns of one row that may differ from the frame presented last;
// none when first > last.
struct RowDamage {
    int first = 0;
    int last = -1;

    bool empty() const { return first > last; }
    void add(int from, int to) {
        if (from > to) return;
        if (empty()) {
            first = from;
            last = to;
        } else {
            first = from < first ? from : first;
            last = to > last ? to : last;
        }
    }
};

// Cells of the rows `top` to `bottom`, columns `left` to `right` (all
// inclusive) that moved up by `lines` since the last frame (down when
// negative): a cell there that no RowDamage covers shows what the last
// frame showed `lines` rows further down.  `lines` 0 means no move.
struct ScreenMove {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    int lines = 0;
};

struct ScreenFrame {
    int width = 0;
    int height = 0;
    std::span<const ScreenCell> cells;  // width * height, row by row
    // The row of `cells` that each screen row shows, when they are not in
    // order: a screen layer that scrolls by reordering its rows hands the
    // order over rather than copying the grid.  Empty: row r is row r.
    std::span<const int> rowOrder;
    int cursorColumn = 0;
    int cursorRow = 0;
    bool cursorVisible = true;
    // What changed since the frame presented last, when the screen layer
    // knows it: one entry per row, and the move of a block of rows.  Empty
    // when unknown; then every cell counts as possibly changed.
    std::span<const RowDamage> damage;
    ScreenMove move;

    // The cells of screen row `row` (width of them); `row` below height.
    const ScreenCell* row(int row) const {
        const int stored = rowOrder.empty() ? row : rowOrder[std::size_t(row)];
        return cells.data() + std::size_t(stored) * std::size_t(width);
    }
};

class ConsoleDevice {
public:
    virtual ~ConsoleDevice() = default;

    virtual void start() = 0;  // take the console (screenInit)
    virtual void stop() = 0;   // give it back as the user had it (screenRestore)

    virtual int columns() = 0;
    virtual int rows() = 0;

    virtual std::string readKey() = 0;           // "" when no key waits; never blocks
    virtual bool keyWaiting() { return false; }  // a key is there for readKey; never blocks
    virtual MouseReading readMouse() = 0;        // next queued reading, else the last one
    // Shows the frame.  A frame's damage is relative to the frame presented
    // before it: a device that did not show that one looks at every cell.
    virtual void present(const ScreenFrame& frame) = 0;
    virtual int wait(double seconds) = 0;  // 1 when input or an event arrived
    virtual double now() = 0;
    virtual unsigned takeEvents() = 0;  // SCREEN_ bits since the last call
    // What the console shows is to be taken as unknown: something else may
    // have written on it.  The next frame is drawn whole.
    virtual void forgetShown() {}
    // False for a console that shows no colours at all: the screen is then
    // drawn in black and white, as the /bw option has it.
    virtual bool showsColours() const { return true; }
};
