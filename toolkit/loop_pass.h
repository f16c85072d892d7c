// One pass of a loop that runs a screen of windows: the main screen's and
// each dialog's.  A pass takes the console's events, repaints what is
// flagged, routes one mouse reading, applies one key, and waits when it
// read nothing new: briefly while the left button is held, so that the
// pressed window keeps getting its hold messages, else as long as the
// owner allows.  The owner says what each step means for its windows.
// Loops run as ModalSessions on a LoopStack (modal_session.h).
#pragma once

#include <functional>
#include <string_view>

// While the left button is held, windows get a hold message per pass; this
// is how long a pass waits for input then.
inline constexpr double HELD_BUTTON_WAIT = 0.03;  // seconds

struct MouseSample {
    int column = -2;  // matches no reading: the first pass counts as a change
    int row = -2;
    int wheel = -2;
    int buttons = -2;
    bool operator==(const MouseSample&) const = default;
};

struct LoopSteps {
    // The console's SCREEN_ bits since the last pass (a hang-up ends the
    // loop before this is called).
    std::function<void(unsigned events)> events;
    // Repaints the flagged windows and places the cursor.
    std::function<void()> refresh;
    // Applies one key; false ends the loop.
    std::function<bool(std::string_view key)> key;
    // After the input of a pass; false ends the loop.
    std::function<bool()> afterInput;
    // How long an idle pass may wait, in seconds; -1 until input arrives.
    std::function<double()> idleWait;
    // Lays the loop's windows out for the present screen size and paints
    // them whole: for a loop above it whose screen changed size, which
    // leaves the grid blank under it.
    std::function<void()> redraw;
};

struct LoopState {
    MouseSample lastMouse;
    bool drawnOnce = false;
};

// Runs one pass; false when the loop is to end (a step said so, or the
// console hung up).
bool runLoopPass(LoopState& state, const LoopSteps& steps);
