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

// The three hosts a console program meets, each answering the viewer's
// sizing to 80 x 50 as it does: the classic console and Wine's console in
// a terminal take the calls (within the largest window); Windows Terminal
// and the other pseudo-console hosts let them succeed and keep their own
// size.  The viewer is laid out to what each then shows.
TEST(ConsoleSize, TheLayoutFollowsWhatEachConsoleAnswers) {
    enum Host { CLASSIC, WINE, PSEUDO_CONSOLE };
    struct Case {
        const char* what;
        Host host;
        ConsoleAnswer start;
        ConsoleExtent largest;
        ConsoleLayout layout;
    };
    const Case cases[] = {
        {"classic console, Windows 10's 120 x 30 over 9001 rows", CLASSIC, {{120, 9001}, 0, 8000, {120, 30}},
         {240, 63}, {0, 0, {80, 50}, false}},
        // The window shrinks to the display; the buffer is still laid out
        // whole, as asked, and scrolls in the window.
        {"classic console on a display of 40 rows", CLASSIC, {{80, 25}, 0, 0, {80, 25}}, {200, 40},
         {0, 0, {80, 50}, false}},
        {"Windows Terminal, 120 x 30", PSEUDO_CONSOLE, {{120, 30}, 0, 0, {120, 30}}, {120, 30},
         {0, 0, {120, 30}, true}},
        {"Windows Terminal, a small pane", PSEUDO_CONSOLE, {{60, 20}, 0, 0, {60, 20}}, {60, 20},
         {0, 0, {60, 20}, true}},
        // A host that keeps a taller buffer: only its window is drawn on,
        // wherever it lies.
        {"a pseudo-console host with its own buffer height", PSEUDO_CONSOLE, {{120, 9001}, 0, 8971, {120, 30}},
         {120, 30}, {0, 8971, {120, 30}, true}},
        {"Wine in a terminal of 90 x 55", WINE, {{90, 55}, 0, 0, {90, 55}}, {90, 55}, {0, 0, {80, 50}, false}},
        {"Wine in a terminal of 100 x 40", WINE, {{100, 40}, 0, 0, {100, 40}}, {100, 40}, {0, 0, {80, 50}, false}},
    };
    const ConsoleExtent viewer{80, 50};
    for (const Case& c : cases) {
        ModelConsole console{c.start.buffer, c.start.window};
        int top = c.start.windowTop;
        if (c.host != PSEUDO_CONSOLE) {
            for (const ConsoleSizeStep& step : planConsoleSize(c.start.buffer, c.start.window, c.largest, viewer, viewer)) {
                if (console.apply(step) && step.kind == ConsoleSizeStep::SET_WINDOW) top = 0;
            }
        }
        const ConsoleAnswer answer{console.buffer, 0, top, console.window};
        EXPECT_EQ(chooseConsoleLayout(consoleSizeGoal(c.largest, viewer, viewer), answer), c.layout) << c.what;
    }
}

}  // namespace
