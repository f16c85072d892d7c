// The terminal's modes while the viewer holds it: raw input, the alternate
// screen, mouse reporting.  Whatever way the process leaves - a normal end,
// a fatal signal, exit() - or stops (Ctrl+Z, SIGTSTP), the terminal is put
// back as the user had it; on resume it is taken again.  There is one
// terminal per process, so this is module state that the signal handlers
// can reach.
#pragma once

#include "toolkit/terminal/terminal_profile.h"

#include <string>

enum : unsigned {
    MODE_EVENT_RESIZED = 1,  // SIGWINCH came
    MODE_EVENT_RESUMED = 2,  // the process went on after a stop: the screen is lost
};

// The modes a terminal's profile adds to the viewer's own: `save` keeps
// the terminal's setting (written once each time the terminal is taken),
// `set` switches the viewer's on, `restore` puts the saved one back.  A
// mode the terminal cannot save is never switched off with "l" on a guess:
// the user's terminal may have had it on.
struct ExtraModes {
    std::string save;
    std::string set;
    std::string restore;
};

// Meta sends escape where the terminal has that mode (and there every
// private mode the viewer changes saved and restored), and the keypad in
// the mode the description's keys are for (smkx, rmkx).
ExtraModes extraModesFor(const TerminalProfile& profile);

// Saves the modes of the terminal on `inputFd`, switches to the viewer's
// modes (and `extra`) on `outputFd` and installs the signal handlers.
// False (with errno) when the terminal's modes cannot be read.
bool takeTerminal(int inputFd, int outputFd, const ExtraModes& extra = {});

// From now on the frames may be wrapped in synchronized output: leaving,
// by whatever way, ends one a signal cut short ("CSI ? 2026 l"), or the
// terminal would hold back what comes after it.
void setSynchronizedFrames(bool on);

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
