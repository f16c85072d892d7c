/*
 * Drives the main screen with scripted keys, mouse, resizes and hang-ups, and checks what the
 * in-memory console then shows. A test calls build() and then hands steps to the loop; a step runs
 * while the loop waits, so the effect of what it pushes is seen by the step after it, not by
 * itself. A script has to end the loop, by Ctrl+X, another leaving key or a hang-up. Tests over a
 * table of cases either tear the fixture down and set it up again by hand, or build the screen
 * again on the same fixture. The saving tests also move the process into a work directory, and the
 * last tests call the name helpers with no screen at all.
 */
#include "main_screen_fixture.h"

#include "app/commands.h"
#include "controls/input_box.h"
#include "helpfile/file_text.h"
#include "helpfile/help_file_writer.h"
#include "platform.h"
#include "view/history.h"
#include "view/navigation.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace {

TEST_F(MainScreenTest, StartsOnTheContentsWithTheStartupFooter) {
    build();
    const HistoryRing& ring = historyRing();
    // After the first page is shown the ring stands at 0, 1, 1. The history tests below count on
    // from this 1.
    EXPECT_EQ(ring.oldest, 0);
    EXPECT_EQ(ring.current, 1);
    EXPECT_EQ(ring.newest, 1);
    run({[&] {
             EXPECT_NE(row(0).find(" Zandrelic Manual "), std::string::npos);
             // The literal is split because C is a hex digit: written as one, the escape would run
             // on into the word. The nine characters are one of the frame and eight of the title.
             EXPECT_EQ(row(1).substr(0, 9),
                       "\xb3"
                       "Contents");
             const std::string footer = "dravik v" DRAVIK_VERSION " -";
             EXPECT_EQ(row(49).substr(2, footer.size()), footer);
             EXPECT_EQ(static_cast<unsigned char>(row(0)[76]), 0xFE);  // the close box
             EXPECT_EQ(static_cast<unsigned char>(row(1)[79]), 0x18);  // the scroll bar's arrow
         },
         keys({KEY_CTRL_X})});
    EXPECT_EQ(screen.view.page.name, "DocToc");
}

// The delay is tested as a strict bound, once at exactly the limit and once a microsecond past it.
TEST_F(MainScreenTest, FooterChangesOnlyAfterMoreThanFiveSeconds) {
    build();
    const double start = screen.loopStartTime;
    // A key is needed to wake the loop so that it looks at the clock; one that nothing handles
    // does so without changing the page or the footer by itself.
    const std::string unusedKey = extendedKey(133);  // F11: used by nobody
    run({[&] {
             // The clock is set before the key is pushed, so the pass that takes the key already
             // sees the new time.
             console.setTime(start + FOOTER_DELAY);
             console.pushKey(unusedKey);
         },
         [&] {
             EXPECT_EQ(screen.footerPending, 1) << "exactly 5.0 seconds is not enough";
             EXPECT_EQ(screen.titleBar.footer, STARTUP_FOOTER);
             console.setTime(start + FOOTER_DELAY + 1e-6);
             console.pushKey(unusedKey);
         },
         [&] {
             EXPECT_EQ(screen.footerPending, 0);
             EXPECT_EQ(row(49).substr(2, 7), "F1=Help");
         },
         keys({KEY_CTRL_X})});
}

TEST_F(MainScreenTest, IdleLoopWaitsUntilTheFooterIsDue) {
    build();
    // Nothing scripted: the first wait lasts until just past the deadline, so
    // the clock of the in-memory console has moved by that much.
    run({timeout(), [&] { EXPECT_EQ(screen.footerPending, 0); }, keys({KEY_CTRL_X})});
    // The script needs two waits: one that runs its time out, and one at which the check and
    // Ctrl+X run together, since the check pushes nothing. A loop that polled would wait far more
    // often before the deadline.
    EXPECT_LE(console.waitCount(), 4) << "an idle loop must wait, not spin";
    EXPECT_GT(screenClock() - screen.loopStartTime, FOOTER_DELAY);
}

// `leaves` says whether the keys alone end the loop.
struct LeaveCase {
    const char* name;
    std::vector<std::string_view> keys;
    bool leaves;
};

TEST_F(MainScreenTest, LeavingAndTheExitQuestion) {
    const LeaveCase cases[] = {
        {"Ctrl+X leaves without a question", {KEY_CTRL_X}, true},
        {"Ctrl+C leaves without a question", {KEY_CTRL_C}, true},
        {"Esc then Yes", {KEY_ESC, KEY_ENTER}, true},
        {"Alt+X then Yes", {KEY_ALT_X, KEY_ENTER}, true},
        {"x+128 then Yes", {KEY_ALT_X_HIGH, KEY_ENTER}, true},
        {"Alt+F4 then Yes", {KEY_ALT_F4, KEY_ENTER}, true},
        {"Esc then No", {KEY_ESC, KEY_RIGHT, KEY_ENTER}, false},
        {"Esc then Esc", {KEY_ESC, KEY_ESC}, false},
    };
    for (const LeaveCase& c : cases) {
        // Each case starts from a fresh screen and fresh module state. TearDown comes first
        // because the fixture is already set up on entry, and the last SetUp is matched by the
        // TearDown the test framework runs. The temporary directory is a member and lives through
        // both.
        TearDown();
        SetUp();
        build();
        bool stillRunning = false;
        std::vector<std::string> copy(c.keys.begin(), c.keys.end());
        // The second step is reached only if the loop waits again after the keys, so running it at
        // all is the sign that the program was not left. It then has to push Ctrl+X itself to end
        // the script; when the loop has ended before, the step stays queued and the next run
        // replaces it.
        run({[&] {
                 for (const auto& k : copy) console.pushKey(k);
             },
             [&] {
                 stillRunning = true;
                 EXPECT_EQ(topLevelCount(), 1) << c.name;
                 EXPECT_EQ(row(1).substr(1, 8), "Contents") << c.name << ": the screen is drawn again";
                 console.pushKey(KEY_CTRL_X);
             }});
        // For "Esc then No" the second step ran, so stillRunning is true and leaves is false; for
        // "Ctrl+X" it is the other way round.
        EXPECT_EQ(stillRunning, !c.leaves) << c.name;
    }
}

