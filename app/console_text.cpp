/*
 * Offers the lines to the Windows console first and writes them through stdio only when that route
 * reports no console, so no line is printed by both.
 */
#include "app/console_text.h"

#include <cstdio>

#ifdef _WIN32
#include "helpfile/file_io.h"

#include <windows.h>

namespace {

// 1 when standard output is a console, which then took the lines as wide
// text.
int writeToConsole(const std::vector<std::string>& lines) {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return 0;
    // WriteConsoleW bypasses the stdio buffer, so text already waiting there must go out first to
    // keep its order.
    std::fflush(stdout);
    for (const std::string& line : lines) {
        const std::wstring text = widePath(line) + L"\r\n";
        DWORD written = 0;
        WriteConsoleW(out, text.data(), DWORD(text.size()), &written, nullptr);
    }
    return 1;
}

}  // namespace
#endif

void printLines(const std::vector<std::string>& lines) {
#ifdef _WIN32
    if (writeToConsole(lines)) return;
#endif
    for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}
