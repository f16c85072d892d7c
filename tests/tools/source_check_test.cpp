// Each kind of source problem is found, at the line and column where it
// stands, and sound sources give no problem at all.
#include "helpfile/file_text.h"
#include "tools/manual_image.h"
#include "tools/source_check.h"

#include "platform.h"
#include "tools_test_support.h"

namespace {

// One problem a case must bring up. The line and column are compared exactly and count from 1, and
// the severity must match too. The message only has to contain `says`, so the rest of its wording
// may change without touching the table.
struct Expected {
    int line;
    int column;
    Severity severity;
    const char* says;  // part of the message
};

// The list of problems must be complete and in the order they are reported, because the test
// compares the counts first and then goes index by index. An empty list means the source must pass
// without even a warning.
struct CheckCase {
    const char* what;
    std::string source;  // one file, "t.dvs"
    std::vector<Expected> problems;
};

const std::string TOC = "@page DocToc\n";

const CheckCase CHECK_CASES[] = {
    {"sound sources", TOC + "[[doctoc|home]] {#Top}[[#TOP|top]] [[*present.txt|notes]]\n", {}},
    {"unknown page", TOC + "see [[Nowhere]]\n", {{2, 5, Severity::Error, "unknown page 'Nowhere'"}}},
    {"columns count characters", TOC + "┌──┐ [[Nope]]\n", {{2, 6, Severity::Error, "unknown page"}}},
    {"missing anchor", TOC + "x [[#top|t]]\n", {{2, 3, Severity::Error, "no anchor 'top'"}}},
    {"anchor of another page", TOC + "[[#top|t]]\n@page B\n{#top}\n", {{2, 1, Severity::Error, "no anchor 'top'"}}},
    {"missing file", TOC + "[[*missing.txt|m]]\n", {{2, 1, Severity::Error, "'missing.txt' not found"}}},
    {"no table of contents", "@page Other\nx\n", {{1, 1, Severity::Error, "no page is named DocToc"}}},
    {"name defined twice", TOC + "@page doctoc\n", {{2, 7, Severity::Error, "already defined at t.dvs:1"}}},
    {"alias defined twice",
     TOC + "@alias Docs\n@page B\n@alias docs\n",
     {{4, 8, Severity::Error, "'docs' is already defined"}}},
    {"link crosses the line end", TOC + "ab [[Keys|k\n]]\n", {{2, 4, Severity::Error, "not closed on its line"}}},
    {"colour crosses the line end", TOC + "{yellow\n", {{2, 1, Severity::Error, "'{' is not closed"}}},
    {"name holds a markup byte", TOC + "@page A\\x10B\n", {{2, 7, Severity::Error, "markup byte 16"}}},
    {"target holds a markup byte", TOC + "[[A\\x17B|x]]\n", {{2, 1, Severity::Error, "markup byte 23"}}},
    {"anchor holds a markup byte", TOC + "{#a\\x1bb}\n", {{2, 1, Severity::Error, "markup byte 27"}}},
    {"empty name", TOC + "@alias \\&\n", {{2, 8, Severity::Error, "empty page name"}}},
    {"internet link", TOC + "[[https://example.org|site]]\n", {{2, 1, Severity::Warning, "internet link"}}},
    // The viewer takes a "#" target as an anchor name before it looks for
    // "://", so such a link jumps within its page.
    {"anchor link holding a web address",
     TOC + "{#a://b}[[#a://b|x]] [[#c://d|y]]\n",
     {{2, 22, Severity::Error, "no anchor 'c://d'"}}},
    {"character outside code page 437", TOC + "x€\n", {{2, 2, Severity::Error, "U+20AC"}}},
    {"escape glyph at the line end",
     TOC + "a←\nb←\\&\nc←\\\n\nd\n",
     {{2, 2, Severity::Error, "joins the next line"},
      {3, 2, Severity::Error, "joins the next line"},
      {4, 2, Severity::Error, "joins the next line"}}},
    {"control character", TOC + "x\x01y\n", {{2, 2, Severity::Error, "control character U+0001"}}},
    {"invalid UTF-8", TOC + "x\xff\n", {{2, 2, Severity::Error, "invalid UTF-8"}}},
    {"TAB character", TOC + "a\tb\n", {{2, 2, Severity::Error, "TAB character"}}},
    {"unknown escape", TOC + "a\\q\n", {{2, 2, Severity::Error, "unknown escape '\\q'"}}},
    {"short hex escape", TOC + "a\\x1\n", {{2, 2, Severity::Error, "two hexadecimal digits"}}},
    {"unknown colour", TOC + "{purple}\n", {{2, 1, Severity::Error, "unknown colour 'purple'"}}},
    {"colour number too large", TOC + "{16}\n", {{2, 1, Severity::Error, "unknown colour '16'"}}},
    {"link without a target", TOC + "[[|x]]\n", {{2, 1, Severity::Error, "without a target"}}},
    {"nested link", TOC + "[[DocToc|b [[C]] d]]\n", {{2, 12, Severity::Error, "another link"}}},
    {"unknown directive", TOC + "@pages x\n", {{2, 1, Severity::Error, "unknown directive '@pages'"}}},
    {"text before the first page", "hello\n" + TOC, {{1, 1, Severity::Error, "before the first @page"}}},
    {"page without a name", TOC + "@page\nx\n", {{2, 1, Severity::Error, "page without a name"}}},
    {"entry out of range", TOC + "@entry 2 B\n", {{2, 10, Severity::Error, "names page 2"}}},
    {"anchor defined twice", TOC + "{#a}\n{#A}\n", {{3, 1, Severity::Warning, "already defined on line 2"}}},
    {"line wider than the view",
     TOC + std::string(78, 'x') + "\n" + std::string(79, 'y') + "\n",
     {{3, 1, Severity::Warning, "79 columns"}}},
};

// googletest finds this function through the namespace of its argument, so it has to stay beside
// CheckCase. Without it a case would be printed as a dump of its raw bytes.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << caseName(c.what); }

class CheckTable : public ::testing::TestWithParam<CheckCase> {};

// Runs a source through parsing, assembly and the link checks with one shared problem list, so a
// case can expect a problem from whichever step finds it.
TEST_P(CheckTable, FindsEachProblemWhereItStands) {
    const CheckCase& c = GetParam();
    std::vector<Diagnostic> diagnostics;
    std::vector<SourceFile> files;
    files.push_back(parsePageSource("t.dvs", c.source, diagnostics));
    HelpFileImage image;
    // The image is not looked at afterwards; the call is here for the problems it can add to the
    // list.
    assembleImage(files, &image, diagnostics);
    // Stands in for the disk: only present.txt exists. The source is named without a directory, so
    // a file link is looked up under its bare name.
    checkSources(
        files, [](const std::string& path) { return path == "present.txt"; }, diagnostics);

    // Has to stop the test on a mismatch, since the loop below uses the same index for both lists.
    // The lambda that joins the messages runs only when the assertion fails.
    ASSERT_EQ(diagnostics.size(), c.problems.size()) << [&] {
        std::string all;
        for (const auto& d : diagnostics) all += formatDiagnostic(d) + "\n";
        return all;
    }();
    for (std::size_t i = 0; i < diagnostics.size(); ++i) {
        const Diagnostic& d = diagnostics[i];
        const Expected& e = c.problems[i];
        EXPECT_EQ(d.file, "t.dvs");
        EXPECT_EQ(d.where.line, e.line) << d.message;
        EXPECT_EQ(d.where.column, e.column) << d.message;
        EXPECT_EQ(d.severity, e.severity) << d.message;
        EXPECT_NE(d.message.find(e.says), std::string::npos) << d.message;
    }
}

INSTANTIATE_TEST_SUITE_P(Problems, CheckTable, ::testing::ValuesIn(CHECK_CASES));

// Page names are shared by all sources given together, while a file link is looked up in the
// directory of the source that holds it.
TEST(SourceCheck, LinksReachPagesOfOtherSourcesAndFilesBesideTheirOwn) {
    std::vector<Diagnostic> diagnostics;
    std::vector<SourceFile> files;
    files.push_back(parsePageSource("a/one.dvs", "@page DocToc\n[[Two]] [[*n.txt|n]]\n", diagnostics));
    files.push_back(parsePageSource("b/two.dvs", "@page Two\n[[DocToc]] [[*n.txt|n]]\n", diagnostics));
    // Both sources link to n.txt but only a/n.txt exists, so the link in b/two.dvs is looked for
    // as b/n.txt and is the single problem. The page links in both directions must add none.
    checkSources(
        files, [](const std::string& path) { return path == "a/n.txt"; }, diagnostics);
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics[0].file, "b/two.dvs");
    // The link stands after `[[DocToc]]` and a space, 11 characters, hence column 12. The 24
    // characters compared are the place, the severity and the first letter of the message.
    EXPECT_EQ(formatDiagnostic(diagnostics[0]).substr(0, 24), "b/two.dvs:2:12: error: f");

