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

// 1 from a press on a close box until the next release that reaches a title
// bar; one for all title bars, since one press is in progress at a time.
extern int closeBoxArmed;

void titleBarDraw(TitleBar* bar);
int titleBarHandler(Window* window, const WindowMessage* message);
