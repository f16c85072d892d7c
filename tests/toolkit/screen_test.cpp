/*
 * These tests draw text and cells through the screen module's free functions and read the result
 * back from its grid or from an in-memory console. The functions take no screen object, so all
 * tests share one screen state. The fixture therefore attaches a fresh 80 by 50 console,
 * initialises the screen and sets the colour before each test. The last test skips the fixture and
 * runs with no console attached.
 */
#include "toolkit/memory_console.h"
#include "toolkit/screen.h"

#include <gtest/gtest.h>

namespace {

class ScreenTest : public ::testing::Test {
protected:
    MemoryConsole console{80, 50};
    void SetUp() override {
        screenUseDevice(&console);
        screenInit();
        setColor(7, 0);
    }
    // The console dies with the fixture right after this, so the screen must drop its pointer
    // first.
    void TearDown() override { screenUseDevice(nullptr); }
};

TEST_F(ScreenTest, PutTextLengths) {
    struct Case {
        int length;
        std::string expected;
    };
    // Length -1 writes up to the terminating zero, while -2 writes nothing.
    const Case cases[] = {{-1, "hello"}, {3, "hel"}, {0, ""}, {-2, ""}};
    int row = 0;
    for (const Case& c : cases) {
        putText(0, row, "hello", c.length);
        // Padding to five cells also checks that cells past the length stay blank: "hel" must read
        // back as "hel" and two spaces.
        EXPECT_EQ(screenRowText(row).substr(0, 5), (c.expected + "     ").substr(0, 5)) << c.length;
        ++row;
    }
}

TEST_F(ScreenTest, ControlBytesAreCellsAndTheCursorStays) {
    setCursorPosition(3, 4);
    const char bytes[] = {'a', 9, 10, 13, 0, 'b'};
    putText(10, 2, bytes, 6);
    const std::string row = screenRowText(2);
    EXPECT_EQ(row.substr(10, 6), std::string(bytes, 6));
    int column = -1, line = -1;
    getCursorPosition(&column, &line);
    EXPECT_EQ(column, 3);
    EXPECT_EQ(line, 4);
}

TEST_F(ScreenTest, SetColorAttribute) {
    setColor(15, 1);
    EXPECT_EQ(currentAttribute, 31);
    putText(0, 0, "x", 1);
    EXPECT_EQ(screenCellAt(0, 0).attribute, 31);
    setColor(7, 0);
    EXPECT_EQ(currentAttribute, 7);
    setColor(15, 31);  // everything above the low 8 bits is dropped
    // 15 + 31 * 16 is 511, which leaves 255.
    EXPECT_EQ(currentAttribute, (15 + 31 * 16) & 0xFF);
}

TEST_F(ScreenTest, CellsOutsideTheScreenAreDropped) {
    putText(78, 0, "abcd", 4);
    EXPECT_EQ(screenRowText(0).substr(78), "ab");
    // 'a' and 'b' fall on columns -2 and -1, so 'c' is the first letter to land, in column 0.
    putText(-2, 1, "abcd", 4);
    EXPECT_EQ(screenRowText(1).substr(0, 2), "cd");
    putText(0, 50, "zz", 2);
    putText(0, -1, "zz", 2);
    EXPECT_EQ(screenCellAt(0, 50).character, 0);
    const ScreenCell cells[] = {{'p', 0x1F}, {'q', 0x2E}};
    putCells(79, 3, cells, 2);
    EXPECT_EQ(screenCellAt(79, 3).character, 'p');
    EXPECT_EQ(screenCellAt(79, 3).attribute, 0x1F);
}

// A column of cells goes down from its first row; rows off the screen are
// dropped, and the damage handed over covers what changed.
TEST_F(ScreenTest, PutColumnWritesDownAndClips) {
    // Hands over what is pending, so that the next flush reports only the damage of the columns
    // below.
    screenFlush();
    const ScreenCell cells[] = {{'a', 0x1F}, {'b', 0x1F}, {'c', 0x2E}, {'d', 0x2E}};
    putColumn(79, 47, cells, 4);
    // Starting at row -2 loses 'a' and 'b'; 'c' and 'd' land on rows 0 and 1.
    putColumn(5, -2, cells, 4);
    putColumn(80, 0, cells, 4);
    screenFlush();
    EXPECT_EQ(console.damageFaultCount(), 0);
    const std::string down = {char(screenCellAt(79, 47).character), char(screenCellAt(79, 48).character),
                              char(screenCellAt(79, 49).character)};
    EXPECT_EQ(down, "abc");
    EXPECT_EQ(screenCellAt(79, 49).attribute, 0x2E);
    EXPECT_EQ(screenRowText(0).substr(5, 1), "c");
    EXPECT_EQ(screenRowText(1).substr(5, 1), "d");
    EXPECT_EQ(screenRowText(2).substr(5, 1), " ");
}

TEST_F(ScreenTest, CursorVisibility) {
    hideCursor();
    // The return value is the previous visibility, here 0 from hideCursor.
    EXPECT_EQ(setCursorVisible(1), 0);
    EXPECT_EQ(isCursorVisible(), 1);
    EXPECT_EQ(setCursorVisible(0), 1);
    EXPECT_EQ(isCursorVisible(), 0);
}

TEST_F(ScreenTest, SizeFollowsTheConsole) {
    EXPECT_EQ(screenWidth(), 80);
    EXPECT_EQ(screenHeight(), 50);
    console.resize(100, 30);
    EXPECT_EQ(screenTakeEvents() & SCREEN_RESIZED, unsigned(SCREEN_RESIZED));
    EXPECT_EQ(screenWidth(), 100);
    EXPECT_EQ(screenHeight(), 30);
    putText(95, 29, "abcdefgh", 8);
    EXPECT_EQ(screenRowText(29).substr(95), "abcde");
}

TEST_F(ScreenTest, FlushHandsTheGridToTheConsole) {
    putText(0, 0, "shown", -1);
    // The wait itself flushes: no screenFlush is called, yet one present is counted below.
    EXPECT_EQ(screenWait(0.5), 0);  // nothing scripted: the wait times out
    ASSERT_EQ(console.presentCount(), 1);
    EXPECT_EQ(console.shownCells()[0].character, 's');
    EXPECT_DOUBLE_EQ(screenClock(), 0.5);
    console.pushKey("\x1b");
    EXPECT_EQ(screenWait(-1), 1);
    EXPECT_EQ(readKey(), "\x1b");
    EXPECT_EQ(readKey(), "");
}

TEST_F(ScreenTest, HangupIsKept) {
    EXPECT_EQ(screenHungUp(), 0);
    console.raiseEvents(SCREEN_HANGUP | SCREEN_REPAINT);
    // Asking about the hangup takes the pending events, so it must remember the hangup and keep
    // the repaint for the next caller.
    EXPECT_EQ(screenHungUp(), 1);
    // The other events taken on the way are still handed out.
    EXPECT_EQ(screenTakeEvents(), unsigned(SCREEN_REPAINT));
    EXPECT_EQ(screenHungUp(), 1);
}

TEST(ScreenWithoutConsole, NoMouseReadsMinusOne) {
    screenUseDevice(nullptr);
    // Starting from 0 shows that each -1 was really stored.
    int values[4] = {0, 0, 0, 0};
    readMouse(&values[0], &values[1], &values[2], &values[3]);
    for (int value : values) EXPECT_EQ(value, -1);
    EXPECT_EQ(readKey(), "");
    EXPECT_EQ(screenWidth(), 80);
    EXPECT_EQ(screenHeight(), 50);
}

}  // namespace
