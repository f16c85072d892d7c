#include "helpfile/file_text.h"
#include "view/link_search.h"
#include "view/page_windows.h"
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
    void key(std::string_view k, int times = 1) {
        for (int i = 0; i < times; ++i) handleViewKey(&view, k);
    }
    const std::string_view down = KEY_DOWN;
    const std::string_view right = KEY_RIGHT;
    const std::string_view back = KEY_BACKSPACE;
    const std::string_view forward = KEY_CTRL_F;
};

TEST_F(HistoryTest, StartUpLeavesAnEmptySlotBehindTheFirstPage) {
    startAt("DocToc");
    EXPECT_EQ(indices(), (Indices{0, 1, 1}));
    EXPECT_EQ(historyRing().slots[0].page.name, "");
    EXPECT_EQ(historyRing().slots[1].page.name, "DocToc");
    EXPECT_EQ(view.flags & (WF_REDRAW | WF_CURSOR), WF_REDRAW | WF_CURSOR);
    // Back reaches the empty slot, which loads nothing.
    key(back);
    EXPECT_EQ(indices(), (Indices{0, 0, 1}));
    EXPECT_EQ(view.page.name, "DocToc");
    key(back);
    EXPECT_EQ(indices(), (Indices{0, 0, 1})) << "nothing before the oldest";
    key(forward);
    EXPECT_EQ(indices(), (Indices{0, 1, 1}));
    EXPECT_EQ(view.page.name, "DocToc");
    key(forward);
    EXPECT_EQ(indices(), (Indices{0, 1, 1})) << "nothing after the newest";
}

TEST_F(HistoryTest, BackAndForwardRestoreEveryPagesPosition) {
    startAt("Long");
    key(down, 60);
    key(right, 5);
    const Position onLong{5, 60, 0, 13};
    ASSERT_EQ(position(), onLong);
    goToTopic(&view, "Anchors");
    EXPECT_EQ(position(), (Position{0, 0, 0, 0}));
    EXPECT_EQ(bar.rangeMax, 200 - 48 + 1);
    key(KEY_PAGE_DOWN);
    const Position onAnchors{0, 48, 0, 48};
    ASSERT_EQ(position(), onAnchors);

    const std::string_view keys[] = {KEY_BACKSPACE, KEY_CTRL_LEFT, KEY_DELETE};
    for (const auto& backKey : keys) {
        key(backKey);
        EXPECT_EQ(view.page.name, "Long");
        EXPECT_EQ(position(), onLong);
        EXPECT_EQ(bar.rangeMax, 100 - 48 + 1);
        EXPECT_EQ(bar.position, onLong.topLine);
        key(KEY_CTRL_RIGHT);
        EXPECT_EQ(view.page.name, "Anchors");
        EXPECT_EQ(position(), onAnchors);
        EXPECT_EQ(bar.position, onAnchors.topLine);
    }
}

// A page comes back as a resize would have left it had it been shown:
// with the cursor in the view of the new size.  At the size it was left
// at, it comes back exactly, though the wheel had put the cursor out of sight.
TEST_F(HistoryTest, APageLeftBeforeAResizeComesBackWithItsCursorInTheView) {
    startAt("Long");
    key(down, 40);
    ASSERT_EQ(position(), (Position{0, 40, 0, 0}));
    goToTopic(&view, "Alpha");
    console.resize(80, 20);
    placePageWindows(&desktop, &bar, &view, 80, 20);
    key(back);
    EXPECT_EQ(position(), (Position{0, 40, 0, 40 - 18 + 1})) << "the cursor on the view's last row";
    EXPECT_EQ(bar.position, view.topLine);

    place({0, 5, 0, 60});  // the wheel scrolled the cursor out of the view
    goToTopic(&view, "Alpha");
    key(back);
    EXPECT_EQ(position(), (Position{0, 5, 0, 60}));
}

