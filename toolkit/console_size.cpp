#include "toolkit/console_size.h"

#include <algorithm>

std::vector<ConsoleSizeStep> planConsoleSize(ConsoleExtent currentBuffer, ConsoleExtent currentWindow,
                                             ConsoleExtent largest, ConsoleExtent window, ConsoleExtent buffer) {
    if (largest.columns > 0) window.columns = std::min(window.columns, largest.columns);
    if (largest.rows > 0) window.rows = std::min(window.rows, largest.rows);
    window.columns = std::max(window.columns, 1);
    window.rows = std::max(window.rows, 1);
    buffer.columns = std::max(buffer.columns, window.columns);
    buffer.rows = std::max(buffer.rows, window.rows);

    std::vector<ConsoleSizeStep> steps;
    const ConsoleExtent fitting{std::min(currentWindow.columns, buffer.columns),
                                std::min(currentWindow.rows, buffer.rows)};
    if (!(fitting == currentWindow)) steps.push_back({ConsoleSizeStep::SET_WINDOW, fitting});
    if (!(buffer == currentBuffer)) steps.push_back({ConsoleSizeStep::SET_BUFFER, buffer});
    // Last, always: it also brings the window to the buffer's top-left corner.
    steps.push_back({ConsoleSizeStep::SET_WINDOW, window});
    return steps;
}
