// The frame of a window: border, centred title, optional close box and an
// optional footer bar in the bottom row.
#pragma once

#include "toolkit/window.h"

#include <string>

inline constexpr std::uint32_t TB_NO_FILL = 1;    // leave the interior to the children
inline constexpr std::uint32_t TB_CLOSE_BOX = 2;  // end the top border in a close box

struct TitleBar : Window {
    std::string title;
    std::string footer;
};

void titleBarDraw(TitleBar* bar);
int titleBarHandler(Window* window, const WindowMessage* message);