TEST_F(HistoryTest, GoingToANewPageGivesUpForward) {
    startAt("DocToc");
    goToTopic(&view, "Alpha");
    goToTopic(&view, "Beta");
    key(back);
    key(back);
    goToTopic(&view, "Gamma");
    EXPECT_EQ(indices(), (Indices{0, 2, 2}));
    key(forward);
    EXPECT_EQ(view.page.name, "Gamma");
    key(back);
    EXPECT_EQ(view.page.name, "DocToc");
}

TEST_F(HistoryTest, GoingToThePageShownPushesASecondPosition) {
    startAt("Long");
    key(down, 3);
    goToTopic(&view, "Long");
    EXPECT_EQ(indices(), (Indices{0, 2, 2}));
    EXPECT_EQ(view.cursorLine, 0);
    key(back);
    EXPECT_EQ(view.cursorLine, 3);
}

TEST_F(HistoryTest, TheRingKeeps256PositionsSoBackTakes255Steps) {
    startAt("Alpha");
    for (int i = 0; i < 299; ++i) goToTopic(&view, i % 2 ? "Alpha" : "Beta");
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
    EXPECT_EQ(view.page.name, "Alpha");
}

TEST_F(HistoryTest, WebAddressesAreRefusedEvenWhenAPageHasThatName) {
    startAt("DocToc");
    key(down, 2);
    expectNotice("Internet Link:", [&] { goToTopic(&view, "http://example.com"); });
    EXPECT_TRUE(screenShows("http://example.com"));
    EXPECT_EQ(indices(), (Indices{0, 1, 1}));
    EXPECT_EQ(view.page.name, "DocToc");
    EXPECT_EQ(position(), (Position{0, 2, 0, 0}));
    EXPECT_EQ(historyRing().slots[1].cursorLine, 2) << "the page left is remembered all the same";
    EXPECT_EQ(view.flags & (WF_REDRAW | WF_CURSOR), WF_REDRAW | WF_CURSOR) << "the box covered the view";
}

TEST_F(HistoryTest, APageNotFoundLeavesEverything) {
    startAt("Long");
    key(down, 70);
    const Position before = position();
    expectNotice("Page not found:", [&] { goToTopic(&view, "NoSuchPage"); });
    EXPECT_TRUE(screenShows("NoSuchPage"));
    EXPECT_EQ(indices(), (Indices{0, 1, 1}));
    EXPECT_EQ(view.page.name, "Long");
    EXPECT_EQ(position(), before);
    EXPECT_EQ(view.document.lineCount, 100);
    EXPECT_EQ(historyRing().slots[1].cursorLine, 70);
    EXPECT_EQ(linkTargetAt(&view, 0, 0), "");
    drawHelpView(&view);
    EXPECT_EQ(screenRowText(1).substr(1, 7), "line 23");
}

// A UTF-8 text file shows its characters on every system (the system's
// character set does not decide); one that is not UTF-8 shows its bytes.
TEST_F(HistoryTest, TextFilesThatAreUtf8ShowTheirCharacters) {
    struct Case {
        FileTextEncoding encoding;
        std::string file;
        std::string shown;
    };
    const Case cases[] = {
        {FileTextEncoding::UTF8, "Caf\xC3\xA9 \xE2\x94\x80\xE2\x82\xAC", "Caf\x82 \xC4?"},
        {FileTextEncoding::UTF8, "Caf\x82", "Caf\x82"},
        {FileTextEncoding::RAW, "Caf\xC3\xA9 \xE2\x95\x90", "Caf\x82 \xCD"},
        {FileTextEncoding::RAW, "Caf\x82", "Caf\x82"},
    };
    for (const Case& c : cases) {
        setFileTextEncoding(c.encoding);
        writeFile("notes.txt", c.file + "\r\nend");
        goToPage(&view, textFilePage(directory + "/notes.txt"));
        ASSERT_EQ(view.document.lineCount, 2) << c.file;
        EXPECT_EQ(view.document.lines[0].bytes(), c.shown);
        EXPECT_EQ(view.document.lines[1].bytes(), "end");
        EXPECT_EQ(std::string_view(view.document.text.get(), std::size_t(view.document.textLength) + 1).back(), '\0');
    }
    setFileTextEncoding(FileTextEncoding::RAW);
}

