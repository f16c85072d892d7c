/*
 * Checks the titles, anchors and per-name outlines taken from help pages. The first two tests hand
 * page strings, put together by small markup helpers, straight to the page functions. The last one
 * writes an image with several names to a temporary file, opens it and reads the outlines back, so
 * it also covers how names sharing a page, or repeated in another case, are treated.
 */
#include "helpfile/topic_outline.h"

#include "help_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Markup: colour pair 27 and a colour byte, DLE target STX text ETB for a
// link, DLE GS name ETB for an anchor.
const std::string WHITE = "\x1b\x8f";
const std::string TEXT = "\x1b\x80";
std::string anchor(const std::string& name) { return "\x10\x1d" + name + "\x17"; }
// Unlike an anchor, no GS follows the DLE, so the bytes up to the STX are a hidden target and the
// rest is shown.
std::string link(const std::string& target, const std::string& text) { return "\x10" + target + "\x02" + text + "\x17"; }

TEST(TopicOutlineTest, TheTitleIsTheFirstLineAsShown) {
    struct Case {
        const char* what;
        std::string page;
        std::string title;
    };
    // The tab after "A" comes out as three blanks. The last row tests the cut only while
    // TOPIC_TITLE_MAX is below 300.
    const Case cases[] = {
        {"colours taken out", WHITE + "Finding text" + TEXT + "\r\nbody", "Finding text"},
        {"blanks at either end", "      Zandrelic Manual   \r\n", "Zandrelic Manual"},
        {"a line feed alone", "Title\nbody", "Title"},
        {"no line end", "Only line", "Only line"},
        {"a link shows its text", link("Other", "See other") + " page\r\n", "See other page"},
        {"an anchor shows nothing", anchor("top") + "Head\r\n", "Head"},
        {"a tab is blanks", "A\tB\r\n", "A   B"},
        {"an empty first line", "\r\nSecond\r\n", ""},
        {"an empty page", "", ""},
        {"a long line is cut", std::string(300, 'x') + "\r\n", std::string(TOPIC_TITLE_MAX, 'x')},
    };
    for (const Case& c : cases) {
        const std::string page = c.page;  // followed by its 0
        EXPECT_EQ(pageTitle(page), c.title) << c.what;
    }
}

TEST(TopicOutlineTest, AnchorsInTheirOrderOnceEach) {
    // "first" is kept, the link to "#second" adds nothing, "second" comes from its own anchor, and
    // "FIRST" is dropped as a repeat because names are compared without case.
    const std::string page = "Title\r\n" + anchor("first") + "one\r\n" + link("#second", "jump") + "\r\n" +
                             anchor("second") + anchor("FIRST") + "\x1d" + "stray\x17" + "\r\n" + anchor("") +
                             "\x10\x1dunclosed";
    EXPECT_EQ(pageAnchors(page), (std::vector<std::string>{"first", "second"}))
        << "a GS not after a DLE, an empty name and one never closed are no anchors";
    EXPECT_TRUE(pageAnchors("plain text").empty());
}

TEST(TopicOutlineTest, EveryNameWithItsPagesTitleAndAnchorsOnItsFirstName) {
    helpfixture::TempFiles files;
    HelpFileImage image;
    image.pages = {"Contents\r\n", WHITE + "The scroll bar and the wheel" + TEXT + "\r\n" + anchor("wheel") + "x\r\n"};
    // "ScrollBar" and "Wheel" share page 1. The last entry repeats a name in another case but
    // points to page 0, so the title checked below shows that the earlier entry wins.
    image.entries = {{"DocToc", 0}, {"ScrollBar", 1}, {"Wheel", 1}, {"scrollbar", 0}};
    HelpFile helpFile;
    ASSERT_TRUE(helpFile.open(files.writeImage(image)));
    const std::vector<TopicOutline> outlines = readTopicOutlines(helpFile);
    // Stops the test on a wrong count, since the lines below index the vector unchecked.
    ASSERT_EQ(outlines.size(), 3u) << "\"scrollbar\" is \"ScrollBar\" again";
    EXPECT_EQ(outlines[0].name, "DocToc");
    EXPECT_EQ(outlines[0].title, "Contents");
    EXPECT_EQ(outlines[1].name, "ScrollBar");
    EXPECT_EQ(outlines[1].title, "The scroll bar and the wheel");
    EXPECT_EQ(outlines[1].anchors, (std::vector<std::string>{"wheel"}));
    EXPECT_TRUE(outlines[1].firstName);
    EXPECT_EQ(outlines[2].name, "Wheel");
    EXPECT_EQ(outlines[2].title, "The scroll bar and the wheel") << "an alias has its page's title";
    EXPECT_TRUE(outlines[2].anchors.empty()) << "and its anchors only once, on the first name";
    EXPECT_FALSE(outlines[2].firstName);
}

}  // namespace
