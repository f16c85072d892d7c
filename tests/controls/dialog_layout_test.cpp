// The two dialogs on screens from the smallest the viewer follows to very
// wide and very tall ones: what the user needs to read, type and press is on
// the screen at every size, and where the usual layout fits it is kept.
#include "controls/input_box.h"
#include "controls/message_box.h"

#include "console_fixture.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Cell = std::pair<int, int>;

struct Size {
    int columns, rows;
};

// Columns first, then rows. Some entries stand just below a size that TheUsualLayoutWhereItFits
// expects to get the usual layout: 40 x 17 is one column short of its 41 x 17 for two buttons, 55
// x 17 one short of its 56 x 17 for three.
constexpr Size SIZES[] = {{20, 8},  {21, 9},  {24, 8},  {28, 10}, {29, 11},  {30, 12},  {36, 12}, {40, 12},
                          {40, 16}, {40, 17}, {44, 17}, {55, 17}, {20, 100}, {300, 10}, {300, 8}};

// Works on its own copy and removes blanks only, so line breaks stay. Both sides of a comparison
// must go through it, because wrapping changes where the blanks fall.
std::string withoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

// The inside of the frame's rows, their blanks left out, joined: a text
// that a dialog wraps over several rows is found in it whole.
std::string shownText() {
    std::string all;
    for (int row = 0; row < screenHeight(); ++row) {
        const std::string text = screenRowText(row);
        const std::size_t left = text.find('\xB3');
        const std::size_t right = text.rfind('\xB3');
        // A row with a single border character gives left == right and is skipped, as is a row
        // with none.
        if (left != std::string::npos && right > left) all += withoutSpaces(text.substr(left + 1, right - left - 1));
    }
    return all;
}

// The cell where a caption starts, the caption standing between blanks or
// end blocks; (-1, -1) when no row shows it.
Cell findCaption(const std::string& caption) {
    for (int row = 0; row < screenHeight(); ++row) {
        const std::string text = screenRowText(row);
        for (std::size_t at = text.find(caption); at != std::string::npos; at = text.find(caption, at + 1)) {
            const std::size_t end = at + caption.size();
            // A match at column 0 or at the row's very end is refused, since it has no neighbour
            // to check. In "exists.  Overwrite?" the word is followed by '?', so the message text
            // is not taken for the button "Overwrite".
            const bool before = at > 0 && (text[at - 1] == ' ' || text[at - 1] == '\xDB');
            const bool after = end < text.size() && (text[end] == ' ' || text[end] == '\xDB');
            if (before && after && screenRowAttributes(row)[at] == char(INVERSE)) return {int(at), row};
        }
    }
    return {-1, -1};
}

// All the sizes of one test share one console and one window system, since SetUp runs once per
// test; resizeTo gives each round a fresh background instead.
class DialogLayoutTest : public ConsoleTest {
protected:
    void resizeTo(Size size) {
        console.resize(size.columns, size.rows);
        screenTakeEvents();
        // Dots cover what the previous round's dialog left. They are neither borders, blanks nor
        // end blocks, so shownText and findCaption see only the new dialog.
        fillScreen('.');
    }
    static std::string where(Size size) { return std::to_string(size.columns) + " x " + std::to_string(size.rows); }
};