// A link names its file in page text (code page 437); on a UTF-8 system
// the file is found under the UTF-8 form of that name, and a missing one is
// named in the notice as the link has it.
TEST_F(HistoryTest, ATextFileLinkBeyondAsciiOpensTheFileOfThatName) {
    setFileTextEncoding(FileTextEncoding::UTF8);
    useHelpFile({{"Files", link("*\x9A"
                                "ber.txt",
                                "u") +
                               " " +
                               link("*\x9A"
                                    "brig.txt",
                                    "gone")}});
    writeFile(
        "\xC3\x9C"
        "ber.txt",
        "inside");
    startAt("Files");
    key(KEY_ENTER);
    EXPECT_EQ(view.page.kind, PageKind::TextFile);
    ASSERT_EQ(view.document.lineCount, 1);
    EXPECT_EQ(view.document.lines[0].bytes(), "inside");
    key(back);
    place({2, 0, 0, 0});
    expectNotice("Page not found:", [&] { key(KEY_ENTER); });
    EXPECT_TRUE(screenShows(PATH_SEPARATOR + std::string("\x9A"
                                                         "brig.txt")));
    setFileTextEncoding(FileTextEncoding::RAW);
}

TEST_F(HistoryTest, TextFilesLoadWithTheMarkupAndAreReadAgainOnBack) {
    useHelpFile({{"Files", link("*notes.txt", "notes") + " " + link("*missing.txt", "gone")}, {"Alpha", "alpha"}});
    writeFile("notes.txt", "first\r\n" + link("Alpha", "al"));
    startAt("Files");
    key(KEY_ENTER);
    EXPECT_EQ(view.page.name, directory + PATH_SEPARATOR + "notes.txt");
    EXPECT_EQ(view.page.kind, PageKind::TextFile);
    EXPECT_EQ(view.renderMode, RENDER_MARKUP);
    EXPECT_EQ(view.document.lineCount, 2);
    key(KEY_TAB);
    key(KEY_ENTER);
    EXPECT_EQ(view.page.name, "Alpha");
    EXPECT_EQ(view.page.kind, PageKind::Topic);
    writeFile("notes.txt", "rewritten");
    key(back);
    EXPECT_EQ(view.page.kind, PageKind::TextFile);
    EXPECT_EQ(view.document.lines[0].bytes(), "rewritten");
    key(back);
    EXPECT_EQ(view.page.name, "Files");
    place({6, 0, 0, 0});
    expectNotice("Page not found:", [&] { key(KEY_ENTER); });
    EXPECT_TRUE(screenShows(directory + PATH_SEPARATOR + "missing.txt"));
    EXPECT_EQ(view.page.name, "Files");
}

TEST_F(HistoryTest, APageThatShrankIsRestoredWithinItsLines) {
    std::string longText;
    for (int i = 0; i < 300; ++i) longText += link("Alpha", "x" + std::to_string(i)) + " tail\r\n";
    useHelpFile({{"Alpha", "alpha"}});
    writeFile("notes.txt", longText);
    resetHistory();
    goToPage(&view, textFilePage(directory + "/notes.txt"));
    key(KEY_CTRL_END);            // the row below the last line
    key(KEY_CTRL_PAGE_DOWN, 20);  // far to the right
    goToTopic(&view, "Alpha");
    writeFile("notes.txt", link("Alpha", "a") + "\r\nb");
    key(back);
    ASSERT_EQ(view.document.lineCount, 2);
    EXPECT_LE(view.cursorLine, 2);
    EXPECT_LE(view.topLine, 1);
    EXPECT_LE(view.cursorColumn, MAX_COLUMN);
    // Every search, move and drawing of the restored view stays inside the page.
    for (std::string_view k : {KEY_TAB, KEY_SHIFT_TAB, std::string_view("x"), KEY_END, KEY_UP}) key(k);
    drawHelpView(&view);
    placeCursor(&view);
    EXPECT_GE(view.cursorLine, 0);
}

