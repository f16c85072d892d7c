#include "view/help_view_input.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

namespace {

using viewfixture::Position;
using viewfixture::ViewTest;

// The view stands at (1, 1), 78 x 48: screen cell (x, y) shows document
// cell (x - 1 + leftColumn, y - 1 + topLine).
class HelpViewMouseTest : public ViewTest {
protected:
    int wheel = 0;
    void SetUp() override {
        ViewTest::SetUp();
        console.setTime(100.0);
        routeMouse(40, 40, 0, 0);  // a resting pointer
    }
    void mouse(int x, int y, int buttons) { routeMouse(x, y, wheel, buttons); }
    void click(int x, int y) {
        mouse(x, y, 1);
        mouse(x, y, 0);
    }
    void turnWheel(int notches) {
        wheel += notches;
        routeMouse(40, 40, wheel, 0);
    }
    int scrollBy(int delta) { return sendMessage(&view, MSG_SCROLL_BY, 0, 0, delta, 0, nullptr); }
};

struct ClickCase {
    const char* what;
    int pressX, pressY, releaseX, releaseY;
    const char* topic;
    Position cursor;
};

// DocToc line 0 is "AgoB" with the link "xy" on columns 1 and 2.
TEST_F(HelpViewMouseTest, ClicksMoveTheCursorAndFollowLinks) {
    const ClickCase cases[] = {
        {"a click off any link only moves the cursor", 6, 3, 6, 3, "DocToc", {5, 2, 0, 0}},
        {"a click on a link follows it", 3, 1, 3, 1, "xy", {0, 0, 0, 0}},
        {"press and release on two cells of one link follow nothing", 3, 1, 2, 1, "DocToc", {1, 0, 0, 0}},
        {"a release on a link after a press elsewhere follows nothing", 5, 1, 2, 1, "DocToc", {1, 0, 0, 0}},
        {"a click below the last line puts the cursor on the row below it", 10, 30, 10, 30, "DocToc", {9, 4, 0, 0}},
    };
    for (const auto& c : cases) {
        startAt("DocToc");
        mouse(c.pressX, c.pressY, 1);
        mouse(c.releaseX, c.releaseY, 1);
        mouse(c.releaseX, c.releaseY, 0);
        EXPECT_EQ(view.page.name, c.topic) << c.what;
        EXPECT_EQ(position(), c.cursor) << c.what;
        EXPECT_EQ(getCaptureWindow(), nullptr) << c.what;
    }
}

// The button is held on a link while a key shows another page that has a
// link on the same cell: the press was on the page left, so the release
// follows nothing (it followed the new page's link, a page further than
// the key went).
TEST_F(HelpViewMouseTest, APressOnAPageLeftFollowsNothingOnTheNextPage) {
    useHelpFile({{"DocToc", viewfixture::link("Two", "to two")},
                 {"Two", viewfixture::link("Three", "to three")},
                 {"Three", "page three"}});
    const struct {
        std::string_view key;
        const char* before;
        const char* after;
    } cases[] = {
        {KEY_ENTER, "DocToc", "Two"},  // follows the link pressed on
        {KEY_BACKSPACE, "Two", "DocToc"},
    };
    for (const auto& c : cases) {
        startAt("DocToc");
        if (std::string(c.before) == "Two") click(2, 1);
        ASSERT_EQ(view.page.name, c.before);
        mouse(2, 1, 1);
        handleViewKey(&view, c.key);
        ASSERT_EQ(view.page.name, c.after) << c.key;
        mouse(2, 1, 1);
        mouse(2, 1, 0);
        EXPECT_EQ(view.page.name, c.after) << "released after " << c.before << " -> " << c.after;
        EXPECT_EQ(position(), (Position{1, 0, 0, 0}));
        click(2, 1);
        EXPECT_NE(view.page.name, c.after) << "a click of its own still follows the link";
    }
}

TEST_F(HelpViewMouseTest, ClicksCountTheScrollPosition) {
    startAt("Long");
    scrollViewTo(&view, 0, 20);
    click(11, 6);
    EXPECT_EQ(position(), (Position{10, 25, 0, 20}));
}

TEST_F(HelpViewMouseTest, TheWheelMovesTheViewNotTheCursor) {
    startAt("Long");
    turnWheel(-3);  // towards the user: down the page
    EXPECT_EQ(position(), (Position{0, 0, 0, 3}));
    EXPECT_EQ(bar.position, 3);
    placeCursor(&view);
    EXPECT_EQ(isCursorVisible(), 0) << "the cursor has left the view";
    turnWheel(3);
    EXPECT_EQ(position(), (Position{0, 0, 0, 0}));
    placeCursor(&view);
    EXPECT_EQ(isCursorVisible(), 1);
    turnWheel(-500);
    EXPECT_EQ(view.topLine, 53) << "one blank row below the last line at most";
    turnWheel(1000);
    EXPECT_EQ(view.topLine, 0);
}

TEST_F(HelpViewMouseTest, AShortPageDoesNotScroll) {
    startAt("DocToc");
    turnWheel(-5);
    EXPECT_EQ(view.topLine, 0);
    sendMessage(&view, MSG_SCROLL_TO, 0, 0, 7, 0, nullptr);
    EXPECT_EQ(view.topLine, 0);
}

TEST_F(HelpViewMouseTest, ScrollByIsLimitedToOneStepPerInterval) {
    startAt("Long");
    // Clock readings and the top line after each step: a step within 0.05 s
    // of the last accepted one is dropped.
    const std::pair<double, int> steps[] = {{100.0, 1},  {100.01, 1}, {100.04, 1},
                                            {100.06, 2}, {100.10, 2}, {100.12, 3}};
    for (const auto& [now, topLine] : steps) {
        console.setTime(now);
        scrollBy(1);
        EXPECT_EQ(view.topLine, topLine) << now;
    }
    // Dropped steps are not made up later.
    console.advance(1.0);
    EXPECT_EQ(view.topLine, 3);
}

TEST_F(HelpViewMouseTest, ScrollToGoesToTheBarPositionWithinBounds) {
    startAt("Long");
    const std::pair<int, int> cases[] = {{30, 30}, {500, 53}, {-4, 0}};
    for (const auto& [delta, topLine] : cases) {
        sendMessage(&view, MSG_SCROLL_TO, 0, 0, delta, 0, nullptr);
        EXPECT_EQ(view.topLine, topLine) << delta;
        EXPECT_EQ(bar.position, topLine) << delta;
        EXPECT_EQ(view.cursorLine, 0) << delta;
    }
}

TEST_F(HelpViewMouseTest, APointerHeldAboveTheViewMovesTheCursorAtTheRepeatRate) {
    startAt("Long");
    scrollViewTo(&view, 0, 20);
    mouse(5, 5, 1);
    EXPECT_EQ(position(), (Position{4, 24, 0, 20}));
    mouse(5, 0, 1);  // dragged above the view: the first move outside is taken
    EXPECT_EQ(position(), (Position{4, 19, 0, 19}));
    mouse(5, 0, 1);  // held, no time passed
    EXPECT_EQ(view.cursorLine, 19);
    console.advance(0.03);
    mouse(5, 0, 1);
    EXPECT_EQ(view.cursorLine, 19);
    console.advance(0.03);
    mouse(5, 0, 1);
    EXPECT_EQ(position(), (Position{4, 18, 0, 18}));
    mouse(5, 3, 1);  // back inside: no limit
    mouse(5, 4, 1);
    EXPECT_EQ(position(), (Position{4, 21, 0, 18}));
    mouse(5, 4, 0);
}

TEST_F(HelpViewMouseTest, HoldingTheScrollBarArrowScrollsTheView) {
    startAt("Long");
    mouse(79, 48, 1);  // the down arrow
    for (int i = 0; i < 3; ++i) {
        console.advance(0.06);
        mouse(79, 48, 1);
    }
    mouse(79, 48, 0);
    EXPECT_EQ(view.topLine, 3);
    EXPECT_EQ(view.cursorLine, 0);
}

TEST_F(HelpViewMouseTest, KeysByMessageOnlyWhileTheViewHoldsTheCapture) {
    startAt("DocToc");
    EXPECT_EQ(sendMessage(&view, MSG_KEY, 0, 0, 0, 0, "\t"), 0);
    EXPECT_EQ(view.cursorColumn, 0);
    mouse(1, 1, 1);
    ASSERT_EQ(getCaptureWindow(), &view);
    EXPECT_EQ(sendMessage(&view, MSG_KEY, 0, 0, 0, 0, "\t"), 1);
    EXPECT_EQ(view.cursorColumn, 1);
    mouse(1, 1, 0);
}

TEST_F(HelpViewMouseTest, NullRecordsAreIgnored) {
    WindowMessage message;
    message.code = MSG_DRAW;
    EXPECT_EQ(helpViewHandler(nullptr, &message), 0);
    EXPECT_EQ(helpViewHandler(&view, nullptr), 0);
}

}  // namespace
