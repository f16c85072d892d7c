#include "toolkit/screen.h"

#include "toolkit/console_device.h"
#include "toolkit/module_state.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

int defaultForeColor = 7;
int defaultBackColor = 0;
int currentForeColor = 7;
int currentBackColor = 0;
CellAttribute currentAttribute = 7;
int colorEnabled = 1;

namespace {

constexpr int DETACHED_COLUMNS = 80;
constexpr int DETACHED_ROWS = 50;
constexpr ScreenCell BLANK_CELL{' ', 7};

ConsoleDevice* device = nullptr;
bool hungUp = false;
unsigned pendingEvents = 0;  // taken from the device by screenHungUp, not yet handed out

// The colour state as the program starts: light grey on black, in colour.
const int colourStateReset = registerStateReset([] {
    defaultForeColor = 7;
    defaultBackColor = 0;
    setColor(7, 0);
    colorEnabled = 1;
});

// The off-screen copy of the screen that every output call writes into; a
// flush hands it to the device, which sends what changed.
struct OffScreen {
    int width = 0;
    int height = 0;
    std::vector<ScreenCell> cells;
    // The row of `cells` each screen row is: a scroll of a wide block
    // reorders rows instead of copying the grid, so a line's scroll costs
    // the same on any screen size.
    std::vector<int> rowOrder;
    int cursorColumn = 0;
    int cursorRow = 0;
    bool cursorVisible = true;
    // What changed since the last flush: per row the columns written with
    // other cells than they held, and the one move of a block of rows.  A
    // flush hands both to the device, so its cost follows the changes.
    std::vector<RowDamage> damage;
    ScreenMove move;
};
OffScreen screen;

// The rectangle a window tracks, and whether anything touched it since.
struct TrackedRegion {
    int column = 0;
    int row = 0;
    int width = 0;
    int height = 0;
    bool intact = false;
};
TrackedRegion tracked;

void touchRegion(int column, int row, int width, int height) {
    if (!tracked.intact) return;
    if (column < tracked.column + tracked.width && tracked.column < column + width &&
        row < tracked.row + tracked.height && tracked.row < row + height)
        tracked.intact = false;
}

// Row tables for one output call each: filled, then copied into the grid,
// so no call allocates.
ScreenCell textRow[CELL_ROW_MAX];

int deviceColumns() { return device ? device->columns() : DETACHED_COLUMNS; }
int deviceRows() { return device ? device->rows() : DETACHED_ROWS; }

// The grid follows the console's size, held to SCREEN_COLUMNS_MAX x
// SCREEN_ROWS_MAX; a change blanks it, since the owner of the screen lays
// itself out and paints everything again.  Should even that grid not fit in
// memory, the screen is taken as empty rather than ending the program.
void syncGridSize() {
    const int width = std::clamp(deviceColumns(), 0, SCREEN_COLUMNS_MAX);
    const int height = std::clamp(deviceRows(), 0, SCREEN_ROWS_MAX);
    if (width == screen.width && height == screen.height) return;
    try {
        screen.cells.assign(std::size_t(width) * std::size_t(height), BLANK_CELL);
        screen.rowOrder.resize(std::size_t(height));
        for (int r = 0; r < height; ++r) screen.rowOrder[std::size_t(r)] = r;
        screen.width = width;
        screen.height = height;
    } catch (const std::bad_alloc&) {
        std::vector<ScreenCell>().swap(screen.cells);
        std::vector<int>().swap(screen.rowOrder);
        screen.width = 0;
        screen.height = 0;
    }
    // A frame of another size is drawn whole: nothing is known to be shown.
    screen.damage.clear();
    screen.move = ScreenMove{};
    tracked.intact = false;
}

void clearDamage() {
    screen.damage.assign(std::size_t(screen.height), RowDamage{});
    screen.move = ScreenMove{};
}

// Every row counts as changed: after anything that is not a plain write.
void damageAll() {
    screen.damage.assign(std::size_t(screen.height), RowDamage{0, screen.width - 1});
    screen.move = ScreenMove{};
}

ScreenCell* gridRow(int row) {
    return screen.cells.data() + std::size_t(screen.rowOrder[std::size_t(row)]) * std::size_t(screen.width);
}

// Cells beside a block that scrolls by reordering rows, kept while the rows
// are reordered and then put back; grown once, so a scroll does not allocate.
std::vector<ScreenCell> besideBlock;

// Writes cells into one row of a grid already of the console's size; cells
// outside the screen are dropped.
void writeRowCells(int column, int row, const ScreenCell* cells, int count) {
    if (row < 0 || row >= screen.height || count <= 0) return;
    int first = 0;
    if (column < 0) first = -column;
    const int last = std::min(count, screen.width - column);
    if (first >= last) return;
    touchRegion(column + first, row, last - first, 1);
    ScreenCell* target = gridRow(row) + column;
    int changedFirst = INT_MAX;
    int changedLast = -1;
    for (int i = first; i < last; ++i) {
        ScreenCell& cell = target[i];
        if (cell.character == cells[i].character && cell.attribute == cells[i].attribute) continue;
        cell = cells[i];
        changedFirst = std::min(changedFirst, i);
        changedLast = i;
    }
    if (changedLast >= 0 && std::size_t(row) < screen.damage.size())
        screen.damage[std::size_t(row)].add(column + changedFirst, column + changedLast);
}

void writeRow(int column, int row, const ScreenCell* cells, int count) {
    syncGridSize();
    writeRowCells(column, row, cells, count);
}

}  // namespace

