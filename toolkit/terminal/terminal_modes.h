// The terminal's modes while the viewer holds it: raw input, the alternate
// screen, mouse reporting.  Whatever way the process leaves - a normal end,
// a fatal signal, exit() - or stops (Ctrl+Z, SIGTSTP), the terminal is put
// back as the user had it; on resume it is taken again.  There is one
// terminal per process, so this is module state that the signal handlers
// can reach.
#pragma once

enum : unsigned {
    MODE_EVENT_RESIZED = 1,  // SIGWINCH came
    MODE_EVENT_RESUMED = 2,  // the process went on after a stop: the screen is lost
};

// Saves the modes of the terminal on `inputFd`, switches to the viewer's
// modes on `outputFd` and installs the signal handlers.  False (with errno)
// when the terminal's modes cannot be read.
bool takeTerminal(int inputFd, int outputFd);

// Puts everything back as it was before takeTerminal.
void giveBackTerminal();

// Readable after a signal that takeModeEvents reports, so that poll() wakes.
int modeEventFd();
unsigned takeModeEvents();

// Counts SIGWINCH signals, for a size cached between them.
unsigned long resizeSignalCount();

// Ctrl+Z: gives the terminal back, stops the process and takes the terminal
// again once the process is continued (reported as MODE_EVENT_RESUMED).
void suspendProcess();