TEST_F(MainScreenTest, CloseBoxAndEscInOnePassAskOnce) {
    build();
    // Column 76, where the first test finds the close box on the 80 column screen.
    const int closeColumn = 80 - 4;
    run({[&] { console.pushMouse(closeColumn, 0, 0, 1); },
         [&] {
             // The release on the close box and the Esc are pushed at the same wait, so two
             // requests to leave are pending together. Right and Enter answer one question with
             // No; if the other request had opened its own, that box would still be open at the
             // next wait.
             console.pushMouse(closeColumn, 0, 0, 0);
             console.pushKey(KEY_ESC);
             console.pushKey(KEY_RIGHT);  // the question: "No"
             console.pushKey(KEY_ENTER);
         },
         [&] {
             EXPECT_EQ(topLevelCount(), 1) << "a second question opened";
             console.pushKey(KEY_CTRL_X);
             console.pushKey(KEY_ESC);
         }});
}

TEST_F(MainScreenTest, GlobalKeysNavigate) {
    build();
    // A text file's page is named by its full path. The program directory already ends in a
    // separator, so the file name is added directly.
    const std::string helpText = programDirectory() + "dravik.txt";
    run({keys({KEY_F1}),
         [&] {
             EXPECT_EQ(screen.view.page.name, helpText);
             EXPECT_EQ(screen.view.page.kind, PageKind::TextFile);
             EXPECT_EQ(row(1).substr(1, 4), "Keys");
             console.pushKey(KEY_ALT_I);
         },
         [&] {
             EXPECT_EQ(screen.view.page.name, "DocToc");
             // The ring stood at 1 after the start; F1 made it 2 and Alt+I 3. Going to the
             // contents adds an entry even when they are already shown, so the next two keys bring
             // 4 and 5.
             EXPECT_EQ(historyRing().current, 3);
             console.pushKey(KEY_ALT_I_HIGH);
         },
         [&] {
             EXPECT_EQ(historyRing().current, 4);
             console.pushKey(KEY_F2);
         },
         [&] {
             EXPECT_EQ(historyRing().current, 5);
             console.pushKey(KEY_TAB);  // the view's key: to the link
             console.pushKey(KEY_ENTER);
         },
         [&] {
             EXPECT_EQ(screen.view.page.name, "Alpha");
             // Back from Alpha has to return to the contents page left by Enter, not to an earlier
             // entry such as the help text.
             console.pushKey(KEY_BACKSPACE);
         },
         [&] { EXPECT_EQ(screen.view.page.name, "DocToc"); }, keys({KEY_CTRL_X})});
}

// Ctrl+L: what the terminal shows is taken as unknown, and the next frame
// is drawn whole; the page and the history stay as they were.
TEST_F(MainScreenTest, CtrlLRedrawsTheWholeScreen) {
    build();
    int presentsBefore = 0;
    run({[&] {
             EXPECT_EQ(console.forgetCount(), 0);
             // Taken inside the step, after the first drawing, so that the later comparison counts
             // just the frames that Ctrl+L caused.
             presentsBefore = console.presentCount();
             console.pushKey(KEY_CTRL_L);
         },
         [&] {
             EXPECT_EQ(console.forgetCount(), 1);
             EXPECT_GT(console.presentCount(), presentsBefore);
             EXPECT_EQ(screen.view.page.name, "DocToc");
             EXPECT_EQ(historyRing().current, 1);
             EXPECT_EQ(row(1).substr(0, 9),
                       "\xb3"
                       "Contents");
         },
         keys({KEY_CTRL_X})});
}

TEST_F(MainScreenTest, ClickOnALinkFollowsIt) {
    build();
    // "Alpha page" is drawn from column 1 of row 2.
    run({[&] {
             // Press and release at column 3, inside the ten characters of the link's text, which
             // take columns 1 to 10.
             console.pushMouse(3, 2, 0, 1);
             console.pushMouse(3, 2, 0, 0);
         },
         [&] { EXPECT_EQ(screen.view.page.name, "Alpha"); }, keys({KEY_CTRL_X})});
}

TEST_F(MainScreenTest, ResizeLaysTheScreenOutAgain) {
    build();
    run({[&] { console.resize(100, 30); },
         [&] {
             // The frame takes one cell on each side: 100 columns leave 98 and 30 rows leave 28.
             // The scroll bar stands on the right edge, column 99.
             EXPECT_EQ(screen.view.width, 98);
             EXPECT_EQ(screen.view.height, 28);
             EXPECT_EQ(screen.scrollBar.x, 99);
             EXPECT_EQ(screen.scrollBar.height, 28);
             // The frame's top right corner has moved to the last column, and the close box keeps
             // its distance of four from the right edge, 100 - 4 = 96.
             EXPECT_EQ(static_cast<unsigned char>(row(0)[99]), 0xBF);
             EXPECT_EQ(static_cast<unsigned char>(row(0)[96]), 0xFE);
             EXPECT_EQ(row(1).substr(1, 8), "Contents");
             console.resize(20, 8);
         },
         [&] {
             EXPECT_EQ(screen.view.width, 18);
             EXPECT_EQ(row(1).substr(1, 8), "Contents");
             console.resize(5, 2);  // smaller than anything usable: no crash
         },
         [&] { console.resize(80, 50); }, keys({KEY_CTRL_X})});
}

