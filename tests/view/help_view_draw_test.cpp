/*
 * Checks how the bytes of a help page become screen cells. The first group calls the row renderers
 * and width functions directly and inspects the cells, attributes or counts they return. The
 * second group works on the fixture's view: a test loads a page, sets the scroll position if it
 * needs one, calls drawHelpView and then reads text and attributes back from the screen rows. The
 * colour settings outlive a single call, so a test that depends on them sets them before it
 * renders.
 */
#include "view/row_render.h"
#include "view/page_search.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using viewfixture::link;
using viewfixture::ViewTest;

// The characters of `width` cells and their foreground colours as hex
// digits (the tests draw on background 0).
struct Row {
    std::string characters;
    std::string colours;
};

// Reads exactly `width` cells and does not stop at a 0, so the padding blanks take part in the
// comparison too.
Row readRow(const ScreenCell* cells, int width) {
    Row row;
    for (int i = 0; i < width; ++i) {
        row.characters.push_back(char(cells[i].character));
        // The low four bits of an attribute are the foreground: 26, which is 10 on background 1,
        // gives 'a'.
        row.colours.push_back("0123456789abcdef"[cells[i].attribute & 15]);
    }
    return row;
}

struct RenderCase {
    const char* what;
    std::string bytes;
    // Counted in display columns, not bytes: with 1, the row for "\tX" begins at the second of the
    // TAB's three blanks.
    int firstColumn;
    int width;
    // One character per cell, padding included. A row with a 0 in it needs the std::string
    // constructor that takes a length, or the expected text would end at the 0.
    std::string characters;
    std::string colours;  // console foreground colours, one hex digit per cell
};

TEST(RowRenderTest, MarkupRules) {
    setColorEnabled(1);
    // Text outside links and colour pairs takes this foreground, hence the '7' digits in the
    // cases.
    setColor(7, 0);
    const std::string esc = "\x1b";
    // The second byte of a colour pair gives index (byte - 128) modulo 16: 146 gives 18, then 2,
    // and index 2 is console colour 10, digit 'a'.
    const RenderCase cases[] = {
        {"a link shows its text in the link colour", "A" + link("xy", "go") + "B", 0, 6, "AgoB  ", "7aa777"},
        {"a TAB is three blanks", "\tX", 0, 5, "   X ", "77777"},
        {"a TAB one left of the first column shows two", "\tX", 1, 4, "  X ", "7777"},
        {"a TAB is cut at the right edge", "ab\tc", 0, 4, "ab  ", "7777"},
        {"colour pair 146 wraps to index 2", esc + "\x92" + "Z", 0, 2, "Z ", "a7"},
        {"colour pair 139 selects index 11", esc + "\x8b" + "Z", 0, 2, "Z ", "c7"},
        {"literal pairs show markup bytes",
         esc + "\x02" + esc + "\t" + esc + "\x10" + esc + "\x17" + esc + "\x1b" + esc + "\x1d" + esc + "\r", 0, 8,
         std::string("\x02\t\x10\x17\x1b\x1d\r ", 8), "77777777"},
        {"a line ending inside a hidden run shows nothing after the DLE", "ab\x10xyz", 0, 4, "ab  ", "7777"},
        {"a colour pair in a hidden target changes the colour, STX makes it the link colour",
         "\x10" + esc + "\x8b" + "t\x02L\x17M", 0, 3, "LM ", "a77"},
        {"ETB restores the colour in force at the DLE", esc + "\x8c" + "a" + link("t", "b") + "c", 0, 4, "abc ",
         "eae7"},
        {"a 27 ending the text pairs with the text's terminating 0", "ab" + esc, 0, 4, std::string("ab\0 ", 4), "7777"},
        {"a hidden 27 ending the text shows nothing", "a\x10" + esc, 0, 3, "a  ", "777"},
        {"columns left of the first column are counted, not shown", "0123456789", 7, 5, "789  ", "77777"},
        {"a link's hidden target takes no column", link("target", "go") + "x", 1, 3, "ox ", "a77"},
        {"a row of no bytes is blank", "", 0, 3, "   ", "777"},
    };
    for (const auto& c : cases) {
        const ScreenCell* cells = renderMarkupRow(c.bytes, c.firstColumn, c.width);
        const Row row = readRow(cells, c.width);
        EXPECT_EQ(row.characters, c.characters) << c.what;
        EXPECT_EQ(row.colours, c.colours) << c.what;
        // The renderer closes the row with an all-zero cell, so its buffer holds one cell more
        // than the width asked for.
        EXPECT_EQ(cells[c.width].character, 0) << c.what;
        EXPECT_EQ(cells[c.width].attribute, 0) << c.what;
    }
}

