/*
 * Runs the dialog that shows a message over a set of buttons on a scripted console, and checks its
 * drawing, its answers to keys and mouse, and the state it gives back. messageBox does not return
 * until the dialog ends, so the steps are queued before the call and run in turn as the dialog
 * waits. The result is the chosen button's number from 1, or 0 for Esc and a hangup. The cursor
 * stands on the first cell of the button with the focus, which is how the tests follow the focus.
 */
#include "controls/message_box.h"

#include "controls/dialog_loop.h"
#include "console_fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace {

std::string hs(int count) { return std::string(std::size_t(count), '\xC4'); }

using Cell = std::pair<int, int>;

// On 80 columns the frame is (5, 5) to (74, 16); two buttons start at
// columns 26 and 41 and one at 34, all on row 14.
constexpr Cell BUTTON_1_OF_2{26, 14};

class MessageBoxTest : public ConsoleTest {
protected:
    DialogScript script{console};
};

TEST_F(MessageBoxTest, DrawsFrameMessageAndButtons) {
    std::vector<std::string> rows;
    std::vector<std::string> attrs;
    script.then([&] {
        for (int row = 5; row <= 16; ++row) {
            // Columns 4 to 75 take in one cell on either side of the frame, so a drawing that
            // spills over its edges would show.
            rows.push_back(cells(4, row, 72));
            attrs.push_back(attributes(4, row, 72));
        }
        console.pushKey(KEY_ESC);
    });
    // The dots stand for whatever was on the screen before; they must survive just outside the
    // frame and be blanked inside it.
    fillScreen('.');
    messageBox(loops, "Are you sure you want to exit dravik?", nullptr, {"Yes", "No"});
    ASSERT_EQ(rows.size(), 12u);

    // A null title shows as " dravik ". The line adds up to 70 cells: corner, 30, title of 8, 26,
    // and 5 for the close box with its corner, which puts the box's middle at column 71.
    EXPECT_EQ(rows[0],
              "."
              "\xDA" +
                  hs(30) + " dravik " + hs(26) +
                  "\xB4\xFE\xC3\xC4\xBF"
                  ".");
    // Offset 32 is column 36, where the title begins after the corner and 30 line cells.
    EXPECT_EQ(attrs[0].substr(32, 8), run(8, INVERSE));
    const std::string blank =
        "."
        "\xB3" +
        std::string(68, ' ') +
        "\xB3"
        ".";
    EXPECT_EQ(rows[1], blank);
    // The message, 37 bytes, centred in the 66 columns from column 7.
    EXPECT_EQ(rows[2],
              "."
              "\xB3 " +
                  std::string(14, ' ') + "Are you sure you want to exit dravik?" + std::string(15, ' ') +
                  " \xB3"
                  ".");
    // Row 2 holds the message and row 9 the buttons; the others between the borders must be empty.
    for (int row : {3, 4, 5, 6, 7, 8, 10}) EXPECT_EQ(rows[std::size_t(row)], blank) << row + 5;
    // Buttons: blocks at 25, 36 and 40, 51 around the captions.
    const std::string buttons = rows[9];
    EXPECT_EQ(buttons.substr(21, 12), "\xDB   Yes    \xDB");
    EXPECT_EQ(buttons.substr(36, 12), "\xDB    No    \xDB");
    // A released button is inverse on its ten cells only; the end blocks keep the normal
    // attribute.
    EXPECT_EQ(attrs[9].substr(21, 12), run(1, NORMAL) + run(10, INVERSE) + run(1, NORMAL));
    EXPECT_EQ(rows[11],
              "."
              "\xC0" +
                  hs(68) +
                  "\xD9"
                  ".");
}

TEST_F(MessageBoxTest, ButtonRowPositions) {
    struct Case {
        std::initializer_list<const char*> captions;
        std::vector<int> columns;
    };
    // Buttons are 10 cells wide and start 15 apart, so n of them take 15n - 5 cells, centred in
    // the frame's inner 68. Two take 25: 5 + (68 - 25) / 2 = 26, and the next is at 41. Three take
    // 40 and start at 5 + 14 = 19.
    const Case cases[] = {{{"OK"}, {34}}, {{"Yes", "No"}, {26, 41}}, {{"a", "b", "c"}, {19, 34, 49}}};
    for (const Case& c : cases) {
        std::vector<int> seen;
        DialogScript steps(console);
        // Each Tab moves the focus on by one, so the steps visit the buttons from left to right;
        // the last Tab goes back to the first before Esc.
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            steps.then([&] {
                seen.push_back(cursor().first);
                EXPECT_EQ(cursor().second, 14);
                console.pushKey(KEY_TAB);
            });
        }
        steps.key(KEY_ESC);
        messageBox(loops, "m", "t", c.captions);
        EXPECT_EQ(seen, c.columns);
    }
}

