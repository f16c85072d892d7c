// The dravikc commands end to end: build writes only sound files and never
// a broken one, extract then build gives every help file back byte for
// byte, list and cat show what the viewer would find.
#include "helpfile/help_file_writer.h"
#include "helpfile/help_limits.h"
#include "tools/manual_image.h"
#include "tools/source_writer.h"
#include "tools_test_support.h"
#ifndef _WIN32
#include "helpfile/replace_race.h"
#endif

#include <random>

#include <sys/stat.h>
#ifndef _WIN32
#include <sys/sysmacros.h>
#endif

using namespace std::string_literals;

namespace {

const std::string SOURCE =
    "@page DocToc\n"
    "@alias Contents\n"
    "{white}Contents{text}\n"
    "  [[Keys|the keys]]  [[#end|the end]]\n"
    "{#end}┌─┐\n"
    "\n"
    "@page Keys\n"
    "Tab\\tkey\n";

class Dravikc : public ScratchDirectory {};

std::string everyByte() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// Every byte after a 27, so that every pair form appears.
std::string everyPair() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += "\x1b"s + static_cast<char>(b);
    return bytes;
}

// Pages from an alphabet rich in what the source syntax treats specially.
std::string randomPage(std::mt19937& random) {
    static const std::string ALPHABET = "\x1b\x10\x02\x1d\x17\t\r\n\x80\x8f\x90\xff \\{}[]|@#*&ax\x01"s + '\0';
    std::uniform_int_distribution<std::size_t> length(0, 60);
    std::uniform_int_distribution<std::size_t> pick(0, ALPHABET.size() - 1);
    std::string page;
    for (std::size_t n = length(random); n > 0; --n) page += ALPHABET[pick(random)];
    return page;
}

HelpFileImage hardImage() {
    HelpFileImage image;
    image.pages = {everyByte(),
                   everyPair(),
                   "",
                   "no line end",
                   "\n\n  \n",
                   "a\r\nb\rc\n\r",
                   "\x10Keys\x02k\x17 \x10\x1dtop\x17 \x10x\x1dy\x17 \x10open\n\x02\x17"};
    image.entries = {{"DocToc", 0},        {"Contents", 0}, {"pairs", 1},        {"empty", 2},
                     {" spaced name ", 3}, {"\\{[|]}@", 4}, {"\xda\xc4\x01", 5}, {"spans", 6}};
    return image;
}

