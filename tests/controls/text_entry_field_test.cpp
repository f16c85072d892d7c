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
    for (int i = 0; i < 100; ++i) text.push_back(char('A' + i % 26));
    return text;
}

TEST_F(TextFieldTest, DrawsTheVisibleTextThenBlanksInInverse) {
    fillScreen('.');
    setText("name.txt");
    setFocusWindow(&field);
    ebSetCursor(buffer.get(), 4);
    textFieldDraw(&field);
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
    key(KEY_RIGHT);
    textFieldDraw(&field);
    EXPECT_EQ(field.scrollColumn, 66 - 33) << "one past the view re-centres";

    key(KEY_END);
    textFieldDraw(&field);
    EXPECT_EQ(cells(7, 11, 66), long100.substr(67) + std::string(33, ' '));
    EXPECT_EQ(cursor(), std::make_pair(7 + 33, 11));
}

TEST_F(TextFieldTest, EditingKeys) {
    struct Case {
        const char* what;
        std::string start;
        int cursor;
        std::string_view key;
        std::string text;
        int cursorAfter;
    };
    const Case cases[] = {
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
    for (const Case& c : cases) {
        setText(c.start);
        ebSetCursor(buffer.get(), c.cursor);
        field.flags &= ~(WF_REDRAW | WF_CURSOR);
        EXPECT_EQ(key(c.key), 1) << c.what;
        EXPECT_EQ(text(), c.text) << c.what;
        EXPECT_EQ(ebCursor(buffer.get()), c.cursorAfter) << c.what;
        EXPECT_EQ(field.flags & (WF_REDRAW | WF_CURSOR), WF_REDRAW | WF_CURSOR) << c.what;
    }
}

TEST_F(TextFieldTest, KeysThatAreNotTheFields) {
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
    textFieldPlaceCursor(&field);
    EXPECT_EQ(cursor(), std::make_pair(17, 11));
    EXPECT_EQ(isCursorVisible(), 1);
    EXPECT_FALSE(field.flags & WF_CURSOR);

    ebSetCursor(buffer.get(), 80);  // not yet scrolled into view
    sendMessage(&field, MSG_CURSOR, 0, 0, 0, 0, nullptr);
    EXPECT_EQ(isCursorVisible(), 0);
}

TEST_F(TextFieldTest, KeyMessagesOnlyWhileHoldingTheCapture) {
    setText("ab");
    ebSetCursor(buffer.get(), 2);
    EXPECT_EQ(sendMessage(&field, MSG_KEY, 0, 0, 0, 0, "c"), 0);
    EXPECT_EQ(text(), "ab");
    routeMouse(8, 11, 0, 1);  // the field now holds the capture
    ebSetCursor(buffer.get(), 2);
    EXPECT_EQ(sendMessage(&field, MSG_KEY, 0, 0, 0, 0, "c"), 1);
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(sendMessage(&field, MSG_KEY, 0, 0, 0, 0, nullptr), 0);
    routeMouse(8, 11, 0, 0);
}

TEST_F(TextFieldTest, NarrowAndWideFieldsWriteOnlyTheirCells) {
    setText("abcdef");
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