TEST_F(MessageBoxTest, KeyTable) {
    struct Case {
        const char* what;
        std::initializer_list<const char*> captions;
        std::vector<std::string_view> keys;
        int result;
        std::vector<int> focusColumns;  // the cursor's column after each key but the last
    };
    // The focus goes round in both directions, so Left from the first button reaches the last, and
    // with a single button it stays put. In the last row five keys without a meaning leave it at
    // 26.
    const Case cases[] = {
        {"Enter at once", {"Yes", "No"}, {KEY_ENTER}, 1, {}},
        {"Esc at once", {"Yes", "No"}, {KEY_ESC}, 0, {}},
        {"Esc after a move", {"Yes", "No"}, {KEY_TAB, KEY_ESC}, 0, {41}},
        {"Tab, Enter", {"Yes", "No"}, {KEY_TAB, KEY_ENTER}, 2, {41}},
        {"Tab, Tab returns to 1", {"Yes", "No"}, {KEY_TAB, KEY_TAB, KEY_ENTER}, 1, {41, 26}},
        {"Left from 1 goes to 2", {"Yes", "No"}, {KEY_LEFT, KEY_ENTER}, 2, {41}},
        {"Right from 2 goes to 1", {"Yes", "No"}, {KEY_RIGHT, KEY_RIGHT, KEY_ENTER}, 1, {41, 26}},
        {"three buttons, Left from 1 goes to 3", {"a", "b", "c"}, {KEY_LEFT, KEY_ENTER}, 3, {49}},
        {"three buttons, Left twice", {"a", "b", "c"}, {KEY_LEFT, KEY_LEFT, KEY_ENTER}, 2, {49, 34}},
        {"one button, Tab stays", {"OK"}, {KEY_TAB, KEY_ENTER}, 1, {34}},
        {"other keys do nothing",
         {"Yes", "No"},
         {"y", " ", KEY_SHIFT_TAB, KEY_UP, "\x08", KEY_ENTER},
         1,
         {26, 26, 26, 26, 26}},
    };
    for (const Case& c : cases) {
        std::vector<int> columns;
        DialogScript steps(console);
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            const std::string k(c.keys[i]);
            // A step reads the cursor before it pushes its own key, so it sees the effect of the
            // previous one. The first has nothing to report, which is why n keys give n - 1
            // columns.
            const bool record = i > 0;
            // k and record are locals of this pass of the loop, while the step runs later inside
            // messageBox, so both are copied.
            steps.then([&, k, record] {
                if (record) columns.push_back(cursor().first);
                console.pushKey(k);
            });
        }
        EXPECT_EQ(messageBox(loops, "question", nullptr, c.captions), c.result) << c.what;
        EXPECT_EQ(columns, c.focusColumns) << c.what;
    }
}

TEST_F(MessageBoxTest, MouseTable) {
    struct Reading {
        int x, y, buttons;
    };
    struct Case {
        const char* what;
        std::vector<Reading> readings;
        int result;  // after the readings; -1: still open, then Esc
    };
    // A click counts when press and release fall on the same button, wherever within its ten
    // cells: 26 and 35 are the two ends of button 1. The block at column 40 lies just outside
    // button 2, and the close box does not end the dialog.
    const Case cases[] = {
        {"click on button 2 while 1 has the focus", {{45, 14, 1}, {45, 14, 0}}, 2},
        {"click on button 1", {{26, 14, 1}, {35, 14, 0}}, 1},
        {"press, drag off, release elsewhere", {{45, 14, 1}, {45, 15, 1}, {60, 20, 0}}, -1},
        {"click outside the frame", {{2, 2, 1}, {2, 2, 0}}, -1},
        {"click on the close box", {{71, 5, 1}, {71, 5, 0}}, -1},
        {"click on an end block", {{40, 14, 1}, {40, 14, 0}}, -1},
    };
    for (const Case& c : cases) {
        DialogScript steps(console);
        for (const Reading& r : c.readings) steps.mouse(r.x, r.y, r.buttons);
        steps.key(KEY_ESC);
        // A script that left the dialog open goes on to its Esc, so -1 turns into an expected
        // result of 0.
        EXPECT_EQ(messageBox(loops, "m", nullptr, {"Yes", "No"}), c.result < 0 ? 0 : c.result) << c.what;
        const std::size_t stepsLeft = c.result < 0 ? 0 : 1;  // a click that ends it leaves the Esc unused
        EXPECT_EQ(steps.left(), stepsLeft) << c.what;
    }
}

