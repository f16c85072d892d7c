#include "view/scroll_bar.h"

#include "toolkit/module_state.h"
#include "toolkit/screen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr char UP_ARROW = '\x18';
constexpr char DOWN_ARROW = '\x19';
constexpr char LEFT_ARROW = '\x1B';
constexpr char RIGHT_ARROW = '\x1A';
constexpr char THUMB = '\xDB';
constexpr char TRACK = '\xB0';

// Cells of a bar that are not track: the two arrows.
constexpr int ARROW_CELLS = 2;

int pressState = PRESS_NONE;
const int pressStateReset = registerStateReset([] { pressState = PRESS_NONE; });

void markRedraw(ScrollBar& bar) { bar.flags |= WF_REDRAW; }

// Rounds to the nearest integer, ties to the even one (2.5 gives 2, 7.5 gives 8).
double roundHalfEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction > 0.5) return below + 1;
    if (fraction < 0.5) return below;
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1;
}

int clampToRange(const ScrollBar& bar, double position) {
    return int(std::clamp(position, double(bar.rangeMin), double(bar.rangeMax)));
}

// Cell i of the bar (0 the first arrow, length - 1 the last) gets `glyph`.
template <typename Put>
void drawCells(const ScrollBar& bar, int length, char first, char last, Put put) {
    if (length < ARROW_CELLS) return;  // no room for both arrows: nothing is drawn
    put(0, first);
    for (int i = 1; i <= length - ARROW_CELLS; ++i) put(i, i - 1 == bar.thumbSlot ? THUMB : TRACK);
    put(length - 1, last);
}

void sendScroll(ScrollBar& bar, int code, int delta) {
    sendMessage(bar.target, code, 0, 0, delta, 0, nullptr);
    markRedraw(bar);
}

void moveThumbTo(ScrollBar& bar, int slot) {
    setThumbSlot(&bar, slot);
    sendScroll(bar, MSG_SCROLL_TO, bar.position);
}

int pressedPart(const ScrollBar& bar, int row) {
    if (row == bar.y) return PRESS_UP_ARROW;
    if (row == bar.y + bar.height - 1) return PRESS_DOWN_ARROW;
    if (bar.height < ARROW_CELLS + 1) return pressState;  // no track to press
    const int thumbRow = bar.y + bar.thumbSlot + 1;
    if (row == thumbRow) return PRESS_THUMB;
    return row < thumbRow ? PRESS_TRACK_ABOVE : PRESS_TRACK_BELOW;
}

void press(ScrollBar& bar, const WindowMessage& message) {
    // A bar of one cell has no arrows to press.
    if (message.x != bar.x || bar.height < ARROW_CELLS) return;
    pressState = pressedPart(bar, message.y);
}

// One hold message acts once; when the pointer is off the pressed part (or
// the thumb has reached it) nothing happens until it is back.
void hold(ScrollBar& bar, const WindowMessage& message) {
    const int row = message.y;
    const int slotRow = row - bar.y - 1;  // the track slot under the pointer
    switch (pressState) {
    case PRESS_UP_ARROW:
        if (row == bar.y) sendScroll(bar, MSG_SCROLL_BY, -1);
        break;
    case PRESS_DOWN_ARROW:
        if (row == bar.y + bar.height - 1) sendScroll(bar, MSG_SCROLL_BY, +1);
        break;
    case PRESS_THUMB:
        if (bar.y < row && row < bar.y + bar.height - 1) moveThumbTo(bar, slotRow);
        break;
    case PRESS_TRACK_ABOVE:
        if (slotRow < bar.thumbSlot) moveThumbTo(bar, bar.thumbSlot - 1);
        break;
    case PRESS_TRACK_BELOW:
        if (slotRow > bar.thumbSlot) moveThumbTo(bar, bar.thumbSlot + 1);
        break;
    default: break;
    }
}

}  // namespace

int scrollBarPressState() { return pressState; }

