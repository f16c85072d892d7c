/*
 * Tests a text-mode scroll bar in three ways: drawing on an in-memory console, the arithmetic
 * between positions and thumb slots, and mouse presses. The fixture sets the bar beside a target
 * window that records its messages, so what the bar sent can be compared with where its thumb
 * stands. Input goes through routeMouse or straight into scrollBarHandler. The press state belongs
 * to no one bar, so a press must be released before the next test.
 */
#include "view/scroll_bar.h"
#include "toolkit/module_state.h"

#include "toolkit/memory_console.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// (code, delta) of every message the bar's target received.
using Sent = std::vector<std::pair<int, int>>;

struct RecordingTarget : Window {
    Sent sent;
};

// The downcast holds because SetUp installs this handler on the one RecordingTarget and on no
// other window.
int recordingTargetHandler(Window* window, const WindowMessage* message) {
    static_cast<RecordingTarget*>(window)->sent.emplace_back(message->code, message->delta);
    return 1;
}

constexpr int SCROLL_BY = MSG_SCROLL_BY;
constexpr int SCROLL_TO = MSG_SCROLL_TO;

// The main screen's bar: the right-hand column of an 80 x 50 screen, rows 1
// to 48, so its up arrow is row 1, its track rows 2 to 47 (slots 0 to 45)
// and its down arrow row 48.
class ScrollBarTest : public ::testing::Test {
protected:
    MemoryConsole console{80, 50};
    ContainerWindow desktop{};
    RecordingTarget target{};
    ScrollBar bar{};

    void SetUp() override {
        screenUseDevice(&console);
        resetModuleState();
        initWindow(nullptr, &desktop, 0, 0, 80, 50, 7, 0, WF_VISIBLE | WF_REDRAW, 0);
        initWindow(&desktop, &target, 0, 1, 79, 48, 7, 0, WF_VISIBLE | WF_REDRAW, 0);
        target.handler = recordingTargetHandler;
        make(48);
        addChild(&desktop, &target);
        addChild(&desktop, &bar);
        pushTopLevel(&desktop);
        routeMouse(0, 0, 0, 0);
    }
    void TearDown() override {
        routeMouse(0, 0, 0, 0);  // a press in progress ends, so no press state outlives the test
        // The console is a member of the fixture and dies after this, so the screen layer must let
        // go of it first.
        screenUseDevice(nullptr);
    }
    // The height counts both arrows, so the track has height - 2 cells: 48 gives slots 0 to 45, 7
    // gives slots 0 to 4.
    void make(int height, std::uint32_t orientation = SB_VERTICAL) {
        initWindow(&desktop, &bar, 79, 1, 1, height, 7, 0, WF_VISIBLE | WF_REDRAW | orientation, 0);
        bar.handler = scrollBarHandler;
        bar.target = &target;
    }
    std::string column(int x, int fromRow, int count) {
        std::string cells;
        for (int row = fromRow; row < fromRow + count; ++row) cells.push_back(char(screenCellAt(x, row).character));
        return cells;
    }
    // Presses at (79, row), holds `holds` times at (79, holdRow), releases.
    Sent pressAndHold(int row, int holds, int holdRow) {
        target.sent.clear();
        routeMouse(79, row, 0, 1);
        if (holdRow != row) routeMouse(79, holdRow, 0, 1);  // the drag itself does nothing
        // A reading that repeats position and button counts as one hold, and the bar acts on
        // holds: with none, nothing is sent.
        for (int i = 0; i < holds; ++i) routeMouse(79, holdRow, 0, 1);
        routeMouse(79, holdRow, 0, 0);
        return target.sent;
    }
};

TEST_F(ScrollBarTest, DrawsArrowsTrackAndThumb) {
    bar.thumbSlot = 10;
    drawScrollBar(&bar);
    std::string expected = "\x18" + std::string(46, '\xB0') + "\x19";
    expected[11] = '\xDB';  // slot 10 is row 12
    EXPECT_EQ(column(79, 1, 48), expected);
    EXPECT_EQ(screenCellAt(79, 0).character, ' ');
    EXPECT_EQ(screenCellAt(79, 49).character, ' ');
    EXPECT_EQ(screenCellAt(79, 12).attribute, 7);
    EXPECT_FALSE(bar.flags & WF_REDRAW);
}