TEST_F(MessageBoxTest, DraggedOffButtonShowsReleased) {
    std::vector<std::string> looks;
    script.mouse(45, 14, 1)
        .then([&] {
            // Normal means pressed, the opposite of the released look. The second reading follows
            // the drag to row 20 and the third the return with the button still held.
            looks.push_back(attributes(41, 14, 10));
            console.pushMouse(45, 20, 0, 1);
        })
        .then([&] {
            looks.push_back(attributes(41, 14, 10));
            console.pushMouse(45, 14, 0, 1);
        })
        .then([&] {
            looks.push_back(attributes(41, 14, 10));
            console.pushKey(KEY_ESC);
        });
    EXPECT_EQ(messageBox(loops, "m", nullptr, {"Yes", "No"}), 0);
    EXPECT_EQ(looks, (std::vector<std::string>{run(10, NORMAL), run(10, INVERSE), run(10, NORMAL)}));
}

TEST_F(MessageBoxTest, GivesBackCursorVisibilityAndFocus) {
    Window outside{};
    setFocusWindow(&outside);
    // Both settings are tried, as the dialog shows the cursor while open and must put back what it
    // found, not simply hide it.
    for (int visible : {0, 1}) {
        setCursorPosition(12, 34);
        setCursorVisible(visible);
        std::pair<Cell, int> during;
        Window* focusDuring = nullptr;
        script.then([&] {
            during = {cursor(), isCursorVisible()};
            focusDuring = getFocusWindow();
            console.pushKey(KEY_ENTER);
        });
        EXPECT_EQ(messageBox(loops, "m", nullptr, {"Yes", "No"}), 1);
        EXPECT_EQ(during.first, BUTTON_1_OF_2);
        EXPECT_EQ(during.second, 1) << "shown while open";
        EXPECT_NE(focusDuring, &outside);
        EXPECT_EQ(cursor(), std::make_pair(12, 34));
        EXPECT_EQ(isCursorVisible(), visible);
        EXPECT_EQ(getFocusWindow(), &outside);
        EXPECT_EQ(topLevelCount(), 0);
    }
}

TEST_F(MessageBoxTest, EnterDuringAPressLeavesNoPressBehind) {
    ContainerWindow desktop{};
    initWindow(nullptr, &desktop, 0, 0, 80, 50, 7, 0, WF_VISIBLE | WF_REDRAW, 0);
    pushTopLevel(&desktop);
    // The press on button 1 is never released; Enter ends the dialog while the button is still
    // held down.
    script.mouse(30, 14, 1).key(KEY_ENTER);
    EXPECT_EQ(messageBox(loops, "m", nullptr, {"Yes", "No"}), 1);
    EXPECT_EQ(getCaptureWindow(), nullptr);
    // A button left armed or a capture left set would outlive the dialog and affect the next
    // window's mouse input.
    EXPECT_EQ(buttonArmed, 0);
    // Only the dialog leaves the list of top-level windows; the desktop pushed before it stays.
    EXPECT_EQ(topLevelCount(), 1);
    EXPECT_EQ(topLevelAt(0), &desktop);
}

TEST_F(MessageBoxTest, WaitsOnlyWhenIdle) {
    // A burst of keys is handled without waiting between them.
    for (std::string_view k : {KEY_TAB, KEY_TAB, KEY_TAB, KEY_ENTER}) console.pushKey(k);
    EXPECT_EQ(messageBox(loops, "m", nullptr, {"Yes", "No"}), 2);
    EXPECT_EQ(console.waitCount(), 0);

    // Held still on a button, the loop wakes every 0.03 seconds; without a
    // held button it would wait for input, which this script never gives.
    const int before = console.waitCount();
    double pressedAt = 0;
    script.mouse(45, 14, 1).pause([&] { pressedAt = console.now(); }).pause([] {}).then([&] {
        // Two waits lie between the first pause and this step, 2 x 0.03 = 0.06 seconds on the
        // console's clock.
        EXPECT_NEAR(console.now() - pressedAt, 0.06, 1e-9);
        console.pushMouse(45, 14, 0, 0);
    });
    EXPECT_EQ(messageBox(loops, "m", nullptr, {"Yes", "No"}), 2);
    // One wait for each of the four steps: the press, the two pauses and the release.
    EXPECT_EQ(console.waitCount() - before, 4);
}

