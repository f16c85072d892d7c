/*
 * Checks a search through a whole help file and the page that lists what it found. The fixture
 * writes a small file to disk, opens it and leaves the view on the contents page. The tests run
 * searchManual and read the results directly, turn them into text with resultsPageText, or show
 * them in the view and follow their links. One test opens a far larger file to check the caps, and
 * the last fills in its results by hand. The view, the open file and the history carry over
 * between the steps of a test, so their order matters.
 */
#include "view/manual_search.h"
#include "view/page_search.h"
#include "view/results_page.h"
#include "view_fixture.h"

#include "helpfile/page_limits.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using viewfixture::joinLines;
using viewfixture::numberedLines;
using viewfixture::ViewTest;

class ManualSearchTest : public ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        HelpFileImage image;
        // Page 1 has seven hits in 120 lines (zero-based 3, 4, 50, 60, 70, 100 and 110), two more
        // than a page may list. Among them are a capital, a word split by colour pairs and one
        // after a TAB, so a count of 7 shows that each kind was found.
        image.pages = {
            "contents",
            joinLines(numberedLines(120, {{3, "a while loop"},
                                          {4, "While"},
                                          {50, "x\x1b\x8bwh\x1b\x8cile"},
                                          {60, "while"},
                                          {70, "while"},
                                          {100, "while"},
                                          {110, "\twhile"}})),
            "one while here",
            "no hits",
            "damaged while",
            "the good one, while",
        };
        // "While" is an alias of "Loops"; the first "Broken" has a damaged
        // chunk, so the name opens the second.
        image.entries = {{"DocToc", 0}, {"Loops", 1},  {"Other", 2}, {"While", 1},
                         {"Quiet", 3},  {"Broken", 4}, {"broken", 5}};
        const std::string path = directory + "/search.dat";
        ASSERT_EQ(writeHelpFile(path, image, false), 1);
        std::stringstream bytes;
        bytes << std::ifstream(path, std::ios::binary).rdbuf();
        std::string file = bytes.str();
        const std::size_t text = file.find("damaged while");
        ASSERT_NE(text, std::string::npos);
        // Four bytes for four, so nothing after them moves in the file. They lie just ahead of the
        // page's text, which itself stays as it was; a search that still counted its "while" would
        // have ignored the damage.
        file.replace(text - 8, 4, "XXXX");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
        ASSERT_EQ(helpFile.open(path), 1);
        // The history belongs to no view, so it is emptied before the first page is opened; a step
        // back in a test then stays among that test's pages.
        resetHistory();
        goToTopic(&view, "DocToc");
    }

    // Looks in the raw bytes, markup included, so a text with a link or colour pair inside it is
    // not found. Gives the zero-based index of the first line that holds the text, or -1.
    int lineOf(const std::string& text) {
        for (int l = 0; l < view.document.lineCount; ++l)
            if (view.document.lines[std::size_t(l)].bytes().find(text) != std::string_view::npos) return l;
        return -1;
    }
    // Puts the cursor on the first link of the line that holds `text` and
    // follows it.
    void follow(const std::string& text) {
        const int line = lineOf(text);
        ASSERT_GE(line, 0) << text;
        const TextLine& l = view.document.lines[std::size_t(line)];
        ASSERT_GT(l.linkCount, 0) << text;
        moveCursorTo(&view, l.links[0].column, line);
        followLinkAtCursor(&view);
    }
};

