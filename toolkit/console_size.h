// How a Windows console is sized: the calls that take a console from its
// buffer and window to the ones asked for, in an order the console accepts.
// Pure, built on every platform, so that the order is tested everywhere.
#pragma once

#include <vector>

struct ConsoleExtent {
    int columns = 0;
    int rows = 0;
    bool operator==(const ConsoleExtent&) const = default;
};

struct ConsoleSizeStep {
    enum Kind { SET_WINDOW, SET_BUFFER } kind;
    ConsoleExtent extent;  // the window's size (placed at the top-left corner) or the buffer's
    bool operator==(const ConsoleSizeStep&) const = default;
};

// The steps that give a visible window of `window` over a buffer of
// `buffer`, from a console whose buffer is `currentBuffer` and whose window
// is `currentWindow`, where no window may exceed `largest` (0 in a value:
// no limit known).  The window is clamped to `largest` and the buffer
// widened to hold it.  A console refuses a window larger than its buffer
// and a buffer smaller than its window, in either dimension, so a window
// that would not fit the new buffer is first narrowed to it.
std::vector<ConsoleSizeStep> planConsoleSize(ConsoleExtent currentBuffer, ConsoleExtent currentWindow,
                                             ConsoleExtent largest, ConsoleExtent window, ConsoleExtent buffer);