TEST_F(ScrollBarTest, ShortAndHorizontalBars) {
    struct Case {
        int height;
        std::string expected;  // rows 1 to 4
    };
    // Height 3 leaves one track cell, which the thumb fills; 2 leaves the arrows alone; 1 and less
    // draw nothing. Trailing blanks show that nothing lands below the bar.
    const Case cases[] = {{3, "\x18\xDB\x19 "}, {2, "\x18\x19  "}, {1, "    "}, {0, "    "}, {-4, "    "}};
    for (const Case& c : cases) {
        screenUseDevice(&console);  // a blank screen
        make(c.height);
        bar.thumbSlot = 0;
        drawScrollBar(&bar);
        EXPECT_EQ(column(79, 1, 4), c.expected) << c.height;
    }

    // Arrows stand at columns 2 and 7 and the track at 3 to 6, so slot 1 is column 4. The compared
    // text starts at column 1.
    initWindow(nullptr, &bar, 2, 3, 6, 1, 7, 0, WF_VISIBLE | SB_HORIZONTAL, 0);
    bar.thumbSlot = 1;
    drawScrollBar(&bar);
    EXPECT_EQ(screenRowText(3).substr(1, 8), " \x1B\xB0\xDB\xB0\xB0\x1A ");

    bar.flags = WF_VISIBLE | WF_REDRAW;  // neither orientation: nothing at all
    screenUseDevice(&console);
    drawScrollBar(&bar);
    EXPECT_EQ(screenRowText(3).substr(1, 8), std::string(8, ' '));
    EXPECT_FALSE(bar.flags & WF_REDRAW);
}

TEST_F(ScrollBarTest, StepIsSinglePrecisionAndTheSlotIsFloored) {
    struct Case {
        int min, max;
        float step;
        int slotOfMax;
    };
    // On 46 track cells: 10 / 45 and 100 / 45 round up in single precision, so
    // the last position floors to slot 44; 53 / 45 rounds down and reaches 45.
    const Case cases[] = {
        {0, 10, float(10.0 / 45.0), 44},
        {0, 100, float(100.0 / 45.0), 44},
        {0, 53, float(53.0 / 45.0), 45},
        {5, 50, 1.0f, 45},
    };
    for (const Case& c : cases) {
        setScrollRange(&bar, c.min, c.max);
        EXPECT_EQ(bar.slotMin, 0);
        EXPECT_EQ(bar.slotMax, 45);
        // The step is the span divided by the last slot. The comparison is exact because its last
        // bits decide which slot the floor gives.
        EXPECT_EQ(bar.step, c.step) << c.max;
        setScrollPosition(&bar, c.max);
        EXPECT_EQ(bar.thumbSlot, c.slotOfMax) << c.max;
        EXPECT_EQ(bar.position, c.max);
        setScrollPosition(&bar, c.max + 1000);
        EXPECT_EQ(bar.position, c.max) << "positions are limited to the range";
        setScrollPosition(&bar, c.min - 5);
        EXPECT_EQ(bar.position, c.min);
        EXPECT_EQ(bar.thumbSlot, 0);
    }
}

// An end at or below the start collapses the range: 4 to 2 becomes 4 to 4. The step is then 0, so
// nothing may be divided by it, and requests such as position 30 or slot 12 fall back to the
// start.
TEST_F(ScrollBarTest, EmptyRangeKeepsTheThumbAtTheTop) {
    for (auto [min, max] : {std::pair{0, 0}, std::pair{0, -7}, std::pair{4, 2}}) {
        bar.flags &= ~WF_REDRAW;
        setScrollRange(&bar, min, max);
        EXPECT_EQ(bar.rangeMax, min);
        EXPECT_EQ(bar.step, 0.0f);
        EXPECT_EQ(bar.slotMax, 0);
        EXPECT_TRUE(bar.flags & WF_REDRAW);
        setScrollPosition(&bar, 30);
        EXPECT_EQ(bar.position, min);
        EXPECT_EQ(bar.thumbSlot, 0);
        setThumbSlot(&bar, 12);
        EXPECT_EQ(bar.position, min);
        EXPECT_EQ(bar.thumbSlot, 0);
    }
}