TEST_F(MainScreenTest, ResizeUnderTheExitQuestionRepaintsThePage) {
    build();
    run({keys({KEY_ESC}),
         [&] {
             // The main screen counts as one top level and the open question as the second. An
             // assertion that fails here leaves the step early, since a closed question would make
             // the rest meaningless.
             ASSERT_EQ(topLevelCount(), 2);
             console.resize(100, 40);
         },
         [&] {
             ASSERT_EQ(topLevelCount(), 2) << "the question is still open";
             EXPECT_EQ(row(1).substr(1, 8), "Contents") << "the page under the question";
             EXPECT_EQ(static_cast<unsigned char>(row(0)[99]), 0xBF);
             // The question is centred by its own layout, so the rows are searched for its text
             // instead of naming one.
             bool asked = false;
             for (int r = 0; r < 40; ++r)
                 asked = asked || row(r).find("Are you sure you want to exit dravik?") != std::string::npos;
             EXPECT_TRUE(asked);
             console.pushKey(KEY_ESC);
         },
         keys({KEY_CTRL_X})});
}

// On a short screen a notice's box reaches past the view, over the frame
// and the footer: all of it is drawn again once the box is gone.
TEST_F(MainScreenTest, ANoticeOnAShortScreenLeavesNothingBehind) {
    // Without the help text F1 has no page to show and opens the notice this test needs. The file
    // is removed before the screen is built.
    std::remove(files.path("dravik.txt").c_str());
    build();
    std::vector<std::string> before;
    run({[&] { console.resize(80, 14); },
         [&] {
             // The rows are kept after the resize has been drawn, so they are those of the 14 row
             // screen.
             for (int r = 0; r < 14; ++r) before.push_back(row(r));
             console.pushKey(KEY_F1);
         },
         [&] {
             ASSERT_EQ(topLevelCount(), 2) << "the notice is open";
             // Guards the last comparison: if the notice had covered nothing, finding the rows
             // unchanged afterwards would prove nothing.
             bool covered = false;
             for (int r = 0; r < 14; ++r) covered = covered || row(r) != before[r];
             EXPECT_TRUE(covered);
             console.pushKey(KEY_ENTER);
         },
         [&] {
             ASSERT_EQ(topLevelCount(), 1);
             for (int r = 0; r < 14; ++r) EXPECT_EQ(row(r), before[r]) << "row " << r;
         },
         keys({KEY_CTRL_X})});
}

// Each dialog of the main screen on the smallest screen and on very wide
// and very tall ones: its buttons and what is typed show, and once it is
// closed the screen and the cursor are as before and the keys work.
TEST_F(MainScreenTest, EveryDialogOnOddScreensShowsItsButtonsAndLeavesNothingBehind) {
    // With missingHelp the help text is removed before F1 is pressed, so that the key opens a
    // notice, which Enter closes; the other dialogs are closed by Esc.
    struct Case {
        const char* what;
        std::string_view open;
        const char* button;  // a caption the dialog shows
        bool typed;          // whether a letter typed shows in its field
        bool missingHelp;
    };
    const Case cases[] = {
        {"exit question", KEY_ESC, "No", false, false},          {"save box", KEY_CTRL_W, "Cancel", true, false},
        {"manual search box", KEY_ALT_S, "Search", true, false}, {"topic finder", KEY_CTRL_G, "DocToc", true, false},
        {"page not found", KEY_F1, "OK", false, true},
    };
    const std::pair<int, int> sizes[] = {{20, 8}, {24, 9}, {300, 10}, {20, 100}};
    // What one dialog on one screen size showed. The steps fill it in and the loop after
    // runMainLoop judges it. The starting values fail there, so a case whose steps never ran is
    // reported: openCount 0 is not 2, and linesMoved -1 is not 1.
    struct Seen {
        std::string what;
        int openCount = 0;
        bool buttonShown = false;
        std::string typedCell;
        int typedRow = -1;
        int linesMoved = -1;
    };
    std::vector<Seen> seen;
    std::vector<std::string> before;
    std::pair<int, int> cursorBefore;
    build();
    // The script is queued directly because it is made in loops: for each size a resize and five
    // steps for each of the five dialogs, 4 x 26 = 104 steps, and then Ctrl+X.
    steps.clear();
    for (const auto& [columns, rows] : sizes) {
        // The steps run long after these loops have ended, so the loop variables are captured by
        // value; a reference to them would dangle.
        steps.push_back([&, columns = columns, rows = rows] { console.resize(columns, rows); });
        for (const Case& c : cases) {
            // An index is kept and not a reference, because `seen` still grows while the script is
            // made and may move its elements.
            const std::size_t at = seen.size();
            seen.emplace_back().what =
                std::string(c.what) + " on " + std::to_string(columns) + " x " + std::to_string(rows);
            const int height = rows;
            // First step of a case: records the rows and the cursor as they are with no dialog
            // open, then opens the dialog. The resize or the last Up has been applied by then.
            steps.push_back([&, c, height] {
                if (c.missingHelp) std::remove(files.path("dravik.txt").c_str());
                before.clear();
                for (int r = 0; r < height; ++r) before.push_back(row(r));
                getCursorPosition(&cursorBefore.first, &cursorBefore.second);
                console.pushKey(c.open);
            });
            steps.push_back([&, c, at, height] {
                seen[at].openCount = topLevelCount();
                for (int r = 0; r < height; ++r)
                    seen[at].buttonShown = seen[at].buttonShown || row(r).find(c.button) != std::string::npos;
                // The letter goes to each dialog, with or without a field; what became of it is
                // judged only where the case says a field shows it.
                console.pushKey("q");
            });
            steps.push_back([&, c, at] {
                std::pair<int, int> typed;
                getCursorPosition(&typed.first, &typed.second);
                // The typed letter stands in the cell left of the cursor. In column 0 there is no
                // such cell and the subtraction would go below zero; typedCell then stays empty
                // and fails the check for "q".
                if (typed.first > 0) seen[at].typedCell = row(typed.second).substr(std::size_t(typed.first - 1), 1);
                seen[at].typedRow = typed.second;
                console.pushKey(c.missingHelp ? KEY_ENTER : KEY_ESC);
            });
            steps.push_back([&, c, at, height] {
                const std::string& what = seen[at].what;
                EXPECT_EQ(topLevelCount(), 1) << what;
                for (int r = 0; r < height; ++r) EXPECT_EQ(row(r), before[std::size_t(r)]) << what << ", row " << r;
                std::pair<int, int> cursorAfter;
                getCursorPosition(&cursorAfter.first, &cursorAfter.second);
                EXPECT_EQ(cursorAfter, cursorBefore) << what;
                EXPECT_EQ(isCursorVisible(), 1) << what;
                // Puts the help text back, so that the cases on the next size start with the
                // program directory as it was.
                if (c.missingHelp) writeFile("dravik.txt", "Keys of the viewer\r\n");
                seen[at].linesMoved = screen.view.cursorLine;
                console.pushKey(KEY_DOWN);
            });
            steps.push_back([&, at] {
                seen[at].linesMoved = screen.view.cursorLine - seen[at].linesMoved;
                // Up undoes the Down, so the next case finds the cursor on the line where this one
                // did.
                console.pushKey(KEY_UP);
            });
        }
    }
    steps.push_back(keys({KEY_CTRL_X}));
    runMainLoop(screen);
    std::size_t at = 0;
    for (std::size_t s = 0; s < std::size(sizes); ++s) {
        for (const Case& c : cases) {
            // `seen` was filled size by size and, within a size, case by case; the two loops here
            // must keep that order for `at` to meet the right entry.
            const Seen& look = seen[at++];
            EXPECT_EQ(look.openCount, 2) << look.what;
            EXPECT_TRUE(look.buttonShown) << look.what << ": " << c.button << " not shown";
            if (c.typed) {
                EXPECT_EQ(look.typedCell, "q") << look.what << ": the letter typed is not seen";
                EXPECT_LT(look.typedRow, sizes[s].second) << look.what;
            }
            EXPECT_EQ(look.linesMoved, 1) << look.what << ": Down after the dialog";
        }
    }
}

