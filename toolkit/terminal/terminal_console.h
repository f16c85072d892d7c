// The console device for a real terminal: xterm and its kin, VTE, konsole,
// kitty, rxvt, PuTTY, tmux and screen, the Linux console.  It is driven with
// termios and xterm-style escape sequences alone.
#pragma once

#include "toolkit/console_device.h"

#include <memory>
#include <string>

// The device for the terminal on standard input and output, or null (with a
// one-line reason in `whyNot`) when either is not a terminal, or the
// terminal cannot address the cursor: escape sequences must never go into a
// file, a pipe or a terminal that would print them.
std::unique_ptr<ConsoleDevice> openTerminalConsole(std::string* whyNot);