TEST_F(DialogLayoutTest, TheMessageAndEveryButtonShowAndAnswerAtEverySize) {
    struct Question {
        std::string message;
        std::vector<const char*> captions;
    };
    const Question questions[] = {
        {"Are you sure you want to exit dravik?", {"Yes", "No"}},
        {"'/tmp/Zandrelic.txt' exists.  Overwrite?", {"Overwrite", "Cancel"}},
        {"Page not found:\n\nZandrelic", {"OK"}},
        {"m", {"One", "Two", "Three"}},
    };
    for (const Size size : SIZES) {
        for (const Question& q : questions) {
            const int n = int(q.captions.size());
            // One click ends a dialog, so every button gets a dialog of its own. Results count
            // from 1, in the order of the captions.
            for (int pick = 1; pick <= n; ++pick) {
                resizeTo(size);
                DialogScript script(console);
                std::string shown;
                Cell caption{-1, -1};
                std::vector<Cell> captions;
                std::vector<std::string> borders;
                script.then([&] {
                    shown = shownText();
                    // The rows are copied while the dialog is up, because the checks on them run
                    // only after messageBox has returned.
                    for (int row = 0; row < size.rows; ++row) borders.push_back(screenRowText(row));
                    for (const char* c : q.captions) captions.push_back(findCaption(c));
                    caption = captions[std::size_t(pick - 1)];
                    console.pushMouse(caption.first, caption.second, 0, 1);
                    console.pushMouse(caption.first, caption.second, 0, 0);
                });
                script.key(KEY_ESC);  // ends a dialog the click missed
                // The length of a braced list is fixed in the source, so each number of buttons
                // needs its own call.
                const int result =
                    n == 1   ? messageBox(loops, q.message, nullptr, {q.captions[0]})
                    : n == 2 ? messageBox(loops, q.message, nullptr, {q.captions[0], q.captions[1]})
                             : messageBox(loops, q.message, nullptr, {q.captions[0], q.captions[1], q.captions[2]});
                const std::string what = where(size) + ": " + q.message + ", button " + std::to_string(pick);
                // Only the first line is looked for, as shownText joins rows without line breaks:
                // "Page not found:\n\nZandrelic" is sought as "Pagenotfound:". Without a '\n',
                // find gives npos and substr keeps the whole message.
                EXPECT_NE(shown.find(withoutSpaces(q.message.substr(0, q.message.find('\n')))), std::string::npos)
                    << what;
                if (q.message.find('\n') != std::string::npos) {
                    EXPECT_NE(shown.find("Zandrelic"), std::string::npos) << what;
                }
                for (std::size_t i = 0; i < captions.size(); ++i) {
                    EXPECT_NE(captions[i].first, -1) << what << ": " << q.captions[i] << " not shown";
                    if (captions[i].first == -1) continue;
                    const std::string buttonRow = borders[std::size_t(captions[i].second)];
                    // The row of a button must still hold the frame's left and right border; an
                    // end block drawn over one of them would leave a count of 1.
                    EXPECT_EQ(std::count(buttonRow.begin(), buttonRow.end(), '\xB3'), 2)
                        << what << ": an end block over the frame's border";
                }
                EXPECT_EQ(result, pick) << what;
                EXPECT_EQ(topLevelCount(), 0) << what;
            }
        }
    }
}

