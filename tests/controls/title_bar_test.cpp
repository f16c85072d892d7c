/*
 * Draws window frames in many sizes and reads the cells back, then checks how a press on the close
 * box becomes a MSG_CLOSE for the parent. One object draws the top row with title and close box,
 * the sides, and a last row that is either border or footer. A press on the square arms the box
 * through closeBoxArmed, and the release decides whether the parent is told. Since make adds the
 * bar to the parent again, parent.childCount is set to 0 between calls.
 */
#include "controls/title_bar.h"
#include "toolkit/module_state.h"

#include "console_fixture.h"

#include <string>

namespace {

const std::string H = "\xC4";  // horizontal border
std::string hs(int count) { return std::string(std::size_t(count), '\xC4'); }
// Five cells that finish a top row with a close box: the square is the second, the corner the
// last.
const std::string CLOSE_END = "\xB4\xFE\xC3\xC4\xBF";

class TitleBarTest : public ConsoleTest {
protected:
    RecordingParent parent{};
    TitleBar bar{};

    void SetUp() override {
        ConsoleTest::SetUp();
        initWindow(nullptr, &parent, 0, 0, 80, 50, 7, 0, WF_VISIBLE | WF_REDRAW, 0);
        parent.handler = recordingParentHandler;
    }
    void make(int x, int y, int width, int height, std::uint32_t bits, std::string title, std::string footer = "") {
        initWindow(&parent, &bar, x, y, width, height, 7, 0, WF_VISIBLE | WF_REDRAW | bits, 0);
        bar.handler = titleBarHandler;
        bar.title = std::move(title);
        bar.footer = std::move(footer);
        addChild(&parent, &bar);
    }
};

TEST_F(TitleBarTest, TopRowLayouts) {
    struct Case {
        const char* what;
        int width;
        std::uint32_t bits;
        std::string title;
        std::string expected;
        int titleColumn;  // first inverse cell, -1 for none
    };
    // The title, with a blank on either side, is centred in the whole frame, and the close box
    // takes its cells from the line on the right: in 70 cells, 68 - 8 = 60 gives 30 and 30, of
    // which the box leaves 26. In 16 cells " abcde " takes 7 of 14, with 3 before it and 4 after
    // for the box; a sixth letter would leave only 3.
    const Case cases[] = {
        {"worked example", 70, TB_CLOSE_BOX, "dravik", "\xDA" + hs(30) + " dravik " + hs(26) + CLOSE_END, 31},
        {"no close box", 70, 0, "dravik", "\xDA" + hs(30) + " dravik " + hs(30) + "\xBF", 31},
        {"odd surplus", 11, 0, "abc", "\xDA" + hs(2) + " abc " + hs(2) + "\xBF", 3},
        {"empty title ignores the close box", 12, TB_CLOSE_BOX, "", "\xDA" + hs(10) + "\xBF", -1},
        {"long title cut to the frame", 10, 0, "abcdefghij",
         "\xDA"
         " abcdef "
         "\xBF",
         1},
        {"long title cut to leave the close box", 16, TB_CLOSE_BOX, "abcdefghij",
         "\xDA" + hs(3) + " abcde " + CLOSE_END, 4},
        {"no room for any title", 8, TB_CLOSE_BOX, "abc", "\xDA" + hs(6) + "\xBF", -1},
    };
    for (const Case& c : cases) {
        fillScreen('.');
        make(2, 1, c.width, 4, c.bits, c.title);
        titleBarDraw(&bar);
        EXPECT_EQ(cells(2, 1, c.width), c.expected) << c.what;
        EXPECT_EQ(cells(2 + c.width, 1, 1), ".") << c.what << ": nothing past the frame";
        const std::string attrs = attributes(2, 1, c.width);
        // At width 8 even a title of one letter would leave just 2 of the 4 cells the box needs
        // before the corner, so title and box are both dropped and the row stays in the normal
        // colours.
        if (c.titleColumn < 0) {
            EXPECT_EQ(attrs, run(c.width, NORMAL)) << c.what;
        } else {
            EXPECT_EQ(attrs[std::size_t(c.titleColumn)], char(INVERSE)) << c.what;
            EXPECT_EQ(attrs[std::size_t(c.titleColumn - 1)], char(NORMAL)) << c.what;
        }
        EXPECT_FALSE(bar.flags & WF_REDRAW);
        parent.childCount = 0;
    }
    // The worked example's close box square sits four cells before the edge.
    make(0, 0, 70, 4, TB_CLOSE_BOX, "dravik");
    titleBarDraw(&bar);
    EXPECT_EQ(cells(66, 0, 1), "\xFE");
    EXPECT_EQ(attributes(31, 0, 8), run(8, INVERSE));
}

TEST_F(TitleBarTest, InnerRowsFillOrKeepTheInterior) {
    fillScreen('.');
    make(0, 0, 6, 4, 0, "");
    titleBarDraw(&bar);
    EXPECT_EQ(cells(0, 1, 7), "\xB3    \xB3.");
    EXPECT_EQ(cells(0, 2, 6), "\xB3    \xB3");
    EXPECT_EQ(attributes(0, 2, 6), run(6, NORMAL));
    EXPECT_EQ(cells(0, 3, 7), "\xC0" + hs(4) + "\xD9.");

    fillScreen('.');
    parent.childCount = 0;
    // With TB_NO_FILL the sides are drawn but the cells between them keep their dots.
    make(0, 0, 6, 4, TB_NO_FILL, "");
    titleBarDraw(&bar);
    EXPECT_EQ(cells(0, 1, 7), "\xB3....\xB3.");
    EXPECT_EQ(cells(0, 2, 6), "\xB3....\xB3");
}

TEST_F(TitleBarTest, FooterBarComesAndGoes) {
    make(0, 0, 12, 3, TB_NO_FILL, "t", "help");
    titleBarDraw(&bar);
    // The footer takes the place of the bottom border: two blanks, the text, then blanks to the
    // full width.
    EXPECT_EQ(cells(0, 2, 12), "  help      ");
    EXPECT_EQ(attributes(0, 2, 12), run(12, INVERSE));

    fillScreen('.');
    bar.footer = "a footer far wider than the bar";
    titleBarDraw(&bar);
    EXPECT_EQ(cells(0, 2, 13), "  a footer f.") << "cut to the bar; the cell after it untouched";

    bar.footer.clear();
    // Changing the footer directly marks nothing for redraw, so the flag is set by hand before
    // repaintChildren; the border then replaces the footer.
    bar.flags |= WF_REDRAW;
    repaintChildren(&parent, 0);
    EXPECT_EQ(cells(0, 2, 12), "\xC0" + hs(10) + "\xD9");
    EXPECT_EQ(attributes(0, 2, 12), run(12, NORMAL));
}

TEST_F(TitleBarTest, CloseBoxPressAndRelease) {
    struct Reading {
        int x, y, buttons;
    };
    struct Case {
        const char* what;
        std::string title;
        std::vector<Reading> readings;
        // The press has to be on the square at column 36, but for the release only the column
        // counts: (36, 30) lies far below the frame and still closes.
        int closes;
    };
    // A frame at (10, 5), 30 wide and 8 high: the square is at (36, 5).
    const Case cases[] = {
        {"press and release on the square", "t", {{36, 5, 1}, {36, 5, 0}}, 1},
        {"a plain border still has the cell", "", {{36, 5, 1}, {36, 5, 0}}, 1},
        {"press on a border, release on the square", "t", {{10, 6, 1}, {36, 5, 0}}, 0},
        {"press on the top border beside it", "t", {{35, 5, 1}, {36, 5, 0}}, 0},
        {"drag straight down inside", "t", {{36, 5, 1}, {36, 9, 1}, {36, 9, 0}}, 1},
        {"drag straight down below the frame", "t", {{36, 5, 1}, {36, 30, 1}, {36, 30, 0}}, 1},
        {"drag sideways", "t", {{36, 5, 1}, {20, 5, 1}, {20, 5, 0}}, 0},
        {"release in the column after a sideways trip", "t", {{36, 5, 1}, {20, 5, 1}, {36, 7, 0}}, 1},
    };
    for (const Case& c : cases) {
        // State outside the fixture would carry over between cases, so it is reset before the
        // parent is pushed again.
        resetModuleState();
        closeBoxArmed = 0;
        parent.childCount = 0;
        parent.received.clear();
        make(10, 5, 30, 8, TB_CLOSE_BOX, c.title);
        pushTopLevel(&parent);
        routeMouse(0, 40, 0, 0);
        for (const Reading& r : c.readings) routeMouse(r.x, r.y, 0, r.buttons);
        EXPECT_EQ(int(parent.received.size()), c.closes) << c.what;
        for (const WindowMessage& m : parent.received) EXPECT_EQ(m.code, MSG_CLOSE) << c.what;
        EXPECT_EQ(closeBoxArmed, 0) << c.what << ": every release disarms";
    }
}

TEST_F(TitleBarTest, ReleaseWithoutTheCaptureSendsNothing) {
    make(10, 5, 30, 8, TB_CLOSE_BOX, "t");
    // Armed by hand, but no press gave the bar the capture. The release is not taken and sends
    // nothing, yet it still disarms.
    closeBoxArmed = 1;
    WindowMessage up{MSG_MOUSE_UP, 36, 5, 0, 0, nullptr};
    EXPECT_EQ(titleBarHandler(&bar, &up), 0);
    EXPECT_TRUE(parent.received.empty());
    EXPECT_EQ(closeBoxArmed, 0);
    EXPECT_EQ(titleBarHandler(nullptr, &up), 0);
    EXPECT_EQ(titleBarHandler(&bar, nullptr), 0);
}

TEST_F(TitleBarTest, NarrowFramesStayInsideTheirCells) {
    // Zero and negative sizes are included; for them no cell counts as inside, so the draw must
    // leave the whole area looked at untouched.
    for (int width = -2; width <= 12; ++width) {
        for (int height = 0; height <= 3; ++height) {
            fillScreen('.');
            parent.childCount = 0;
            make(1, 1, width, height, TB_CLOSE_BOX, "dravik", "foot");
            titleBarDraw(&bar);
            for (int row = 0; row < 6; ++row) {
                const std::string text = screenRowText(row);
                for (int column = 0; column < 20; ++column) {
                    const bool inside = column >= 1 && column < 1 + width && row >= 1 && row < 1 + height;
                    if (inside) continue;
                    EXPECT_EQ(text[std::size_t(column)], '.')
                        << width << "x" << height << " at " << column << "," << row;
                }
            }
        }
    }
}

}  // namespace
