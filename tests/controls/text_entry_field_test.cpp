/*
 * Tests a one-line text field, from its key handling to its drawing, together with the history of
 * earlier texts. The fixture owns the edit buffer and the field only points to it, so tests set
 * text and insertion point in the buffer, then send keys through textFieldKey or pointer readings
 * through routeMouse. Keys and clicks move the insertion point or edit the text; the view catches
 * up when textFieldDraw runs, which is why scrolling is checked after a draw. A return of 1 means
 * the field took the key, 0 leaves it to the owner.
 */
#include "controls/text_entry_field.h"

#include "console_fixture.h"

#include <string>

namespace {

class TextFieldTest : public ConsoleTest {
protected:
    ContainerWindow parent{};
    TextEntryField field{};
    EditBufferPtr buffer = ebCreate(256);

    // A field 66 cells wide at (7, 11), as the input box has on 80 columns.
    void SetUp() override {
        ConsoleTest::SetUp();
        initWindow(nullptr, &parent, 0, 0, 80, 50, 7, 0, WF_VISIBLE | WF_REDRAW, 0);
        initWindow(&parent, &field, 7, 11, 66, 1, 7, 0, WF_VISIBLE | WF_REDRAW, 0);
        field.handler = textFieldHandler;
        field.buffer = buffer.get();
        addChild(&parent, &field);
        pushTopLevel(&parent);
        routeMouse(0, 40, 0, 0);
    }
    void setText(const std::string& text) { ebSetText(buffer.get(), text.data(), int(text.size())); }
    std::string text() const { return ebText(buffer.get()); }
    int key(std::string_view bytes) { return textFieldKey(&field, bytes); }
};

std::string hundredBytes() {
    std::string text;
    // The letters run A to Z and start again, so a shifted view shows different text: byte 67 is
    // P, as 67 % 26 = 15.
    for (int i = 0; i < 100; ++i) text.push_back(char('A' + i % 26));
    return text;
}

TEST_F(TextFieldTest, DrawsTheVisibleTextThenBlanksInInverse) {
    fillScreen('.');
    setText("name.txt");
    setFocusWindow(&field);
    ebSetCursor(buffer.get(), 4);
    textFieldDraw(&field);
    // One more cell is read on either side of the 66: 8 of text and 58 blanks fill the field, and
    // columns 6 and 73 keep their dots.
    EXPECT_EQ(cells(6, 11, 68), "." + std::string("name.txt") + std::string(58, ' ') + ".");
    EXPECT_EQ(attributes(7, 11, 66), run(66, INVERSE));
    EXPECT_EQ(cursor(), std::make_pair(11, 11));
    EXPECT_FALSE(field.flags & WF_REDRAW);

    setFocusWindow(nullptr);
    setCursorPosition(1, 1);
    ebSetCursor(buffer.get(), 0);
    textFieldDraw(&field);
    EXPECT_EQ(cursor(), std::make_pair(1, 1)) << "only the focus window places the cursor";
}

TEST_F(TextFieldTest, ScrollsOnlyWhenTheInsertionPointLeavesTheView) {
    const std::string long100 = hundredBytes();
    setText(long100);
    setFocusWindow(&field);
    struct Step {
        std::string_view key;
        int scrollAfter;
        int cursorAfter;
    };
    const Step steps[] = {
        {KEY_END, 67, 100},  // 100 - 66 / 2
        {KEY_HOME, 0, 0},    // 0 - 33 clamps to 0
        {KEY_RIGHT, 0, 1},   // within the view: no scroll
    };
    for (const Step& s : steps) {
        EXPECT_EQ(key(s.key), 1);
        textFieldDraw(&field);
        EXPECT_EQ(field.scrollColumn, s.scrollAfter);
        EXPECT_EQ(ebCursor(buffer.get()), s.cursorAfter);
    }
    ebSetCursor(buffer.get(), 65);  // the last visible cell
    textFieldDraw(&field);
    EXPECT_EQ(field.scrollColumn, 0);
    // From 65 to 66 the insertion point passes the view of cells 0 to 65; the new scroll column
    // puts it in the middle, 33 cells from the left.
    key(KEY_RIGHT);
    textFieldDraw(&field);
    EXPECT_EQ(field.scrollColumn, 66 - 33) << "one past the view re-centres";

    key(KEY_END);
    textFieldDraw(&field);
    // The insertion point at 100 leaves the view that starts at 33, so the field scrolls to 100 -
    // 33 = 67. Bytes 67 to 99 fill 33 cells and blanks the other 33.
    EXPECT_EQ(cells(7, 11, 66), long100.substr(67) + std::string(33, ' '));
    EXPECT_EQ(cursor(), std::make_pair(7 + 33, 11));
}

// One key on a text with the insertion point at `cursor`.
struct EditCase {
    const char* what;
    std::string start;
    int cursor;
    std::string_view key;
    std::string text;
    int cursorAfter;
};

TEST_F(TextFieldTest, EditingKeys) {
    const EditCase cases[] = {
        {"letter inserts", "ac", 1, "b", "abc", 2},
        {"space inserts", "ab", 2, " ", "ab ", 3},
        {"tilde inserts", "", 0, "~", "~", 1},
        {"left", "abc", 2, KEY_LEFT, "abc", 1},
        {"left at the start", "abc", 0, KEY_LEFT, "abc", 0},
        {"right at the end", "abc", 3, KEY_RIGHT, "abc", 3},
        {"home", "abc", 2, KEY_HOME, "abc", 0},
        {"end", "abc", 1, KEY_END, "abc", 3},
        {"backspace", "abc", 2, KEY_BACKSPACE, "ac", 1},
        {"backspace at the start", "abc", 0, KEY_BACKSPACE, "abc", 0},
        {"delete", "abc", 1, KEY_DELETE, "ac", 1},
        {"delete at the end", "abc", 3, KEY_DELETE, "abc", 3},
    };
    for (const EditCase& c : cases) {
        setText(c.start);
        ebSetCursor(buffer.get(), c.cursor);
        // Cleared first, so that the check below shows this key asking for the redraw. Keys that
        // change nothing, such as Left at the start, ask for it too.
        field.flags &= ~(WF_REDRAW | WF_CURSOR);
        EXPECT_EQ(key(c.key), 1) << c.what;
        EXPECT_EQ(text(), c.text) << c.what;
        EXPECT_EQ(ebCursor(buffer.get()), c.cursorAfter) << c.what;
        EXPECT_EQ(field.flags & (WF_REDRAW | WF_CURSOR), WF_REDRAW | WF_CURSOR) << c.what;
    }
}

// The shells' line editing: a word is a run of letters and digits, and the
// blanks and punctuation before the insertion point go with the word before.
TEST_F(TextFieldTest, LineEditingKeys) {
    // Ctrl+W and Ctrl+Left go back over blanks and punctuation first and then over one word. In
    // "a.b-cd" from 6 Ctrl+W removes "cd" and stops after the hyphen at 4; in "one two  " from 9
    // the two blanks and "two" go, again ending at 4.
    const EditCase cases[] = {
        {"ctrl+a", "abc", 2, KEY_CTRL_A, "abc", 0},
        {"ctrl+e", "abc", 1, KEY_CTRL_E, "abc", 3},
        {"ctrl+u deletes to the start", "one two", 4, KEY_CTRL_U, "two", 0},
        {"ctrl+u at the start", "one", 0, KEY_CTRL_U, "one", 0},
        {"ctrl+k deletes to the end", "one two", 3, KEY_CTRL_K, "one", 3},
        {"ctrl+k at the end", "one", 3, KEY_CTRL_K, "one", 3},
        {"ctrl+w deletes the word before", "one two", 7, KEY_CTRL_W, "one ", 4},
        {"ctrl+w takes the blanks before too", "one two  ", 9, KEY_CTRL_W, "one ", 4},
        {"ctrl+w inside a word", "one two", 6, KEY_CTRL_W, "one o", 4},
        {"ctrl+w stops at punctuation", "a.b-cd", 6, KEY_CTRL_W, "a.b-", 4},
        {"ctrl+w at the start", "one", 0, KEY_CTRL_W, "one", 0},
        {"alt+backspace as ctrl+w", "one two", 7, KEY_ALT_BACKSPACE, "one ", 4},
        {"ctrl+left to the word's start", "one two", 6, KEY_CTRL_LEFT, "one two", 4},
        {"ctrl+left over blanks to the word before", "one  two", 5, KEY_CTRL_LEFT, "one  two", 0},
        {"ctrl+left at the start", "one", 0, KEY_CTRL_LEFT, "one", 0},
        {"ctrl+right to the word's end", "one two", 1, KEY_CTRL_RIGHT, "one two", 3},
        {"ctrl+right over blanks to the next word's end", "one two", 3, KEY_CTRL_RIGHT, "one two", 7},
        {"ctrl+right at the end", "one", 3, KEY_CTRL_RIGHT, "one", 3},
    };
    field.flags |= TF_LINE_EDITING;
    for (const EditCase& c : cases) {
        setText(c.start);
        ebSetCursor(buffer.get(), c.cursor);
        // Setting the text may count as a change, so the mark is cleared first; afterwards it must
        // be set only if the key altered the text. Ctrl+K at the end is taken but leaves it clear.
        ebClearChanged(buffer.get());
        EXPECT_EQ(key(c.key), 1) << c.what;
        EXPECT_EQ(text(), c.text) << c.what;
        EXPECT_EQ(ebCursor(buffer.get()), c.cursorAfter) << c.what;
        EXPECT_EQ(ebTakeChanged(buffer.get()) != 0, c.text != c.start) << c.what;
    }

    field.flags &= ~TF_LINE_EDITING;
    for (std::string_view k : {KEY_CTRL_A, KEY_CTRL_E, KEY_CTRL_U, KEY_CTRL_K, KEY_CTRL_W, KEY_ALT_BACKSPACE,
                               KEY_CTRL_LEFT, KEY_CTRL_RIGHT}) {
        setText("one two");
        // At 5, inside the second word, any of these keys would move the insertion point or delete
        // text if it were taken.
        ebSetCursor(buffer.get(), 5);
        EXPECT_EQ(key(k), 0) << "a field without line editing leaves the key to its owner";
        EXPECT_EQ(text(), "one two");
        EXPECT_EQ(ebCursor(buffer.get()), 5);
    }
}

TEST_F(TextFieldTest, SelectedTextIsReplacedOrKeptByTheKeyThatComes) {
    struct Case {
        const char* what;
        std::string_view key;
        std::string text;
        int cursorAfter;
    };
    // Ctrl+W and Ctrl+K act differently here than without a selection: from 9 the first would
    // remove just "text", leaving five bytes, and the second nothing at all.
    const Case cases[] = {
        {"a typed byte replaces it", "x", "x", 1},
        {"backspace empties the field", KEY_BACKSPACE, "", 0},
        {"delete empties the field", KEY_DELETE, "", 0},
        {"ctrl+w empties the field", KEY_CTRL_W, "", 0},
        {"ctrl+k empties the field", KEY_CTRL_K, "", 0},
        {"left keeps the text and moves", KEY_LEFT, "last text", 8},
        {"home keeps the text", KEY_HOME, "last text", 0},
        {"ctrl+left keeps the text", KEY_CTRL_LEFT, "last text", 5},
    };
    field.flags |= TF_LINE_EDITING;
    setFocusWindow(&field);
    for (const Case& c : cases) {
        textFieldSetText(&field, "last text", true);
        EXPECT_EQ(ebCursor(buffer.get()), 9) << c.what;
        EXPECT_EQ(key(c.key), 1) << c.what;
        EXPECT_EQ(text(), c.text) << c.what;
        EXPECT_EQ(ebCursor(buffer.get()), c.cursorAfter) << c.what;
        EXPECT_FALSE(field.flags & TF_SELECTED) << c.what;
        // A second key shows that the selection is really gone. After Left the insertion point is
        // at 8, so y gives "last texyt" and does not replace the text.
        key("y");
        EXPECT_EQ(text(), c.text.substr(0, std::size_t(c.cursorAfter)) + "y" +
                              c.text.substr(std::size_t(c.cursorAfter)))
            << c.what << ": once the selection is gone a byte is inserted";
    }

    textFieldSetText(&field, "last", true);
    EXPECT_EQ(key(KEY_ENTER), 0);
    EXPECT_TRUE(field.flags & TF_SELECTED) << "a key the field does not take leaves the selection";
    textFieldDraw(&field);
    EXPECT_EQ(attributes(7, 11, 4), run(4, NORMAL)) << "the selection shows in the frame's colours";
    EXPECT_EQ(attributes(11, 11, 62), run(62, INVERSE));
    // Column 9 is two cells into the field that starts at column 7, so the insertion point lands
    // at 2.
    routeMouse(9, 11, 0, 1);
    routeMouse(9, 11, 0, 0);
    EXPECT_FALSE(field.flags & TF_SELECTED) << "a click places the insertion point in the text";
    EXPECT_EQ(text(), "last");
    EXPECT_EQ(ebCursor(buffer.get()), 2);
}

TEST_F(TextFieldTest, UpAndDownWalkTheHistoryAndBackToWhatWasTyped) {
    TextHistory history;
    for (const char* t : {"oldest", "middle", "newest"}) history.add(t);
    field.history = &history;
    // The field already shows the newest entry, so the first Up goes to the one before it.
    textFieldSetText(&field, "newest", true);
    struct Step {
        std::string_view key;
        std::string text;
    };
    const Step walk[] = {
        {KEY_UP, "middle"}, {KEY_UP, "oldest"}, {KEY_UP, "oldest"},  // the oldest stays
        {KEY_DOWN, "middle"}, {KEY_DOWN, "newest"}, {KEY_DOWN, "newest"},
    };
    for (const Step& s : walk) {
        EXPECT_EQ(key(s.key), 1);
        EXPECT_EQ(text(), s.text);
        EXPECT_EQ(ebCursor(buffer.get()), int(s.text.size()));
        EXPECT_FALSE(field.flags & TF_SELECTED);
    }

    // What is typed next matches no entry. Up puts it aside before showing the newest, so Down can
    // bring it back.
    textFieldSetText(&field, "", false);
    key("t");
    key("y");
    key(KEY_UP);
    EXPECT_EQ(text(), "newest") << "from a text of its own the walk starts at the newest";
    key(KEY_DOWN);
    EXPECT_EQ(text(), "ty") << "and Down past the newest gives it back";

    field.history = nullptr;
    EXPECT_EQ(key(KEY_UP), 0) << "without a history Up is the owner's";
}

TEST(TextHistoryTest, KeepsTheLast32TextsNewestFirstAndOnce) {
    TextHistory history;
    history.add("");
    EXPECT_EQ(history.size(), 0) << "an empty text is not kept";
    // Forty texts into 32 places: "text 0" to "text 7" drop out, so index 0 holds 39 and index 31
    // holds 39 - 31 = 8.
    for (int i = 0; i < 40; ++i) history.add("text " + std::to_string(i));
    ASSERT_EQ(history.size(), TEXT_HISTORY_SIZE);
    EXPECT_EQ(history.at(0), "text 39");
    EXPECT_EQ(history.at(31), "text 8");
    EXPECT_EQ(history.at(32), "");
    EXPECT_EQ(history.at(-1), "");
    // This text stood at index 39 - 20 = 19. It moves to the front, "text 39" slides to index 1
    // and the size stays at 32.
    history.add("text 20");
    EXPECT_EQ(history.at(0), "text 20") << "a text used again becomes the newest";
    EXPECT_EQ(history.at(1), "text 39");
    EXPECT_EQ(history.size(), TEXT_HISTORY_SIZE) << "and is held once";
}

TEST_F(TextFieldTest, KeysThatAreNotTheFields) {
    // The field has neither a history nor line editing here, so Up and Down are refused as well.
    // Among single bytes, space and tilde are typed text in EditingKeys, while \x7F, just above
    // tilde, is not.
    const std::string_view others[] = {KEY_TAB, KEY_ENTER, KEY_ESC, KEY_UP, KEY_DOWN, KEY_F1, KEY_SHIFT_TAB,
                                       "\x01",  "\x7F",    "\x80",  "\xE9", "\xFF",   "ab",   ""};
    for (std::string_view k : others) {
        setText("abc");
        ebSetCursor(buffer.get(), 1);
        field.flags &= ~(WF_REDRAW | WF_CURSOR);
        EXPECT_EQ(key(k), 0) << int(static_cast<unsigned char>(k.empty() ? 0 : k[0]));
        EXPECT_EQ(text(), "abc");
        EXPECT_EQ(ebCursor(buffer.get()), 1);
        EXPECT_EQ(field.flags & (WF_REDRAW | WF_CURSOR), 0u);
    }
    EXPECT_EQ(textFieldKey(nullptr, "a"), 0);
}

TEST_F(TextFieldTest, FullBufferStillTakesTheKey) {
    // The buffer made with ebCreate(256) holds these 259 bytes and no more. The extra letter is
    // dropped, yet the key is reported as taken, so it is not passed back to the owner.
    setText(std::string(259, 'x'));
    ebSetCursor(buffer.get(), 259);
    EXPECT_EQ(key("y"), 1);
    EXPECT_EQ(text(), std::string(259, 'x'));
}

TEST_F(TextFieldTest, MouseMovesTheInsertionPoint) {
    setText(hundredBytes());
    struct Reading {
        int x, y, buttons;
    };
    struct Case {
        const char* what;
        int scroll;
        std::vector<Reading> readings;
        int cursorAfter;
    };
    // The insertion point is the pointer column less 7 plus the scroll column, whatever the row:
    // 12 - 7 + 20 = 25, and 0 - 7 + 20 = 13. A negative result, such as 0 - 7, becomes 0.
    const Case cases[] = {
        {"click on cell 5", 0, {{12, 11, 1}, {12, 11, 0}}, 5},
        {"click on cell 5, scrolled", 20, {{12, 11, 1}, {12, 11, 0}}, 25},
        {"drag to cell 40", 0, {{12, 11, 1}, {47, 11, 1}, {47, 11, 0}}, 40},
        {"release off the field counts", 0, {{12, 11, 1}, {30, 20, 0}}, 23},
        {"drag left of the field", 20, {{12, 11, 1}, {0, 11, 1}, {0, 11, 0}}, 13},
        {"far left clamps to 0", 0, {{12, 11, 1}, {0, 11, 0}}, 0},
    };
    for (const Case& c : cases) {
        field.scrollColumn = c.scroll;
        // 50 is no case's expected result, so an insertion point that did not move fails the
        // check.
        ebSetCursor(buffer.get(), 50);
        for (const Reading& r : c.readings) routeMouse(r.x, r.y, 0, r.buttons);
        EXPECT_EQ(ebCursor(buffer.get()), c.cursorAfter) << c.what;
        EXPECT_EQ(fieldDragging, 0) << c.what;
        routeMouse(0, 40, 0, 0);
    }

    setText("short");
    field.scrollColumn = 0;
    routeMouse(60, 11, 0, 1);
    routeMouse(60, 11, 0, 0);
    EXPECT_EQ(ebCursor(buffer.get()), 5) << "past the end of the text: at the end";
    EXPECT_EQ(field.flags & (WF_REDRAW | WF_CURSOR), WF_REDRAW | WF_CURSOR);
}

TEST_F(TextFieldTest, PlaceCursorShowsOrHides) {
    setText(hundredBytes());
    ebSetCursor(buffer.get(), 10);
    hideCursor();
    field.flags |= WF_CURSOR;
    // Insertion point 10 shows at 7 + 10 = 17, and placing the cursor also uses up WF_CURSOR.
    textFieldPlaceCursor(&field);
    EXPECT_EQ(cursor(), std::make_pair(17, 11));
    EXPECT_EQ(isCursorVisible(), 1);
    EXPECT_FALSE(field.flags & WF_CURSOR);

    ebSetCursor(buffer.get(), 80);  // not yet scrolled into view
    sendMessage(&field, MSG_CURSOR, 0, 0, 0, 0, nullptr);
    // Placing the cursor does not scroll: with the view on cells 0 to 65, insertion point 80 has
    // no cell, so the cursor is hidden.
    EXPECT_EQ(isCursorVisible(), 0);
}

TEST_F(TextFieldTest, KeyMessagesOnlyWhileHoldingTheCapture) {
    setText("ab");
    ebSetCursor(buffer.get(), 2);
    EXPECT_EQ(sendMessage(&field, MSG_KEY, 0, 0, 0, 0, "c"), 0);
    EXPECT_EQ(text(), "ab");
    routeMouse(8, 11, 0, 1);  // the field now holds the capture
    // The press at column 8 moved the insertion point to 1; back at 2, the c goes after "ab".
    ebSetCursor(buffer.get(), 2);
    EXPECT_EQ(sendMessage(&field, MSG_KEY, 0, 0, 0, 0, "c"), 1);
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(sendMessage(&field, MSG_KEY, 0, 0, 0, 0, nullptr), 0);
    routeMouse(8, 11, 0, 0);
}

TEST_F(TextFieldTest, NarrowAndWideFieldsWriteOnlyTheirCells) {
    setText("abcdef");
    // Widths of 0 and below write nothing, and 300 stops at the right edge of the screen.
    for (int width : {0, -3, 1, 2, 300}) {
        fillScreen('.');
        field.width = width;
        field.x = 2;
        field.scrollColumn = 0;
        textFieldDraw(&field);
        const std::string row = screenRowText(11);
        const int shown = std::max(0, std::min(width, int(row.size()) - 2));
        EXPECT_EQ(row.substr(0, 2), "..") << width;
        EXPECT_EQ(row.substr(std::size_t(2 + shown)), std::string(row.size() - std::size_t(2 + shown), '.')) << width;
    }
}

}  // namespace
