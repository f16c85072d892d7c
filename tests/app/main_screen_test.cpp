#include "main_screen_fixture.h"

#include "app/commands.h"
#include "controls/input_box.h"
#include "pages/history.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace {

const char* const CTRL_X = "\x18";
const char* const ENTER = "\r";
const char* const ESC = "\x1b";
const char* const RIGHT = "\xff\x4d";
const char* const TAB = "\t";

TEST_F(MainScreenTest, StartsOnTheContentsWithTheStartupFooter) {
    build();
    const HistoryRing& ring = historyRing();
    EXPECT_EQ(ring.oldest, 0);
    EXPECT_EQ(ring.current, 1);
    EXPECT_EQ(ring.newest, 1);
    run({[&] {
             EXPECT_NE(row(0).find(" Zandrelic Manual "), std::string::npos);
             EXPECT_EQ(row(1).substr(0, 9), "\xb3" "Contents");
             EXPECT_EQ(row(49).substr(2, 14), "dravik v0.7b -");
             EXPECT_EQ(static_cast<unsigned char>(row(0)[76]), 0xFE);  // the close box
             EXPECT_EQ(static_cast<unsigned char>(row(1)[79]), 0x18);  // the scroll bar's arrow
         },
         keys({CTRL_X})});
    EXPECT_EQ(screen.view.topicName, "DocToc");
}

TEST_F(MainScreenTest, FooterChangesOnlyAfterMoreThanFiveSeconds) {
    build();
    const double start = screen.loopStartTime;
    const char* const unusedKey = "\xff\x85";  // F11: used by nobody
    run({[&] {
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
         keys({CTRL_X})});
}

TEST_F(MainScreenTest, IdleLoopWaitsUntilTheFooterIsDue) {
    build();
    // Nothing scripted: the first wait lasts until just past the deadline, so
    // the clock of the in-memory console has moved by that much.
    run({timeout(), [&] { EXPECT_EQ(screen.footerPending, 0); }, keys({CTRL_X})});
    EXPECT_LE(console.waitCount(), 4) << "an idle loop must wait, not spin";
    EXPECT_GT(screenClock() - screen.loopStartTime, FOOTER_DELAY);
}

struct LeaveCase {
    const char* name;
    std::vector<const char*> keys;
    bool leaves;
};

TEST_F(MainScreenTest, LeavingAndTheExitQuestion) {
    const LeaveCase cases[] = {
        {"Ctrl+X leaves without a question", {CTRL_X}, true},
        {"Ctrl+C leaves without a question", {"\x03"}, true},
        {"Esc then Yes", {ESC, ENTER}, true},
        {"Alt+X then Yes", {"\xff\x2d", ENTER}, true},
        {"x+128 then Yes", {"\xf8", ENTER}, true},
        {"Alt+F4 then Yes", {"\xff\x6b", ENTER}, true},
        {"Esc then No", {ESC, RIGHT, ENTER}, false},
        {"Esc then Esc", {ESC, ESC}, false},
    };
    for (const LeaveCase& c : cases) {
        TearDown();
        SetUp();
        build();
        bool stillRunning = false;
        std::vector<std::string> copy(c.keys.begin(), c.keys.end());
        run({[&] {
                 for (const auto& k : copy) console.pushKey(k);
             },
             [&] {
                 stillRunning = true;
                 EXPECT_EQ(topLevelCount(), 1) << c.name;
                 EXPECT_EQ(row(1).substr(1, 8), "Contents") << c.name << ": the screen is drawn again";
                 console.pushKey(CTRL_X);
             }});
        EXPECT_EQ(stillRunning, !c.leaves) << c.name;
    }
}

TEST_F(MainScreenTest, CloseBoxAndEscInOnePassAskOnce) {
    build();
    const int closeColumn = 80 - 4;
    run({[&] { console.pushMouse(closeColumn, 0, 0, 1); },
         [&] {
             console.pushMouse(closeColumn, 0, 0, 0);
             console.pushKey(ESC);
             console.pushKey(RIGHT);  // the question: "No"
             console.pushKey(ENTER);
         },
         [&] {
             EXPECT_EQ(topLevelCount(), 1) << "a second question opened";
             console.pushKey(CTRL_X);
             console.pushKey(ESC);
         }});
}

TEST_F(MainScreenTest, GlobalKeysNavigate) {
    build();
    const std::string helpText = programDirectory() + "dravik.txt";
    run({keys({"\xff\x3b"}),  // F1
         [&] {
             EXPECT_EQ(screen.view.topicName, helpText);
             EXPECT_EQ(screen.view.isTextFile, 1);
             EXPECT_EQ(row(1).substr(1, 4), "Keys");
             console.pushKey("\xff\x17");  // Alt+I
         },
         [&] {
             EXPECT_EQ(screen.view.topicName, "DocToc");
             EXPECT_EQ(historyRing().current, 3);
             console.pushKey("\xe9");  // i + 128
         },
         [&] {
             EXPECT_EQ(historyRing().current, 4);
             console.pushKey("\xff\x3c");  // F2
         },
         [&] {
             EXPECT_EQ(historyRing().current, 5);
             console.pushKey(TAB);  // the view's key: to the link
             console.pushKey(ENTER);
         },
         [&] {
             EXPECT_EQ(screen.view.topicName, "Alpha");
             console.pushKey("\x08");  // Back
         },
         [&] { EXPECT_EQ(screen.view.topicName, "DocToc"); },
         keys({CTRL_X})});
}

TEST_F(MainScreenTest, ClickOnALinkFollowsIt) {
    build();
    // "Alpha page" is drawn from column 1 of row 2.
    run({[&] {
             console.pushMouse(3, 2, 0, 1);
             console.pushMouse(3, 2, 0, 0);
         },
         [&] { EXPECT_EQ(screen.view.topicName, "Alpha"); },
         keys({CTRL_X})});
}

TEST_F(MainScreenTest, ResizeLaysTheScreenOutAgain) {
    build();
    run({[&] { console.resize(100, 30); },
         [&] {
             EXPECT_EQ(screen.view.width, 98);
             EXPECT_EQ(screen.view.height, 28);
             EXPECT_EQ(screen.scrollBar.x, 99);
             EXPECT_EQ(screen.scrollBar.height, 28);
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
         [&] { console.resize(80, 50); },
         keys({CTRL_X})});
}

TEST_F(MainScreenTest, ResizeUnderTheExitQuestionRepaintsThePage) {
    build();
    run({keys({ESC}),
         [&] {
             ASSERT_EQ(topLevelCount(), 2);
             console.resize(100, 40);
         },
         [&] {
             ASSERT_EQ(topLevelCount(), 2) << "the question is still open";
             EXPECT_EQ(row(1).substr(1, 8), "Contents") << "the page under the question";
             EXPECT_EQ(static_cast<unsigned char>(row(0)[99]), 0xBF);
             bool asked = false;
             for (int r = 0; r < 40; ++r)
                 asked = asked || row(r).find("Are you sure you want to exit dravik?") != std::string::npos;
             EXPECT_TRUE(asked);
             console.pushKey(ESC);
         },
         keys({CTRL_X})});
}

TEST_F(MainScreenTest, HangupEndsTheLoop) {
    build();
    run({[&] { console.raiseEvents(SCREEN_HANGUP); }});
    EXPECT_EQ(screenHungUp(), 1);
}

TEST_F(MainScreenTest, HangupInsideTheExitQuestionEndsTheLoop) {
    build();
    run({keys({ESC}), [&] { console.raiseEvents(SCREEN_HANGUP); }});
}

// --- saving -----------------------------------------------------------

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
        std::filesystem::current_path(previous);
        MainScreenTest::TearDown();
    }
    std::string saved() { return helpfixture::TempFiles::readAll(workDirectory + "/DocToc.txt"); }
};