TEST_F(MainScreenTest, HangupEndsTheLoop) {
    build();
    // There is no Ctrl+X here: that run returns at all shows that the hang-up ended the loop.
    run({[&] { console.raiseEvents(SCREEN_HANGUP); }});
    EXPECT_EQ(screenHungUp(), 1);
}

TEST_F(MainScreenTest, HangupInsideTheExitQuestionEndsTheLoop) {
    build();
    bool asked = false;
    run({keys({KEY_ESC}), [&] {
             for (int r = 0; r < 50 && !asked; ++r)
                 asked = row(r).find("Are you sure you want to exit dravik?") != std::string::npos;
             console.raiseEvents(SCREEN_HANGUP);
         }});
    EXPECT_TRUE(asked) << "the hang-up came while the question was open";
    // Both steps were taken, so the hang-up was really raised; the loop did not end before it.
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(screenHungUp(), 1);
    EXPECT_EQ(topLevelCount(), 1) << "the question's box is gone; the main screen is left";
}

// Keys already waiting are applied before one drawing.  A burst (a paste,
// keys typed ahead) must leave the screen as the same keys one by one do,
// each drawn before the next arrives.
TEST_F(MainScreenTest, KeysInOneBurstLeaveTheViewAsKeysOneByOne) {
    // The fixture has opened this file with its small manual. It is closed before it is written
    // anew, and opened again to read the new pages.
    helpFile.close();
    std::string page;
    for (int i = 0; i < 200; ++i)
        page += "line " + std::to_string(i) +
                (i % 7 == 0 ? " \x10"
                              "Alpha\x02"
                              "a link\x17"
                            : "") +
                std::string(std::size_t(i % 130), '.') + "\r\n";
    HelpFileImage image;
    image.pages = {page, ALPHA_PAGE};
    image.entries = {{"DocToc", 0}, {"Alpha", 1}};
    ASSERT_TRUE(writeHelpFile(files.path("dravik.dat"), image, false));
    ASSERT_TRUE(helpFile.open(files.path("dravik.dat")));
    const auto repeated = [](std::string_view key, int times) { return std::vector<std::string_view>(times, key); };
    // What a run leaves behind: the cells, the console's cursor in column and line, and the view's
    // own place in the page. Comparing the view's fields too finds a difference that the cells
    // happen to hide.
    struct Shown {
        std::vector<std::string> rows;  // all but the footer's, which changes with time
        int column = -1, line = -1;
        PageRef page;
        int topLine = -1, leftColumn = -1, cursorLine = -1, cursorColumn = -1;
    };
    // Each case also says where the keys one by one leave the view, so that
    // a case whose keys did nothing cannot pass.
    struct Case {
        const char* what;
        std::vector<std::string_view> keys;
        std::function<bool(const Shown&)> arrived;
    };
    const Case cases[] = {
        {"sixty lines down", repeated(KEY_DOWN, 60), [](const Shown& s) { return s.cursorLine == 60; }},
        {"pages down, then lines up",
         {KEY_PAGE_DOWN, KEY_PAGE_DOWN, KEY_PAGE_DOWN, KEY_UP, KEY_UP, KEY_UP},
         [](const Shown& s) { return s.topLine > 100 && s.cursorLine == s.topLine; }},
        {"to the right and back",
         {KEY_DOWN, KEY_END, KEY_CTRL_PAGE_DOWN, KEY_CTRL_PAGE_DOWN, KEY_HOME},
         [](const Shown& s) { return s.cursorLine == 1 && s.cursorColumn == 0 && s.leftColumn == 0; }},
        {"links forward and back",
         {KEY_TAB, KEY_TAB, KEY_TAB, KEY_SHIFT_TAB},
         [](const Shown& s) { return s.cursorLine == 7; }},
        {"a link followed and Back",
         {KEY_TAB, KEY_TAB, KEY_ENTER, KEY_DOWN, KEY_BACKSPACE},
         [](const Shown& s) { return s.page == topicPage("DocToc") && s.cursorLine == 7; }},
        {"the end, then the top",
         {KEY_CTRL_END, KEY_UP, KEY_CTRL_HOME},
         [](const Shown& s) { return s.cursorLine == 0 && s.topLine == 0; }},
    };
    // Runs a case's keys on a newly built screen. As a burst they are pushed in one step and wait
    // together; otherwise each has a step of its own, which is taken only when the loop waits
    // again, so the key before it has been applied and drawn.
    const auto runKeys = [&](const Case& c, bool burst) {
        Shown shown;
        build();
        std::vector<std::function<void()>> script;
        if (burst)
            script.push_back([&] {
                for (const std::string_view key : c.keys) console.pushKey(key);
            });
        else
            for (const std::string_view key : c.keys) script.push_back([&, key] { console.pushKey(key); });
        script.push_back([&] {
            // 49 of the 50 rows, leaving out the footer in the last.
            for (int r = 0; r < 49; ++r) shown.rows.push_back(row(r));
            getCursorPosition(&shown.column, &shown.line);
            const HelpView& v = screen.view;
            shown.page = v.page;
            shown.topLine = v.topLine;
            shown.leftColumn = v.leftColumn;
            shown.cursorLine = v.cursorLine;
            shown.cursorColumn = v.cursorColumn;
            // Leaves only after the state is copied, in the same step, so that no further key or
            // frame comes between.
            console.pushKey(KEY_CTRL_X);
        });
        steps.assign(script.begin(), script.end());
        runMainLoop(screen);
        return shown;
    };
    for (const Case& c : cases) {
        const Shown oneByOne = runKeys(c, false);
        const Shown together = runKeys(c, true);
        // The run key by key is the measure: it is first checked against the place the case names,
        // then the burst is compared with it.
        EXPECT_TRUE(c.arrived(oneByOne)) << c.what << ": line " << oneByOne.cursorLine << " column "
                                         << oneByOne.cursorColumn << " top " << oneByOne.topLine << " left "
                                         << oneByOne.leftColumn << " " << oneByOne.page.name;
        EXPECT_EQ(together.rows, oneByOne.rows) << c.what;
        EXPECT_EQ(std::make_pair(together.column, together.line), std::make_pair(oneByOne.column, oneByOne.line))
            << c.what;
        EXPECT_EQ(together.page, oneByOne.page) << c.what;
        EXPECT_EQ(std::vector<int>({together.topLine, together.leftColumn, together.cursorLine, together.cursorColumn}),
                  std::vector<int>({oneByOne.topLine, oneByOne.leftColumn, oneByOne.cursorLine, oneByOne.cursorColumn}))
            << c.what;
    }
}