TEST_F(ScrollBarTest, ThumbSlotRoundsHalfToEven) {
    make(7);  // slots 0 to 4
    setScrollRange(&bar, 0, 10);
    ASSERT_EQ(bar.step, 2.5f);
    struct Case {
        int slot, thumb, position;
    };
    // The position is slot times 2.5, ties going to the even number: 2.5 gives 2 and 7.5 gives 8.
    // Slots outside 0 to 4 are limited, so -2 acts as 0 and 9 as 4.
    const Case cases[] = {{1, 1, 2}, {2, 2, 5}, {3, 3, 8}, {4, 4, 10}, {-2, 0, 0}, {9, 4, 10}};
    for (const Case& c : cases) {
        setThumbSlot(&bar, c.slot);
        EXPECT_EQ(bar.thumbSlot, c.thumb) << c.slot;
        EXPECT_EQ(bar.position, c.position) << c.slot;
    }
    // Rounding there and flooring back can land one slot lower.
    setThumbSlot(&bar, 1);
    // Position 2 over step 2.5 is 0.8, which floors to slot 0.
    setScrollPosition(&bar, bar.position);
    EXPECT_EQ(bar.thumbSlot, 0);

    // The tie is decided on the position itself, range start included:
    // 1 + 2.5 gives 4, 1 + 7.5 gives 8.
    setScrollRange(&bar, 1, 11);
    // Rounding the offset before adding the start would differ: 1 + 2 = 3 for slot 1 and 1 + 8 = 9
    // for slot 3.
    const Case shifted[] = {{1, 1, 4}, {2, 2, 6}, {3, 3, 8}, {0, 0, 1}};
    for (const Case& c : shifted) {
        setThumbSlot(&bar, c.slot);
        EXPECT_EQ(bar.position, c.position) << c.slot;
    }
}

TEST_F(ScrollBarTest, PressPicksThePart) {
    setScrollRange(&bar, 0, 100);
    bar.thumbSlot = 10;  // row 12
    struct Case {
        int row;
        int press;
    };
    // With the thumb in slot 10, rows 2 to 11 are above it and 13 to 47 below; 2, 13 and 47 test
    // the edges.
    const Case cases[] = {{1, PRESS_UP_ARROW},     {48, PRESS_DOWN_ARROW},  {5, PRESS_TRACK_ABOVE},
                          {12, PRESS_THUMB},       {30, PRESS_TRACK_BELOW}, {2, PRESS_TRACK_ABOVE},
                          {47, PRESS_TRACK_BELOW}, {13, PRESS_TRACK_BELOW}};
    for (const Case& c : cases) {
        WindowMessage down{MSG_MOUSE_DOWN, 79, c.row, 0, 1, nullptr};
        scrollBarHandler(&bar, &down);
        EXPECT_EQ(scrollBarPressState(), c.press) << c.row;
        WindowMessage elsewhere{MSG_MOUSE_DOWN, 78, 1, 0, 1, nullptr};
        scrollBarHandler(&bar, &elsewhere);
        EXPECT_EQ(scrollBarPressState(), c.press) << "a press in another column changes nothing";
        // The release is far from the bar and must still end the press.
        WindowMessage up{MSG_MOUSE_UP, 10, 10, 0, 0, nullptr};
        scrollBarHandler(&bar, &up);
        EXPECT_EQ(scrollBarPressState(), PRESS_NONE);
    }
}

TEST_F(ScrollBarTest, HoldingActsOncePerHoldMessage) {
    setScrollRange(&bar, 0, 45);  // step 1: slot and position agree
    struct Case {
        const char* what;
        int thumb;
        int row, holds, holdRow;
        Sent sent;
        int thumbAfter;
    };
    // Arrow presses message the target and leave the thumb alone; track and thumb presses move it
    // too. Row 10 is slot 8, so holds step through 6, 7 and 8 and the remaining three send
    // nothing. A dragged thumb jumps to the pointer's slot, 30 - 2 = 28, and sends again on the
    // second hold though nothing moved.
    const Case cases[] = {
        {"up arrow", 5, 1, 3, 1, {{SCROLL_BY, -1}, {SCROLL_BY, -1}, {SCROLL_BY, -1}}, 5},
        {"down arrow", 5, 48, 2, 48, {{SCROLL_BY, 1}, {SCROLL_BY, 1}}, 5},
        {"pointer off the arrow", 5, 1, 3, 20, {}, 5},
        {"released before any hold", 5, 48, 0, 48, {}, 5},
        {"track below steps to the pointer", 5, 10, 6, 10, {{SCROLL_TO, 6}, {SCROLL_TO, 7}, {SCROLL_TO, 8}}, 8},
        {"track above steps to the pointer", 20, 19, 5, 19, {{SCROLL_TO, 19}, {SCROLL_TO, 18}, {SCROLL_TO, 17}}, 17},
        {"thumb follows the resting pointer", 5, 7, 2, 30, {{SCROLL_TO, 28}, {SCROLL_TO, 28}}, 28},
        {"thumb held on the arrow row", 5, 7, 2, 1, {}, 5},
    };
    for (const Case& c : cases) {
        setScrollPosition(&bar, c.thumb);
        ASSERT_EQ(bar.thumbSlot, c.thumb);
        EXPECT_EQ(pressAndHold(c.row, c.holds, c.holdRow), c.sent) << c.what;
        EXPECT_EQ(bar.thumbSlot, c.thumbAfter) << c.what;
        EXPECT_EQ(scrollBarPressState(), PRESS_NONE) << c.what;
    }
}