const char* const CTRL_W = "\x17";
const std::string EXPORTED = "Contents\r\nAlpha page\r\nlast line";

TEST_F(SaveTest, NewFileIsWrittenWithoutAQuestion) {
    build();
    run({keys({CTRL_W}),
         [&] {
             // The input box proposes the working directory and the topic.
             EXPECT_NE(row(11).find(workDirectory + "/DocToc.txt"), std::string::npos);
             console.pushKey(ENTER);
         },
         [&] {
             EXPECT_EQ(topLevelCount(), 1);
             EXPECT_EQ(saved(), EXPORTED);
         },
         keys({CTRL_X})});
}

TEST_F(SaveTest, ExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    struct Case {
        const char* name;
        std::vector<const char*> answers;
        std::string after;
    };
    const Case cases[] = {
        {"Overwrite", {ENTER, ENTER}, EXPORTED},
        {"Cancel in the question", {ENTER, RIGHT, ENTER}, "old"},
        {"Esc in the question", {ENTER, ESC}, "old"},
        {"Cancel in the input box", {TAB, RIGHT, ENTER}, "old"},
        {"Esc in the input box", {ESC}, "old"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        writeFile("work/DocToc.txt", "old");
        build();
        std::vector<std::string> copy(c.answers.begin(), c.answers.end());
        run({keys({CTRL_W}),
             [&] {
                 for (const auto& k : copy) console.pushKey(k);
             },
             [&] {
                 EXPECT_EQ(topLevelCount(), 1) << c.name;
                 EXPECT_EQ(saved(), c.after) << c.name;
                 EXPECT_EQ(row(1).substr(1, 8), "Contents") << c.name << ": main screen repainted";
             },
             keys({CTRL_X})});
    }
}

TEST_F(SaveTest, AFailingWriteIsReported) {
    build();
    run({keys({CTRL_W}),
         [&] {
             // Replace the proposed name with one in a missing directory.
             for (int i = 0; i < 300; ++i) console.pushKey("\x08");
             for (const char* c = "/nonexistent/dir/x.txt"; *c; ++c) console.pushKey(std::string(1, *c));
             console.pushKey(ENTER);
         },
         [&] {
             ASSERT_EQ(topLevelCount(), 2);
             bool shown = false;
             for (int r = 0; r < 50; ++r) shown = shown || row(r).find("Error writing topic file.") != std::string::npos;
             EXPECT_TRUE(shown);
             console.pushKey(ENTER);
         },
         [&] { EXPECT_EQ(topLevelCount(), 1); },
         keys({CTRL_X})});
}

bool screenShows(const std::string& text) {
    for (int r = 0; r < 50; ++r)
        if (screenRowText(r).find(text) != std::string::npos) return true;
    return false;
}

// A link planted under the proposed name: to an existing file the question
// names where it leads; to nothing, and a FIFO, end in the notice, and
// nothing is created or waited for.
TEST_F(SaveTest, LinksAndFifosUnderTheNameAreNamedOrRefused) {
    writeFile("target.txt", "old");
    const std::string target = files.path("target.txt");
    const std::string name = workDirectory + "/DocToc.txt";
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::vector<const char*> keys;
        const char* shown;
    };
    const Case cases[] = {
        {"a link to a file", [&] { ASSERT_EQ(symlink(target.c_str(), name.c_str()), 0); }, {ENTER}, "(a link to '"},
        {"a dangling link", [&] { ASSERT_EQ(symlink((target + ".planted").c_str(), name.c_str()), 0); }, {ENTER},
         "does not exist"},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(name.c_str(), 0644), 0); }, {ENTER}, "a FIFO"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        c.plant();
        build();
        run({keys({CTRL_W}),
             [&] {
                 for (const char* k : c.keys) console.pushKey(k);
             },
             [&] {
                 EXPECT_EQ(topLevelCount(), 2) << c.what;
                 EXPECT_TRUE(screenShows(c.shown)) << c.what;
                 console.pushKey(ENTER);
             },
             [&] { EXPECT_EQ(topLevelCount(), 1) << c.what; },
             keys({CTRL_X})});
        std::filesystem::remove(name);
    }
    EXPECT_FALSE(std::filesystem::exists(target + ".planted"));
}

