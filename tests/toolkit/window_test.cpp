#include "toolkit/window.h"
#include "toolkit/module_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every message a recording window receives, as "name:code".
std::vector<std::string> received;

struct RecordingWindow : Window {
    std::string name;
};

int recordingHandler(Window* window, const WindowMessage* message) {
    auto* self = static_cast<RecordingWindow*>(window);
    received.push_back(self->name + ":" + std::to_string(message->code));
    return 1;
}

class WindowTest : public ::testing::Test {
protected:
    ContainerWindow desktop{};
    RecordingWindow left{};
    RecordingWindow right{};

    void SetUp() override {
        resetModuleState();
        received.clear();
        initWindow(nullptr, &desktop, 0, 0, 80, 50, 7, 0, WF_VISIBLE | WF_REDRAW, 0);
        place(left, "L", 0, 0, 10, 10);
        place(right, "R", 20, 0, 10, 10);
        pushTopLevel(&desktop);
        routeMouse(50, 40, 0, 0);  // a resting pointer over no window
    }
    void place(RecordingWindow& window, const char* name, int x, int y, int w, int h) {
        initWindow(&desktop, &window, x, y, w, h, 7, 0, WF_VISIBLE | WF_REDRAW, 0);
        window.handler = recordingHandler;
        window.name = name;
        addChild(&desktop, &window);
    }
};

struct Reading {
    int x, y, wheel, buttons;
};

struct RouteCase {
    const char* what;
    std::vector<Reading> readings;
    std::vector<std::string> messages;
};

TEST_F(WindowTest, RouteMouseRules) {
    const RouteCase cases[] = {
        {"press then release on a window", {{5, 5, 0, 1}, {5, 5, 0, 0}}, {"L:3", "L:4"}},
        {"press and move in one reading is only a press", {{6, 6, 0, 1}}, {"L:3"}},
        {"held still gives hold messages", {{5, 5, 0, 1}, {5, 5, 0, 1}, {5, 5, 0, 1}}, {"L:3", "L:7", "L:7"}},
        {"drag off and release elsewhere stays with the pressed window",
         {{5, 5, 0, 1}, {25, 5, 0, 1}, {25, 5, 0, 0}},
         {"L:3", "L:5", "L:4"}},
        {"move without capture", {{5, 5, 0, 0}, {6, 5, 0, 0}}, {"L:6", "L:6"}},
        {"wheel during a move is only a wheel", {{5, 5, 0, 0}, {6, 6, 2, 0}}, {"L:6", "L:8"}},
        {"press on bare desktop captures nothing; moving onto a child is a move",
         {{50, 40, 0, 1}, {5, 5, 0, 1}},
         {"L:6"}},
        {"right button alone sends nothing", {{50, 40, 0, 2}, {50, 40, 0, 0}}, {}},
        {"no mouse: minus one everywhere sends nothing", {{-1, -1, -1, -1}, {-1, -1, -1, -1}}, {}},
    };
    for (const RouteCase& c : cases) {
        SetUp();
        for (const Reading& r : c.readings) routeMouse(r.x, r.y, r.wheel, r.buttons);
        EXPECT_EQ(received, c.messages) << c.what;
    }
}

TEST_F(WindowTest, WheelDeltaIsPreviousMinusCurrent) {
    static int lastDelta;
    lastDelta = 0;
    left.handler = [](Window*, const WindowMessage* m) {
        lastDelta = m->delta;
        return 0;
    };
    routeMouse(5, 5, 3, 0);
    routeMouse(5, 5, 5, 0);
    EXPECT_EQ(lastDelta, -2);
}