// --- saving -----------------------------------------------------------

bool screenShows(const std::string& text) {
    // Looks through the 50 rows of the fixture's console. Text is found only within one row, so
    // callers pass pieces short enough not to be wrapped.
    for (int r = 0; r < 50; ++r)
        if (screenRowText(r).find(text) != std::string::npos) return true;
    return false;
}

// Runs each test from a work directory inside the temporary one, since a save proposes the current
// directory. Calling SetUp again keeps files already there: create_directory does nothing for a
// directory that exists.
class SaveTest : public MainScreenTest {
protected:
    std::string workDirectory;
    std::filesystem::path previous;
    void SetUp() override {
        MainScreenTest::SetUp();
        workDirectory = files.path("work");
        std::filesystem::create_directory(workDirectory);
        previous = std::filesystem::current_path();
        std::filesystem::current_path(workDirectory);
    }
    void TearDown() override {
        // Goes back before the base class and the temporary files are torn down, so that the
        // process does not stand in a directory about to be removed.
        std::filesystem::current_path(previous);
        MainScreenTest::TearDown();
    }
    std::string saved() { return helpfixture::TempFiles::readAll(workDirectory + "/DocToc.txt"); }
};

// The contents page as it is saved: the link's target and its control bytes are gone, its shown
// text "Alpha page" stays, and the last line gets no break.
const std::string EXPORTED = "Contents\r\nAlpha page\r\nlast line";

TEST_F(SaveTest, NewFileIsWrittenWithoutAQuestion) {
    build();
    run({keys({KEY_CTRL_W}),
         [&] {
             // The input box proposes the working directory and the topic.
             EXPECT_NE(row(11).find(workDirectory + PATH_SEPARATOR + "DocToc.txt"), std::string::npos);
             console.pushKey(KEY_ENTER);
         },
         [&] {
             // One top level means that neither a question nor an error notice came up after
             // Enter.
             EXPECT_EQ(topLevelCount(), 1);
             EXPECT_EQ(saved(), EXPORTED);
         },
         keys({KEY_CTRL_X})});
}

