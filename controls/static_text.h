// A passive text of a few lines, each centred in the control's width; a
// line feed byte separates lines and a line wider than the control goes on
// in the next row.
#pragma once

#include "toolkit/window.h"

#include <string>

inline constexpr int STATIC_TEXT_MAX_LINES = 10;  // lines taken from the text per draw

struct StaticText : Window {
    std::string text;  // ends at its first zero byte, if it holds one
};

void staticTextDraw(StaticText* label);
int staticTextHandler(Window* window, const WindowMessage* message);