TEST_F(Dravikc, BuildsTheSourcesIntoTheirImage) {
    writeFile(path("m.dvs"), SOURCE);
    const ToolRun run = runTool({"build", path("m.dvs"), "-o", path("m.dat")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    HelpFileImage image;
    image.pages = {
        "\x1b\x81"
        "Contents\x1b\x80\n  \x10Keys\x02the keys\x17  \x10#end\x02the end\x17\n"
        "\x10\x1d"
        "end\x17\xda\xc4\xbf\n",
        "Tab\tkey\n"};
    image.entries = {{"DocToc", 0}, {"Contents", 0}, {"Keys", 1}};
    EXPECT_EQ(readFile(path("m.dat")), buildHelpFileImage(image));
}

TEST_F(Dravikc, AFailedBuildLeavesTheOldFileAndNoTemporaryFile) {
    writeFile(path("m.dat"), "old contents");
    writeFile(path("bad.dvs"), "@page DocToc\n[[Missing]]\n");
    const ToolRun run = runTool({"build", path("bad.dvs"), "-o", path("m.dat")});
    EXPECT_EQ(run.status, EXIT_PROBLEM);
    EXPECT_NE(run.err.find("bad.dvs:2:1: error: link to unknown page 'Missing'"), std::string::npos);
    EXPECT_NE(run.err.find("not written"), std::string::npos);
    EXPECT_EQ(readFile(path("m.dat")), "old contents");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) files += entry.is_regular_file();
    EXPECT_EQ(files, 2);

    const ToolRun unwritable = runTool({"build", path("bad.dvs"), "--no-check", "-o", path("none/m.dat")});
    EXPECT_EQ(unwritable.status, EXIT_PROBLEM);
    EXPECT_NE(unwritable.err.find("cannot create"), std::string::npos);
}

// -o never destroys a source nor replaces what is not a regular file: a
// source as output is a command-line error, a link's target is replaced in
// its own directory, a FIFO is refused without waiting, a character device
// (made in the private directory, as root) is written through.
TEST_F(Dravikc, BuildOutputIsWrittenOnlyWhereAsked) {
    writeFile(path("m.dvs"), SOURCE);
    const ToolRun self = runTool({"build", path("m.dvs"), "-o", path("m.dvs")});
    EXPECT_EQ(self.status, EXIT_USAGE);
    EXPECT_NE(self.err.find("is the source"), std::string::npos) << self.err;
    EXPECT_EQ(readFile(path("m.dvs")), SOURCE);

#ifndef _WIN32  // links, FIFOs and device nodes as POSIX has them
    std::filesystem::create_directory(path("real"));
    writeFile(path("real/m.dat"), "old");
    std::filesystem::create_symlink(path("real/m.dat"), path("link.dat"));
    ASSERT_EQ(runTool({"build", path("m.dvs"), "-o", path("link.dat")}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.dat")));
    EXPECT_EQ(readFile(path("real/m.dat")).substr(0, 16), "Zandrelic Manual");

    ASSERT_EQ(mkfifo(path("fifo.dat").c_str(), 0644), 0);
    const ToolRun fifo = runTool({"build", path("m.dvs"), "-o", path("fifo.dat")});
    EXPECT_EQ(fifo.status, EXIT_PROBLEM);
    EXPECT_NE(fifo.err.find("is a FIFO"), std::string::npos) << fifo.err;
    EXPECT_EQ(runTool({"build", path("m.dvs"), "-o", path("real")}).status, EXIT_PROBLEM);

    if (mknod(path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        EXPECT_EQ(runTool({"build", path("m.dvs"), "-o", path("null")}).status, 0);
        EXPECT_TRUE(std::filesystem::is_character_file(path("null")));
    }
#endif
}

TEST_F(Dravikc, StrictTurnsWarningsIntoFailures) {
    writeFile(path("w.dvs"), "@page DocToc\n[[https://example.org|site]]\n");
    EXPECT_EQ(runTool({"check", path("w.dvs")}).status, 0);
    EXPECT_EQ(runTool({"check", "--strict", path("w.dvs")}).status, EXIT_PROBLEM);
    EXPECT_EQ(runTool({"build", "--strict", path("w.dvs"), "-o", path("w.dat")}).status, EXIT_PROBLEM);
    EXPECT_FALSE(std::filesystem::exists(path("w.dat")));
}

TEST_F(Dravikc, ExtractThenBuildGivesTheSameBytes) {
    for (bool gzip : {false, true}) {
        SCOPED_TRACE(gzip ? "gzip" : "plain");
        const std::string original = path(gzip ? "hard.daz" : "hard.dat");
        ASSERT_EQ(writeHelpFile(original, hardImage(), gzip), 1);
        const std::string out = path(gzip ? "gz" : "plain");
        const ToolRun extract = runTool({"extract", original, "-o", out});
        ASSERT_EQ(extract.status, 0) << extract.err;
        EXPECT_NE(extract.out.find(gzip ? "--gzip --no-check" : "hard.dat --no-check"), std::string::npos)
            << extract.out;

        const std::string source = out + (gzip ? "/hard.dvs" : "/hard.dvs");
        std::vector<std::string> build = {"build", source, "--no-check", "-o", path("again")};
        if (gzip) build.push_back("--gzip");
        const ToolRun rebuilt = runTool(build);
        ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
        EXPECT_EQ(readFile(path("again")), readFile(original));
    }
}

TEST_F(Dravikc, ExtractKeepsAnyIndexOrderAndSharing) {
    HelpFileImage image;
    image.pages = {"first\n", "second\n", "third"};
    // Names out of page order, a page shared from far apart, a name twice.
    image.entries = {{"C", 2}, {"A", 0}, {"B", 1}, {"A2", 0}, {"c", 2}};
    ASSERT_EQ(writeHelpFile(path("odd.dat"), image, false), 1);
    ASSERT_EQ(runTool({"extract", path("odd.dat"), "-o", path("x")}).status, 0);
    EXPECT_NE(readFile(path("x/odd.dvs")).find("@entry 1 A2\n"), std::string::npos);
    const ToolRun rebuilt = runTool({"build", "--no-check", path("x/odd.dvs"), "-o", path("again.dat")});
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
    EXPECT_EQ(readFile(path("again.dat")), readFile(path("odd.dat")));
}

TEST_F(Dravikc, ExtractOfABuiltManualIsReadableAndPassesTheChecks) {
    writeFile(path("m.dvs"), SOURCE);
    ASSERT_EQ(runTool({"build", path("m.dvs"), "-o", path("m.dat")}).status, 0);
    const ToolRun extract = runTool({"extract", path("m.dat"), "-o", path("x")});
    ASSERT_EQ(extract.status, 0) << extract.err;
    EXPECT_EQ(extract.out.find("--no-check"), std::string::npos);
    const std::string source = readFile(path("x/m.dvs"));
    EXPECT_NE(source.find("@page DocToc\n@alias Contents\n{white}Contents{text}\n"), std::string::npos);
    EXPECT_NE(source.find("{#end}┌─┐\n"), std::string::npos);
    ASSERT_EQ(runTool({"build", path("x/m.dvs"), "-o", path("again.dat")}).status, 0);
    EXPECT_EQ(readFile(path("again.dat")), readFile(path("m.dat")));

    const ToolRun twice = runTool({"extract", path("m.dat"), "-o", path("x")});
    EXPECT_EQ(twice.status, EXIT_PROBLEM);
    EXPECT_NE(twice.err.find("exists"), std::string::npos);
}

#ifndef _WIN32  // symbolic links as POSIX has them
// extract writes a new file and nothing else: a link in the directory that
// leads nowhere is refused like a file there, not followed to wherever its
// maker pointed it.
TEST_F(Dravikc, ExtractDoesNotFollowALinkThatLeadsNowhere) {
    writeFile(path("m.dvs"), SOURCE);
    ASSERT_EQ(runTool({"build", path("m.dvs"), "-o", path("m.dat")}).status, 0);
    std::filesystem::create_directory(path("x"));
    std::filesystem::create_symlink(path("elsewhere.txt"), path("x/m.dvs"));
    const ToolRun run = runTool({"extract", path("m.dat"), "-o", path("x")});
    EXPECT_EQ(run.status, EXIT_PROBLEM);
    EXPECT_NE(run.err.find("exists"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(path("elsewhere.txt")));
}
#endif

TEST(SourceWriter, RandomPagesComeBackByteForByte) {
    std::mt19937 random(20240601);
    for (int round = 0; round < 300; ++round) {
        HelpFileImage image;
        image.pages = {randomPage(random), randomPage(random)};
        image.entries = {{"P", 0}, {"Q", 1}};
        std::string text;
        ASSERT_EQ(imageSource(image, "", &text), 1);
        std::vector<Diagnostic> diagnostics;
        std::vector<SourceFile> files;
        files.push_back(parsePageSource("r.dvs", text, diagnostics));
        HelpFileImage again;
        assembleImage(files, &again, diagnostics);
        ASSERT_TRUE(diagnostics.empty()) << formatDiagnostic(diagnostics[0]) << "\n" << text;
        ASSERT_EQ(again.pages, image.pages) << text;
        // The readable form alone must already hold: the raw fallback is
        // there for safety, not to cover faults of the writer.
        EXPECT_EQ(compilePage(pageSource(image.pages[0], false)), image.pages[0]);
    }
}

TEST_F(Dravikc, ListShowsOffsetsLengthsAndSharedPages) {
    writeFile(path("m.dvs"), SOURCE);
    ASSERT_EQ(runTool({"build", path("m.dvs"), "-o", path("m.dat")}).status, 0);
    const ToolRun run = runTool({"list", path("m.dat")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "entry   offset   length  name\n"
              "    1        0       57  DocToc  (page shared with Contents)\n"
              "    2        0       57  Contents  (page shared with DocToc)\n"
              "    3       65        8  Keys\n");
}

// Output and work stay near-linear in the file: a page of twenty thousand
// names lists a few of its other names per line, and the anchors of a page
// are checked against each other once, not pairwise.
TEST_F(Dravikc, ManyNamesAndAnchorsStayLinear) {
    HelpFileImage image;
    image.pages = {"shared"};
    for (int i = 0; i < 20000; ++i) image.entries.push_back({"Name" + std::to_string(i), 0});
    ASSERT_EQ(writeHelpFile(path("many.dat"), image, false), 1);
    const ToolRun list = runTool({"list", path("many.dat")});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_LT(list.out.size(), 20000u * 160u);
    EXPECT_NE(list.out.find("  Name0  (page shared with Name1, Name2, Name3, Name4, Name5, Name6, Name7, Name8"
                            " and 19991 more)\n"),
              std::string::npos);
    EXPECT_NE(list.out.find("  Name19999  (page shared with Name0, Name1, Name2, Name3, Name4, Name5, Name6, Name7"
                            " and 19991 more)\n"),
              std::string::npos);

    std::string source = "@page DocToc\n[[#a79999|last]] [[#missing|none]]\n";
    for (int i = 0; i < 80000; ++i) source += "{#a" + std::to_string(i) + "}\n";
    source += "{#A5}\n";
    writeFile(path("anchors.dvs"), source);
    const ToolRun check = runTool({"check", path("anchors.dvs")});
    EXPECT_EQ(check.status, EXIT_PROBLEM);
    EXPECT_NE(check.err.find("anchor 'A5' is already defined on line 8"), std::string::npos) << check.err;
    EXPECT_NE(check.err.find("no anchor 'missing'"), std::string::npos);
    EXPECT_EQ(check.err.find("'a79999'"), std::string::npos);
}

// list and cat take what the viewer takes: a page past the page limits is
// refused by both.
TEST_F(Dravikc, ListAndCatFollowTheViewersLimits) {
    HelpFileImage image;
    image.pages = {std::string(std::size_t(MAX_PAGE_LINE_ENDS) + 1, '\n'), "small"};
    image.entries = {{"DocToc", 0}, {"Small", 1}};
    ASSERT_EQ(writeHelpFile(path("lines.daz"), image, true), 1);
    const ToolRun list = runTool({"list", path("lines.daz")});
    EXPECT_EQ(list.status, EXIT_PROBLEM);
    EXPECT_NE(list.err.find("than the viewer accepts"), std::string::npos) << list.err;
    EXPECT_EQ(runTool({"cat", path("lines.daz"), "DocToc"}).status, EXIT_PROBLEM);
    EXPECT_EQ(runTool({"cat", path("lines.daz"), "Small"}).out, "small");
}

// build writes no help file that the viewer would refuse in part: a page
// past the page limits would be a page it cannot find.
TEST_F(Dravikc, BuildRefusesAManualPastTheViewersLimits) {
    std::string source = "@page DocToc\n";
    for (std::int64_t i = 0; i <= MAX_PAGE_LINE_ENDS; ++i) source += "x\n";
    writeFile(path("long.dvs"), source);
    const ToolRun build = runTool({"build", path("long.dvs"), "-o", path("long.dat")});
    EXPECT_EQ(build.status, EXIT_PROBLEM);
    EXPECT_NE(build.err.find("page 'DocToc' is larger, or has more lines or links, than the viewer accepts"),
              std::string::npos)
        << build.err;
    EXPECT_FALSE(std::filesystem::exists(path("long.dat")));
}

// zlib marks the level in the gzip header's XFL byte: 2 for level 9, 0 for
// the levels between 2 and 8.  Both files read back as the same pages.
TEST_F(Dravikc, BuildCompressesAtLevelSixUnlessBestIsAsked) {
    writeFile(path("m.dvs"), SOURCE);
    struct Case {
        const char* option;
        unsigned char xfl;
    };
    for (const Case c : {Case{"--gzip", 0}, Case{"--best", 2}}) {
        SCOPED_TRACE(c.option);
        const std::string out = path(std::string("m") + c.option + ".daz");
        ASSERT_EQ(runTool({"build", path("m.dvs"), "-o", out, c.option}).status, 0);
        const std::string bytes = readFile(out);
        ASSERT_GE(bytes.size(), 10u);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1f);
        EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8b);
        EXPECT_EQ(static_cast<unsigned char>(bytes[8]), c.xfl);
        EXPECT_EQ(runTool({"cat", out, "Keys", "--raw"}).out, "Tab\tkey\n");
    }
}

TEST_F(Dravikc, CatPrintsThePageAsTheExportWritesIt) {
    writeFile(path("m.dvs"), SOURCE);
    ASSERT_EQ(runTool({"build", path("m.dvs"), "-o", path("m.dat"), "--gzip"}).status, 0);
    const ToolRun text = runTool({"cat", path("m.dat"), "contents"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "Contents\n  the keys  the end\n\xda\xc4\xbf\n");
    EXPECT_EQ(runTool({"cat", "--utf8", path("m.dat"), "DocToc"}).out, "Contents\n  the keys  the end\n┌─┐\n");
    EXPECT_EQ(runTool({"cat", path("m.dat"), "Keys", "--raw"}).out, "Tab\tkey\n");
    const ToolRun missing = runTool({"cat", path("m.dat"), "Nowhere"});
    EXPECT_EQ(missing.status, EXIT_PROBLEM);
    EXPECT_NE(missing.err.find("no page named 'Nowhere'"), std::string::npos);
}

// A name beyond ASCII is stored in code page 437 and listed in UTF-8; cat
// takes it as list shows it, in any locale, and still takes its bytes.
TEST_F(Dravikc, CatFindsANameAsListShowsIt) {
    writeFile(path("u.dvs"), "@page DocToc\n[[Über]]\n@page Über\nö\n");
    ASSERT_EQ(runTool({"build", path("u.dvs"), "-o", path("u.dat")}).status, 0);
    EXPECT_NE(runTool({"list", path("u.dat")}).out.find("  Über\n"), std::string::npos);
    for (const std::string name : {"Über",
                                   "\x9a"
                                   "ber"}) {
        const ToolRun cat = runTool({"cat", "--raw", path("u.dat"), name});
        EXPECT_EQ(cat.status, 0) << cat.err;
        EXPECT_EQ(cat.out, "\x94\n");
    }
    EXPECT_EQ(runTool({"cat", path("u.dat"), "über"}).status, EXIT_PROBLEM) << "only A to Z match in any case";
}

// Paths are UTF-8 on every system: sources, help files and the directory
// extract writes to may be named beyond ASCII (Windows opens them by their
// wide names).
TEST_F(Dravikc, PathsBeyondAsciiAreTheFilesNamed) {
    const auto named = [&](std::u8string_view name) { return dir_ / std::filesystem::path(name); };
    const auto utf8 = [](const std::filesystem::path& p) {
        const std::u8string text = p.u8string();
        return std::string(text.begin(), text.end());
    };
    std::ofstream(named(u8"Straße.dvs"), std::ios::binary) << "@page DocToc\n[[*notes.txt|n]]\n";
    std::ofstream(named(u8"notes.txt"), std::ios::binary) << "notes\n";
    const ToolRun check = runTool({"check", utf8(named(u8"Straße.dvs"))});
    EXPECT_EQ(check.status, 0) << check.err;
    const ToolRun build = runTool({"build", utf8(named(u8"Straße.dvs")), "-o", utf8(named(u8"Straße.dat"))});
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(named(u8"Straße.dat")));
    const ToolRun extract = runTool({"extract", utf8(named(u8"Straße.dat")), "-o", utf8(named(u8"Quellen-ö"))});
    ASSERT_EQ(extract.status, 0) << extract.err;
    EXPECT_TRUE(std::filesystem::is_regular_file(named(u8"Quellen-ö") / std::filesystem::path(u8"Straße.dvs")));
    EXPECT_EQ(runTool({"list", utf8(named(u8"Straße.dat"))}).status, 0);
    EXPECT_EQ(runTool({"cat", utf8(named(u8"Straße.dat")), "DocToc"}).out, "n\n");
}

// A source that opens but cannot be read (a directory, on POSIX systems) is
// a problem reported with its name, never an abort.
TEST_F(Dravikc, AnUnreadableSourceIsReported) {
    std::filesystem::create_directory(path("dir.dvs"));
    for (const std::string command : {"check", "build"}) {
        std::vector<std::string> args = {command, path("dir.dvs")};
        if (command == "build") args.insert(args.end(), {"-o", path("m.dat")});
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, EXIT_PROBLEM) << command;
        EXPECT_NE(run.err.find("cannot read '" + path("dir.dvs") + "'"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(path("m.dat")));
}

// Output that cannot be written (a full disk behind standard output) is a
// failure, whichever command wrote it.
TEST_F(Dravikc, OutputThatCannotBeWrittenFails) {
    // Takes nothing: every write and every flush fails, as on a full disk.
    struct FullDisk : std::streambuf {
        int_type overflow(int_type) override { return traits_type::eof(); }
        int sync() override { return -1; }
    };
    writeFile(path("m.dvs"), SOURCE);
    ASSERT_EQ(runTool({"build", path("m.dvs"), "-o", path("m.dat")}).status, 0);
    const std::vector<std::string> commands[] = {
        {"list", path("m.dat")}, {"cat", path("m.dat"), "Keys"}, {"--help"}, {"--version"}};
    for (const auto& args : commands) {
        FullDisk disk;
        std::ostream out(&disk);
        std::ostringstream err;
        EXPECT_EQ(runDravikc(args, out, err), EXIT_PROBLEM) << args[0];
        EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
    }
}

TEST(DravikcCommandLine, AnswersHelpVersionAndMistakes) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;  // in the output for status 0, else in the errors
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: dravikc COMMAND"},
        {{"build", "--help"}, 0, "Usage: dravikc COMMAND"},
        {{"--version"}, 0, "dravikc (dravik) " DRAVIK_VERSION},
        {{}, EXIT_USAGE, "no command given"},
        {{"frobnicate"}, EXIT_USAGE, "unknown command 'frobnicate'"},
        {{"--frob"}, EXIT_USAGE, "unknown option '--frob'"},
        {{"build", "a.dvs"}, EXIT_USAGE, "no help file given"},
        {{"build", "-o"}, EXIT_USAGE, "needs a path"},
        {{"check"}, EXIT_USAGE, "no sources given"},
        {{"check", "--gzip", "a.dvs"}, EXIT_USAGE, "does not go with this command"},
        {{"cat", "--best", "m.dat", "DocToc"}, EXIT_USAGE, "does not go with this command"},
        {{"cat", "m.dat"}, EXIT_USAGE, "give a help file and a page name"},
        {{"check", "/nonexistent/a.dvs"}, EXIT_PROBLEM, "cannot read '/nonexistent/a.dvs'"},
        {{"list", "/nonexistent/m.dat"}, EXIT_PROBLEM, "/nonexistent/m.dat"},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, c.status) << c.says;
        const std::string& text = c.status == 0 ? run.out : run.err;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
}

}  // namespace

#ifndef _WIN32
// build -o and extract as root in a directory that nobody owns, with every
// name in play swapped between the steps of the write (see
// tests/helpfile/replace_race.h).
TEST_F(Dravikc, BuildAndExtractWriteOnlyTheirOwnFilesWhateverIsSwapped) {
    if (::geteuid() != 0) GTEST_SKIP() << "the race needs root, to write in a directory that nobody owns";
    writeFile(path("m.dvs"), SOURCE);
    ASSERT_EQ(runTool({"build", path("m.dvs"), "-o", path("target.dat")}).status, 0);
    const std::string built = readFile(path("target.dat"));
    replacerace::raceEverywhere(
        [&](const std::string& name, const ReplaceStepHook& hook) {
            std::ostringstream out, err;
            return runDravikc({"build", path("m.dvs"), "-o", name}, out, err, hook) == 0 ? 1 : 0;
        },
        built, std::vector<ReplaceStep>(std::begin(replacerace::STEPS), std::end(replacerace::STEPS)), "target.dat");

    ASSERT_EQ(runTool({"extract", path("target.dat"), "-o", path("x")}).status, 0);
    const std::string source = readFile(path("x/target.dvs"));
    replacerace::raceEverywhere(
        [&](const std::string& name, const ReplaceStepHook& hook) {
            std::ostringstream out, err;
            const std::string directory = name.substr(0, name.rfind('/'));
            return runDravikc({"extract", path("target.dat"), "-o", directory}, out, err, hook) == 0 ? 1 : 0;
        },
        source, {ReplaceStep::DirectoryOpened, ReplaceStep::ScratchMade, ReplaceStep::ContentWritten}, "target.dvs");
}
#endif

// cat to a terminal writes no byte the terminal would act on: ESC, BEL and
// the other controls but TAB, LF and CR show as their glyphs where the
// locale has them, else as "?" (the C locale here); to a file or a pipe, or
// with --raw, the bytes stay.
TEST_F(Dravikc, CatToATerminalShowsControlBytesInsteadOfSendingThem) {
    HelpFileImage image;
    // A literal ESC (27 27), then an escape sequence's text, a BEL, a DEL,
    // a C1 CSI, a TAB, and the line end.
    image.pages = {
        std::string("title\x1b\x1b]0;owned\x07 \x7f\x9b"
                    "2J\tok\r\n")};
    image.entries = {{"DocToc", 0}};
    ASSERT_EQ(writeHelpFile(path("esc.dat"), image, false), 1);
    const auto cat = [&](std::vector<std::string> args, bool terminal) {
        std::ostringstream out, err;
        runDravikc(args, out, err, {}, terminal);
        return out.str();
    };
    const std::string raw =
        "title\x1b]0;owned\x07 \x7f\x9b"
        "2J\tok\r\n";
    EXPECT_EQ(cat({"cat", path("esc.dat"), "DocToc"}, false), raw);
    // The glyphs are "?" in the POSIX C locale; the Windows C library's
    // C locale writes the characters it has below 256 as those bytes.
    const std::string shown = cat({"cat", path("esc.dat"), "DocToc"}, true);
    const bool anyControl = std::any_of(shown.begin(), shown.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b < 32 && b != '\t' && b != '\n' && b != '\r') || b == 127 || (b >= 128 && b < 160);
    });
    EXPECT_FALSE(anyControl) << shown;
    EXPECT_TRUE(shown.starts_with("title?]0;owned? ?") && shown.ends_with("2J\tok\r\n")) << shown;
#ifndef _WIN32
    EXPECT_EQ(shown, "title?]0;owned? ??2J\tok\r\n");
#endif
    EXPECT_EQ(cat({"cat", path("esc.dat"), "DocToc", "--raw"}, true), image.pages[0]);
    EXPECT_EQ(cat({"cat", "--utf8", path("esc.dat"), "DocToc"}, true), "title←]0;owned• ⌂¢2J\tok\r\n");
}
