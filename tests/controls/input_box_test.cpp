/*
 * Runs the dialog that asks for a line of text on a scripted console and checks what it draws,
 * returns and leaves behind. inputBox blocks until the dialog ends, so a test queues its steps
 * first and then calls. The steps run one by one as the dialog waits for input; a step that looks
 * at the open dialog then pushes the key that moves it on. The text goes in and comes back through
 * one string, on Esc too. The result is 0 for Esc or a hangup, otherwise the button's number from
 * 1.
 */
#include "controls/input_box.h"

#include "controls/dialog_loop.h"
#include "console_fixture.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int, int>;

// On 80 columns: prompt rows 7 to 10, the field row 11 from column 7 (66
// cells), buttons "OK" at column 26 and "Cancel" at 41 on row 14.
constexpr int FIELD_X = 7;
constexpr int FIELD_ROW = 11;
// The first cell of the button's ten, where the cursor stands while that button has the keyboard.
constexpr Cell OK_CELL{26, 14};
constexpr Cell CANCEL_CELL{41, 14};
const char* const PROMPT = "Save topic as text - Enter file name:";

class InputBoxTest : public ConsoleTest {
protected:
    DialogScript script{console};
    // The string is both the initial text and the place the edited text is left in, so callers set
    // it afresh before a call.
    int ask(std::string& text) { return inputBox(loops, text, PROMPT, {"OK", "Cancel"}); }
};

TEST_F(InputBoxTest, DrawsPromptFieldAndPlainBorder) {
    std::vector<std::string> rows;
    std::string fieldAttrs;
    Cell at;
    script.then([&] {
        // Index 0 is screen row 5 and offset 0 is column 5, so rows[6] is the field's row 11 and
        // substr(2, 66) starts at column 7.
        for (int row = 5; row <= 16; ++row) rows.push_back(cells(5, row, 70));
        fieldAttrs = attributes(FIELD_X, FIELD_ROW, 66);
        at = cursor();
        console.pushKey(KEY_ESC);
    });
    std::string text = "DocToc.txt";
    ask(text);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0], "\xDA" + std::string(68, '\xC4') + "\xBF") << "no title, no close box";
    // The prompt has 37 bytes, which leaves 29 blanks in 66 cells; the odd one goes to the right,
    // 14 before and 15 after.
    EXPECT_EQ(rows[2].substr(2, 66), std::string(14, ' ') + PROMPT + std::string(15, ' '));
    EXPECT_EQ(rows[6].substr(2, 66), "DocToc.txt" + std::string(56, ' '));
    EXPECT_EQ(fieldAttrs, run(66, INVERSE));
    // Offset 20 is column 25, the end block just before the button's ten cells; the second block
    // follows at column 36.
    EXPECT_EQ(rows[9].substr(20, 12), "\xDB    OK    \xDB");
    EXPECT_EQ(rows[9].substr(35, 12), "\xDB  Cancel  \xDB");
    EXPECT_EQ(at, std::make_pair(FIELD_X + 10, FIELD_ROW)) << "the insertion point after the text";
}

