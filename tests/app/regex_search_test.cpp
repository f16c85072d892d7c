// Ctrl+R in the find bar and in the Alt+S box: plain text or a regular
// expression, the kind shown in the bar and the box, and an invalid
// expression said there while they stay open.
#include "main_screen_fixture.h"

#include "app/search_commands.h"
#include "view/find_bar.h"
#include "view/page_search.h"

namespace {

// Control characters carry the letter's place in the alphabet: R is the 18th, hex 12.
constexpr std::string_view CTRL_R = "\x12";

// Each step checks the screen left by the keys pushed in the step before, then pushes the next
// ones, so the steps depend on their order.
TEST_F(MainScreenTest, CtrlRSwitchesTheFindBarBetweenTextAndExpression) {
    build();
    run({keys({KEY_CTRL_S, "l", ".", "s", "t"}),
         [&] {
             EXPECT_EQ(row(49).substr(2, 10), "Find: l.st");
             // As plain text the dot matches only a dot, so "l.st" finds nothing; as an expression
             // it matches "last".
             EXPECT_NE(row(49).find(FIND_BAR_NO_MATCH), std::string::npos) << "as text: " << row(49);
             console.pushKey(CTRL_R);
         },
         [&] {
             EXPECT_EQ(row(49).substr(2, 18), "Find (regex): l.st") << row(49);
             EXPECT_EQ(row(49).find(FIND_BAR_NO_MATCH), std::string::npos) << row(49);
             EXPECT_EQ(screen.view.cursorLine, 2) << "on \"last line\"";
             int column = 0, line = 0;
             getCursorPosition(&column, &line);
             // The bar's text starts at column 2, and "Find (regex): l.st" is 18 characters long,
             // which puts the cursor at 20, just after the "t".
             EXPECT_EQ(column, 20) << "the field moved right of the longer label";
             console.pushKey(CTRL_R);
         },
         [&] {
             EXPECT_EQ(row(49).substr(2, 10), "Find: l.st") << row(49);
             EXPECT_EQ(screen.view.cursorLine, 0) << "as text again: back where the search began";
             console.pushKey(CTRL_R);
             // The field now holds "l.st(", whose group is never closed, so the expression can't
             // compile.
             console.pushKey("(");
         },
         [&] {
             EXPECT_NE(row(49).find("missing )"), std::string::npos) << row(49);
             console.pushKey(KEY_ENTER);
         },
         [&] {
             // Two top levels are the main screen and the bar; the count drops to 1 once the bar
             // closes.
             EXPECT_EQ(topLevelCount(), 2) << "Enter on an invalid expression keeps the bar open";
             EXPECT_NE(row(49).find("missing )"), std::string::npos) << row(49);
             console.pushKey(KEY_F3);
         },
         [&] {
             EXPECT_EQ(topLevelCount(), 2) << "so does F3";
             // Removes the "(", which makes the expression valid again, so this Enter closes the
             // bar.
             console.pushKey(KEY_BACKSPACE);
             console.pushKey(KEY_ENTER);
         },
         [&] {
             EXPECT_EQ(topLevelCount(), 1);
             // The kind is remembered along with the typed text, which lets the reopened bar show
             // the regex label.
             EXPECT_TRUE(lastSearchText().regex);
             EXPECT_EQ(lastSearchText().typed, "l.st");
             console.pushKey(KEY_CTRL_S);
         },
         [&] {
             EXPECT_EQ(row(49).substr(2, 18), "Find (regex): l.st") << "it opens as it was searched for";
             console.pushKey(KEY_ESC);
         },
         keys({KEY_CTRL_X})});
}

TEST_F(MainScreenTest, CtrlRSwitchesTheManualSearchBox) {
    build();
    // Wherever the box put it.
    const auto shown = [&](const std::string& text) {
        // Scans all 50 rows, so the test doesn't depend on the box's position.
        for (int r = 0; r < 50; ++r)
            if (row(r).find(text) != std::string::npos) return true;
        return false;
    };
    run({keys({KEY_ALT_S}),
         [&] {
             EXPECT_TRUE(shown(MANUAL_SEARCH_PROMPT));
             console.pushKey(CTRL_R);
         },
         [&] {
             EXPECT_TRUE(shown(MANUAL_SEARCH_REGEX_PROMPT));
             for (const auto key : {"(", "t", "e"}) console.pushKey(key);
             console.pushKey(KEY_ENTER);
         },
         [&] {
             EXPECT_EQ(topLevelCount(), 2) << "an invalid expression keeps the box open";
             EXPECT_TRUE(shown("missing )"));
             EXPECT_TRUE(shown(MANUAL_SEARCH_REGEX_PROMPT));
             // Repairs "(te" in place: Home and Delete drop the "(", End goes back behind "te",
             // and the four keys make it "tex?t$".
             console.pushKey(KEY_HOME);
             console.pushKey(KEY_DELETE);
             console.pushKey(KEY_END);
             for (const auto key : {"x", "?", "t", "$"}) console.pushKey(key);
             console.pushKey(KEY_ENTER);
         },
         [&] {
             EXPECT_EQ(topLevelCount(), 1);
             // The heading is compared only up to "hit in", 52 characters, which leaves what
             // follows unchecked. One hit means a single line ends in "text" or "tet".
             EXPECT_EQ(row(1).substr(1, 52), "Search for the regular expression \"tex?t$\": 1 hit in") << row(1);
             console.pushKey(KEY_ALT_S);
         },
         [&] {
             EXPECT_TRUE(shown(MANUAL_SEARCH_REGEX_PROMPT)) << "it opens as it was searched for";
             // Nothing is typed here: the box still holds "tex?t$" from the last search, so Ctrl+R
             // followed by Enter searches for the same characters literally.
             console.pushKey(CTRL_R);
             console.pushKey(KEY_ENTER);
         },
         [&] {
             // The 20 characters end at the colon, so this checks the wording for plain text and
             // not the number of hits.
             EXPECT_EQ(row(1).substr(1, 20), "Search for \"tex?t$\":") << "as plain text: " << row(1);
         },
         keys({KEY_CTRL_X})});
}

}  // namespace