TEST_F(DialogLayoutTest, WhatIsTypedShowsAndTheButtonsTakeTheKeyboardAtEverySize) {
    const char* const prompts[] = {"Save topic as text - Enter file name:", "Search the manual for:"};
    for (const Size size : SIZES) {
        for (const char* prompt : prompts) {
            resizeTo(size);
            DialogScript script(console);
            std::string shown;
            Cell typedEnd{-1, -1};
            int visible = 0;
            std::string fieldCells;
            Cell okCell{-1, -1};
            Cell cancelCell{-1, -1};
            std::vector<Cell> focus;
            // Each key is a step of its own, so the next is pushed only once the loop has dealt
            // with the one before and waits again.
            script.key("x").key("y").key("z").then([&] {
                shown = shownText();
                typedEnd = cursor();
                visible = isCursorVisible();
                // The cursor stands just after the "z", so the three cells before it should read
                // "xyz". A column below 3 would make the start negative, and substr would throw;
                // fieldCells then stays empty and the check below fails instead.
                if (typedEnd.first >= 3) fieldCells = cells(typedEnd.first - 3, typedEnd.second, 3);
                okCell = findCaption("OK");
                cancelCell = findCaption("Cancel");
                console.pushKey(KEY_TAB);
            });
            script.then([&] {
                // Each of these steps records where the Tab pushed by the step before has put the
                // cursor: first on OK, then on Cancel, then back in the field.
                focus.push_back(cursor());
                console.pushKey(KEY_TAB);
            });
            script.then([&] {
                focus.push_back(cursor());
                console.pushKey(KEY_TAB);
            });
            script.then([&] {
                focus.push_back(cursor());
                console.pushMouse(cancelCell.first, cancelCell.second, 0, 1);
                console.pushMouse(cancelCell.first, cancelCell.second, 0, 0);
            });
            // Reached only if the click on Cancel did not end the box; otherwise the step is
            // dropped with the script.
            script.key(KEY_ESC);
            std::string text = "name";
            const int result = inputBox(loops, text, prompt, {"OK", "Cancel"});
            const std::string what = where(size) + ": " + prompt;
            // The typed letters follow the preset "name", and the caller's string is expected to
            // hold them even though Cancel ends the box.
            EXPECT_EQ(text, "namexyz") << what;
            EXPECT_NE(shown.find(withoutSpaces(prompt)), std::string::npos) << what << ": the prompt is cut";
            EXPECT_EQ(fieldCells, "xyz") << what << ": what is typed does not show before the cursor";
            EXPECT_EQ(visible, 1) << what;
            EXPECT_LT(typedEnd.second, size.rows) << what;
            EXPECT_LT(typedEnd.first, size.columns) << what;
            EXPECT_NE(okCell.first, -1) << what << ": OK not shown";
            EXPECT_NE(cancelCell.first, -1) << what << ": Cancel not shown";
            // Guards the three reads of focus below. Being an ASSERT, it leaves the whole test, so
            // the remaining sizes are not tried.
            ASSERT_EQ(focus.size(), 3u) << what;
            EXPECT_EQ(focus[0].second, okCell.second) << what << ": the cursor on OK";
            EXPECT_EQ(focus[1].second, cancelCell.second) << what << ": the cursor on Cancel";
            EXPECT_EQ(focus[2], typedEnd) << what << ": back in the field";
            EXPECT_EQ(result, 2) << what << ": a click on Cancel";
        }
    }
}

// Where the frame fits as it is laid out on a large screen, it is laid
// out so: (5, 5), the screen's width less 10, 12 rows, and the row of
// buttons on its tenth row.
TEST_F(DialogLayoutTest, TheUsualLayoutWhereItFits) {
    struct Case {
        Size size;
        int buttons;
    };
    // The first three sizes each leave two columns on either side of the buttons: 26 columns give
    // a frame of 16, 14 inside it, and one button takes 10 of them.
    const Case cases[] = {{{26, 17}, 1}, {{41, 17}, 2}, {{56, 17}, 3}, {{80, 24}, 2}, {{26, 100}, 1}, {{300, 17}, 3}};
    const char* const captions[] = {"A", "B", "C"};
    for (const Case& c : cases) {
        resizeTo(c.size);
        DialogScript script(console);
        std::string top, bottom, buttonRow;
        Cell first{-1, -1};
        script.then([&] {
            top = cells(5, 5, c.size.columns - 10);
            // The last of the 12 rows that start at row 5, which is also the last row of a 17-row
            // screen.
            bottom = cells(5, 16, c.size.columns - 10);
            first = cursor();
            console.pushKey(KEY_ESC);
        });
        const int w = c.size.columns - 10;
        // The buttons take 10, 25 or 40 columns for one, two or three, centred inside the borders.
        // At 80 columns with two buttons, w is 70 and left is (68 - 25) / 2 = 21, rounded down, so
        // the cursor is expected at (26, 14).
        const int left = (w - 2 - (15 * c.buttons - 5)) / 2;
        if (c.buttons == 1) messageBox(loops, "m", nullptr, {captions[0]});
        if (c.buttons == 2) messageBox(loops, "m", nullptr, {captions[0], captions[1]});
        if (c.buttons == 3) messageBox(loops, "m", nullptr, {captions[0], captions[1], captions[2]});
        const std::string what = where(c.size);
        // Only the two corners of the top row are compared, while the bottom row must match in
        // full.
        EXPECT_EQ(top.substr(0, 1), "\xDA") << what;
        EXPECT_EQ(top.substr(std::size_t(w - 1)), "\xBF") << what;
        EXPECT_EQ(bottom, "\xC0" + std::string(std::size_t(w - 2), '\xC4') + "\xD9") << what;
        EXPECT_EQ(first, std::make_pair(5 + left, 14)) << what;
    }
}

}  // namespace