TEST_F(ManualSearchTest, ResultsListEachPageOnceWithNameMatchesFirst) {
    const SearchResults results = searchManual(helpFile, makeSearchText("while"), nullptr);
    ASSERT_EQ(results.pages.size(), 3u);
    EXPECT_EQ(results.pages[0].name, "Loops") << "its alias holds the text";
    EXPECT_TRUE(results.pages[0].nameMatches);
    EXPECT_EQ(results.pages[0].hitCount, 7) << "across colour pairs and after a TAB too";
    EXPECT_EQ(results.pages[0].hits.size(), std::size_t(HITS_PER_PAGE));
    EXPECT_EQ(results.pages[0].hits[2].line, 50);
    EXPECT_EQ(results.pages[1].name, "Other");
    EXPECT_EQ(results.pages[2].name, "broken") << "the damaged chunk is skipped; the name opens the good one";
    EXPECT_EQ(results.pages[2].hitCount, 1);
    // 7 in Loops and 1 each in Other and broken: the total takes in the hits beyond the five a
    // page keeps.
    EXPECT_EQ(results.hitCount, 9);
    EXPECT_EQ(results.pagesInFile, 6);
    EXPECT_FALSE(results.cancelled);

    const std::string text = resultsPageText(results);
    EXPECT_NE(text.find("Search for \"while\": 9 hits in 3 pages"), std::string::npos);
    EXPECT_NE(text.find("2 more hits are not listed"), std::string::npos) << "5 + 1 + 1 of 9 listed";
    EXPECT_NE(text.find("   and 2 more hits\r\n"), std::string::npos) << "under the page whose hits were cut";
    EXPECT_EQ(results.pagesUnread, 1);
    EXPECT_NE(text.find("1 page could not be read"), std::string::npos) << "the damaged chunk";
}

TEST_F(ManualSearchTest, AStoppedScanKeepsWhatItFound) {
    int asked = 0;
    // The pages here are short, so the callback is asked once after each: true after DocToc, false
    // after Loops. Loops was already scanned by then, so its hits stay in the results.
    const SearchResults results = searchManual(helpFile, makeSearchText("while"), [&](const ScanProgress& p) {
        ++asked;
        EXPECT_EQ(p.pagesScanned, asked);
        return asked < 2;
    });
    EXPECT_TRUE(results.cancelled);
    ASSERT_EQ(results.pages.size(), 1u);
    EXPECT_EQ(results.pages[0].name, "Loops");
    EXPECT_NE(resultsPageText(results).find("Stopped after 2 of 6 pages"), std::string::npos);
}

// Hostile files: one line of a million hits is scanned with Esc read inside
// it and keeps five; twenty thousand pages whose names match are counted
// but list only up to the caps, on a results page within its budget.
TEST_F(ManualSearchTest, WhatASearchKeepsIsBoundedWhateverTheFile) {
    HelpFileImage image;
    image.pages = {"contents", std::string(1 << 20, 'a')};
    image.entries = {{"DocToc", 0}, {"Line", 1}};
    // One more than twice the cap, so the pages listed (MAX_PAGES_LISTED) and those left out
    // (MAX_PAGES_LISTED + 1) differ in number, and a mix-up of the two in the text would show.
    constexpr int NAMED = 2 * MAX_PAGES_LISTED + 1;
    for (int p = 0; p < NAMED; ++p) {
        image.pages.push_back("x");
        image.entries.push_back({"many " + std::to_string(p), int(image.pages.size()) - 1});
    }
    const std::string path = directory + "/hostile.daz";
    ASSERT_EQ(writeHelpFile(path, image, true), 1);
    ASSERT_EQ(helpFile.open(path), 1);

    int askedInside = 0;
    const SearchResults line = searchManual(helpFile, makeSearchText("a"), [&](const ScanProgress& p) {
        askedInside += p.pagesScanned == 1 ? 1 : 0;  // DocToc done, the long line under way
        return true;
    });
    EXPECT_GT(askedInside, 1) << "asked inside the page, not only after it";
    EXPECT_EQ(line.hitCount, 1 << 20) << "no other page holds an a";
    ASSERT_FALSE(line.pages.empty());
    // The "many" names hold an a too, so more pages match by name than the list takes. Line, whose
    // name has no a, must still get a place for its hits; it is looked up by name because its
    // place in the list is not what is tested.
    const auto longLine =
        std::find_if(line.pages.begin(), line.pages.end(), [](const PageResult& p) { return p.name == "Line"; });
    ASSERT_NE(longLine, line.pages.end());
    EXPECT_EQ(longLine->hitCount, 1 << 20);
    EXPECT_EQ(longLine->hits.size(), std::size_t(HITS_PER_PAGE));
    // One-letter hits stand side by side from column 0, so the five kept are columns 0 to 4.
    EXPECT_EQ(longLine->hits.back().range.column, HITS_PER_PAGE - 1);
    EXPECT_NE(resultsPageText(line).find("   and " + std::to_string((1 << 20) - HITS_PER_PAGE) + " more hits"),
              std::string::npos);

    const SearchResults names = searchManual(helpFile, makeSearchText("many"), nullptr);
    EXPECT_EQ(names.pagesFound, NAMED);
    EXPECT_EQ(names.pages.size(), std::size_t(MAX_PAGES_LISTED));
    const std::string text = resultsPageText(names);
    EXPECT_LE(text.size(), RESULTS_PAGE_BYTES + 4096);
    EXPECT_TRUE(pageWithinLimits(text));
    EXPECT_NE(text.find(std::to_string(NAMED - MAX_PAGES_LISTED) + " more pages are not listed."), std::string::npos);
}

