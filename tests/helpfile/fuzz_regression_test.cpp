// Inputs the fuzzers and the limit runs found worth keeping, replayed
// through the reader; the files live in tests/data/fuzz/help_file/.  Each
// must open or be refused, and every page it names must read back without
// leaving its buffer.  Also the reader's size limits: a 50 MB page, and a
// help file cut short at every chunk boundary.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "help_fixture.h"
#include "helpfile/topic_export.h"

using namespace helpfixture;

namespace {

std::vector<std::filesystem::path> savedInputs(const char* target) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path dir = std::filesystem::path(DRAVIK_SOURCE_DIR) / "tests/data/fuzz" / target;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored))
        if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
}

// As page loading reads a page: length + 1 zeroed bytes, the last stays 0.
void readEveryIndexedPage(HelpFile& helpFile) {
    for (int e = 0; e < helpFile.entryCount(); ++e) {
        const int length = helpFile.findPage(helpFile.entryName(e));
        if (length < 0) continue;
        auto text = std::make_unique<char[]>(std::size_t(length) + 1);
        ASSERT_EQ(helpFile.readPageBytes(text.get(), length), 1);
        ASSERT_EQ(text[std::size_t(length)], 0);
        markupToText(text.get(), length);
    }
}

TEST(HelpFileFuzzRegression, SavedInputsOpenOrAreRefusedCleanly) {
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    TempFiles files;
    for (const auto& input : savedInputs("help_file")) {
        SCOPED_TRACE(input.filename().string());
        // The fuzz target's first byte chose the storage: odd means gzip.
        const std::string bytes = TempFiles::readAll(input.string());
        if (bytes.empty()) continue;
        const std::string path = files.write(bytes.substr(1), bytes[0] & 1);
        ASSERT_FALSE(path.empty());
        if (helpFile.open(path)) readEveryIndexedPage(helpFile);
        helpFile.close();
    }
}

class Limits : public ::testing::TestWithParam<bool> {};

// A page the size of a whole manual reads back byte for byte, plain and
// compressed, and exports to the same bytes less its markup.
TEST_P(Limits, FiftyMegabytePageReadsBackWhole) {
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    TempFiles files;
    std::string line = "\x10Other\x02link\x17 and text to fill the line out to its end\r\n";
    std::string page;
    page.reserve(50'000'000 + line.size());
    while (page.size() < 50'000'000) page += line;
    HelpFileImage image;
    image.pages = {page, "other"};
    image.entries = {{"DocToc", 0}, {"Other", 1}};
    const std::string path = files.writeImage(image, GetParam());
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(helpFile.open(path), 1);
    const PageRead read = readPage(helpFile, "doctoc");
    ASSERT_TRUE(read.found);
    EXPECT_TRUE(read.text == page);
    const std::string text = markupToText(read.text.c_str(), int(read.text.size()));
    EXPECT_EQ(text.size(), page.size() / line.size() * (line.size() - 8));
}

// Cut at every chunk boundary (and one byte either side of it): a cut in the
// header, the NAME or the INDX chunk refuses the file; a cut among the pages
// opens it, finds the pages that are whole and reads no byte it was not given.
TEST_P(Limits, CutAtEveryChunkBoundary) {
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    TempFiles files;
    HelpFileImage image;
    image.pages = {"first page", "", "third page, the last"};
    image.entries = {{"DocToc", 0}, {"Empty", 1}, {"Last", 2}};
    const std::string whole = buildHelpFileImage(image);
    const auto names = std::size_t(wordAt(whole, NAMES_OFFSET_AT));
    const auto index = std::size_t(wordAt(whole, INDEX_OFFSET_AT));
    const auto pageBase = std::size_t(wordAt(whole, PAGE_BASE_AT));
    ASSERT_TRUE(names < index && index < pageBase);
    std::vector<std::size_t> boundaries = {0, HELP_FILE_HEADER_SIZE, names, index, pageBase};
    std::size_t at = pageBase;
    for (const std::string& p : image.pages) boundaries.push_back(at += 8 + p.size());
    for (std::size_t boundary : boundaries) {
        for (std::size_t cut : {boundary - (boundary > 0), boundary, boundary + 1}) {
            if (cut > whole.size()) continue;
            SCOPED_TRACE("cut at " + std::to_string(cut));
            const std::string path = files.write(whole.substr(0, cut), GetParam());
            const bool tablesWhole = cut >= pageBase;
            ASSERT_EQ(helpFile.open(path), tablesWhole ? 1 : 0);
            if (!tablesWhole) continue;
            std::size_t pageStart = pageBase;
            for (std::size_t p = 0; p < image.pages.size(); ++p) {
                const PageRead read = readPage(helpFile, image.entries[p].name);
                const std::size_t textStart = pageStart + 8;
                if (cut < textStart) {
                    EXPECT_FALSE(read.found) << "page " << p;
                } else {
                    ASSERT_TRUE(read.found) << "page " << p;
                    // Only the bytes the file holds; never more than the page.
                    EXPECT_EQ(read.text, image.pages[p].substr(0, cut - textStart));
                }
                pageStart = textStart + image.pages[p].size();
            }
            helpFile.close();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndGzip, Limits, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Gzip" : "Plain"; });

}  // namespace
