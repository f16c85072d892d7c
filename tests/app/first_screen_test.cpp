// The first screen of a big first page is shown while the page loads, before
// the rest of its lines are found: it must be the screen the finished load
// shows, and the load must be finished before the loop takes any key.
#include "main_screen_fixture.h"

#include "helpfile/help_file_writer.h"
#include "view/navigation.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct FirstScreenCase {
    const char* what;
    int lines;
    int lineBytes;     // each line's bytes, its link included, without the break
    bool paintsEarly;  // more lines follow the first screen's
};

// "line N", a link to Alpha on every 1000th line, padded with x to
// `lineBytes`, the lines joined by CR LF.  Every page is over the size at
// which a load may show its first screen early.
std::string pageOf(const FirstScreenCase& c) {
    std::string text;
    for (int i = 0; i < c.lines; ++i) {
        std::string line = "line " + std::to_string(i);
        if (i % 1000 == 0) line += " \x10" "Alpha\x02" "go\x17";
        line.resize(std::size_t(std::max<int>(c.lineBytes, int(line.size()))), 'x');
        text += line;
        if (i + 1 < c.lines) text += "\r\n";
    }
    return text;
}

bool sameCells(const std::vector<ScreenCell>& a, const std::vector<ScreenCell>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ScreenCell& x, const ScreenCell& y) {
        return x.character == y.character && x.attribute == y.attribute;
    });
}

class FirstScreenTest : public MainScreenTest, public ::testing::WithParamInterface<FirstScreenCase> {};

TEST_P(FirstScreenTest, IsTheScreenOfTheFinishedLoad) {
    const FirstScreenCase& c = GetParam();
    const std::string page = pageOf(c);
    ASSERT_GE(page.size(), std::size_t(EARLY_PAINT_BYTES));
    HelpFileImage image;
    image.pages = {page, ALPHA_PAGE};
    image.entries = {{"DocToc", 0}, {"Alpha", 1}};
    ASSERT_TRUE(writeHelpFile(files.path("big.dat"), image, false));
    ASSERT_TRUE(helpFile.open(files.path("big.dat")));
    build();
    // Shown once while loading, or not at all; finished on return either way.
    EXPECT_EQ(console.presentCount(), c.paintsEarly ? 1 : 0);
    const std::vector<ScreenCell> early = console.shownCells();
    const HelpView& view = screen.view;
    ASSERT_EQ(view.height, 48);
    EXPECT_EQ(view.document.lineCount, c.lines);
    EXPECT_EQ(screen.scrollBar.rangeMax, std::max(0, c.lines - view.height + 1));
    EXPECT_EQ(screen.scrollBar.thumbSlot, 0);
    const int lastLinked = (c.lines - 1) / 1000 * 1000;
    EXPECT_EQ(view.document.lines[std::size_t(lastLinked)].linkCount, 1);
    std::vector<ScreenCell> loaded;
    run({[&] {
             loaded = console.shownCells();
             if (c.paintsEarly) {
                 EXPECT_TRUE(sameCells(loaded, early)) << "the early screen differs";
             }
             EXPECT_EQ(row(1).substr(0, 7), "\xb3line 0");
             const int lastShown = std::min(c.lines, view.height) - 1;
             EXPECT_EQ(row(1 + lastShown).substr(0, 6 + std::to_string(lastShown).size()),
                       "\xb3line " + std::to_string(lastShown));
             EXPECT_EQ(static_cast<unsigned char>(row(2)[79]), 0xDB);  // the thumb in the first slot
             // The page again, whole from the cache: drawn as any load draws it.
             console.pushKey(KEY_F2);
         },
         [&] {
             EXPECT_TRUE(sameCells(console.shownCells(), loaded)) << "a whole load draws another screen";
             // Keys see every line: Ctrl+End goes to the last.
             console.pushKey(KEY_CTRL_END);
         },
         [&] { EXPECT_EQ(view.cursorLine, c.lines); },
         keys({KEY_CTRL_X})});
}

INSTANTIATE_TEST_SUITE_P(Pages, FirstScreenTest,
                         ::testing::Values(FirstScreenCase{"shorter than the view", 10, 110 * 1024, false},
                                           FirstScreenCase{"as tall as the view", 48, 24 * 1024, false},
                                           FirstScreenCase{"one line taller", 49, 24 * 1024, true},
                                           FirstScreenCase{"far taller", 60000, 24, true}),
                         [](const ::testing::TestParamInfo<FirstScreenCase>& info) {
                             std::string name = info.param.what;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