TEST_F(HistoryTest, LoadPageTakesTheEntryWhenTheNameFails) {
    startAt("DocToc");
    HistoryEntry entry;
    entry.page.name = "Long";
    entry.topLine = 40;
    entry.cursorLine = 45;
    entry.cursorColumn = 3;
    entry.leftColumn = 1;
    const PageRef missing = topicPage("Missing");
    EXPECT_EQ(loadPage(&view, &missing, nullptr), 0);
    EXPECT_EQ(view.page.name, "DocToc");
    EXPECT_EQ(loadPage(&view, nullptr, nullptr), 0);
    EXPECT_EQ(loadPage(&view, &missing, &entry), 1);
    EXPECT_EQ(view.page.name, "Long");
    EXPECT_EQ(position(), (Position{3, 45, 1, 40}));
    EXPECT_EQ(bar.position, 40);
    const PageRef alpha = topicPage("Alpha");
    EXPECT_EQ(loadPage(&view, &alpha, &entry), 1);
    EXPECT_EQ(view.page.name, "Alpha");
    EXPECT_EQ(position(), (Position{0, 0, 0, 0}));
    EXPECT_EQ(bar.rangeMax, bar.rangeMin) << "a page shorter than the view has nothing to scroll";
}

// A page replaced by a load, and not kept in the page cache (a text file
// is read again on every visit), stays until the view has been drawn with
// the new one and is drawn again, or the next load; the drawings in
// between read only the new page.  A read of it once released faults under
// the sanitizers.
TEST_F(HistoryTest, AReplacedPageIsReleasedAfterTheNewOneIsDrawn) {
    std::string big;
    for (int i = 0; big.size() < 256 * 1024; ++i) big += "big line " + std::to_string(i) + "\r\n";
    useHelpFile({{"Small", "small page"}, {"Other", "other page"}});
    writeFile("big.txt", big);
    const std::string bigFile = directory + PATH_SEPARATOR + "big.txt";
    resetHistory();
    goToPage(&view, textFilePage(bigFile));
    drawHelpView(&view);
    goToTopic(&view, "Small");
    EXPECT_NE(view.replaced.text, nullptr) << "kept until the new page has been drawn";
    drawHelpView(&view);
    EXPECT_NE(view.replaced.text, nullptr);
    EXPECT_EQ(screenRowText(view.y).substr(std::size_t(view.x), 10), "small page");
    drawHelpView(&view);
    EXPECT_EQ(view.replaced.text, nullptr);
    EXPECT_EQ(view.replaced.lineCount, 0);

    // Two loads before any drawing: the first replaced page goes at the
    // second load, so no more than one page is ever held beside the view's.
    goToPage(&view, textFilePage(bigFile));
    goToTopic(&view, "Small");
    ASSERT_NE(view.replaced.text, nullptr);
    EXPECT_GT(view.replaced.lineCount, 1000) << "the page kept is the text file, the one Small replaced";
    key(back);
    drawHelpView(&view);
    EXPECT_EQ(screenRowText(view.y).substr(std::size_t(view.x), 10), "big line 0");
}

// A help-file page left is kept whole, so Back and Forward show the very
// buffer read before (marked here, where a new read would give the file's
// bytes); a help file opened since is read afresh, even for a page of the
// same name.
TEST_F(HistoryTest, HelpFilePagesLeftComeBackFromTheCache) {
    useHelpFile({{"DocToc", "contents"}, {"Alpha", "alpha page"}});
    startAt("DocToc");
    view.document.text[0] = 'C';
    goToTopic(&view, "Alpha");
    view.document.text[0] = 'A';
    key(back);
    EXPECT_EQ(view.page.name, "DocToc");
    EXPECT_EQ(view.document.lines.bytesOf(0), "Contents");
    key(forward);
    EXPECT_EQ(view.document.lines.bytesOf(0), "Alpha page");

    useHelpFile({{"DocToc", "new contents"}, {"Alpha", "new alpha"}});
    key(back);
    EXPECT_EQ(view.document.lines.bytesOf(0), "new contents");
}

}  // namespace
