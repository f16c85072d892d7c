/*
 * Runs command line arguments through parseOptions and compares the collected output lines, the
 * exit status and whether startup goes on. The colour options also write the globals
 * defaultBackColor and colorEnabled, so the colour test sets both before each row and restores
 * them at its end. The remaining tests check the layout of the version block, and that directory
 * paths end in a separator.
 */
#include "app/options.h"
#include "app/program_path.h"
#include "platform.h"
#include "toolkit/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const Lines USAGE = {
    "Usage: dravik [options]",
    "",
    "options:",
    "   /h /help      this help page",
    "   /blue         use blue back ground",
    "   /bw           black and white only",
    "   /version      display version",
};

// Nothing is put between the blocks, so a blank line in the expected output has to be passed as a
// block of its own.
Lines join(std::initializer_list<Lines> blocks) {
    Lines all;
    for (const Lines& block : blocks) all.insert(all.end(), block.begin(), block.end());
    return all;
}

struct OptionCase {
    Lines arguments;
    Lines output;
    int status;
    bool starts;
};

TEST(Options, BlocksOrderAndStatus) {
    const Lines version = versionBlock();
    const Lines hint = {"Use 'dravik /help' for options"};
    // Output order doesn't follow argument order: help or the error comes first, the version block
    // last. Parsing stops at an invalid option, so "/version nope" still prints the version after
    // the error, while "NoPe /version" prints only the error and hint.
    const OptionCase cases[] = {
        {{"/?"}, USAGE, 0, false},
        {{"/H"}, USAGE, 0, false},
        {{"-help"}, USAGE, 0, false},
        {{"/version", "/h"}, join({USAGE, {""}, version}), 0, false},
        {{"/Version"}, version, 0, false},
        {{"/h", "/h"}, USAGE, 0, false},
        {{"/version", "nope"}, join({{"Invalid option 'nope'"}, hint, {""}, version}), 1, false},
        {{"NoPe", "/version"}, join({{"Invalid option 'NoPe'"}, hint}), 1, false},
        {{"/nope", "/version"}, join({{"Invalid option '/nope'"}, hint}), 1, false},
        {{"/h", "", "nope"}, USAGE, 0, false},
        {{"", "/h"}, {}, 0, true},
        {{"-BW"}, {}, 0, true},
        {{"/blue"}, {}, 0, true},
        {{}, {}, 0, true},
        {{"-h2"}, join({{"Invalid option '-h2'"}, hint}), 1, false},
    };
    for (const OptionCase& c : cases) {
        const StartupOptions options = parseOptions(c.arguments);
        std::string label;
        for (const auto& a : c.arguments) label += "[" + a + "]";
        EXPECT_EQ(options.output, c.output) << label;
        EXPECT_EQ(options.exitStatus, c.status) << label;
        EXPECT_EQ(!optionsEndStartup(options), c.starts) << label;
    }
}

struct ColourCase {
    Lines arguments;
    int backColor;
    int colour;
};

TEST(Options, BlackAndWhiteWinsOverBlue) {
    const ColourCase cases[] = {
        {{}, 0, 1},
        {{"/blue"}, 1, 1},
        {{"-BLUE"}, 1, 1},
        {{"/bw"}, 0, 0},
        {{"/blue", "/bw"}, 0, 0},
        {{"/bw", "-blue"}, 0, 0},
        {{"/blue", "nope", "/bw"}, 1, 1},  // parsing stops at the invalid option
    };
    for (const ColourCase& c : cases) {
        // The globals outlive a parse, so without this reset a "/blue" row would leave 1 behind
        // for the next row.
        defaultBackColor = 0;
        colorEnabled = 1;
        parseOptions(c.arguments);
        EXPECT_EQ(defaultBackColor, c.backColor) << c.arguments.size();
        EXPECT_EQ(colorEnabled, c.colour) << c.arguments.size();
    }
    defaultBackColor = 0;
    colorEnabled = 1;
}

TEST(Options, VersionBlockNamesThePlatformAndBuild) {
    const Lines version = versionBlock();
    // An ASSERT, because the lines below index up to version[3].
    ASSERT_EQ(version.size(), 4u);
    EXPECT_EQ(version[0], "dravik - Version v" DRAVIK_VERSION " for " + std::string(PLATFORM_NAME));
    ASSERT_EQ(version[2].size(), std::string("Last built on MM-DD-YYYY HH:MM:SS").size());
    EXPECT_EQ(version[2].substr(0, 14), "Last built on ");
    // The prefix takes 14 characters, so the date starts at 14: its dashes fall at 14+2 and 14+5,
    // and the first colon of the time at 14+13.
    EXPECT_EQ(version[2][16], '-');
    EXPECT_EQ(version[2][19], '-');
    EXPECT_EQ(version[2][27], ':');
    EXPECT_EQ(version[3].rfind("Please report bugs to ", 0), 0u);
}

TEST(ProgramPath, EnsureTrailingSeparator) {
    const std::string separator(1, PATH_SEPARATOR);
    // A path ending in either slash stays as it is on every platform; only a missing separator is
    // filled in with PATH_SEPARATOR.
    const std::pair<std::string, std::string> cases[] = {
        {"/usr/share", "/usr/share" + separator},
        {"/usr/share/", "/usr/share/"},
        {"C:\\work\\", "C:\\work\\"},
        {"", separator},
        {"rel", "rel" + separator},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(ensureTrailingSeparator(path), expected) << path;
}

TEST(ProgramPath, ProgramDirectoryHoldsTheTestProgram) {
    const std::string& directory = programDirectory();
    // Stops here on an empty string, since back() and front() need at least one character.
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), PATH_SEPARATOR);
#ifdef _WIN32
    // A drive letter and a colon, as GetModuleFileNameW names it.
    ASSERT_GE(directory.size(), 3u);
    EXPECT_EQ(directory[1], ':');
#else
    EXPECT_EQ(directory.front(), '/');
#endif
}

}  // namespace
