#include "toolkit/memory_console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
// A loop that polls this often in a row with nothing scripted is stuck.
constexpr long IDLE_WAIT_LIMIT = 1000000;
}  // namespace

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

// A frame that says what changed is checked against the one before it:
// every cell outside its damage must be the previous frame's cell, moved
// where the frame's move says.
void MemoryConsole::present(const ScreenFrame& frame) {
    ++presents;
    const std::size_t width = std::size_t(std::max(frame.width, 0));
    if (!frame.damage.empty() && width * std::size_t(frame.height) == frame.cells.size() &&
        shown.size() == frame.cells.size() && frame.damage.size() == std::size_t(frame.height)) {
        const ScreenMove& move = frame.move;
        for (int row = 0; row < frame.height; ++row) {
            const RowDamage& damage = frame.damage[std::size_t(row)];
            for (int column = 0; column < frame.width; ++column) {
                if (!damage.empty() && column >= damage.first && column <= damage.last) continue;
                int from = row;
                if (move.lines != 0 && row >= move.top && row <= move.bottom && column >= move.left &&
                    column <= move.right)
                    from = row + move.lines;
                if (from < 0 || from >= frame.height) {
                    ++damageFaults;
                    continue;
                }
                const ScreenCell& was = shown[std::size_t(from) * width + std::size_t(column)];
                const ScreenCell& is = frame.row(row)[column];
                if (was.character != is.character || was.attribute != is.attribute) ++damageFaults;
            }
        }
    }
    // Kept in screen order, whatever order the frame's rows are stored in.
    shown.resize(frame.cells.size());
    for (int row = 0; row < frame.height && std::size_t(row + 1) * width <= frame.cells.size(); ++row)
        std::copy_n(frame.row(row), width, shown.begin() + std::ptrdiff_t(std::size_t(row) * width));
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