void screenUseDevice(ConsoleDevice* newDevice) {
    device = newDevice;
    hungUp = false;
    pendingEvents = 0;
    screen = OffScreen{};
    tracked = TrackedRegion{};
    syncGridSize();
    damageAll();
}

void screenInit() {
    if (device) device->start();
    syncGridSize();
    std::fill(screen.cells.begin(), screen.cells.end(), BLANK_CELL);
    damageAll();
    tracked.intact = false;
}

void screenRestore() {
    if (device) device->stop();
}

int screenWidth() {
    syncGridSize();
    return screen.width;
}

int screenHeight() {
    syncGridSize();
    return screen.height;
}

void setColor(int fore, int back) {
    currentForeColor = fore;
    currentBackColor = back;
    currentAttribute = CellAttribute((fore + back * 16) & 0xFF);
}

void setColorEnabled(int flag) { colorEnabled = flag; }

void putText(int column, int row, const char* text, int length) {
    if (text == nullptr) return;
    if (length == -1) length = int(std::strlen(text));
    length = std::min(length, CELL_ROW_MAX);
    if (length <= 0) return;
    for (int i = 0; i < length; ++i) textRow[i] = ScreenCell{static_cast<std::uint8_t>(text[i]), currentAttribute};
    writeRow(column, row, textRow, length);
}

void putCells(int column, int row, const ScreenCell* cells, int count) {
    if (cells == nullptr) return;
    writeRow(column, row, cells, std::min(count, CELL_ROW_MAX));
}

void putColumn(int column, int row, const ScreenCell* cells, int count) {
    if (cells == nullptr) return;
    syncGridSize();
    if (column < 0 || column >= screen.width) return;
    const int first = std::max(0, -row);
    const int last = std::min(count, screen.height - row);
    if (first >= last) return;
    touchRegion(column, row + first, 1, last - first);
    const bool damageKept = screen.damage.size() == std::size_t(screen.height);
    for (int i = first; i < last; ++i) {
        ScreenCell& cell = gridRow(row + i)[column];
        if (cell.character == cells[i].character && cell.attribute == cells[i].attribute) continue;
        cell = cells[i];
        if (damageKept) screen.damage[std::size_t(row + i)].add(column, column);
    }
}

