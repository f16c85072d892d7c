// A passive text of a few lines, each centred in the control's width; a
// line feed byte separates lines and a line wider than the control goes on
// in the next row.
#pragma once

#include "toolkit/window.h"

#include <string>
#include <string_view>

inline constexpr int STATIC_TEXT_MAX_LINES = 10;  // lines taken from the text per draw

struct StaticText : Window {
    std::string text;  // ends at its first zero byte, if it holds one
};

void staticTextDraw(StaticText* label);
// How many rows the text takes in a control `width` wide, at most
// STATIC_TEXT_MAX_LINES.
int staticTextRowCount(std::string_view text, int width);
int staticTextHandler(Window* window, const WindowMessage* message);
