// The console device of the system the program runs on: the Windows console
// on Windows, the terminal elsewhere.
#pragma once

#include "toolkit/console_device.h"

#include <memory>
#include <string>

// The device for the console on standard input and output, or null (with a
// one-line reason in `whyNot`) when there is none to drive.
std::unique_ptr<ConsoleDevice> openSystemConsole(std::string* whyNot);
