// The scroll detector on screens laid out as the viewer's: a title row, a
// view of text lines between a border column and a scroll-bar column, and
// a footer row.  Which band it moves, by how much, and when it moves none.
#include "toolkit/terminal/frame_writer.h"
#include "toolkit/terminal/scroll_detect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int WIDTH = 40;
constexpr int HEIGHT = 14;  // view rows 1..12
constexpr int VIEW_ROWS = HEIGHT - 2;

// Line `n` of a page: neighbouring lines differ in most columns, as prose
// does, so that only a move can make one row out of another cheaply.
std::string pageLine(int n) {
    static const char* const WORDS[] = {"the", "scroll", "region", "of", "a", "terminal", "moves", "rows", "bytes"};
    std::string text;
    for (int i = 0; i < 5; ++i) text += std::string(WORDS[(n * 7 + i * 5) % 9]) + ' ';
    return text + std::to_string(n);
}

// The viewer's screen with text line `first` on the view's top row and the
// scroll bar's thumb on row `thumb`.
std::vector<ScreenCell> viewerScreen(int first, int thumb) {
    std::vector<ScreenCell> cells(std::size_t(WIDTH * HEIGHT), ScreenCell{' ', 0x17});
    const auto put = [&](int column, int row, char c, int attribute) {
        cells[std::size_t(row * WIDTH + column)] = ScreenCell{std::uint8_t(c), std::uint16_t(attribute)};
    };
    for (int column = 0; column < WIDTH; ++column) {
        put(column, 0, '\xcd', 0x1F);
        put(column, HEIGHT - 1, column < 6 ? "Footer"[column] : ' ', 0x70);
    }
    for (int row = 1; row <= VIEW_ROWS; ++row) {
        put(0, row, '\xba', 0x1F);
        put(WIDTH - 1, row, row == thumb ? '\xdb' : '\xb0', 0x1F);
        const std::string text = pageLine(first + row - 1);
        for (int i = 0; i < int(text.size()); ++i)
            put(2 + i, row, text[std::size_t(i)], (first + row) % 3 ? 0x17 : 0x1E);
    }
    return cells;
}

ShownScreen showing(const std::vector<ScreenCell>& cells) {
    ShownScreen shown;
    shown.known = true;
    shown.width = WIDTH;
    shown.height = HEIGHT;
    for (const ScreenCell& cell : cells) shown.cells.push_back({cell.character, std::uint16_t(cell.attribute & 0xFF)});
    return shown;
}

ScrollMove detect(const std::vector<ScreenCell>& before, const std::vector<ScreenCell>& after) {
    ScreenFrame frame;
    frame.width = WIDTH;
    frame.height = HEIGHT;
    frame.cells = after;
    return findScrollMove(showing(before), frame, true);
}

TEST(ScrollDetect, BandsThatMoved) {
    struct Case {
        const char* name;
        int firstBefore, thumbBefore, firstAfter, thumbAfter;
        int editRow;  // a view row whose text changes as well; 0 for none
        ScrollMove expected;
    };
    const Case cases[] = {
        {"up one", 10, 2, 11, 2, 0, {1, VIEW_ROWS, 1}},
        {"up three", 10, 2, 13, 2, 0, {1, VIEW_ROWS, 3}},
        {"down one", 10, 2, 9, 2, 0, {1, VIEW_ROWS, -1}},
        {"down four", 10, 2, 6, 2, 0, {1, VIEW_ROWS, -4}},
        {"thumb moves in the border column", 10, 2, 11, 5, 0, {1, VIEW_ROWS, 1}},
        {"a changed row inside the band", 10, 2, 11, 2, 6, {1, VIEW_ROWS, 1}},
        {"a page: nothing is left to move", 10, 2, 10 + VIEW_ROWS, 9, 0, {0, 0, 0}},
        {"unchanged", 10, 2, 10, 2, 0, {0, 0, 0}},
        {"only the thumb moved", 10, 2, 10, 3, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ScreenCell> after = viewerScreen(c.firstAfter, c.thumbAfter);
        if (c.editRow)
            for (int column = 2; column < 20; ++column)
                after[std::size_t(c.editRow * WIDTH + column)] = ScreenCell{'#', 0x4F};
        const ScrollMove move = detect(viewerScreen(c.firstBefore, c.thumbBefore), after);
        EXPECT_EQ(move.lines, c.expected.lines);
        if (c.expected.lines == 0) continue;
        EXPECT_EQ(move.top, c.expected.top);
        EXPECT_EQ(move.bottom, c.expected.bottom);
    }
}

// Lines that scrolled within part of the view only, the rows around them
// unchanged: the band is that part.
TEST(ScrollDetect, PartOfTheView) {
    const std::vector<ScreenCell> before = viewerScreen(10, 2);
    std::vector<ScreenCell> after = before;
    for (int row = 4; row <= 9; ++row)
        for (int column = 0; column < WIDTH; ++column)
            after[std::size_t(row * WIDTH + column)] = before[std::size_t((row + 2) * WIDTH + column)];
    // Rows 4..9 now show what rows 6..11 showed, which is an upward move of
    // two within rows 4..11 whose last two rows are then unknown; moving
    // rows 4..9 instead keeps rows 10 and 11 as they are.
    const ScrollMove move = detect(before, after);
    EXPECT_EQ(move.lines, 2);
    EXPECT_EQ(move.top, 4);
    EXPECT_EQ(move.bottom, 9);
}

// A screen that has nothing in common with the one before is drawn cell by
// cell, and so is one whose only matching rows are blank.
TEST(ScrollDetect, NoMoveWithoutMatchingRows) {
    std::vector<ScreenCell> before(std::size_t(WIDTH * HEIGHT), ScreenCell{' ', 7});
    std::vector<ScreenCell> after = before;
    for (int row = 0; row < HEIGHT; ++row)
        for (int column = 0; column < 10; ++column)
            after[std::size_t(row * WIDTH + column)] = ScreenCell{std::uint8_t('a' + (row + column) % 26), 7};
    EXPECT_EQ(detect(before, after).lines, 0);
    EXPECT_EQ(detect(viewerScreen(0, 2), viewerScreen(500, 2)).lines, 0);
}

TEST(ScrollDetect, ApplyingAMoveShiftsRowsAndForgetsTheScrolledIn) {
    struct Case {
        ScrollMove move;
        const char* rows;  // the row labels afterwards, '?' for unknown
    };
    const Case cases[] = {
        {{1, 4, 1}, "acde?f"},  {{0, 5, 2}, "cdef??"}, {{1, 4, -1}, "a?bcdf"},
        {{2, 5, -3}, "ab???c"}, {{0, 0, 0}, "abcdef"}, {{3, 2, 1}, "abcdef"},  // not a band: ignored
    };
    for (const Case& c : cases) {
        ShownScreen shown;
        shown.known = true;
        shown.width = 2;
        shown.height = 6;
        for (char label : std::string("abcdef")) shown.cells.insert(shown.cells.end(), 2, {std::uint8_t(label), 7});
        applyScrollMove(shown, c.move);
        std::string rows;
        for (int row = 0; row < 6; ++row) {
            const ScreenCell& cell = shown.row(row)[1];
            rows += cell.attribute == UNKNOWN_ATTRIBUTE ? '?' : char(cell.character);
        }
        EXPECT_EQ(rows, c.rows) << c.move.top << ".." << c.move.bottom << " by " << c.move.lines;
    }
}

}  // namespace
