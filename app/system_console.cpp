/*
 * Picks the console backend at compile time and passes the caller's reason string straight through
 * to it.
 */
#include "app/system_console.h"

#ifdef _WIN32
#include "toolkit/wincon/windows_console.h"
#else
#include "toolkit/terminal/terminal_console.h"
#endif

std::unique_ptr<ConsoleDevice> openSystemConsole(std::string* whyNot) {
#ifdef _WIN32
    return openWindowsConsole(whyNot);
#else
    return openTerminalConsole(whyNot);
#endif
}
