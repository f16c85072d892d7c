#include "main_screen_fixture.h"

#include "view/find_bar.h"
#include "view/history.h"
#include "view/page_search.h"

namespace {

TEST_F(MainScreenTest, FindBarTakesTheFooterRowAndGivesItBack) {
    build();
    std::string footer;
    run({[&] {
             footer = row(49);
             for (const auto key : {KEY_CTRL_S, std::string_view("l"), std::string_view("a"), std::string_view("s")})
                 console.pushKey(key);
         },
         [&] {
             EXPECT_EQ(row(49).substr(2, 6), "Find: ");
             EXPECT_EQ(row(49).substr(8, 3), "las");
             EXPECT_EQ(screen.view.cursorLine, 2) << "on \"last line\"";
             EXPECT_EQ(screen.view.cursorColumn, 0);
             EXPECT_EQ(row(1).substr(1, 8), "Contents") << "the page stays in view";
             console.pushKey(KEY_ESC);
         },
         [&] {
             EXPECT_EQ(row(49), footer) << "the footer is back as it was";
             EXPECT_EQ(exitRequested, 0) << "Esc in the bar never asks to leave";
             EXPECT_EQ(screen.view.cursorLine, 0);
         },
         keys({KEY_F7, "l", "i", "n", "e", KEY_ENTER}),
         [&] {
             EXPECT_EQ(row(49), footer);
             EXPECT_EQ(screen.view.cursorLine, 2);
             EXPECT_EQ(screen.view.cursorColumn, 5);
             console.pushKey(KEY_SHIFT_F3);
         },
         [&] { EXPECT_EQ(screen.view.cursorLine, 2) << "one match: Shift+F3 wraps onto it"; }, keys({KEY_CTRL_X})});
}

// The frame that gives the footer back also draws the right border, which
// is where the scroll bar stands: the bar must be drawn over it again.
TEST_F(MainScreenTest, TheScrollBarSurvivesTheFindBarAndTheManualSearch) {
    build();
    const auto barIsShown = [&] {
        EXPECT_EQ(row(1).substr(79), "\x18") << "the up arrow";
        EXPECT_EQ(row(48).substr(79), "\x19") << "the down arrow";
    };
    run({[&] {
             barIsShown();
             console.pushKey(KEY_CTRL_S);
             console.pushKey("l");
             console.pushKey(KEY_ESC);
         },
         barIsShown, keys({KEY_F7, "l", KEY_ENTER}), barIsShown, keys({KEY_F7, "q", "q", KEY_ENTER, KEY_ESC}),
         barIsShown, keys({KEY_F3, KEY_F3}), barIsShown, keys({KEY_ALT_S, "z", "z", "z", KEY_ENTER}), barIsShown, keys({KEY_CTRL_X})});
}

// The bar's status goes with it to the new bottom row.
TEST_F(MainScreenTest, AResizeMovesTheFindBarWithItsStatus) {
    build();
    run({keys({KEY_CTRL_S, "q", "q", KEY_F3}),
         [&] {
             ASSERT_EQ(topLevelCount(), 2) << "F3 without a match leaves the bar open, with no box over it";
             console.resize(80, 40);
         },
         [&] {
             EXPECT_EQ(row(39).substr(2, 8), "Find: qq") << row(39);
             EXPECT_NE(row(39).find(FIND_BAR_NO_MATCH), std::string::npos) << row(39);
             EXPECT_EQ(static_cast<unsigned char>(row(39)[0]), ' ') << "no frame corner in the bar's row";
             console.pushKey(KEY_ESC);
         },
         [&] { EXPECT_EQ(row(39).substr(2, 6), "dravik") << "the footer again"; }, keys({KEY_CTRL_X})});
}

// On the narrowest screens the viewer follows, the field still shows what
// is typed (the status gives way to it), and on a wide one it keeps its place.
TEST_F(MainScreenTest, TheFindBarShowsItsTextAtEveryWidth) {
    for (const int width : {20, 21, 33, 80}) {
        console.resize(width, 8);
        build();
        run({keys({KEY_CTRL_S, "l", "a", "s"}),
             [&] {
                 EXPECT_EQ(row(7).substr(2, 9), "Find: las") << width << " columns: " << row(7);
                 int column = 0, line = 0;
                 getCursorPosition(&column, &line);
                 EXPECT_EQ(column, 11) << width << " columns: the cursor after the text";
                 EXPECT_TRUE(isCursorVisible()) << width;
                 console.pushKey("z");
             },
             [&] {
                 const bool said = row(7).find(FIND_BAR_NO_MATCH) != std::string::npos;
                 EXPECT_EQ(said, width >= 33) << width << " columns: " << row(7);
                 console.pushKey(KEY_ESC);
             },
             keys({KEY_CTRL_X})});
        tearDownMainScreen(screen);
    }
}

// A press on a link keeps its capture while the bar opens; its release
// follows the link.  The place the bar would put back is on the page left,
// so the bar closes with it instead of searching the new page from there.
TEST_F(MainScreenTest, APageChangeUnderTheFindBarClosesIt) {
    build();
    std::string footer;
    run({[&] {
             footer = row(49);
             console.pushMouse(3, 2, 0, 1);  // on "Alpha page"
             console.pushKey(KEY_CTRL_S);
         },
         [&] {
             ASSERT_EQ(row(49).substr(2, 6), "Find: ");
             console.pushMouse(3, 2, 0, 0);
         },
         [&] {
             EXPECT_EQ(screen.view.page.name, "Alpha");
             EXPECT_EQ(topLevelCount(), 1) << "the bar is closed";
             EXPECT_EQ(row(49), footer);
             console.pushKey("l");  // a link jump on the page, not a letter in a bar
         },
         [&] {
             EXPECT_EQ(screen.view.page.name, "Alpha");
             EXPECT_EQ(screen.view.cursorLine, 0);
             EXPECT_EQ(screen.view.cursorColumn, 0);
             EXPECT_TRUE(lastSearchText().empty());
         },
         keys({KEY_CTRL_X})});
}

// Nothing is said in a box: the bar says it while it is open, the footer
// for a few seconds after F3 or Shift+F3.
TEST_F(MainScreenTest, NotFoundAndWrappedAreSaidInTheBottomRow) {
    build();
    std::string footer;
    const auto said = [&](const std::string& text) {
        EXPECT_EQ(topLevelCount(), 1) << "no box";
        EXPECT_EQ(row(49).substr(2, text.size()), text) << row(49);
    };
    run({[&] {
             footer = row(49);
             for (const auto key : {KEY_CTRL_S, std::string_view("q"), std::string_view("q"), KEY_ENTER})
                 console.pushKey(key);
         },
         [&] {
             EXPECT_EQ(topLevelCount(), 2) << "Enter on a missing text keeps the bar open";
             EXPECT_EQ(row(49).substr(2, 8), "Find: qq");
             EXPECT_NE(row(49).find(FIND_BAR_NO_MATCH), std::string::npos) << row(49);
             EXPECT_EQ(screen.view.cursorLine, 0);
             EXPECT_EQ(screen.view.cursorColumn, 0);
             for (int i = 0; i < 2; ++i) console.pushKey(KEY_BACKSPACE);
             for (const char c : std::string("last")) console.pushKey(std::string(1, c));
             console.pushKey(KEY_ENTER);
         },
         [&] {
             EXPECT_EQ(topLevelCount(), 1) << "corrected, Enter closes it";
             EXPECT_EQ(screen.view.cursorLine, 2);
             EXPECT_EQ(row(49), footer);
             console.pushKey(KEY_F3);
         },
         [&] {
             said(SEARCH_WRAPPED_TOP);
             EXPECT_EQ(screen.view.cursorLine, 2) << "the one match again";
             console.pushKey(KEY_SHIFT_F3);
         },
         [&] {
             said(SEARCH_WRAPPED_END);
             console.pushKey(KEY_TAB);
             console.pushKey(KEY_ENTER);  // the page Alpha, which has no "last"
         },
         [&] {
             ASSERT_EQ(screen.view.page.name, "Alpha");
             console.pushKey(KEY_F3);
         },
         [&] {
             said("Text not found: last");
             EXPECT_EQ(screen.view.cursorLine, 0) << "nothing moved";
         },
         timeout(),
         [&] { EXPECT_EQ(row(49), footer) << "a few seconds later the footer is back"; }, keys({KEY_CTRL_X})});
}

TEST_F(MainScreenTest, F3WithoutASearchTextOpensTheBar) {
    build();
    run({keys({KEY_F3}), [&] { EXPECT_EQ(row(49).substr(2, 6), "Find: "); }, keys({KEY_ESC}), keys({KEY_CTRL_X})});
}

TEST_F(MainScreenTest, TheHelpTextIsSearchedToo) {
    build();
    run({keys({KEY_F1, KEY_CTRL_S, "v", "i", "e", "w", KEY_ENTER}),
         [&] {
             EXPECT_EQ(screen.view.page.kind, PageKind::TextFile);
             EXPECT_EQ(screen.view.cursorColumn, 12) << "\"Keys of the viewer\"";
         },
         keys({KEY_CTRL_X})});
}

TEST_F(MainScreenTest, TopicFinderOpensTheChosenPageThroughTheHistory) {
    build();
    run({keys({KEY_CTRL_G}),
         [&] {
             bool titled = false;
             for (int r = 0; r < 50; ++r) titled = titled || row(r).find(" Go to topic ") != std::string::npos;
             EXPECT_TRUE(titled);
             console.pushKey("a");
             console.pushKey("l");
         },
         [&] {
             EXPECT_NE(row(7).find(" Alpha "), std::string::npos) << row(7);
             console.pushKey(KEY_ENTER);
         },
         [&] {
             EXPECT_EQ(screen.view.page.name, "Alpha");
             EXPECT_EQ(row(1).substr(1, 10), "Alpha text") << "the main screen is painted again";
             console.pushKey(KEY_BACKSPACE);
         },
         [&] {
             EXPECT_EQ(screen.view.page.name, "DocToc") << "Back returns from the chosen page";
             console.pushKey(KEY_CTRL_G);
             console.pushKey("x");
             console.pushKey(KEY_ESC);
         },
         [&] {
             EXPECT_EQ(screen.view.page.name, "DocToc") << "Esc chose nothing";
             EXPECT_EQ(exitRequested, 0);
         },
         keys({KEY_CTRL_X})});
}

// The finder reads the pages' titles once for the open file: a title finds
// its page, listed with the title beside its name.
TEST_F(MainScreenTest, TheTopicFinderFindsAPageByItsTitle) {
    build();
    run({keys({KEY_CTRL_G, "2"}),
         [&] {
             EXPECT_EQ(row(7).find("Alpha"), std::string::npos) << "its first line, not \"line 2\": " << row(7);
             console.pushKey(KEY_BACKSPACE);
             for (const char c : std::string("text")) console.pushKey(std::string(1, c));
         },
         [&] {
             EXPECT_NE(row(7).find(" Alpha  Alpha text"), std::string::npos) << row(7);
             console.pushKey(KEY_ENTER);
         },
         [&] {
             EXPECT_EQ(screen.view.page.name, "Alpha");
             EXPECT_EQ(screen.topicsGeneration, screen.helpFile->generation()) << "kept for the next time";
         },
         keys({KEY_CTRL_X})});
}

// A text typed on a narrow screen scrolls the finder's field; once the
// screen is wide enough, all of it shows again from its start.
TEST_F(MainScreenTest, TheFinderFieldShowsItsWholeTextOnceItHasRoom) {
    const std::string typed = "abcdefghijklmnopqrst";
    build();
    run({[&] { console.resize(20, 8); }, keys({KEY_CTRL_G}),
         [&] {
             for (const char c : typed) console.pushKey(std::string(1, c));
         },
         [&] {
             EXPECT_EQ(row(2).find(typed), std::string::npos) << "scrolled on 20 columns: " << row(2);
             console.resize(300, 10);
         },
         [&] {
             EXPECT_NE(row(2).find(typed), std::string::npos) << row(2);
             console.pushKey(KEY_ESC);
         },
         keys({KEY_CTRL_X})});
}

TEST_F(MainScreenTest, AltSSearchesTheManualAndShowsTheResultsPage) {
    build();
    for (const std::string_view altS : {KEY_ALT_S, KEY_ALT_S_HIGH, KEY_SHIFT_F7}) {
        run({keys({altS, "t", "e", "x", "t", KEY_ENTER}),
             [&] {
                 EXPECT_EQ(row(1).substr(1, 34), "Search for \"text\": 1 hit in 1 page");
                 EXPECT_EQ(exitRequested, 0);
             },
             keys({KEY_CTRL_X})});
    }
    EXPECT_EQ(historyRing().current, 4) << "each results page is a history entry";
}

// A letter beyond ASCII typed into the find bar (under UTF-8 "é" comes as
// code page 437's 130) is a letter there; so is 233, which is Alt+I only
// outside a field.  The manual search box, whose field takes ASCII alone,
// is not left by one.
TEST_F(MainScreenTest, ALetterBeyondAsciiStaysALetterInAField) {
    build();
    const auto shown = [&] {
        std::string text;
        for (int r = 0; r < 50; ++r) text += row(r) + "\n";
        return text;
    };
    run({keys({KEY_F7, "c", "a", "f", "\x82", "\xe9"}),
         [&] {
             EXPECT_EQ(row(49).substr(8, 5), "caf\x82\xe9");
             EXPECT_EQ(row(1).substr(1, 8), "Contents") << "no page changed";
             console.pushKey(KEY_ESC);
         },
         keys({KEY_SHIFT_F7, "\x82", "t"}),
         [&] {
             EXPECT_NE(shown().find("Search the manual for:"), std::string::npos) << shown();
             EXPECT_NE(shown().find("t "), std::string::npos) << shown();
             console.pushKey(KEY_ESC);
         },
         keys({KEY_CTRL_X})});
}

}  // namespace