TEST_F(InputBoxTest, ResultsAndTexts) {
    struct Case {
        const char* what;
        std::string initial;
        std::vector<std::string_view> keys;
        int result;
        std::string text;
    };
    const std::string long300(300, 'n');
    // Tab goes from the field to button 1, 2 and back to the field, and Enter in the field counts
    // as button 1. In the "editing keys" row Home and Delete leave "bcd", Right and "X" give
    // "bXcd", and End, Left and Backspace take out the 'c'.
    const Case cases[] = {
        {"Enter at once", "name.txt", {KEY_ENTER}, 1, "name.txt"},
        {"Esc at once gives the field's text", "name.txt", {KEY_ESC}, 0, "name.txt"},
        {"Esc after editing",
         "name.txt",
         {KEY_BACKSPACE, KEY_BACKSPACE, KEY_BACKSPACE, "m", "d", KEY_ESC},
         0,
         "name.md"},
        {"300 bytes come back as 259", long300, {KEY_ENTER}, 1, long300.substr(0, 259)},
        {"300 bytes cut on Esc too", long300, {KEY_ESC}, 0, long300.substr(0, 259)},
        {"the 260th byte is refused", std::string(258, 'a'), {"b", "c", KEY_ENTER}, 1, std::string(258, 'a') + "b"},
        {"editing keys",
         "abcd",
         {KEY_HOME, KEY_DELETE, KEY_RIGHT, "X", KEY_END, KEY_LEFT, KEY_BACKSPACE, KEY_ENTER},
         1,
         "bXd"},
        {"letters on a button are ignored", "a", {KEY_TAB, "z", KEY_ENTER}, 1, "a"},
        {"Enter on button 2", "a", {KEY_TAB, KEY_TAB, KEY_ENTER}, 2, "a"},
        {"Left from button 1 back to the field", "a", {KEY_TAB, KEY_LEFT, "b", KEY_ENTER}, 1, "ab"},
        {"Tab from button 2 back to the field", "a", {KEY_TAB, KEY_TAB, KEY_TAB, "b", KEY_ESC}, 0, "ab"},
        {"Right from button 2 back to the field", "a", {KEY_TAB, KEY_RIGHT, KEY_RIGHT, "b", KEY_ENTER}, 1, "ab"},
        {"Left in the field never reaches a button", "ab", {KEY_LEFT, KEY_LEFT, KEY_LEFT, "x", KEY_ENTER}, 1, "xab"},
        {"Shift+Tab does nothing", "a", {KEY_SHIFT_TAB, "b", KEY_ENTER}, 1, "ab"},
        {"empty initial text", "", {"o", "k", KEY_ENTER}, 1, "ok"},
    };
    for (const Case& c : cases) {
        DialogScript steps(console);
        for (std::string_view k : c.keys) steps.key(k);
        std::string text = c.initial;
        EXPECT_EQ(ask(text), c.result) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
    }
}

