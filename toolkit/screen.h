// The screen layer: the only code that talks to the console.  Everything
// above it draws through putText and putCells and moves the text cursor
// through the cursor operations, so it runs on any ConsoleDevice: the
// terminal one a user runs, or the in-memory one the tests run.
#pragma once

#include <cstdint>
#include <string>

class ConsoleDevice;

// One byte per cell: bits 0-3 foreground, bits 4-7 background, each a
// console colour where bit 0 is blue, bit 1 green, bit 2 red, bit 3 bright.
using CellAttribute = std::uint8_t;

struct ScreenCell {
    std::uint8_t character;
    std::uint16_t attribute;
};

// One putText or putCells call writes at most this many cells: wide enough
// for any terminal a user is likely to have.
inline constexpr int CELL_ROW_MAX = 1024;
// The largest screen the layer uses.  A bigger terminal (a 65535 x 65535
// one would need gigabytes of grid and write a gigabyte a frame) is drawn
// in its top-left part: no real terminal reaches this size, and the grid
// stays at 8 MiB, a whole frame at a few megabytes.
inline constexpr int SCREEN_COLUMNS_MAX = 2048;
inline constexpr int SCREEN_ROWS_MAX = 1024;

// Colour state, written by start-up before any window exists.
extern int defaultForeColor;
extern int defaultBackColor;
extern int currentForeColor;
extern int currentBackColor;
extern CellAttribute currentAttribute;
extern int colorEnabled;

// Chooses the console the layer drives.  Without a device every operation
// works on an off-screen grid of 80 x 50 cells and reads no input.
void screenUseDevice(ConsoleDevice* device);

void screenInit();
void screenRestore();
int screenWidth();
int screenHeight();

void setColor(int fore, int back);
void setColorEnabled(int flag);
void putText(int column, int row, const char* text, int length);
void putCells(int column, int row, const ScreenCell* cells, int count);
// Writes `count` cells down a column from (column, row), one per row: a
// vertical scroll bar in one call rather than one per cell.
void putColumn(int column, int row, const ScreenCell* cells, int count);

// Moves the cells of the rectangle up by `lines` rows (down when negative),
// as a window does that scrolls its content; the rows that come in keep
// their old cells until the caller draws them.  The next flush lets the
// terminal's own scrolling move the rows, so a one-line scroll costs one
// new row, not a screen.
void scrollRect(int column, int row, int width, int height, int lines);

// A window that draws only what changed needs to know that nobody else
// wrote over it since its last drawing: after drawing, it tracks its
// rectangle; screenRegionIntact() stays 1 until any output call, move or
// size change touches the rectangle (the owner's next drawing included).
void screenTrackRegion(int column, int row, int width, int height);
int screenRegionIntact();

void setCursorPosition(int column, int row);
void getCursorPosition(int* column, int* row);
void showCursor();
void hideCursor();
int isCursorVisible();
int setCursorVisible(int flag);

// Mouse and keys, polled: neither waits.
void readMouse(int* column, int* row, int* wheel, int* buttons);
std::string readKey();

// --- What a terminal needs beyond the console operations -----------------

// Sends what changed since the last flush to the console, with the cursor.
void screenFlush();

// 1 when a key is waiting to be read, so that a loop can apply every key
// already typed before it draws once.
int screenKeyWaiting();

// Flushes, then blocks until input, a console event or `seconds` have
// passed (a negative value waits without limit).  1 when something arrived.
int screenWait(double seconds);

// Takes what the console shows as unknown, so that the next flush draws the
// whole screen again (the user's Ctrl+L after another program wrote on it).
void screenRedrawAll();

// Monotonic seconds with a fractional part.
double screenClock();

// Console events since the last call, as SCREEN_ bits.
enum : unsigned {
    SCREEN_RESIZED = 1,  // the size changed: lay out again and repaint
    SCREEN_REPAINT = 2,  // the console lost its content (resume after a stop)
    SCREEN_HANGUP = 4,   // the console is gone: leave at once
};
unsigned screenTakeEvents();
// 1 from the first hangup on: stays set, so that every loop, a dialog's as
// well as the main one, can leave.
int screenHungUp();

// The off-screen grid, for the tests that state what the screen shows.
ScreenCell screenCellAt(int column, int row);
std::string screenRowText(int row);        // the row's character bytes
std::string screenRowAttributes(int row);  // the row's attribute bytes
