/*
 * Checks how a push button draws itself and how it turns mouse input into a command for its
 * parent. The fixture puts a title bar and then the button into a recording parent and makes that
 * parent a top-level window, so that routeMouse can reach the button. Drawing tests read
 * characters and attributes back from the screen. Mouse tests feed pointer readings through
 * routeMouse, watch PB_PRESSED and buttonArmed, and then look at what the parent received.
 */
#include "controls/push_button.h"

#include "console_fixture.h"

namespace {

class PushButtonTest : public ConsoleTest {
protected:
    RecordingParent parent{};
    PushButton button{};
    TitleBar frame{};  // lies under the button, as a dialog's title bar does

    void SetUp() override {
        ConsoleTest::SetUp();
        initWindow(nullptr, &parent, 0, 0, 80, 50, 7, 0, WF_VISIBLE | WF_REDRAW, 0);
        parent.handler = recordingParentHandler;
        initWindow(&parent, &frame, 0, 0, 80, 20, 7, 0, WF_VISIBLE | WF_REDRAW, 0);
        frame.handler = titleBarHandler;
        addChild(&parent, &frame);
        // make itself adds no child, so a test can call it again without listing the button twice.
        make("OK", 10);
        addChild(&parent, &button);
        pushTopLevel(&parent);
        // Start with the pointer off the button and no mouse button down, so that a test's first
        // press is a change.
        routeMouse(60, 40, 0, 0);
    }
    void make(const char* caption, int width) {
        initWindow(&parent, &button, 20, 10, width, 1, 7, 0, WF_VISIBLE | WF_REDRAW, 3);
        button.handler = pushButtonHandler;
        button.caption = caption;
    }
};

TEST_F(PushButtonTest, CaptionsInWidthTen) {
    struct Case {
        const char* caption;
        std::string expected;
    };
    // An odd spare cell goes to the right: Yes leaves 10 - 3 = 7 cells, 3 before it and 4 after.
    const Case cases[] = {
        {"OK", "    OK    "},        {"Yes", "   Yes    "}, {"Cancel", "  Cancel  "},
        {"Overwrite", "Overwrite "}, {"", "          "},
    };
    for (const Case& c : cases) {
        fillScreen('.');
        make(c.caption, 10);
        pushButtonDraw(&button);
        // Thirteen cells from column 19: the left end block, ten of caption, the right end block
        // and one that must stay untouched.
        EXPECT_EQ(cells(19, 10, 13), "\xDB" + c.expected + "\xDB.") << c.caption;
        EXPECT_EQ(attributes(19, 10, 12), run(1, NORMAL) + run(10, INVERSE) + run(1, NORMAL)) << c.caption;
        EXPECT_FALSE(button.flags & (WF_REDRAW | WF_CURSOR));
    }
}

TEST_F(PushButtonTest, LongCaptionRunsOverTheEndBlock) {
    fillScreen('.');
    make("Much too long", 10);
    pushButtonDraw(&button);
    // The caption is not cut to the width: its 13 bytes fill columns 20 to 32, over the end block
    // at column 30, and column 33 keeps its dot.
    EXPECT_EQ(cells(19, 10, 15), "\xDBMuch too long.");
}

TEST_F(PushButtonTest, PressedLookSwapsOnlyTheCaptionColours) {
    button.flags |= PB_PRESSED;
    pushButtonDraw(&button);
    EXPECT_EQ(attributes(19, 10, 12), run(12, NORMAL));
    button.flags &= ~PB_PRESSED;
    // MSG_CURSOR repaints too, so the unpressed colours come back without a direct draw call.
    sendMessage(&button, MSG_CURSOR, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(attributes(19, 10, 12), run(1, NORMAL) + run(10, INVERSE) + run(1, NORMAL));
}

TEST_F(PushButtonTest, PressDragRelease) {
    struct Step {
        int x, y, buttons;
        bool pressedAfter;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int commands;
    };
    // The button covers columns 20 to 29 of row 10; its end blocks are 19 and 30.
    const Case cases[] = {
        {"click inside", {{22, 10, 1, true}, {22, 10, 0, false}}, 1},
        {"press, drag out, release outside", {{22, 10, 1, true}, {40, 10, 1, false}, {40, 10, 0, false}}, 0},
        {"out and back in", {{22, 10, 1, true}, {22, 11, 1, false}, {29, 10, 1, true}, {29, 10, 0, false}}, 1},
        {"held still keeps the look", {{22, 10, 1, true}, {22, 10, 1, true}, {22, 10, 0, false}}, 1},
        {"press on the end block", {{19, 10, 1, false}, {19, 10, 0, false}}, 0},
        {"press elsewhere, drag over the button", {{50, 15, 1, false}, {25, 10, 1, false}, {25, 10, 0, false}}, 0},
    };
    for (const Case& c : cases) {
        parent.received.clear();
        button.flags &= ~PB_PRESSED;
        int index = 0;
        for (const Step& s : c.steps) {
            routeMouse(s.x, s.y, 0, s.buttons);
            EXPECT_EQ(bool(button.flags & PB_PRESSED), s.pressedAfter) << c.what << " step " << index;
            ++index;
        }
        ASSERT_EQ(int(parent.received.size()), c.commands) << c.what;
        for (const WindowMessage& m : parent.received) {
            EXPECT_EQ(m.code, MSG_COMMAND);
            EXPECT_EQ(m.x, 3) << "the button's tag";
            EXPECT_EQ(m.y, 0);
        }
        EXPECT_EQ(buttonArmed, 0) << c.what;
        routeMouse(60, 40, 0, 0);
    }
}

TEST_F(PushButtonTest, ParentActsWhileTheButtonLooksPressed) {
    static bool pressedDuringCommand = false;
    static PushButton* watched = nullptr;
    watched = &button;
    // The handler captures nothing, so the two statics carry the button in and the answer out. The
    // parent gets the command while PB_PRESSED is still set; the flag is cleared after the handler
    // returns.
    parent.handler = [](Window*, const WindowMessage* m) {
        if (m->code == MSG_COMMAND) pressedDuringCommand = watched->flags & PB_PRESSED;
        return 1;
    };
    routeMouse(22, 10, 0, 1);
    routeMouse(22, 10, 0, 0);
    EXPECT_TRUE(pressedDuringCommand);
    EXPECT_FALSE(button.flags & PB_PRESSED);
    EXPECT_TRUE(button.flags & WF_CURSOR);
}

TEST_F(PushButtonTest, ReleaseWithoutAnArmedPressSendsNothing) {
    // No press came first, so the release is handed straight to the handler and must not become a
    // command.
    WindowMessage up{MSG_MOUSE_UP, 22, 10, 0, 0, nullptr};
    pushButtonHandler(&button, &up);
    EXPECT_TRUE(parent.received.empty());
    EXPECT_EQ(pushButtonHandler(nullptr, &up), 0);
    EXPECT_EQ(pushButtonHandler(&button, nullptr), 0);
}

}  // namespace