TEST_F(MessageBoxTest, MessageRowsAndWrapping) {
    std::vector<std::string> rows;
    script.then([&] {
        for (int row = 7; row <= 13; ++row) rows.push_back(cells(7, row, 66));
        console.pushKey(KEY_ESC);
    });
    const std::string wide(70, 'w');  // 66 on one row, 4 on the next
    // Five short lines and the first 66 w's fill the six message rows, 7 to 12. The remaining four
    // w's and the "7" would need more rows and are dropped.
    messageBox(loops, "1\n2\n3\n4\n5\n" + wide + "\n7", nullptr, {"OK"});
    ASSERT_EQ(rows.size(), 7u);
    // One byte centred in 66 columns starts at (66 - 1) / 2 = 32.
    EXPECT_EQ(rows[0].substr(32, 2), "1 ");
    EXPECT_EQ(rows[5], std::string(66, 'w'));
    EXPECT_EQ(rows[6], std::string(66, ' ')) << "a seventh row is never shown";
}

TEST_F(MessageBoxTest, ResizeLaysTheDialogOutAgain) {
    std::vector<std::string> row14;
    Cell focusAfter;
    script.key(KEY_TAB).pause([&] { console.resize(100, 40); }).then([&] {
        row14.push_back(cells(0, 14, 100));
        focusAfter = cursor();
        console.pushKey(KEY_ESC);
    });
    EXPECT_EQ(messageBox(loops, "m", nullptr, {"Yes", "No"}), 0);
    ASSERT_EQ(row14.size(), 1u);
    // Frame 90 wide: the row starts (88 - 25) / 2 = 31 columns in.
    EXPECT_EQ(row14[0].substr(35, 12), "\xDB   Yes    \xDB");
    EXPECT_EQ(row14[0].substr(50, 12), "\xDB    No    \xDB");
    // The Tab before the resize put the focus on button 2, and it has to stay there in the new
    // layout: 5 + 31 + 15 = 51.
    EXPECT_EQ(focusAfter, std::make_pair(51, 14));
    // The right corner lies at 5 + 90 - 1 = 94.
    EXPECT_EQ(cells(94, 5, 1), "\xBF");
}

TEST_F(MessageBoxTest, HangupEndsAsEsc) {
    // The focus is on button 2 when the hangup comes, and the result must still be 0, not that
    // button's number.
    script.key(KEY_TAB).pause([&] { console.raiseEvents(SCREEN_HANGUP); });
    EXPECT_EQ(messageBox(loops, "m", nullptr, {"Yes", "No"}), 0);
    EXPECT_EQ(topLevelCount(), 0);
}

class NarrowMessageBoxTest : public ConsoleTest {
protected:
    // The test's message is wider than this screen, and the three buttons do not fit side by side.
    NarrowMessageBoxTest() : ConsoleTest(20, 8) {}
};

TEST_F(NarrowMessageBoxTest, OpensAndClosesOnTheSmallestScreen) {
    DialogScript script(console);
    // The frame takes the whole screen: the message's three rows, then the
    // buttons one under another, and the keys go round them as in a row.
    std::vector<std::string> rows;
    std::vector<Cell> focus;
    script.then([&] {
        for (int row = 0; row < 8; ++row) rows.push_back(cells(0, row, 20));
        focus.push_back(cursor());
        console.pushKey(KEY_TAB);
    });
    script.then([&] {
        focus.push_back(cursor());
        console.pushKey(KEY_TAB);
    });
    script.then([&] {
        focus.push_back(cursor());
        console.pushKey(KEY_LEFT);
    });
    script.key(KEY_ENTER);
    EXPECT_EQ(messageBox(loops, "Are you sure you want to exit dravik?", nullptr, {"Yes", "No", "Maybe"}), 2);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[1], "\xB3 Are you sure you \xB3");
    // Lines are cut at 16 bytes, not at a space: the 37 bytes split into 16, 16 and 5, so
    // "dravik?" is broken after "dr". The last piece is centred with 5 blanks before it and 6
    // after, inside a margin of one.
    EXPECT_EQ(rows[3], "\xB3      avik?       \xB3");
    EXPECT_EQ(rows[4], "\xB3  \xDB   Yes    \xDB    \xB3");
    EXPECT_EQ(rows[5], "\xB3  \xDB    No    \xDB    \xB3");
    EXPECT_EQ(rows[6], "\xB3  \xDB  Maybe   \xDB    \xB3");
    EXPECT_EQ(rows[7], "\xC0" + hs(18) + "\xD9");
    // The cursor keeps column 4 and goes down one row with each Tab. Left from the third button
    // goes up to the second, which Enter then chooses.
    EXPECT_EQ(focus, (std::vector<Cell>{{4, 4}, {4, 5}, {4, 6}}));
}

}  // namespace
