// A one-cell-wide bar that shows where its target stands and scrolls it by
// messages: MSG_SCROLL_BY from the arrows, MSG_SCROLL_TO from track and thumb.
#pragma once

#include "toolkit/window.h"

#include <cstdint>

inline constexpr std::uint32_t SB_VERTICAL = 1;
inline constexpr std::uint32_t SB_HORIZONTAL = 2;

struct ScrollBar : Window {
    std::int32_t rangeMin = 0;
    std::int32_t rangeMax = 0;
    std::int32_t position = 0;
    std::int32_t slotMin = 0;
    std::int32_t slotMax = 0;
    std::int32_t thumbSlot = 0;
    float step = 0.0f;  // positions per track cell, kept in single precision
    Window* target = nullptr;
};

// Which part of the bar the left button went down on; one for all bars.
enum ScrollBarPress : int {
    PRESS_NONE = 0,
    PRESS_UP_ARROW = 1,
    PRESS_DOWN_ARROW = 2,
    PRESS_THUMB = 3,
    PRESS_TRACK_ABOVE = 4,
    PRESS_TRACK_BELOW = 5,
};
int scrollBarPressState();

int scrollBarHandler(Window* window, const WindowMessage* message);
void drawScrollBar(ScrollBar* bar);
void setScrollRange(ScrollBar* bar, int min, int max);
void setScrollPosition(ScrollBar* bar, int position);
void setThumbSlot(ScrollBar* bar, int slot);
