// The manual that ships with the viewer: its help text fits one screen, the
// help file made from its sources comes back byte for byte through extract,
// which exercises the writer on real pages, and the build's own compiled
// manual tells the reader what new users ask first.
#include "helpfile/file_text.h"
#include "helpfile/help_file.h"
#include "helpfile/help_limits.h"
#include "helpfile/topic_export.h"
#include "tools_test_support.h"

#include <algorithm>
#include <sstream>

namespace {

const std::string MANUAL = std::string(DRAVIK_SOURCE_DIR) + "/manual/";

class ShippedManual : public ScratchDirectory {};

TEST(ShippedHelpText, FitsOneScreenAndHoldsNoMarkup) {
    const std::string file = readFile(MANUAL + "dravik.txt");
    ASSERT_FALSE(file.empty());
    // UTF-8, read into code page 437 on every system; every character has
    // a code page 437 form, so no "?" stands in for one.
    std::string text;
    ASSERT_TRUE(utf8ToPageText(file, text));
    EXPECT_EQ(std::count(text.begin(), text.end(), '?'), std::count(file.begin(), file.end(), '?'));
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_LE(line.size(), 78u) << "line " << count;
        for (unsigned char c : line) {
            // No control byte: the file is shown with the page rules, where
            // one would be markup.
            EXPECT_TRUE(c >= 32 && c != 127) << "line " << count << " byte " << int(c);
        }
    }
    EXPECT_LE(count, 46);
}

// The manual the build compiled with its own dravikc, beside the viewer.
TEST(BuiltManual, TellsHowToSelectTextAndRedraw) {
    HelpFile helpFile;
    ASSERT_EQ(helpFile.open(std::string(DRAVIK_BINARY_DIR) + "/dravik.dat"), 1) << "the build's dravik.dat is missing";
    auto page = [&](std::string_view name) {
        const int length = helpFile.findPage(name);
        std::string bytes(std::size_t(std::max(length, 0)), '\0');
        if (length > 0 && !helpFile.readPageBytes(bytes.data(), length)) bytes.clear();
        return bytes;
    };
    const std::string mouse = page("Mouse");
    const std::string keys = page("KeyReference");
    helpFile.close();
    EXPECT_NE(mouse.find("Shift+drag"), std::string::npos);
    EXPECT_NE(mouse.find("selects text in most terminals while the viewer has the"), std::string::npos);
    EXPECT_NE(keys.find("Ctrl+L"), std::string::npos);

    const std::string helpText = readFile(MANUAL + "dravik.txt");
    EXPECT_NE(helpText.find("Shift+drag"), std::string::npos);
    EXPECT_NE(helpText.find("Ctrl+L"), std::string::npos);
}

// What the pages say a saved page and dravikc cat hold, and which close
// boxes work, is what the programs do: both write UTF-8 under a UTF-8
// locale, and the topic finder closes with its close box.
TEST(BuiltManual, SaysWhatTheSaveWritesAndWhichCloseBoxesWork) {
    HelpFile helpFile;
    ASSERT_EQ(helpFile.open(std::string(DRAVIK_BINARY_DIR) + "/dravik.dat"), 1) << "the build's dravik.dat is missing";
    auto text = [&](std::string_view name) {
        const int length = helpFile.findPage(name);
        std::string bytes(std::size_t(std::max(length, 0)) + 1, '\0');
        if (length <= 0 || !helpFile.readPageBytes(bytes.data(), length)) return std::string();
        return markupToText(bytes.data(), length);
    };
    const std::string saving = text("Saving");
    const std::string dravikc = text("Dravikc");
    const std::string closeBox = text("CloseBox");
    helpFile.close();
    EXPECT_NE(saving.find("locale uses UTF-8, in UTF-8"), std::string::npos) << saving;
    EXPECT_NE(dravikc.find("the locale uses it, as code page 437 bytes elsewhere"), std::string::npos) << dravikc;
    EXPECT_NE(closeBox.find("Ctrl+G"), std::string::npos) << closeBox;
}

// The page about the file format gives the limits the reader holds.
TEST(BuiltManual, FileFormatStatesTheReadersLimits) {
    HelpFile helpFile;
    ASSERT_EQ(helpFile.open(std::string(DRAVIK_BINARY_DIR) + "/dravik.dat"), 1) << "the build's dravik.dat is missing";
    const int length = helpFile.findPage("FileFormat");
    ASSERT_GT(length, 0);
    std::string bytes(std::size_t(length) + 1, '\0');
    ASSERT_EQ(helpFile.readPageBytes(bytes.data(), length), 1);
    helpFile.close();
    const std::string text = markupToText(bytes.data(), length);
    const auto mib = [](std::int64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; };
    const std::string limits[] = {
        mib(MAX_HELP_STREAM_BYTES) + " of uncompressed bytes",
        mib(MAX_NAME_BYTES) + " of names",
        std::to_string(MAX_INDEX_ENTRIES) + " entries",
        mib(MAX_PAGE_BYTES) + ", " + std::to_string(MAX_PAGE_LINE_ENDS) + " line ends, " +
            std::to_string(MAX_PAGE_SPANS) + " links and anchors",
        std::to_string(MAX_TAG_CHECKS) + " PAGE tags per lookup",
        mib(MAX_INFLATE_WORK) + " of work",
    };
    for (const std::string& limit : limits) EXPECT_NE(text.find(limit), std::string::npos) << limit;
}

TEST_F(ShippedManual, BuildsOpensAndComesBackThroughExtract) {
    HelpFile helpFile;
    const std::vector<std::string> sources = {MANUAL + "viewer.dvs", MANUAL + "authors.dvs", MANUAL + "index.dvs"};
    std::vector<std::string> build = {"build", "--strict", "-o", path("dravik.dat")};
    build.insert(build.end(), sources.begin(), sources.end());
    const ToolRun built = runTool(build);
    ASSERT_EQ(built.status, 0) << built.err;

    ASSERT_EQ(helpFile.open(path("dravik.dat")), 1);
    EXPECT_GE(helpFile.entryCount(), 26);
    EXPECT_GE(helpFile.findPage("doctoc"), 0);
    helpFile.close();

    ASSERT_EQ(runTool({"extract", path("dravik.dat"), "-o", path("src")}).status, 0);
    // The manual's file link needs its file beside the sources.
    writeFile(path("src/dravik.txt"), readFile(MANUAL + "dravik.txt"));
    const ToolRun again = runTool({"build", path("src/dravik.dvs"), "-o", path("again.dat")});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(readFile(path("again.dat")), readFile(path("dravik.dat")));
}

}  // namespace
