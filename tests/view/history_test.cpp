#include "view/link_search.h"
#include "view_fixture.h"
#include "platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using viewfixture::link;
using viewfixture::Position;
using viewfixture::ViewTest;

struct Indices {
    int oldest, current, newest;
    bool operator==(const Indices&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Indices& i) {
    return out << "{" << i.oldest << "," << i.current << "," << i.newest << "}";
}

Indices indices() { return {historyRing().oldest, historyRing().current, historyRing().newest}; }

class HistoryTest : public ViewTest {
protected:
    void key(const std::string& k, int times = 1) {
        for (int i = 0; i < times; ++i) handleViewKey(&view, k);
    }
    const std::string down = extended(80);
    const std::string right = extended(77);
    const std::string back = "\b";
    const std::string forward = "\x06";
};

TEST_F(HistoryTest, StartUpLeavesAnEmptySlotBehindTheFirstPage) {
    startAt("DocToc");
    EXPECT_EQ(indices(), (Indices{0, 1, 1}));
    EXPECT_EQ(historyRing().slots[0].topicName, "");
    EXPECT_EQ(historyRing().slots[1].topicName, "DocToc");
    EXPECT_EQ(view.flags & (WF_REDRAW | WF_CURSOR), WF_REDRAW | WF_CURSOR);
    // Back reaches the empty slot, which loads nothing.
    key(back);
    EXPECT_EQ(indices(), (Indices{0, 0, 1}));
    EXPECT_EQ(view.topicName, "DocToc");
    key(back);
    EXPECT_EQ(indices(), (Indices{0, 0, 1})) << "nothing before the oldest";
    key(forward);
    EXPECT_EQ(indices(), (Indices{0, 1, 1}));
    EXPECT_EQ(view.topicName, "DocToc");
    key(forward);
    EXPECT_EQ(indices(), (Indices{0, 1, 1})) << "nothing after the newest";
}

TEST_F(HistoryTest, BackAndForwardRestoreEveryPagesPosition) {
    startAt("Long");
    key(down, 60);
    key(right, 5);
    const Position onLong{5, 60, 0, 13};
    ASSERT_EQ(position(), onLong);
    goToTopic(&view, "Anchors", 0);
    EXPECT_EQ(position(), (Position{0, 0, 0, 0}));
    EXPECT_EQ(bar.rangeMax, 200 - 48 + 1);
    key(extended(81));
    const Position onAnchors{0, 48, 0, 48};
    ASSERT_EQ(position(), onAnchors);

    const std::string keys[] = {"\b", extended(115), extended(83)};  // Backspace, Ctrl+Left, Del
    for (const auto& backKey : keys) {
        key(backKey);
        EXPECT_EQ(view.topicName, "Long");
        EXPECT_EQ(position(), onLong);
        EXPECT_EQ(bar.rangeMax, 100 - 48 + 1);
        EXPECT_EQ(bar.position, onLong.topLine);
        key(extended(116));  // Ctrl+Right
        EXPECT_EQ(view.topicName, "Anchors");
        EXPECT_EQ(position(), onAnchors);
        EXPECT_EQ(bar.position, onAnchors.topLine);
    }
}

TEST_F(HistoryTest, GoingToANewPageGivesUpForward) {
    startAt("DocToc");
    goToTopic(&view, "Alpha", 0);
    goToTopic(&view, "Beta", 0);
    key(back);
    key(back);
    goToTopic(&view, "Gamma", 0);
    EXPECT_EQ(indices(), (Indices{0, 2, 2}));
    key(forward);
    EXPECT_EQ(view.topicName, "Gamma");
    key(back);
    EXPECT_EQ(view.topicName, "DocToc");
}

TEST_F(HistoryTest, GoingToThePageShownPushesASecondPosition) {
    startAt("Long");
    key(down, 3);
    goToTopic(&view, "Long", 0);
    EXPECT_EQ(indices(), (Indices{0, 2, 2}));
    EXPECT_EQ(view.cursorLine, 0);
    key(back);
    EXPECT_EQ(view.cursorLine, 3);
}

TEST_F(HistoryTest, TheRingKeeps256PositionsSoBackTakes255Steps) {
    startAt("Alpha");
    for (int i = 0; i < 299; ++i) goToTopic(&view, i % 2 ? "Alpha" : "Beta", 0);
    // 300 pushes: the 256th wrapped into slot 0 and began dropping the oldest.
    EXPECT_EQ(indices(), (Indices{45, 44, 44}));
    int steps = 0;
    while (steps < 400) {
        const int before = historyRing().current;
        key(back);
        if (historyRing().current == before) break;
        ++steps;
    }
    EXPECT_EQ(steps, 255);
    EXPECT_EQ(historyRing().current, historyRing().oldest);
    // The oldest position left is the 45th page gone to, an odd one.
    EXPECT_EQ(view.topicName, "Alpha");
}

TEST_F(HistoryTest, WebAddressesAreRefusedEvenWhenAPageHasThatName) {
    startAt("DocToc");
    key(down, 2);
    expectNotice("Internet Link:", [&] { goToTopic(&view, "http://example.com", 0); });
    EXPECT_TRUE(screenShows("http://example.com"));
    EXPECT_EQ(indices(), (Indices{0, 1, 1}));
    EXPECT_EQ(view.topicName, "DocToc");
    EXPECT_EQ(position(), (Position{0, 2, 0, 0}));
    EXPECT_EQ(historyRing().slots[1].cursorLine, 2) << "the page left is remembered all the same";
    EXPECT_EQ(view.flags & (WF_REDRAW | WF_CURSOR), WF_REDRAW | WF_CURSOR) << "the box covered the view";
}

TEST_F(HistoryTest, APageNotFoundLeavesEverything) {
    startAt("Long");
    key(down, 70);
    const Position before = position();
    expectNotice("Page not found:", [&] { goToTopic(&view, "NoSuchPage", 0); });
    EXPECT_TRUE(screenShows("NoSuchPage"));
    EXPECT_EQ(indices(), (Indices{0, 1, 1}));
    EXPECT_EQ(view.topicName, "Long");
    EXPECT_EQ(position(), before);
    EXPECT_EQ(view.document.lineCount, 100);
    EXPECT_EQ(historyRing().slots[1].cursorLine, 70);
    EXPECT_EQ(linkTargetAt(&view, 0, 0), "");
    drawHelpView(&view);
    EXPECT_EQ(screenRowText(1).substr(1, 7), "line 23");
}

TEST_F(HistoryTest, TextFilesLoadWithTheMarkupAndAreReadAgainOnBack) {
    useHelpFile({{"Files", link("*notes.txt", "notes") + " " + link("*missing.txt", "gone")}, {"Alpha", "alpha"}});
    writeFile("notes.txt", "first\r\n" + link("Alpha", "al"));
    startAt("Files");
    key("\r");
    EXPECT_EQ(view.topicName, directory + PATH_SEPARATOR + "notes.txt");
    EXPECT_EQ(view.isTextFile, 1);
    EXPECT_EQ(view.renderMode, 2);
    EXPECT_EQ(view.document.lineCount, 2);
    key("\t");
    key("\r");
    EXPECT_EQ(view.topicName, "Alpha");
    EXPECT_EQ(view.isTextFile, 0);
    writeFile("notes.txt", "rewritten");
    key(back);
    EXPECT_EQ(view.isTextFile, 1);
    EXPECT_EQ(view.document.lines[0].bytes(), "rewritten");
    key(back);
    EXPECT_EQ(view.topicName, "Files");
    place({6, 0, 0, 0});
    expectNotice("Page not found:", [&] { key("\r"); });
    EXPECT_TRUE(screenShows(directory + PATH_SEPARATOR + "missing.txt"));
    EXPECT_EQ(view.topicName, "Files");
}

TEST_F(HistoryTest, APageThatShrankIsRestoredWithinItsLines) {
    std::string longText;
    for (int i = 0; i < 300; ++i) longText += link("Alpha", "x" + std::to_string(i)) + " tail\r\n";
    useHelpFile({{"Alpha", "alpha"}});
    writeFile("notes.txt", longText);
    resetHistory();
    goToTopic(&view, directory + "/notes.txt", 1);
    key(extended(117));           // Ctrl+End: the row below the last line
    key(extended(118), 20);       // far to the right
    goToTopic(&view, "Alpha", 0);
    writeFile("notes.txt", link("Alpha", "a") + "\r\nb");
    key(back);
    ASSERT_EQ(view.document.lineCount, 2);
    EXPECT_LE(view.cursorLine, 2);
    EXPECT_LE(view.topLine, 1);
    EXPECT_LE(view.cursorColumn, MAX_COLUMN);
    // Every search, move and drawing of the restored view stays inside the page.
    for (const std::string& k : {std::string("\t"), extended(15), std::string("x"), extended(79), extended(72)})
        key(k);
    drawHelpView(&view);
    placeCursor(&view);
    EXPECT_GE(view.cursorLine, 0);
}

TEST_F(HistoryTest, LoadPageTakesTheEntryWhenTheNameFails) {
    startAt("DocToc");
    HistoryEntry entry;
    entry.topicName = "Long";
    entry.topLine = 40;
    entry.cursorLine = 45;
    entry.cursorColumn = 3;
    entry.leftColumn = 1;
    const std::string missing = "Missing";
    EXPECT_EQ(loadPage(&view, &missing, 0, nullptr), 0);
    EXPECT_EQ(view.topicName, "DocToc");
    EXPECT_EQ(loadPage(&view, nullptr, 0, nullptr), 0);
    EXPECT_EQ(loadPage(&view, &missing, 0, &entry), 1);
    EXPECT_EQ(view.topicName, "Long");
    EXPECT_EQ(position(), (Position{3, 45, 1, 40}));
    EXPECT_EQ(bar.position, 40);
    const std::string name = "Alpha";
    EXPECT_EQ(loadPage(&view, &name, 0, &entry), 1);
    EXPECT_EQ(view.topicName, "Alpha");
    EXPECT_EQ(position(), (Position{0, 0, 0, 0}));
    EXPECT_EQ(bar.rangeMax, bar.rangeMin) << "a page shorter than the view has nothing to scroll";
}

}  // namespace
