// The in-memory console, the window system and the controls' press state
// put back to their start for every test, with readers for what a row shows.
#pragma once

#include "controls/push_button.h"
#include "controls/text_entry_field.h"
#include "controls/title_bar.h"
#include "toolkit/keys.h"
#include "toolkit/memory_console.h"
#include "toolkit/modal_session.h"
#include "toolkit/module_state.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

inline constexpr int NORMAL = 0x07;   // light grey on black, the default window colours
inline constexpr int INVERSE = 0x70;  // black on light grey

class ConsoleTest : public ::testing::Test {
protected:
    explicit ConsoleTest(int columns = 80, int rows = 50) : console(columns, rows) {}

    MemoryConsole console;
    LoopStack loops;  // the dialogs' loops run on it, over none

    void SetUp() override {
        screenUseDevice(&console);
        resetModuleState();
        setCursorPosition(0, 0);
        setCursorVisible(1);
    }
    void TearDown() override {
        // Every frame's account of what changed was true.
        EXPECT_EQ(console.damageFaultCount(), 0);
        screenUseDevice(nullptr);
    }

    static std::string cells(int column, int row, int count) { return screenRowText(row).substr(column, count); }
    static std::string attributes(int column, int row, int count) {
        return screenRowAttributes(row).substr(column, count);
    }
    static std::string run(int count, int attribute) { return std::string(count, char(attribute)); }

    static void fillScreen(char byte) {
        setColor(1, 2);
        const std::string row(screenWidth(), byte);
        for (int y = 0; y < screenHeight(); ++y) putText(0, y, row.data(), int(row.size()));
        setColor(7, 0);
    }
    static std::pair<int, int> cursor() {
        int column = 0;
        int row = 0;
        getCursorPosition(&column, &row);
        return {column, row};
    }
};

// A window that records every message it receives, to stand as a parent.
struct RecordingParent : ContainerWindow {
    std::vector<WindowMessage> received;
    std::vector<int> codes() const {
        std::vector<int> all;
        for (const WindowMessage& m : received) all.push_back(m.code);
        return all;
    }
};

inline int recordingParentHandler(Window* window, const WindowMessage* message) {
    static_cast<RecordingParent*>(window)->received.push_back(*message);
    return 1;
}

// Steps a dialog loop takes one at a time: they run when the loop has
// nothing left to do and waits.  Steps run on until one gives the loop input,
// so a step that only looks at the screen costs no wait; a pause step ends
// the wait even without input (a held button's timed wait, a console event).
class DialogScript {
public:
    explicit DialogScript(MemoryConsole& console) : console(console) {
        console.onIdle = [this] { runUntilInput(); };
    }
    ~DialogScript() { console.onIdle = nullptr; }

    DialogScript& then(std::function<void()> step) {
        steps.push_back({std::move(step), false});
        return *this;
    }
    DialogScript& pause(std::function<void()> step) {
        steps.push_back({std::move(step), true});
        return *this;
    }
    DialogScript& key(std::string_view bytes) {
        return then([this, copy = std::string(bytes)] { console.pushKey(copy); });
    }
    DialogScript& mouse(int column, int row, int buttons) {
        return then([this, column, row, buttons] { console.pushMouse(column, row, 0, buttons); });
    }
    DialogScript& click(int column, int row) { return mouse(column, row, 1).mouse(column, row, 0); }
    std::size_t left() const { return steps.size(); }

private:
    struct Step {
        std::function<void()> run;
        bool pauses;
    };
    void runUntilInput() {
        while (!steps.empty() && !console.inputPending()) {
            Step step = std::move(steps.front());
            steps.pop_front();
            step.run();
            if (step.pauses) return;
        }
    }
    MemoryConsole& console;
    std::deque<Step> steps;
};