TEST_F(WindowTest, CaptureIsClearedOnReleaseAndWhenItsTopLevelGoes) {
    routeMouse(5, 5, 0, 1);
    EXPECT_EQ(getCaptureWindow(), &left);
    routeMouse(5, 5, 0, 0);
    EXPECT_EQ(getCaptureWindow(), nullptr);

    ContainerWindow dialog{};
    RecordingWindow button{};
    initWindow(nullptr, &dialog, 30, 30, 20, 10, 7, 0, WF_VISIBLE, 0);
    initWindow(&dialog, &button, 31, 31, 5, 1, 7, 0, WF_VISIBLE, 0);
    button.handler = recordingHandler;
    button.name = "B";
    addChild(&dialog, &button);
    pushTopLevel(&dialog);
    routeMouse(32, 31, 0, 1);
    EXPECT_EQ(getCaptureWindow(), &button);
    received.clear();
    removeTopLevel(&dialog);
    EXPECT_EQ(getCaptureWindow(), nullptr);
    // The window that held the capture is told once, so that it drops its press.
    EXPECT_EQ(received, (std::vector<std::string>{"B:" + std::to_string(MSG_CAPTURE_LOST)}));
    removeTopLevel(&dialog);
    EXPECT_EQ(received.size(), 1u) << "a second removal tells nobody";
    received.clear();
    routeMouse(32, 31, 0, 1);  // still held: no message may reach the gone button
    routeMouse(32, 31, 0, 0);
    EXPECT_TRUE(received.empty());
}

// A release whose handler opens a dialog (a click on a link to a missing
// page shows a message box): the released window still holds the capture
// while its handler runs, but the dialog's own loop must route its clicks
// to the dialog, not to the window beneath it.
TEST_F(WindowTest, ADialogOpenedByAReleaseTakesItsOwnClicks) {
    static ContainerWindow dialog;
    static RecordingWindow button;
    static Window* captureDuringRelease;
    static bool opened;
    opened = false;
    dialog = ContainerWindow{};
    button = RecordingWindow{};
    captureDuringRelease = nullptr;
    initWindow(nullptr, &dialog, 30, 30, 20, 10, 7, 0, WF_VISIBLE, 0);
    initWindow(&dialog, &button, 31, 31, 5, 1, 7, 0, WF_VISIBLE, 0);
    button.handler = recordingHandler;
    button.name = "B";
    addChild(&dialog, &button);
    left.handler = [](Window* window, const WindowMessage* message) {
        recordingHandler(window, message);
        if (message->code != MSG_MOUSE_UP || opened) return 1;
        opened = true;
        captureDuringRelease = getCaptureWindow();
        pushTopLevel(&dialog);
        routeMouse(32, 31, 0, 0);  // the pointer moves onto the button
        routeMouse(32, 31, 0, 1);
        routeMouse(32, 31, 0, 0);
        removeTopLevel(&dialog);
        return 1;
    };
    routeMouse(5, 5, 0, 1);
    routeMouse(5, 5, 0, 0);
    EXPECT_EQ(captureDuringRelease, &left);
    EXPECT_EQ(received, (std::vector<std::string>{"L:3", "L:4", "B:6", "B:3", "B:4"}));
    EXPECT_EQ(getCaptureWindow(), nullptr);
}

TEST_F(WindowTest, OnlyTheTopmostTakesTheMouse) {
    ContainerWindow dialog{};
    initWindow(nullptr, &dialog, 30, 30, 20, 10, 7, 0, WF_VISIBLE, 0);
    pushTopLevel(&dialog);
    EXPECT_EQ(hitTest(5, 5), nullptr);
    routeMouse(5, 5, 0, 1);
    routeMouse(5, 5, 0, 0);
    EXPECT_TRUE(received.empty());
    removeTopLevel(&dialog);
    EXPECT_EQ(hitTest(5, 5), &left);
}