    // A name beyond ASCII is looked for as the viewer opens it: in UTF-8 on
    // Windows and on a UTF-8 system, as the code page 437 bytes of the page
    // on any other.
    for (const FileTextEncoding encoding : {FileTextEncoding::UTF8, FileTextEncoding::RAW}) {
        // This setting is global, so it must be chosen before the check that depends on it.
        setFileTextEncoding(encoding);
        diagnostics.clear();
        // The literal is split because b and e are hexadecimal digits and would otherwise be read
        // as part of the \x9C escape. The two bytes before the split are U+00DC in UTF-8; in code
        // page 437 that letter is the single byte 0x9A, a path the lookup below does not accept.
        files = {parsePageSource("a/one.dvs",
                                 "@page DocToc\n[[*\xC3\x9C"
                                 "ber.txt|u]]\n",
                                 diagnostics)};
        checkSources(
            files,
            [](const std::string& path) {
                return path ==
                       "a/\xC3\x9C"
                       "ber.txt";
            },
            diagnostics);
        // The conditional operator binds more loosely than ||, so no problem is expected if either
        // condition holds, and one otherwise.
        EXPECT_EQ(diagnostics.size(), encoding == FileTextEncoding::UTF8 || PATHS_ALWAYS_UTF8 ? 0u : 1u);
    }
    // The encoding outlives this test, so it is set back to RAW for tests that run later in the
    // same process.
    setFileTextEncoding(FileTextEncoding::RAW);

#ifdef _WIN32  // where a path is also written with backslashes
    diagnostics.clear();
    // The directory must be cut off after the backslash, so that the link is looked up as a\n.txt.
    files = {parsePageSource("a\\one.dvs", "@page DocToc\n[[*n.txt|n]]\n", diagnostics)};
    checkSources(
        files, [](const std::string& path) { return path == "a\\n.txt"; }, diagnostics);
    // Calling at(0) on an empty list would throw, but the message is built only when the
    // expectation fails, and then the list has an element.
    EXPECT_TRUE(diagnostics.empty()) << formatDiagnostic(diagnostics.at(0));
#endif
}

}  // namespace
