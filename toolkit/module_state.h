// The program's module-level state (the window stack and the mouse, the
// colour state, each control's press, the history, the view's snapshot)
// lives in the file that owns it.  Each such file registers how to put its
// state back to its start values, so that one call resets all of it: at
// program start, and before each test.
#pragma once

using StateReset = void (*)();

// Adds a reset; returns 1 so that it can initialise a file-level constant.
int registerStateReset(StateReset reset);
// Runs every registered reset, in the order they were registered.
void resetModuleState();
