// The sizing of a Windows console, against a model console that refuses
// what a real one refuses: a window larger than its buffer, a buffer
// smaller than its window.
#include "toolkit/console_size.h"

#include <gtest/gtest.h>

namespace {

struct ModelConsole {
    ConsoleExtent buffer;
    ConsoleExtent window;

    bool apply(const ConsoleSizeStep& step) {
        const ConsoleExtent& e = step.extent;
        if (step.kind == ConsoleSizeStep::SET_WINDOW) {
            if (e.columns > buffer.columns || e.rows > buffer.rows) return false;
            window = e;
        } else {
            if (e.columns < window.columns || e.rows < window.rows) return false;
            buffer = e;
        }
        return true;
    }
};

TEST(ConsoleSize, EveryStepIsOneTheConsoleTakes) {
    struct Case {
        const char* what;
        ConsoleExtent buffer, window, largest, wantWindow, wantBuffer;
        ConsoleExtent endWindow, endBuffer;
    };
    const Case cases[] = {
        {"growing from 80 x 25", {80, 25}, {80, 25}, {200, 60}, {80, 50}, {80, 50}, {80, 50}, {80, 50}},
        {"a tall buffer shrinks", {80, 300}, {80, 25}, {200, 60}, {80, 50}, {80, 50}, {80, 50}, {80, 50}},
        {"a window taller than the new buffer", {80, 300}, {80, 60}, {200, 70}, {80, 50}, {80, 50}, {80, 50}, {80, 50}},
        // Fewer cells than 80 x 50 but wider: the buffer cannot be set
        // first, nor the window.
        {"wider and shorter", {120, 30}, {120, 30}, {200, 60}, {80, 50}, {80, 50}, {80, 50}, {80, 50}},
        {"a display of 40 rows", {80, 25}, {80, 25}, {200, 40}, {80, 50}, {80, 50}, {80, 40}, {80, 50}},
        {"a narrow display", {80, 25}, {80, 25}, {60, 60}, {80, 50}, {80, 50}, {60, 50}, {80, 50}},
        {"back to the user's console", {80, 50}, {80, 50}, {200, 60}, {120, 30}, {120, 9001}, {120, 30}, {120, 9001}},
        {"no largest size known", {80, 25}, {80, 25}, {0, 0}, {80, 50}, {80, 50}, {80, 50}, {80, 50}},
    };
    for (const Case& c : cases) {
        ModelConsole console{c.buffer, c.window};
        for (const ConsoleSizeStep& step : planConsoleSize(c.buffer, c.window, c.largest, c.wantWindow, c.wantBuffer))
            EXPECT_TRUE(console.apply(step))
                << c.what << ": step " << int(step.kind) << " " << step.extent.columns << " x " << step.extent.rows;
        EXPECT_EQ(console.window, c.endWindow) << c.what;
        EXPECT_EQ(console.buffer, c.endBuffer) << c.what;
    }
}

TEST(ConsoleSize, GrowingSetsTheBufferBeforeTheWindow) {
    const auto steps = planConsoleSize({80, 25}, {80, 25}, {200, 60}, {80, 50}, {80, 50});
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0], (ConsoleSizeStep{ConsoleSizeStep::SET_BUFFER, {80, 50}}));
    EXPECT_EQ(steps[1], (ConsoleSizeStep{ConsoleSizeStep::SET_WINDOW, {80, 50}}));
}

}  // namespace
