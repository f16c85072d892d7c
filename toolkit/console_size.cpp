/*
 * Works out the steps that size a console, then picks the drawing area from its answer. The plan
 * and the later comparison rest on the same clamped goal, so both need the same requested sizes
 * and limit.
 */
#include "toolkit/console_size.h"

#include <algorithm>

ConsoleSizeGoal consoleSizeGoal(ConsoleExtent largest, ConsoleExtent window, ConsoleExtent buffer) {
    if (largest.columns > 0) window.columns = std::min(window.columns, largest.columns);
    if (largest.rows > 0) window.rows = std::min(window.rows, largest.rows);
    // Follows the limit, so a zero or negative request still gives one cell; the buffer is then
    // widened against the final window.
    window.columns = std::max(window.columns, 1);
    window.rows = std::max(window.rows, 1);
    buffer.columns = std::max(buffer.columns, window.columns);
    buffer.rows = std::max(buffer.rows, window.rows);
    return {window, buffer};
}

std::vector<ConsoleSizeStep> planConsoleSize(ConsoleExtent currentBuffer, ConsoleExtent currentWindow,
                                             ConsoleExtent largest, ConsoleExtent askedWindow,
                                             ConsoleExtent askedBuffer) {
    const auto [window, buffer] = consoleSizeGoal(largest, askedWindow, askedBuffer);

    std::vector<ConsoleSizeStep> steps;
    // Cut per dimension: a 120x25 window going to an 80x50 buffer first becomes 80x25, not the
    // goal window, which the old buffer might not hold.
    const ConsoleExtent fitting{std::min(currentWindow.columns, buffer.columns),
                                std::min(currentWindow.rows, buffer.rows)};
    if (!(fitting == currentWindow)) steps.push_back({ConsoleSizeStep::SET_WINDOW, fitting});
    if (!(buffer == currentBuffer)) steps.push_back({ConsoleSizeStep::SET_BUFFER, buffer});
    // Last, always: it also brings the window to the buffer's top-left corner.
    steps.push_back({ConsoleSizeStep::SET_WINDOW, window});
    return steps;
}

ConsoleLayout windowLayout(const ConsoleAnswer& answer) {
    return {answer.windowLeft, answer.windowTop, answer.window, true};
}

ConsoleLayout chooseConsoleLayout(const ConsoleSizeGoal& goal, const ConsoleAnswer& answer) {
    // One differing dimension is enough to fall back to the visible window.
    const bool taken = answer.buffer == goal.buffer && answer.window == goal.window;
    if (!taken) return windowLayout(answer);
    return {0, 0, answer.buffer, false};
}