TEST_F(ScrollBarTest, EmptyRangeSendsTheStart) {
    setScrollRange(&bar, 0, 0);
    setScrollPosition(&bar, 0);
    EXPECT_EQ(pressAndHold(2, 1, 2), (Sent{{SCROLL_TO, 0}})) << "the thumb";
    // Row 30 is slot 28, but the thumb is limited to slot 0 and cannot get there, so both holds
    // send the start.
    EXPECT_EQ(pressAndHold(30, 2, 30), (Sent{{SCROLL_TO, 0}, {SCROLL_TO, 0}})) << "the track below it";
    EXPECT_EQ(bar.thumbSlot, 0);
}

TEST_F(ScrollBarTest, SingleTrackCellScrollsToTheStart) {
    make(3);
    setScrollRange(&bar, 10, 90);
    // One cell means one slot, so position 70 is kept while the thumb stays at 0. Holding the
    // thumb derives the position from that slot instead, giving the range start, 10.
    setScrollPosition(&bar, 70);
    EXPECT_EQ(bar.thumbSlot, 0);
    EXPECT_EQ(bar.position, 70);
    EXPECT_EQ(pressAndHold(2, 1, 2), (Sent{{SCROLL_TO, 10}}));
    EXPECT_EQ(bar.thumbSlot, 0);
    setScrollPosition(&bar, 90);
    EXPECT_EQ(bar.thumbSlot, 0) << "the thumb always stands in the one cell";
}

TEST_F(ScrollBarTest, TwoCellBarHasArrowsAndNoTrack) {
    make(2);  // rows 1 and 2
    setScrollRange(&bar, 0, 50);
    // Without track cells there are no slots to spread the range over, so the step is 0 as for an
    // empty range.
    EXPECT_EQ(bar.step, 0.0f);
    EXPECT_EQ(pressAndHold(1, 1, 1), (Sent{{SCROLL_BY, -1}}));
    EXPECT_EQ(pressAndHold(2, 1, 2), (Sent{{SCROLL_BY, 1}}));
    make(1);
    EXPECT_EQ(pressAndHold(1, 2, 1), Sent{}) << "one cell: no arrows";
}

TEST_F(ScrollBarTest, UpdatesMarkRedrawAndNullIsIgnored) {
    using Update = void (*)(ScrollBar*);
    const Update updates[] = {
        [](ScrollBar* b) { setScrollRange(b, 0, 20); },
        [](ScrollBar* b) { setScrollPosition(b, 3); },
        [](ScrollBar* b) { setThumbSlot(b, 2); },
    };
    for (Update update : updates) {
        bar.flags &= ~WF_REDRAW;
        update(&bar);
        EXPECT_TRUE(bar.flags & WF_REDRAW);
        // Returning without a crash is the whole check for null.
        update(nullptr);
    }
    drawScrollBar(nullptr);
    WindowMessage draw{MSG_DRAW, 0, 0, 0, 0, nullptr};
    EXPECT_EQ(scrollBarHandler(nullptr, &draw), 0);
    EXPECT_EQ(scrollBarHandler(&bar, nullptr), 0);
    EXPECT_EQ(scrollBarHandler(&bar, &draw), 0);
}

// The span is 4294967295, too large for a 32-bit int, so it needs a wider type. The
// single-precision step is 95443720, and 45 times that is 4294967400, past the span, so the result
// must be limited to the range.
TEST_F(ScrollBarTest, WideRangesDoNotOverflow) {
    setScrollRange(&bar, INT32_MIN, INT32_MAX);
    setScrollPosition(&bar, INT32_MAX);
    EXPECT_EQ(bar.position, INT32_MAX);
    EXPECT_GE(bar.thumbSlot, 44);
    setThumbSlot(&bar, 45);
    EXPECT_EQ(bar.position, INT32_MAX);
    setThumbSlot(&bar, 0);
    EXPECT_EQ(bar.position, INT32_MIN);
}

}  // namespace