TEST_F(SaveTest, ExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    struct Case {
        const char* name;
        std::vector<std::string_view> answers;
        std::string after;
    };
    // The first Enter accepts the proposed name and opens the question, whose first button is
    // Overwrite; Right moves on to Cancel. In the input box Tab first leaves the field for the
    // buttons.
    const Case cases[] = {
        {"Overwrite", {KEY_ENTER, KEY_ENTER}, EXPORTED},
        {"Cancel in the question", {KEY_ENTER, KEY_RIGHT, KEY_ENTER}, "old"},
        {"Esc in the question", {KEY_ENTER, KEY_ESC}, "old"},
        {"Cancel in the input box", {KEY_TAB, KEY_RIGHT, KEY_ENTER}, "old"},
        {"Esc in the input box", {KEY_ESC}, "old"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        // Written anew for each case, after SetUp has made sure of the directory: the Overwrite
        // case has replaced the text, and "old" must be there for the next to keep.
        writeFile("work/DocToc.txt", "old");
        build();
        std::vector<std::string> copy(c.answers.begin(), c.answers.end());
        run({keys({KEY_CTRL_W}),
             [&] {
                 for (const auto& k : copy) console.pushKey(k);
             },
             [&] {
                 EXPECT_EQ(topLevelCount(), 1) << c.name;
                 EXPECT_EQ(saved(), c.after) << c.name;
                 EXPECT_EQ(row(1).substr(1, 8), "Contents") << c.name << ": main screen repainted";
             },
             keys({KEY_CTRL_X})});
    }
}

TEST_F(SaveTest, AFailingWriteIsReported) {
    build();
    run({keys({KEY_CTRL_W}),
         [&] {
             // Replace the proposed name with one in a missing directory.
             for (int i = 0; i < 300; ++i) console.pushKey(KEY_BACKSPACE);
             // The path is typed one key for each byte, as a user would enter it.
             for (const char* c = "/nonexistent/dir/x.txt"; *c; ++c) console.pushKey(std::string(1, *c));
             console.pushKey(KEY_ENTER);
         },
         [&] {
             ASSERT_EQ(topLevelCount(), 2);
             bool shown = false;
             for (int r = 0; r < 50; ++r)
                 shown = shown || row(r).find("Error writing topic file.") != std::string::npos;
             EXPECT_TRUE(shown);
             console.pushKey(KEY_ENTER);
         },
         [&] { EXPECT_EQ(topLevelCount(), 1); }, keys({KEY_CTRL_X})});
}

#ifndef _WIN32  // symbolic links and FIFOs as POSIX has them

// A link planted under the proposed name: to an existing file the question
// names where it leads; to nothing, and a FIFO, end in the notice, and
// nothing is created or waited for.
TEST_F(SaveTest, LinksAndFifosUnderTheNameAreNamedOrRefused) {
    // The target lies outside the work directory, so a link to it leads out of the place the user
    // sees in the name.
    writeFile("target.txt", "old");
    const std::string target = files.path("target.txt");
    const std::string name = workDirectory + "/DocToc.txt";
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::vector<std::string_view> keys;
        const char* shown;
    };
    const Case cases[] = {
        {"a link to a file", [&] { ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0); }, {KEY_ENTER}, "(a link to '"},
        {"a dangling link",
         [&] { ASSERT_EQ(symlink((target + ".planted").c_str(), name.c_str()), 0); },
         {KEY_ENTER},
         "does not exist"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); }, {KEY_ENTER}, "a FIFO"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        // The plant comes after SetUp, which enters the work directory, and before the save looks
        // at the name.
        c.plant();
        build();
        run({keys({KEY_CTRL_W}),
             [&] {
                 for (std::string_view k : c.keys) console.pushKey(k);
             },
             [&] {
                 EXPECT_EQ(topLevelCount(), 2) << c.what;
                 EXPECT_TRUE(screenShows(c.shown)) << c.what;
                 // Enter says Overwrite to the question about the link and closes the notice in
                 // the other two cases, so one key serves them all.
                 console.pushKey(KEY_ENTER);
             },
             [&] { EXPECT_EQ(topLevelCount(), 1) << c.what; }, keys({KEY_CTRL_X})});
        // Removes the link itself and not what it leads to. The name must be free again, for
        // symlink and mkfifo fail when it exists.
        std::filesystem::remove(name);
    }
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(std::filesystem::exists(target + ".planted"));
}