void scrollRect(int column, int row, int width, int height, int lines) {
    syncGridSize();
    // Clipped to the screen; a move by the rectangle's height or more
    // leaves nothing of it in place, and the caller draws it all anyway.
    const int left = std::max(column, 0);
    const int right = std::min(column + width, screen.width) - 1;
    const int top = std::max(row, 0);
    const int bottom = std::min(row + height, screen.height) - 1;
    const int span = bottom - top + 1;
    if (lines == 0 || left > right || span <= 0) return;
    touchRegion(left, top, right - left + 1, span);
    if (std::abs(lines) >= span) return;
    if (screen.damage.size() != std::size_t(screen.height)) damageAll();

    const std::size_t cellsPerRow = std::size_t(right - left + 1);
    const std::size_t besideCount = std::size_t(screen.width) - cellsPerRow;
    // A wide block: its rows are reordered, and the few cells beside it go
    // back where they were.  Else (or without memory to keep those cells)
    // the block's cells are copied.
    bool reordered = false;
    if (besideCount <= cellsPerRow) try {
            besideBlock.resize(std::max(besideBlock.size(), std::size_t(span) * besideCount));
            const std::size_t leftCount = std::size_t(left);
            const std::size_t rightFrom = std::size_t(right + 1);
            const std::size_t rightCount = besideCount - leftCount;
            ScreenCell* save = besideBlock.data();
            // Cell by cell: beside a window's text there are one or two of
            // them per row (a border, a scroll bar), too few for a copy call.
            for (int r = top; r <= bottom && besideCount > 0; ++r) {
                const ScreenCell* cells = gridRow(r);
                for (std::size_t c = 0; c < leftCount; ++c) *save++ = cells[c];
                for (std::size_t c = rightFrom; c < rightFrom + rightCount; ++c) *save++ = cells[c];
            }
            int* order = screen.rowOrder.data();
            if (lines > 0)
                std::rotate(order + top, order + top + lines, order + bottom + 1);
            else
                std::rotate(order + top, order + bottom + 1 + lines, order + bottom + 1);
            save = besideBlock.data();
            for (int r = top; r <= bottom && besideCount > 0; ++r) {
                ScreenCell* cells = gridRow(r);
                for (std::size_t c = 0; c < leftCount; ++c) cells[c] = *save++;
                for (std::size_t c = rightFrom; c < rightFrom + rightCount; ++c) cells[c] = *save++;
            }
            reordered = true;
        } catch (const std::bad_alloc&) {
        }
    if (!reordered) {
        const auto rowAt = [&](int r) { return gridRow(r) + left; };
        if (lines > 0)
            for (int r = top; r + lines <= bottom; ++r)
                std::memcpy(rowAt(r), rowAt(r + lines), cellsPerRow * sizeof(ScreenCell));
        else
            for (int r = bottom; r + lines >= top; --r)
                std::memcpy(rowAt(r), rowAt(r + lines), cellsPerRow * sizeof(ScreenCell));
    }

    // Earlier moves of another block are no longer told apart from writes.
    ScreenMove& move = screen.move;
    if (move.lines != 0 && (move.top != top || move.bottom != bottom || move.left != left || move.right != right)) {
        for (int r = move.top; r <= move.bottom; ++r) screen.damage[std::size_t(r)].add(move.left, move.right);
        move = ScreenMove{};
    }
    // What changed in a row that moved moves with it; the row keeps its own
    // damage for the columns beside the block, and the rows that came in
    // count as changed.
    std::vector<RowDamage>& damage = screen.damage;
    const auto carried = [&](int from) {
        RowDamage moved = damage[std::size_t(from)];
        if (moved.empty()) return moved;
        return RowDamage{std::max(moved.first, left), std::min(moved.last, right)};
    };
    if (lines > 0) {
        for (int r = top; r + lines <= bottom; ++r) {
            const RowDamage moved = carried(r + lines);
            damage[std::size_t(r)].add(moved.first, moved.last);
        }
        for (int r = bottom - lines + 1; r <= bottom; ++r) damage[std::size_t(r)].add(left, right);
    } else {
        for (int r = bottom; r + lines >= top; --r) {
            const RowDamage moved = carried(r + lines);
            damage[std::size_t(r)].add(moved.first, moved.last);
        }
        for (int r = top; r < top - lines; ++r) damage[std::size_t(r)].add(left, right);
    }
    move = ScreenMove{top, bottom, left, right, move.lines + lines};
    if (std::abs(move.lines) >= span) {
        for (int r = top; r <= bottom; ++r) damage[std::size_t(r)].add(left, right);
        move = ScreenMove{};
    }
}