TEST_F(ManualSearchTest, AHitOpensItsPageOnTheMatchAndTheHistoryComesBack) {
    showSearchResults(&view, searchManual(helpFile, makeSearchText("while"), nullptr));
    EXPECT_EQ(view.page.kind, PageKind::SearchResults);
    EXPECT_EQ(view.highlight.needle, "while");
    follow("61: while");
    EXPECT_EQ(view.page.name, "Loops");
    EXPECT_EQ(view.cursorLine, 60);
    EXPECT_EQ(view.cursorColumn, 0);
    EXPECT_EQ(view.topLine, 60) << "the hit's line at the top";
    EXPECT_EQ(view.highlight.needle, "while");
    EXPECT_EQ(findAgain(&view, true), FindStep::Found);
    EXPECT_EQ(view.cursorLine, 70) << "F3 goes on from the hit";

    historyBack(&view);
    EXPECT_EQ(view.page.kind, PageKind::SearchResults);
    EXPECT_EQ(view.cursorLine, lineOf("61: while")) << "where the results page was left";
    EXPECT_EQ(view.highlight.needle, "while");
    historyForward(&view);
    EXPECT_EQ(view.page.name, "Loops");
    EXPECT_EQ(view.cursorLine, 70);

    historyBack(&view);
    // Other is listed ahead of broken, which also has one hit, so the first line that holds this
    // text is Other's.
    follow("(1 hit)");  // the page's own link: "Other"
    EXPECT_EQ(view.page.name, "Other");
}

TEST_F(ManualSearchTest, NoNameOfTheFileCanOpenAResultsPage) {
    showSearchResults(&view, searchManual(helpFile, makeSearchText("while"), nullptr));
    const std::string resultsName = view.page.name;
    goToTopic(&view, "DocToc");
    expectNotice("Page not found:", [&] { goToTopic(&view, resultsName); });
    EXPECT_EQ(view.page.name, "DocToc") << "as a page name it is not found";
    // A help page's link that spells a results target is just a page name.
    expectNotice("Page not found:", [&] { followLink(&view, "h0.0"); });
    EXPECT_EQ(view.page, topicPage("DocToc"));
}

TEST_F(ManualSearchTest, MarkupBytesInNamesAndLinesShowAsThemselves) {
    SearchResults results;
    results.search = makeSearchText("x");
    PageResult page;
    page.name = "odd\x10name";
    page.hitCount = 1;
    page.hits.push_back({0, {0, 1}, "x\x02y\r"});
    results.pages.push_back(page);
    results.hitCount = 1;
    TextDocument document;
    const std::string text = resultsPageText(results);
    ASSERT_TRUE(allocateDocument(&document, std::int32_t(text.size())));
    std::copy(text.begin(), text.end(), document.text.get());
    splitLines(&document);
    buildLinkTables(&document);
    std::string shown;
    shownCharacters(document.lines[2].bytes(), false, &shown);
    EXPECT_EQ(shown, "odd\x10name  (1 hit)");
    shownCharacters(document.lines[3].bytes(), false, &shown);
    EXPECT_EQ(shown, "   1: x\x02y\r");
    // The one link is the hit's own: the bytes in its text opened no other.
    EXPECT_EQ(document.lines[3].linkCount, 1);
    freeDocument(&document);
}

}  // namespace