// The question is about the file the name led to when it was asked: when a
// link takes the name's place while the question waits, nothing is written
// where the link leads until the question, asked again, names it.
TEST_F(SaveTest, ANameChangedWhileTheQuestionWaitsIsAskedAboutAgain) {
    writeFile("work/DocToc.txt", "old");
    writeFile("elsewhere.txt", "not asked about");
    const std::string name = workDirectory + "/DocToc.txt";
    const std::string elsewhere = files.path("elsewhere.txt");
    build();
    run({keys({KEY_CTRL_W}), [&] { console.pushKey(KEY_ENTER); },
         [&] {
             ASSERT_TRUE(screenShows("exists.  Overwrite?"));
             EXPECT_FALSE(screenShows("(a link to '"));
             // The old file is moved aside, not deleted, so that the next step can show that it
             // was not written either.
             ASSERT_EQ(std::rename(name.c_str(), (name + ".aside").c_str()), 0);
             ASSERT_EQ(symlink(elsewhere.c_str(), name.c_str()), 0);
             console.pushKey(KEY_ENTER);  // Overwrite, as asked about the old file
         },
         [&] {
             // The answer given was for the old file, so neither that file nor the one behind the
             // link may have changed at this point.
             EXPECT_EQ(helpfixture::TempFiles::readAll(elsewhere), "not asked about");
             EXPECT_EQ(helpfixture::TempFiles::readAll(name + ".aside"), "old");
             ASSERT_EQ(topLevelCount(), 2);
             EXPECT_TRUE(screenShows("(a link to '")) << "asked again, about where the link leads";
             console.pushKey(KEY_ENTER);
         },
         [&] {
             EXPECT_EQ(topLevelCount(), 1);
             // The second answer was given with the link's target named, so now the text goes
             // there.
             EXPECT_EQ(helpfixture::TempFiles::readAll(elsewhere), EXPORTED);
         },
         keys({KEY_CTRL_X})});
}
#endif

// A path in the form the file calls take, as std::filesystem takes it.
std::filesystem::path fsPath(const std::string& utf8) {
    // A path made from char8_t text is read as UTF-8 on each system, while one made from plain
    // char is read in the system's own encoding, which on Windows need not be UTF-8. The bytes are
    // copied unchanged.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// From a folder beyond ASCII, under a page name with a code page 437
// letter: the field shows the folder in code page 437 ("?" for a letter it
// has not), and the file written is the one shown, its name in UTF-8 with
// no code page 437 byte in it.  Kept or edited, the folder stays itself.
TEST_F(SaveTest, AFolderBeyondAsciiAndAPageNameInCodePage437SaveWhereShown) {
    setFileTextEncoding(FileTextEncoding::UTF8);  // the paths of a UTF-8 system
    helpFile.close();
    HelpFileImage image;
    image.pages = {CONTENTS_PAGE, "feliz"};
    // 0xA4 is the n with a tilde in code page 437; in the file name it must come out as the UTF-8
    // bytes C3 B1.
    image.entries = {{"DocToc", 0}, {"A\xA4o nuevo", 1}};
    ASSERT_TRUE(writeHelpFile(files.path("dravik.dat"), image, false));
    ASSERT_TRUE(helpFile.open(files.path("dravik.dat")));
    const std::string folder = workDirectory + PATH_SEPARATOR + "Zo\xC3\xAB \xC5\x91";  // "Zoë ő"
    std::filesystem::create_directory(fsPath(folder));
    std::filesystem::current_path(fsPath(folder));
    struct Case {
        const char* what;
        std::vector<std::string_view> typed;
        std::string file;
    };
    // Four Backspaces take away ".txt", and the keys then add "2.txt", which gives the name ending
    // in nuevo2.txt. The folder part is not touched.
    const Case cases[] = {
        {"as proposed", {}, "A\xC3\xB1o nuevo.txt"},
        {"the name edited",
         {KEY_BACKSPACE, KEY_BACKSPACE, KEY_BACKSPACE, KEY_BACKSPACE, "2", ".", "t", "x", "t"},
         "A\xC3\xB1o nuevo2.txt"},
    };
    for (const Case& c : cases) {
        build();
        // build() opens the contents, so the page whose name is tested has to be shown before
        // saving.
        goToTopic(&screen.view, "A\xA4o nuevo");
        run({keys({KEY_CTRL_W}),
             [&] {
                 // In code page 437 the e with two dots is 0x89, and the o with a double acute has
                 // no place, hence the "?". That "?" is only for show: the file must still land in
                 // the real folder.
                 EXPECT_NE(row(11).find(std::string("Zo\x89 ?") + PATH_SEPARATOR + "A\xA4o nuevo.txt"),
                           std::string::npos)
                     << c.what << ": " << row(11);
                 for (const std::string_view k : c.typed) console.pushKey(k);
                 console.pushKey(KEY_ENTER);
             },
             [&] { EXPECT_EQ(topLevelCount(), 1) << c.what << ": no notice"; }, keys({KEY_CTRL_X})});
        tearDownMainScreen(screen);
        // The whole folder is listed, so a file written under a wrongly encoded name is found as
        // well as a missing one.
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(fsPath(folder))) {
            const std::u8string name = entry.path().filename().u8string();
            written.emplace_back(name.begin(), name.end());
        }
        EXPECT_EQ(written, std::vector<std::string>{c.file}) << c.what;
        // Empties the folder, since the next case expects to find its own file alone.
        std::filesystem::remove(fsPath(folder + PATH_SEPARATOR + c.file));
    }
    std::filesystem::current_path(fsPath(workDirectory));
    // The encoding is not held by the fixture, so it is set to RAW by hand here.
    setFileTextEncoding(FileTextEncoding::RAW);
}

