// The console device for a Windows console, on the classic console API: the
// screen buffer sized for the viewer and written cell by cell, keys and the
// mouse read from the console's input queue, and the console the user had
// put back at the end, on every way out.
#pragma once

#include "toolkit/console_device.h"

#include <memory>
#include <string>

// The device for the console on standard input and output, or null (with a
// one-line reason in `whyNot`) when either is redirected: a console call on
// a file or a pipe fails, and that is the test.
std::unique_ptr<ConsoleDevice> openWindowsConsole(std::string* whyNot);
