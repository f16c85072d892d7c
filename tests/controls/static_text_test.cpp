/*
 * Draws a static text control over a screen filled with dots and reads the rows back to see how
 * text is split at line feeds and at the control's width, centred, and limited in rows. A dot left
 * on the screen marks a cell the control did not write.
 */
#include "controls/static_text.h"

#include "console_fixture.h"

namespace {

class StaticTextTest : public ConsoleTest {};

TEST_F(StaticTextTest, SplitsAndCentres) {
    struct Case {
        const char* what;
        std::string text;
        int width, height;
        std::vector<std::string> rows;  // what rows 0.. show; "." rows were not written
    };
    const std::string dots(10, '.');
    // A row with an odd number of spare cells gets the extra one on the right: 20 - 15 = 5 puts 2
    // before "Page not found:" and 3 after it.
    const Case cases[] = {
        {"notice with a blank row",
         std::string("Page not found:\n\nDocToc"),
         20,
         6,
         {"  Page not found:   ", std::string(20, ' '), "       DocToc       ", std::string(20, '.')}},
        {"one trailing line feed adds no row", "abc\n", 10, 3, {"   abc    ", dots}},
        {"two trailing line feeds add one", "abc\n\n", 10, 3, {"   abc    ", std::string(10, ' '), dots}},
        {"a full-width line and its line feed", "0123456789\nx", 10, 3, {"0123456789", "    x     ", dots}},
        {"a line three bytes too wide", "0123456789abc", 10, 3, {"0123456789", "   abc    ", dots}},
        {"empty text writes nothing", "", 10, 2, {dots, dots}},
        {"the text ends at a zero byte", std::string("ab\0cd", 5), 10, 2, {"    ab    ", dots}},
        {"twelve lines in six rows",
         "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12",
         4,
         6,
         {" 1  ", " 2  ", " 3  ", " 4  ", " 5  ", " 6  ", "....", "...."}},
        {"only ten lines are taken",
         "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12",
         4,
         12,
         {" 1  ", " 2  ", " 3  ", " 4  ", " 5  ", " 6  ", " 7  ", " 8  ", " 9  ", " 10 ", "....", "...."}},
        {"no width, no rows", "abc", 0, 2, {"....", "...."}},
    };
    for (const Case& c : cases) {
        fillScreen('.');
        StaticText label{};
        initWindow(nullptr, &label, 3, 2, c.width, c.height, 7, 0, WF_VISIBLE | WF_REDRAW, 0);
        label.handler = staticTextHandler;
        label.text = c.text;
        sendMessage(&label, MSG_DRAW, 0, 0, 0, 0, nullptr);
        // A case may list more rows than the control is high, to show that those below stay
        // untouched.
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            // The width read back is that of the expected row, so a control of width 0 can still
            // be checked for stray cells.
            const int width = int(c.rows[i].size());
            EXPECT_EQ(cells(3, 2 + int(i), width), c.rows[i]) << c.what << " row " << i;
            if (c.rows[i][0] != '.') {
                EXPECT_EQ(attributes(3, 2 + int(i), width), run(width, NORMAL)) << c.what;
            }
        }
        EXPECT_EQ(cells(3 + std::max(c.width, 0), 2, 1), ".") << c.what << ": nothing right of the control";
        EXPECT_FALSE(label.flags & WF_REDRAW);
    }
}

}  // namespace