TEST_F(InputBoxTest, ThreeButtonsCycleThroughTheField) {
    struct Case {
        std::vector<std::string_view> keys;
        int result;
        std::string text;
    };
    // The cycle has four stops, the field and three buttons, so a fourth Tab is back in the field.
    // In the last row Right goes to button 2 and two Lefts return by way of button 1 to the field.
    const Case cases[] = {
        {{KEY_TAB, KEY_TAB, KEY_TAB, KEY_ENTER}, 3, "a"},
        {{KEY_TAB, KEY_TAB, KEY_TAB, KEY_TAB, "b", KEY_ENTER}, 1, "ab"},
        {{KEY_TAB, KEY_RIGHT, KEY_LEFT, KEY_LEFT, "c", KEY_ESC}, 0, "ac"},
    };
    for (const Case& c : cases) {
        DialogScript steps(console);
        for (std::string_view k : c.keys) steps.key(k);
        std::string text = "a";
        EXPECT_EQ(inputBox(loops, text, "p", {"One", "Two", "Three"}), c.result);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(InputBoxTest, CursorFollowsTheKeyboardOwner) {
    std::vector<Cell> seen;
    const auto look = [&](std::string_view next) {
        // The step runs later, inside ask, so it keeps its own copy of the key; seen belongs to
        // the test body and is still alive then.
        return [&, next = std::string(next)] {
            seen.push_back(cursor());
            console.pushKey(next);
        };
    };
    script.then(look(KEY_TAB)).then(look(KEY_TAB)).then(look(KEY_LEFT)).then(look(KEY_LEFT));
    script.then(look(KEY_TAB)).then(look(KEY_ESC));
    std::string text = "abc";
    ask(text);
    const Cell field{FIELD_X + 3, FIELD_ROW};
    // Six steps each note the cursor before pushing their key, so the first entry is the state on
    // opening and the last is what the fifth key led to.
    EXPECT_EQ(seen, (std::vector<Cell>{field, OK_CELL, CANCEL_CELL, OK_CELL, field, OK_CELL}));
}

TEST_F(InputBoxTest, LongNameStartsScrolledToItsEnd) {
    std::string shown;
    Cell at;
    script.then([&] {
        shown = cells(FIELD_X, FIELD_ROW, 66);
        at = cursor();
        console.pushKey(KEY_ENTER);
    });
    std::string text;
    for (int i = 0; i < 100; ++i) text.push_back(char('a' + i % 26));
    const std::string initial = text;
    EXPECT_EQ(ask(text), 1);
    // The insertion point after byte 100 lies out of view in 66 cells, and the view is placed so
    // that it stands in the middle, at cell 33. The first byte shown is therefore 100 - 33 = 67,
    // with 33 bytes of text and 33 blanks.
    EXPECT_EQ(shown, initial.substr(67) + std::string(33, ' '));
    EXPECT_EQ(at, std::make_pair(FIELD_X + 33, FIELD_ROW));
    EXPECT_EQ(text, initial);
}

// Keys that arrive together (a paste, keys typed ahead) are applied before
// one drawing; the field must then show what the same keys leave when each
// is drawn: its scroll follows the insertion point at every key.
TEST_F(InputBoxTest, KeysInOneBurstLeaveTheFieldAsKeysOneByOne) {
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred.push_back(char('a' + i % 26));
    const auto repeated = [](std::string_view key, int times) { return std::vector<std::string_view>(times, key); };
    const auto joined = [](std::vector<std::string_view> first, const std::vector<std::string_view>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    struct Case {
        const char* what;
        std::string initial;
        std::vector<std::string_view> keys;
    };
    // In the first row the view starts at byte 67. Home brings it to 0, and 39 steps right stay
    // inside the 66 cells, so it must remain at 0. Going from 67 straight to position 39 at the
    // end of the burst could leave the view elsewhere.
    const Case cases[] = {
        {"Home, then 39 Right from the end of 100 bytes", hundred, joined({KEY_HOME}, repeated(KEY_RIGHT, 39))},
        {"End after Home", hundred, {KEY_HOME, KEY_RIGHT, KEY_END}},
        {"typing past the right edge", "", repeated("x", 80)},
        {"Backspaces back into view", hundred, repeated(KEY_BACKSPACE, 70)},
        {"Left out of view, then Right", hundred, joined(repeated(KEY_LEFT, 40), repeated(KEY_RIGHT, 5))},
    };
    struct Shown {
        std::string field;
        Cell cursor;
        std::string text;
    };
    const auto runKeys = [&](const Case& c, bool burst) {
        Shown shown;
        DialogScript steps(console);
        // A burst is a single step that pushes the whole list, so the dialog finds the keys
        // waiting together; otherwise each key is a step of its own and is drawn before the next
        // arrives.
        if (burst)
            steps.then([&] {
                for (const std::string_view key : c.keys) console.pushKey(key);
            });
        else
            for (const std::string_view key : c.keys) steps.key(key);
        steps.then([&] {
            shown.field = cells(FIELD_X, FIELD_ROW, 66);
            shown.cursor = cursor();
            // Esc hands the edited text back as well, so it can end the run without touching what
            // is compared.
            console.pushKey(KEY_ESC);
        });
        shown.text = c.initial;
        ask(shown.text);
        return shown;
    };
    for (const Case& c : cases) {
        const Shown oneByOne = runKeys(c, false);
        const Shown together = runKeys(c, true);
        EXPECT_EQ(together.field, oneByOne.field) << c.what;
        EXPECT_EQ(together.cursor, oneByOne.cursor) << c.what;
        EXPECT_EQ(together.text, oneByOne.text) << c.what;
    }
}

TEST_F(InputBoxTest, MouseOnButtonsAndField) {
    struct Case {
        const char* what;
        std::vector<std::string_view> keysFirst;
        int clickX, clickY;
        std::vector<std::string_view> keysAfter;
        int result;
        std::string text;
    };
    // A click in the field moves the insertion point but does not take the keyboard from a button:
    // there "z" is ignored and Enter presses button 1. With the keyboard already in the field, the
    // same click makes "z" land after the 'a'.
    const Case cases[] = {
        {"click on Cancel from the field", {}, 45, 14, {}, 2, "abc"},
        {"click on OK from button 2", {KEY_TAB, KEY_TAB}, 30, 14, {}, 1, "abc"},
        {"click in the field while a button has the keyboard",
         {KEY_TAB},
         FIELD_X + 1,
         FIELD_ROW,
         {"z", KEY_ENTER},
         1,
         "abc"},
        {"click in the field, then type there", {}, FIELD_X + 1, FIELD_ROW, {"z", KEY_ENTER}, 1, "azbc"},
        {"click where a close box would be", {}, 71, 5, {KEY_ESC}, 0, "abc"},
    };
    for (const Case& c : cases) {
        DialogScript steps(console);
        for (std::string_view k : c.keysFirst) steps.key(k);
        steps.click(c.clickX, c.clickY);
        // An impossible cell, so a step that did not run cannot pass for a match.
        Cell afterClick{-1, -1};
        steps.then([&] { afterClick = cursor(); });
        for (std::string_view k : c.keysAfter) steps.key(k);
        std::string text = "abc";
        EXPECT_EQ(ask(text), c.result) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        if (c.clickY == FIELD_ROW) {
            EXPECT_EQ(afterClick, std::make_pair(FIELD_X + 1, FIELD_ROW)) << c.what;
        }
    }
}

TEST_F(InputBoxTest, DragInTheFieldMovesTheInsertionPoint) {
    // The press puts the insertion point at 5, and moving with the button held takes it along to
    // 1, so "-" goes in after the 'a'.
    script.mouse(FIELD_X + 5, FIELD_ROW, 1)
        .mouse(FIELD_X + 1, FIELD_ROW, 1)
        .mouse(FIELD_X + 1, FIELD_ROW, 0)
        .key("-")
        .key(KEY_ENTER);
    std::string text = "abcdefgh";
    EXPECT_EQ(ask(text), 1);
    EXPECT_EQ(text, "a-bcdefgh");
}

TEST_F(InputBoxTest, GivesBackCursorVisibilityAndFocusAndNoPress) {
    Window outside{};
    // A focus, a cursor place and a hidden cursor that differ from what the dialog uses, so that
    // giving them back can be told from leaving them alone.
    setFocusWindow(&outside);
    setCursorPosition(3, 4);
    setCursorVisible(0);
    Window* focusDuring = nullptr;
    script.mouse(FIELD_X + 2, FIELD_ROW, 1).then([&] {
        focusDuring = getFocusWindow();
        console.pushKey(KEY_ENTER);  // with the left button still held in the field
    });
    std::string text = "abc";
    EXPECT_EQ(ask(text), 1);
    EXPECT_NE(focusDuring, &outside);
    EXPECT_NE(focusDuring, nullptr);
    EXPECT_EQ(getFocusWindow(), &outside);
    EXPECT_EQ(cursor(), std::make_pair(3, 4));
    EXPECT_EQ(isCursorVisible(), 0);
    // The dialog closes before any release arrives, so it has to drop the mouse capture and the
    // drag itself, or later mouse input would still be tied to a field that is gone.
    EXPECT_EQ(getCaptureWindow(), nullptr);
    EXPECT_EQ(fieldDragging, 0);
    EXPECT_EQ(topLevelCount(), 0);
}

TEST_F(InputBoxTest, ResizeKeepsTheTextAndLaysOutAgain) {
    std::string fieldRow;
    // The resize is a step without a key, so the dialog has laid itself out again by the time the
    // next step reads the row.
    script.key("x").pause([&] { console.resize(60, 30); }).then([&] {
        fieldRow = cells(0, FIELD_ROW, 60);
        console.pushKey(KEY_ENTER);
    });
    std::string text = "ab";
    EXPECT_EQ(ask(text), 1);
    EXPECT_EQ(text, "abx");
    // Frame 50 wide: the field is 46 cells from column 7.
    EXPECT_EQ(fieldRow.substr(7, 46), "abx" + std::string(43, ' '));
    EXPECT_EQ(fieldRow.substr(53, 1), " ") << "the frame's interior, not the field";
    // The frame runs from column 5 to 5 + 50 - 1 = 54, which is its right border.
    EXPECT_EQ(fieldRow.substr(54, 1), "\xB3");
}

TEST_F(InputBoxTest, HangupEndsAsEscWithTheFieldsText) {
    // No key ends this dialog; the hangup alone must make the call return.
    script.key("!").pause([&] { console.raiseEvents(SCREEN_HANGUP); });
    std::string text = "a";
    EXPECT_EQ(ask(text), 0);
    EXPECT_EQ(text, "a!");
}

class OddScreenInputBoxTest : public ConsoleTest {
protected:
    OddScreenInputBoxTest() : ConsoleTest(20, 8) {}
};

TEST_F(OddScreenInputBoxTest, NarrowScreenDrawsOnlyOnScreen) {
    DialogScript script(console);
    // The text starts with the insertion point at its end, so "q" follows the 40 bytes. The two
    // Tabs then reach button 2, and Esc from there still gives 0.
    script.key("q").key(KEY_TAB).key(KEY_TAB).key(KEY_ESC);
    std::string text(40, 'w');
    EXPECT_EQ(inputBox(loops, text, PROMPT, {"OK", "Cancel", "Later"}), 0);
    EXPECT_EQ(text, std::string(40, 'w') + "q");
}

TEST_F(OddScreenInputBoxTest, AFieldThatWidensShowsItsTextFromTheStart) {
    std::string before, after;
    DialogScript script(console);
    script.then([&] { before = cells(2, 4, 16); }).pause([&] { console.resize(300, 10); }).then([&] {
        for (int row = 0; row < 10; ++row)
            if (screenRowText(row).find("/tmp/") != std::string::npos) after = screenRowText(row);
        console.pushKey(KEY_ENTER);
    });
    std::string text = "/tmp/DocToc.txt-long";
    EXPECT_EQ(inputBox(loops, text, PROMPT, {"OK", "Cancel"}), 1);
    // 20 bytes do not fit beside the insertion point in 16 cells, so it is put at cell 8 and the
    // view starts at byte 20 - 8 = 12.
    EXPECT_EQ(before, "txt-long        ") << "scrolled to show the insertion point";
    // 7 + 21 = 28 cells are needed below; stopping here keeps substr from throwing on an empty
    // string.
    ASSERT_GE(after.size(), 28u) << "the start of the text is not shown";
    EXPECT_EQ(after.substr(7, 21), "/tmp/DocToc.txt-long ") << "room for the whole text: nothing hidden";
}

TEST_F(OddScreenInputBoxTest, WideScreenPadsTheWholeField) {
    console.resize(300, 20);
    // The resize is taken in before the dialog opens, so the box is laid out for 300 columns from
    // the start.
    screenTakeEvents();
    std::string row;
    DialogScript script(console);
    script.then([&] {
        row = cells(0, FIELD_ROW, 300);
        console.pushKey(KEY_ENTER);
    });
    std::string text = "wide";
    EXPECT_EQ(inputBox(loops, text, PROMPT, {"OK"}), 1);
    // Frame 290 wide, field 286 cells from column 7.
    EXPECT_EQ(row.substr(7, 286), "wide" + std::string(282, ' '));
    EXPECT_EQ(attributes(7, FIELD_ROW, 286), run(286, INVERSE));
}

}  // namespace