TEST_F(SaveTest, TextFilesAndEmptyTopicsAreNotSaved) {
    build();
    run({keys({"\xff\x3b"}),  // F1: the help text is a text file
         [&] { console.pushKey(CTRL_W); },
         [&] {
             EXPECT_EQ(topLevelCount(), 1) << "no dialog on a text file";
             screen.view.isTextFile = 0;
             screen.view.topicName.clear();
             console.pushKey("\xff\x11");  // Alt+W
         },
         [&] { EXPECT_EQ(topLevelCount(), 1) << "no dialog without a topic"; },
         keys({CTRL_X})});
}

TEST(SaveName, ProposalStaysInTheDirectory) {
    const std::pair<std::string, std::string> cases[] = {
        {"DocToc", "/work/DocToc.txt"},
        {"../../etc/passwd", "/work/.._.._etc_passwd.txt"},
        // ".txt" follows the name, so dots alone never name a directory.
        {"..", "/work/...txt"},
        {".", "/work/..txt"},
        {std::string("a\x1b" "b"), "/work/a_b.txt"},
        {std::string("a\x7f" "b\x80" "c\x9f" "d\xa0" "e"), std::string("/work/a_b_c_d\xa0" "e.txt")},
    };
    for (const auto& [topic, expected] : cases) EXPECT_EQ(proposedSaveName("/work", topic), expected) << topic;
    EXPECT_EQ(proposedSaveName("/", "DocToc"), "/DocToc.txt");
}

// A working directory deeper than the input box holds: the proposal is the
// file name alone, never a path cut inside a directory name.
TEST(SaveName, DeepDirectoryProposesTheNameAlone) {
    const std::string deep = "/" + std::string(150, 'a') + "/" + std::string(150, 'b') + "/c";
    EXPECT_EQ(proposedSaveName(deep.substr(0, 200), "DocToc"), deep.substr(0, 200) + "/DocToc.txt");
    EXPECT_EQ(proposedSaveName(deep, "DocToc"), "DocToc.txt");
    const std::string longName = proposedSaveName(deep, std::string(400, 'x'));
    EXPECT_EQ(longName.size(), std::size_t(INPUT_BOX_TEXT_MAX));
    EXPECT_TRUE(longName.ends_with("x.txt"));
}

TEST(SaveName, ExistenceTest) {
    helpfixture::TempFiles files;
    const std::string plain = files.write("x");
    const std::string readOnly = files.write("y");
    chmod(readOnly.c_str(), 0444);
    EXPECT_TRUE(fileExists(plain));
    EXPECT_TRUE(fileExists(readOnly));
    EXPECT_FALSE(fileExists(files.path("")));
    EXPECT_FALSE(fileExists(files.path("missing")));
}

}  // namespace