TEST(RowRenderTest, DisplayWidthFollowsTheSameRules) {
    const std::string esc = "\x1b";
    // The link case counts 1 + 2 + 1 columns, its target none. A 27 ending the text still counts
    // one, while a hidden run counts nothing whether an ETB closes it or the text ends first.
    // "\x92" and "ab" are separate literals because a hex escape would take the a and b as further
    // digits.
    const std::pair<std::string, int> cases[] = {
        {"A" + link("xy", "go") + "B", 4}, {"\t\t", 6},     {esc + "\x92" + "ab", 2}, {esc + "\x05", 1},
        {"\x10\x1dname\x17", 0},           {"ab" + esc, 3}, {"ab\x10hidden", 2},
    };
    for (const auto& [bytes, width] : cases) EXPECT_EQ(markupDisplayWidth(bytes), width) << bytes;
}

TEST(RowRenderTest, BlackAndWhiteUsesTheForegroundForEveryIndex) {
    setColorEnabled(0);
    setColor(7, 1);
    // The background of 1 does not show in the result: 7 is expected, not 7 + 16.
    for (int index = 0; index < 16; ++index) EXPECT_EQ(markupAttribute(index), 7);
    setColorEnabled(1);
    // In colour the background sits above the low four bits: index 2 is foreground 10, plus 1 *
    // 16. Index 18 wraps to the same entry.
    EXPECT_EQ(markupAttribute(2), 10 + 16);
    EXPECT_EQ(markupAttribute(18), 10 + 16);
    // The setting outlives this test, so background 0 is put back.
    setColor(7, 0);
}

// Plain rows know no markup: the TAB is copied as one byte and takes one column. From column 1,
// "ab\tcd" leaves four bytes and two blanks of padding; a start past the end gives blanks alone.
TEST(RowRenderTest, PlainRowsCopyBytesAndPad) {
    EXPECT_EQ(std::string(renderPlainRow("ab\tcd", 1, 6)), "b\tcd  ");
    EXPECT_EQ(std::string(renderPlainRow("abc", 5, 3)), "   ");
    EXPECT_EQ(std::string(renderPlainRow("abcdef", 0, 3)), "abc");
}

TEST(RowRenderTest, RowsAreNeverWiderThanTheScreenLayerTakes) {
    // Has to be at least CELL_ROW_MAX long, or the last cell would hold padding instead of an 'x'.
    const std::string longLine(3000, 'x');
    const ScreenCell* cells = renderMarkupRow(longLine, 0, CELL_ROW_MAX + 500);
    EXPECT_EQ(cells[CELL_ROW_MAX - 1].character, 'x');
    EXPECT_EQ(cells[CELL_ROW_MAX].character, 0);
}

using HelpViewDrawTest = ViewTest;

TEST_F(HelpViewDrawTest, BeforeAnyPageRowsAreBlankAndTheCursorIsTopLeft) {
    drawHelpView(&view);
    // Drawing takes WF_REDRAW away and placeCursor below takes WF_CURSOR away, each leaving the
    // mark that says its work is due unset.
    EXPECT_EQ(view.flags & WF_REDRAW, 0u);
    for (int row = 1; row < 49; ++row) {
        EXPECT_EQ(screenRowText(row).substr(1, 78), std::string(78, ' ')) << row;
        EXPECT_EQ(screenRowAttributes(row).substr(1, 78), std::string(78, char(7))) << row;
    }
    placeCursor(&view);
    int column = -1, row = -1;
    getCursorPosition(&column, &row);
    // Document cell (0, 0) lies at the view's own corner, screen cell (1, 1).
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(isCursorVisible(), 1);
    EXPECT_EQ(view.flags & WF_CURSOR, 0u);
}

TEST_F(HelpViewDrawTest, PageRowsAreDrawnInsideTheView) {
    startAt("DocToc");
    drawHelpView(&view);
    EXPECT_EQ(screenRowText(1).substr(0, 7), " AgoB  ");
    const std::string attributes = screenRowAttributes(1);
    // Index 0 is the frame column, so A is at 1, the link's two letters at 2 and 3 in colour 10,
    // and B at 4.
    EXPECT_EQ(attributes[1], 7);
    EXPECT_EQ(attributes[2], 10);
    EXPECT_EQ(attributes[3], 10);
    EXPECT_EQ(attributes[4], 7);
    EXPECT_EQ(screenRowText(2).substr(1, 26), "   apple Banana 7up       ");
    // Rows past the last line are blank; the frame columns are not touched.
    EXPECT_EQ(screenRowText(5).substr(1, 78), std::string(78, ' '));
    EXPECT_EQ(screenCellAt(0, 1).character, ' ');
    EXPECT_EQ(screenCellAt(79, 1).character, ' ');
}

