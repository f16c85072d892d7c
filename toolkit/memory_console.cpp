#include "toolkit/memory_console.h"

#include <cstdio>
#include <cstdlib>

namespace {
// A loop that polls this often in a row with nothing scripted is stuck.
constexpr long IDLE_WAIT_LIMIT = 1000000;
}

MemoryConsole::MemoryConsole(int columns, int rows) : width(columns), height(rows) {}

void MemoryConsole::pushKey(std::string_view key) { keys.emplace_back(key); }

void MemoryConsole::pushMouse(int column, int row, int wheel, int buttons) {
    mouse.push_back(MouseReading{column, row, wheel, buttons});
}

void MemoryConsole::resize(int columns, int rows) {
    width = columns;
    height = rows;
    pendingEvents |= SCREEN_RESIZED;
}

std::string MemoryConsole::readKey() {
    if (keys.empty()) return {};
    std::string key = std::move(keys.front());
    keys.pop_front();
    return key;
}

MouseReading MemoryConsole::readMouse() {
    if (!mouse.empty()) {
        lastReading = mouse.front();
        mouse.pop_front();
    }
    return lastReading;
}

void MemoryConsole::present(const ScreenFrame& frame) {
    ++presents;
    shown.assign(frame.cells.begin(), frame.cells.end());
}

int MemoryConsole::wait(double seconds) {
    ++waits;
    if (inputPending() || pendingEvents) {
        idleWaits = 0;
        return 1;
    }
    if (onIdle) onIdle();
    if (inputPending() || pendingEvents) {
        idleWaits = 0;
        return 1;
    }
    if (seconds < 0 || ++idleWaits > IDLE_WAIT_LIMIT) {
        std::fprintf(stderr, "memory console: the loop waits for input the script does not give\n");
        std::abort();
    }
    clock += seconds;  // time passes while a loop waits
    return 0;
}

unsigned MemoryConsole::takeEvents() {
    const unsigned events = pendingEvents;
    pendingEvents = 0;
    return events;
}
