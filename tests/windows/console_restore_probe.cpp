// A program that takes the console with the Windows console device, fills
// it and hides the cursor, and then leaves in the way its argument names:
//   console_restore_probe normal          gives the console back
//   console_restore_probe throw           an exception that nothing catches
//   console_restore_probe crash           a write through a null pointer
//   console_restore_probe state FILE      appends the console's state to FILE
// console_restore_wine_tmux.sh runs it under Wine and compares the states.
#include "toolkit/wincon/windows_console.h"

#include <windows.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The input mode, the cursor, the buffer and the window of the console
// itself, not of whatever standard output was sent to.
int writeState(const char* path) {
    const HANDLE in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    const HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    CONSOLE_CURSOR_INFO cursor{};
    CONSOLE_SCREEN_BUFFER_INFO buffer{};
    if (!GetConsoleMode(in, &mode) || !GetConsoleCursorInfo(out, &cursor) || !GetConsoleScreenBufferInfo(out, &buffer))
        return 1;
    std::FILE* file = std::fopen(path, "a");
    if (file == nullptr) return 1;
    std::fprintf(file, "mode %lx cursor %lu %d buffer %dx%d window %d,%d,%d,%d cursor at %d,%d\n", mode, cursor.dwSize,
                 int(cursor.bVisible), buffer.dwSize.X, buffer.dwSize.Y, buffer.srWindow.Left, buffer.srWindow.Top,
                 buffer.srWindow.Right, buffer.srWindow.Bottom, buffer.dwCursorPosition.X, buffer.dwCursorPosition.Y);
    return std::fclose(file) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string how = argc > 1 ? argv[1] : "";
    if (how == "state") return argc > 2 ? writeState(argv[2]) : 1;
    std::string whyNot;
    const auto device = openWindowsConsole(&whyNot);
    if (!device) {
        std::fprintf(stderr, "%s\n", whyNot.c_str());
        return 1;
    }
    device->start();
    std::vector<ScreenCell> cells(std::size_t(device->columns()) * std::size_t(device->rows()), ScreenCell{'x', 0x1F});
    ScreenFrame frame;
    frame.width = device->columns();
    frame.height = device->rows();
    frame.cells = cells;
    frame.cursorVisible = false;
    device->present(frame);
    if (how == "throw") throw std::runtime_error("left by an exception");
    if (how == "crash") *static_cast<volatile int*>(nullptr) = 1;
    device->stop();
    return 0;
}