TEST_F(HelpViewDrawTest, DrawingStaysInsideTheViewOnSmallAndWideScreens) {
    // The widest is more than one output call writes.
    const std::pair<int, int> sizes[] = {{20, 8}, {300, 60}, {CELL_ROW_MAX + 40, 10}};
    // The lines must be wider and more numerous than the largest view, or blanks would appear
    // where a 'w' is expected.
    useHelpFile({{"Wide", viewfixture::joinLines(std::vector<std::string>(100, std::string(2000, 'w')))}});
    for (const auto& [columns, rows] : sizes) {
        layout(columns, rows);
        // Markers on the frame: the view must not overwrite them.
        setColor(7, 0);
        for (int row = 0; row < rows; ++row) {
            putText(0, row, "#", 1);
            putText(columns - 1, row, "#", 1);
        }
        // One output call writes at most CELL_ROW_MAX cells.
        const std::string marks(CELL_ROW_MAX, '#');
        // On the widest screen this takes two calls a row, the second starting at CELL_ROW_MAX
        // with 40 columns left to fill.
        for (int column = 0; column < columns; column += CELL_ROW_MAX) {
            putText(column, 0, marks.c_str(), CELL_ROW_MAX);
            putText(column, rows - 1, marks.c_str(), CELL_ROW_MAX);
        }
        startAt("Wide");
        drawHelpView(&view);
        const int shown = columns - 2;
        for (int row = 0; row < rows; ++row) {
            const std::string text = screenRowText(row);
            // Stops the test on a wrong length, since front, back and substr below rely on it.
            ASSERT_EQ(int(text.size()), columns);
            EXPECT_EQ(text.front(), '#') << columns << " row " << row;
            EXPECT_EQ(text.back(), '#') << columns << " row " << row;
            if (row == 0 || row == rows - 1) {
                EXPECT_EQ(text, std::string(std::size_t(columns), '#')) << columns;
            } else {
                EXPECT_EQ(text.substr(1, std::size_t(shown)), std::string(std::size_t(shown), 'w')) << columns;
            }
        }
    }
}

TEST_F(HelpViewDrawTest, ScrolledViewDrawsFromItsTopLineAndLeftColumn) {
    startAt("Long");
    scrollViewTo(&view, 2, 10);
    drawHelpView(&view);
    EXPECT_EQ(screenRowText(1).substr(1, 6), "ne 10 ");
    EXPECT_EQ(screenRowText(48).substr(1, 6), "ne 57 ");
}

}  // namespace

// A short scroll moves the rows already drawn and draws only those that
// came in; the screen then holds what a whole drawing gives, and anything
// written over the view in between makes the next drawing whole.
TEST_F(HelpViewDrawTest, MovedRowsMatchAWholeDrawing) {
    startAt("Long");
    drawHelpView(&view);
    // Takes in the whole screen with its attributes, so a wrong colour or a damaged frame counts
    // as a difference too.
    const auto screenText = [] {
        std::string all;
        for (int row = 0; row < screenHeight(); ++row) all += screenRowText(row) + screenRowAttributes(row);
        return all;
    };
    // Mixes short and long steps in both directions. From 0 to 52 no row of the 48 stays in view;
    // from 52 to 5 just one does.
    for (const int top : {1, 4, 2, 30, 29, 0, 52, 5}) {
        SCOPED_TRACE(top);
        scrollViewTo(&view, 0, top);
        drawHelpView(&view);
        const std::string moved = screenText();
        // Makes the next drawing whole, which gives the screen to compare with; the moved screen
        // has to be saved before this.
        forgetDrawnRows();
        drawHelpView(&view);
        EXPECT_EQ(moved, screenText());
    }
    putText(10, 10, "over the view", -1);
    scrollViewTo(&view, 0, view.topLine + 1);
    drawHelpView(&view);
    EXPECT_EQ(screenRowText(10).find("over the view"), std::string::npos);

    // A new highlight with a short scroll: no row keeps the old one.
    setPageHighlight(&view, makeSearchText("line"));
    scrollViewTo(&view, 0, view.topLine + 1);
    drawHelpView(&view);
    const std::string highlighted = screenText();
    forgetDrawnRows();
    drawHelpView(&view);
    EXPECT_EQ(highlighted, screenText());
    // The same check for a highlight being replaced by an empty one, this time scrolling up a
    // line.
    setPageHighlight(&view, makeSearchText(""));
    scrollViewTo(&view, 0, view.topLine - 1);
    drawHelpView(&view);
    const std::string cleared = screenText();
    forgetDrawnRows();
    drawHelpView(&view);
    EXPECT_EQ(cleared, screenText());
}
