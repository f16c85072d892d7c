#include "toolkit/screen.h"

#include "toolkit/console_device.h"
#include "toolkit/module_state.h"

#include <algorithm>
#include <chrono>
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
    int cursorColumn = 0;
    int cursorRow = 0;
    bool cursorVisible = true;
};
OffScreen screen;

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
        screen.width = width;
        screen.height = height;
    } catch (const std::bad_alloc&) {
        std::vector<ScreenCell>().swap(screen.cells);
        screen.width = 0;
        screen.height = 0;
    }
}

// Writes cells into one row of the grid; cells outside the screen are dropped.
void writeRow(int column, int row, const ScreenCell* cells, int count) {
    syncGridSize();
    if (row < 0 || row >= screen.height || count <= 0) return;
    int first = 0;
    if (column < 0) first = -column;
    const int last = std::min(count, screen.width - column);
    for (int i = first; i < last; ++i)
        screen.cells[std::size_t(row) * std::size_t(screen.width) + std::size_t(column + i)] = cells[i];
}

}  // namespace

void screenUseDevice(ConsoleDevice* newDevice) {
    device = newDevice;
    hungUp = false;
    pendingEvents = 0;
    screen = OffScreen{};
    syncGridSize();
}

void screenInit() {
    if (device) device->start();
    syncGridSize();
    std::fill(screen.cells.begin(), screen.cells.end(), BLANK_CELL);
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
    for (int i = 0; i < length; ++i)
        textRow[i] = ScreenCell{static_cast<std::uint8_t>(text[i]), currentAttribute};
    writeRow(column, row, textRow, length);
}

void putCells(int column, int row, const ScreenCell* cells, int count) {
    if (cells == nullptr) return;
    writeRow(column, row, cells, std::min(count, CELL_ROW_MAX));
}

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
    if (flag) showCursor();
    else hideCursor();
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
    frame.cursorColumn = screen.cursorColumn;
    frame.cursorRow = screen.cursorRow;
    // A cursor outside the screen cannot be shown.
    frame.cursorVisible = screen.cursorVisible && screen.cursorColumn >= 0 &&
                          screen.cursorColumn < screen.width && screen.cursorRow >= 0 &&
                          screen.cursorRow < screen.height;
    device->present(frame);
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
    return screen.cells[std::size_t(row) * std::size_t(screen.width) + std::size_t(column)];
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
