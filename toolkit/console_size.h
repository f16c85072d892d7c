// How a Windows console is sized: the calls that take a console from its
// buffer and window to the ones asked for, in an order the console accepts,
// and what the viewer lays itself out to once the console has answered.
// Pure, built on every platform, so that the rules are tested everywhere.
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

// The window and buffer a sizing aims at: the window clamped to `largest`
// (0 in a value: no limit known), at least one cell, and the buffer widened
// to hold it.
struct ConsoleSizeGoal {
    ConsoleExtent window;
    ConsoleExtent buffer;
};
ConsoleSizeGoal consoleSizeGoal(ConsoleExtent largest, ConsoleExtent window, ConsoleExtent buffer);

// The steps that give a visible window of `window` over a buffer of
// `buffer`, from a console whose buffer is `currentBuffer` and whose window
// is `currentWindow`, where no window may exceed `largest` (0 in a value:
// no limit known).  The window is clamped to `largest` and the buffer
// widened to hold it.  A console refuses a window larger than its buffer
// and a buffer smaller than its window, in either dimension, so a window
// that would not fit the new buffer is first narrowed to it.
std::vector<ConsoleSizeStep> planConsoleSize(ConsoleExtent currentBuffer, ConsoleExtent currentWindow,
                                             ConsoleExtent largest, ConsoleExtent window, ConsoleExtent buffer);

// What a console reports of itself (GetConsoleScreenBufferInfo): its
// buffer, and where its visible window lies in it.
struct ConsoleAnswer {
    ConsoleExtent buffer;
    int windowLeft = 0;
    int windowTop = 0;
    ConsoleExtent window;
};

// The cells the viewer draws on: `size` cells from (`left`, `top`) of the
// buffer.  `followsWindow` when the console did not take the size asked
// for, so that the visible window is the screen and a WINDOW_BUFFER_SIZE
// event lays the viewer out again to the window then visible.
struct ConsoleLayout {
    int left = 0;
    int top = 0;
    ConsoleExtent size;
    bool followsWindow = false;
    bool operator==(const ConsoleLayout&) const = default;
};

// After sizing towards `goal`: a console that now has the goal's buffer and
// window (the classic console; Wine's) is laid out to its whole buffer, as
// asked, even where the window shows only part of it.  One that kept its
// own size (Windows Terminal and the other pseudo-console hosts, where the
// sizing calls succeed without effect) is laid out to its visible window,
// and nothing is ever drawn outside that window.
ConsoleLayout chooseConsoleLayout(const ConsoleSizeGoal& goal, const ConsoleAnswer& answer);

// The layout that follows the visible window.
ConsoleLayout windowLayout(const ConsoleAnswer& answer);