// A typed name that Windows cannot hold is refused there with a notice and
// nothing written; on other systems it is an ordinary file and is saved.
TEST_F(SaveTest, NamesWindowsCannotHoldAreRefusedThere) {
    // Windows takes a colon as the mark of a drive or a stream, CON as a device even with an
    // extension, and drops a dot at the end, so none of the three would give the file that was
    // typed.
    for (const std::string name : {"notes:v1.txt", "CON.txt", "notes."}) {
        build();
        run({keys({KEY_CTRL_W}),
             [&] {
                 for (int i = 0; i < 300; ++i) console.pushKey(KEY_BACKSPACE);
                 for (const char c : name) console.pushKey(std::string(1, c));
                 console.pushKey(KEY_ENTER);
             },
             [&] {
                 // Tested when the program runs and not by the preprocessor, so both branches are
                 // compiled everywhere. In the second one nothing is pushed, and the steps after
                 // it run at the same wait.
                 if (PLATFORM_NAME == "win32") {
                     ASSERT_EQ(topLevelCount(), 2) << name;
                     EXPECT_TRUE(screenShows("'" + name + "' is not a valid file name")) << name;
                     console.pushKey(KEY_ENTER);
                 } else {
                     EXPECT_EQ(topLevelCount(), 1) << name;
                 }
             },
             [&] { EXPECT_EQ(topLevelCount(), 1) << name; }, keys({KEY_CTRL_X})});
        tearDownMainScreen(screen);
        std::vector<std::string> written;
        for (const auto& entry : std::filesystem::directory_iterator(workDirectory))
            written.push_back(entry.path().filename().string());
        EXPECT_EQ(written, PLATFORM_NAME == "win32" ? std::vector<std::string>{} : std::vector<std::string>{name})
            << name;
        // The next name expects a directory with no other file in it.
        if (PLATFORM_NAME != "win32") std::filesystem::remove(workDirectory + "/" + name);
    }
}

TEST_F(SaveTest, TextFilesAndEmptyTopicsAreNotSaved) {
    build();
    run({keys({KEY_F1}),  // the help text is a text file
         [&] { console.pushKey(KEY_CTRL_W); },
         [&] {
             EXPECT_EQ(topLevelCount(), 1) << "no dialog on a text file";
             // The page is altered in place, without loading anything, to get a topic that has no
             // name. Ctrl+W was tried on the text file; Alt+W is tried here.
             screen.view.page.kind = PageKind::Topic;
             screen.view.page.name.clear();
             console.pushKey(KEY_ALT_W);  // Alt+W
         },
         [&] { EXPECT_EQ(topLevelCount(), 1) << "no dialog without a topic"; }, keys({KEY_CTRL_X})});
}

// A slash in a page name becomes "_", so the name cannot climb out of the directory:
// "../../etc/passwd" turns into one file name beginning with dots. Control bytes and the bytes
// 0x7F, 0x80 and 0x9F are replaced too, while 0xA0 is kept as a letter.
TEST(SaveName, ProposalStaysInTheDirectory) {
    const std::string work = "/work" + std::string(1, PATH_SEPARATOR);
    const std::pair<std::string, std::string> cases[] = {
        {"DocToc", work + "DocToc.txt"},
        {"../../etc/passwd", work + ".._.._etc_passwd.txt"},
        // ".txt" follows the name, so dots alone never name a directory.
        {"..", work + "...txt"},
        {".", work + "..txt"},
        {std::string("a\x1b"
                     "b"),
         work + "a_b.txt"},
        // Code page 437 letters leave the page name as the path form has
        // them: UTF-8 on Windows, the bytes themselves where the locale
        // is not UTF-8 (as in these tests).
        {std::string("a\x7f"
                     "b\x80"
                     "c\x9f"
                     "d\xa0"
                     "e"),
         work + std::string(PATHS_ALWAYS_UTF8 ? "a_b_c_d\xC3\xA1"
                                                "e.txt"
                                              : "a_b_c_d\xa0"
                                                "e.txt")},
#ifdef _WIN32
        // A backslash separates too, a colon names a drive or a stream, and
        // the rest cannot be in a name at all.
        {"..\\..\\Windows\\win.ini", work + ".._.._Windows_win.ini.txt"},
        {"C:topic", work + "C_topic.txt"},
        {"a<b>c|d?e*f\"g", work + "a_b_c_d_e_f_g.txt"},
#endif
    };
    for (const auto& [topic, expected] : cases) EXPECT_EQ(proposedSaveName("/work", topic), expected) << topic;
    // The root already ends in its separator, so no second one is added.
    EXPECT_EQ(proposedSaveName("/", "DocToc"), "/DocToc.txt");
}

// A working directory deeper than the input box holds: the proposal is the
// file name alone, never a path cut inside a directory name.
TEST(SaveName, DeepDirectoryProposesTheNameAlone) {
    // 1 + 150 + 1 + 150 + 2 = 304 characters. Cut to 200 and joined with the separator and
    // "DocToc.txt" the path has 211 and fits the box; uncut it would have 315 and does not.
    const std::string deep = "/" + std::string(150, 'a') + "/" + std::string(150, 'b') + "/c";
    EXPECT_EQ(proposedSaveName(deep.substr(0, 200), "DocToc"), deep.substr(0, 200) + PATH_SEPARATOR + "DocToc.txt");
    EXPECT_EQ(proposedSaveName(deep, "DocToc"), "DocToc.txt");
    const std::string longName = proposedSaveName(deep, std::string(400, 'x'));
    // 400 letters and ".txt" are too long even without a directory. The cut falls within the name
    // and the extension is kept, so the result fills the box exactly and still ends in ".txt".
    EXPECT_EQ(longName.size(), std::size_t(INPUT_BOX_TEXT_MAX));
    EXPECT_TRUE(longName.ends_with("x.txt"));
}

TEST(SaveName, ExistenceTest) {
    helpfixture::TempFiles files;
    const std::string plain = files.write("x");
    const std::string readOnly = files.write("y");
    // A file that cannot be written still exists; a test made by opening it for writing would miss
    // it, and the question before overwriting with it.
    chmod(readOnly.c_str(), 0444);
    EXPECT_TRUE(fileExists(plain));
    EXPECT_TRUE(fileExists(readOnly));
    // The path of the temporary directory itself: a directory is there but is not a file.
    EXPECT_FALSE(fileExists(files.path("")));
    EXPECT_FALSE(fileExists(files.path("missing")));
}

}  // namespace