// A key opens a dialog while the left button is held on the desktop (a
// press on a link, then Ctrl+W): the press keeps its capture, but while the
// dialog is on top its readings reach nobody, and a release made then ends
// the press without a release message, so that nothing under the dialog
// acts on it (the view followed the link and the save wrote the page it
// led to).  Once the dialog has gone, a press still held is the desktop's
// again.
TEST_F(WindowTest, APressHeldUnderADialogActsOnNothingWhileTheDialogIsOpen) {
    ContainerWindow dialog{};
    RecordingWindow button{};
    initWindow(nullptr, &dialog, 0, 0, 40, 20, 7, 0, WF_VISIBLE, 0);
    initWindow(&dialog, &button, 1, 1, 20, 10, 7, 0, WF_VISIBLE, 0);
    button.handler = recordingHandler;
    button.name = "B";
    addChild(&dialog, &button);
    const std::string lost = std::to_string(MSG_CAPTURE_LOST);

    routeMouse(5, 5, 0, 1);
    pushTopLevel(&dialog);
    routeMouse(5, 5, 0, 1);  // held still
    routeMouse(6, 6, 2, 1);  // wheel and move
    routeMouse(6, 6, 2, 0);  // released over the dialog's window
    EXPECT_EQ(received, (std::vector<std::string>{"L:3", "L:" + lost}));
    EXPECT_EQ(getCaptureWindow(), nullptr);
    received.clear();
    routeMouse(6, 6, 2, 1);  // the dialog's own click
    routeMouse(6, 6, 2, 0);
    EXPECT_EQ(received, (std::vector<std::string>{"B:3", "B:4"}));
    removeTopLevel(&dialog);

    received.clear();
    routeMouse(5, 5, 2, 1);
    pushTopLevel(&dialog);
    routeMouse(5, 5, 2, 1);
    removeTopLevel(&dialog);  // closed by a key with the button still down
    routeMouse(5, 5, 2, 1);
    routeMouse(5, 5, 2, 0);
    EXPECT_EQ(received, (std::vector<std::string>{"L:3", "L:7", "L:4"}));

    // A strip that leaves the page in view lets the held press through, and
    // a dialog over that strip stops it again.
    ContainerWindow strip{};
    initWindow(nullptr, &strip, 0, 49, 80, 1, 7, 0, WF_VISIBLE | WF_PASS_CAPTURE, 0);
    received.clear();
    routeMouse(5, 5, 2, 1);
    pushTopLevel(&strip);
    routeMouse(5, 5, 2, 1);
    pushTopLevel(&dialog);
    routeMouse(5, 5, 2, 1);
    removeTopLevel(&dialog);
    routeMouse(5, 5, 2, 0);
    removeTopLevel(&strip);
    EXPECT_EQ(received, (std::vector<std::string>{"L:3", "L:7", "L:4"}));
}

TEST_F(WindowTest, HitTestPrefersTheLaterChild) {
    RecordingWindow cover{};
    place(cover, "C", 0, 0, 30, 10);
    EXPECT_EQ(hitTest(5, 5), &cover);
    EXPECT_EQ(hitTest(29, 9), &cover);
    EXPECT_EQ(hitTest(30, 9), nullptr);
}

TEST_F(WindowTest, RemoveTopLevelKeepsTheOrder) {
    ContainerWindow a{}, b{}, c{}, stranger{};
    resetModuleState();
    pushTopLevel(&a);
    pushTopLevel(&b);
    pushTopLevel(&c);
    removeTopLevel(&stranger);
    EXPECT_EQ(topLevelCount(), 3);
    removeTopLevel(&b);
    ASSERT_EQ(topLevelCount(), 2);
    EXPECT_EQ(topLevelAt(0), &a);
    EXPECT_EQ(topLevelAt(1), &c);
}

TEST_F(WindowTest, RepaintChildren) {
    left.flags &= ~WF_REDRAW;
    repaintChildren(&desktop, 0);
    EXPECT_EQ(received, (std::vector<std::string>{"R:1"}));
    received.clear();
    repaintChildren(&desktop, 1);
    EXPECT_EQ(received, (std::vector<std::string>{"L:1", "R:1"}));
    repaintChildren(nullptr, 1);
}

TEST_F(WindowTest, SendMessageAndFocus) {
    EXPECT_EQ(sendMessage(nullptr, MSG_CLOSE, 0, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(sendMessage(&left, MSG_COMMAND, 2, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(received.back(), "L:13");
    EXPECT_EQ(setFocusWindow(&left), nullptr);
    EXPECT_EQ(setFocusWindow(nullptr), &left);
}

}  // namespace