void drawScrollBar(ScrollBar* bar) {
    if (bar == nullptr) return;
    setColor(bar->foreColor, bar->backColor);
    // The cells are drawn into one buffer and written in one call: a bar as
    // tall as the screen is redrawn on every scroll.
    // Cells beyond the largest screen are off it whatever the bar's place.
    constexpr int MAX_CELLS = std::max(SCREEN_ROWS_MAX, CELL_ROW_MAX);
    static ScreenCell cells[MAX_CELLS];
    const auto fill = [](int i, char glyph) {
        if (i < MAX_CELLS) cells[i] = ScreenCell{static_cast<std::uint8_t>(glyph), currentAttribute};
    };
    if (bar->flags & SB_VERTICAL) {
        drawCells(*bar, bar->height, UP_ARROW, DOWN_ARROW, fill);
        if (bar->height >= ARROW_CELLS) putColumn(bar->x, bar->y, cells, std::min(bar->height, MAX_CELLS));
    } else if (bar->flags & SB_HORIZONTAL) {
        drawCells(*bar, bar->width, LEFT_ARROW, RIGHT_ARROW, fill);
        if (bar->width >= ARROW_CELLS) putCells(bar->x, bar->y, cells, std::min(bar->width, MAX_CELLS));
    }
    bar->flags &= ~WF_REDRAW;
}

void setScrollRange(ScrollBar* bar, int min, int max) {
    if (bar == nullptr) return;
    bar->rangeMin = min;
    bar->rangeMax = std::max(max, min);
    bar->slotMin = 0;
    bar->slotMax = bar->height - 3;
    // Both differences in 64 bits: a range may span every int.
    const std::int64_t span = std::int64_t(bar->rangeMax) - bar->rangeMin;
    const std::int64_t slots = std::int64_t(bar->slotMax) - bar->slotMin;
    if (span > 0 && slots >= 0) {
        // A single track cell stands for the whole range.
        bar->step = slots > 0 ? float(double(span) / double(slots)) : std::numeric_limits<float>::infinity();
    } else {
        // Nothing to scroll, or no track to scroll with.
        bar->step = 0.0f;
        bar->slotMax = 0;
    }
    markRedraw(*bar);
}

void setScrollPosition(ScrollBar* bar, int position) {
    if (bar == nullptr) return;
    if (bar->step == 0.0f) {
        bar->thumbSlot = 0;
        bar->position = bar->rangeMin;
    } else {
        bar->position = std::clamp(position, bar->rangeMin, bar->rangeMax);
        // Divided in double by the stored single-precision step.
        const double offset = double(std::int64_t(bar->position) - bar->rangeMin);
        bar->thumbSlot = int(std::floor(offset / double(bar->step)));
    }
    markRedraw(*bar);
}

void setThumbSlot(ScrollBar* bar, int slot) {
    if (bar == nullptr) return;
    if (bar->step == 0.0f) {
        bar->thumbSlot = 0;
        bar->position = bar->rangeMin;
    } else {
        bar->thumbSlot = std::clamp(slot, bar->slotMin, bar->slotMax);
        // Slot 0 is the range's start even when one cell stands for all of it.
        // The tie goes to the even position, not to an even offset from the start.
        const double offset = bar->thumbSlot == 0 ? 0.0 : double(bar->step) * bar->thumbSlot;
        bar->position = clampToRange(*bar, roundHalfEven(double(bar->rangeMin) + offset));
    }
    markRedraw(*bar);
}

int scrollBarHandler(Window* window, const WindowMessage* message) {
    if (window == nullptr || message == nullptr) return 0;
    auto& bar = *static_cast<ScrollBar*>(window);
    switch (message->code) {
    case MSG_DRAW: drawScrollBar(&bar); break;
    case MSG_MOUSE_DOWN: press(bar, *message); break;
    case MSG_MOUSE_UP:
    case MSG_CAPTURE_LOST: pressState = PRESS_NONE; break;
    case MSG_MOUSE_HOLD: hold(bar, *message); break;
    default: break;
    }
    return 0;
}