void screenTrackRegion(int column, int row, int width, int height) {
    tracked = TrackedRegion{column, row, width, height, true};
}

int screenRegionIntact() {
    syncGridSize();
    return tracked.intact ? 1 : 0;
}

int screenKeyWaiting() { return device && device->keyWaiting() ? 1 : 0; }

void setCursorPosition(int column, int row) {
    screen.cursorColumn = column;
    screen.cursorRow = row;
}

void getCursorPosition(int* column, int* row) {
    if (column) *column = screen.cursorColumn;
    if (row) *row = screen.cursorRow;
}

void showCursor() { screen.cursorVisible = true; }
void hideCursor() { screen.cursorVisible = false; }
int isCursorVisible() { return screen.cursorVisible ? 1 : 0; }

int setCursorVisible(int flag) {
    const int before = isCursorVisible();
    if (flag)
        showCursor();
    else
        hideCursor();
    return before;
}

void readMouse(int* column, int* row, int* wheel, int* buttons) {
    MouseReading reading{-1, -1, -1, -1};
    if (device) reading = device->readMouse();
    if (column) *column = reading.column;
    if (row) *row = reading.row;
    if (wheel) *wheel = reading.wheel;
    if (buttons) *buttons = reading.buttons;
}

std::string readKey() { return device ? device->readKey() : std::string(); }

void screenFlush() {
    if (!device) return;
    syncGridSize();
    ScreenFrame frame;
    frame.width = screen.width;
    frame.height = screen.height;
    frame.cells = screen.cells;
    frame.rowOrder = screen.rowOrder;
    if (screen.damage.size() == std::size_t(screen.height)) {
        frame.damage = screen.damage;
        frame.move = screen.move;
    }
    frame.cursorColumn = screen.cursorColumn;
    frame.cursorRow = screen.cursorRow;
    // A cursor outside the screen cannot be shown.
    frame.cursorVisible = screen.cursorVisible && screen.cursorColumn >= 0 && screen.cursorColumn < screen.width &&
                          screen.cursorRow >= 0 && screen.cursorRow < screen.height;
    device->present(frame);
    clearDamage();
}

int screenWait(double seconds) {
    screenFlush();
    return device ? device->wait(seconds) : 0;
}

void screenRedrawAll() {
    if (device) device->forgetShown();
}

double screenClock() {
    if (device) return device->now();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

unsigned screenTakeEvents() {
    const unsigned events = (device ? device->takeEvents() : 0) | pendingEvents;
    pendingEvents = 0;
    if (events & SCREEN_RESIZED) syncGridSize();
    if (events & SCREEN_HANGUP) hungUp = true;
    return events;
}

int screenHungUp() {
    if (device && !hungUp) {
        // Events are taken by whichever loop runs; a hangup is kept here.
        const unsigned events = device->takeEvents();
        if (events & SCREEN_HANGUP) hungUp = true;
        if (events & ~unsigned(SCREEN_HANGUP)) pendingEvents |= events & ~unsigned(SCREEN_HANGUP);
    }
    return hungUp ? 1 : 0;
}

ScreenCell screenCellAt(int column, int row) {
    syncGridSize();
    if (column < 0 || row < 0 || column >= screen.width || row >= screen.height) return ScreenCell{0, 0};
    return gridRow(row)[column];
}

std::string screenRowText(int row) {
    std::string text;
    for (int column = 0; column < screenWidth(); ++column)
        text.push_back(static_cast<char>(screenCellAt(column, row).character));
    return text;
}

std::string screenRowAttributes(int row) {
    std::string attributes;
    for (int column = 0; column < screenWidth(); ++column)
        attributes.push_back(static_cast<char>(screenCellAt(column, row).attribute & 0xFF));
    return attributes;
}
