// The reader on damaged and hostile files.  It trusts nothing a file says:
// each case must neither crash nor read outside a buffer (run under ASan),
// nor allocate more than the file really holds, and must give the result
// documented at the field in help_index.cpp and help_file.cpp.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>

#include "allocation_probe.h"
#include "help_fixture.h"
#include "helpfile/mapped_fault.h"

using namespace helpfixture;

namespace {

// A claim of gigabytes may cost one read step, never the claim itself.
constexpr std::size_t ALLOCATION_LIMIT = 1024 * 1024;

const std::string PAGE0 = "alpha page \x10Second\x02link\x17";
const std::string PAGE1 = "beta";

// Where the fields of the base file lie; the writer's layout is header,
// NAME, INDX, pages.
struct Layout {
    std::string bytes;
    std::size_t names = 0, index = 0, pageBase = 0, page0 = 0, page1 = 0;
    std::size_t entry(int e) const { return index + 8 + std::size_t(e) * 8; }
    std::int32_t nameBlobLength() const { return wordAt(bytes, names + 4); }
};

Layout baseFile() {
    HelpFileImage image;
    image.pages = {PAGE0, PAGE1};
    image.entries = {{"DocToc", 0}, {"Second", 1}};
    Layout l;
    l.bytes = buildHelpFileImage(image);
    l.names = std::size_t(wordAt(l.bytes, NAMES_OFFSET_AT));
    l.index = std::size_t(wordAt(l.bytes, INDEX_OFFSET_AT));
    l.pageBase = std::size_t(wordAt(l.bytes, PAGE_BASE_AT));
    l.page0 = l.pageBase;
    l.page1 = l.page0 + 8 + PAGE0.size();
    return l;
}

// What a damaged file must give: refused, or open with these lookups.
using Page = std::optional<std::string>;  // nullopt: not found
constexpr std::nullopt_t MISSING = std::nullopt;
struct Expect {
    bool opens;
    int entryCount = 2;
    Page docToc = PAGE0;
    Page second = PAGE1;
};
const Expect REFUSED{false, 0, MISSING, MISSING};

struct DamageCase {
    const char* what;
    std::function<void(Layout&)> damage;
    Expect expect;
};

constexpr std::int64_t HUGE_VALUE = 0x7fffffff;

std::vector<DamageCase> damageCases() {
    return {
        {"wrong NAME tag", [](Layout& l) { l.bytes[l.names] = 'n'; }, REFUSED},
        {"wrong INDX tag", [](Layout& l) { l.bytes[l.index + 3] = 'Y'; }, REFUSED},
        {"NAME and INDX offsets swapped",
         [](Layout& l) {
             putWord(&l.bytes, INDEX_OFFSET_AT, std::int64_t(l.names));
             putWord(&l.bytes, NAMES_OFFSET_AT, std::int64_t(l.index));
         },
         REFUSED},
        {"names offset negative", [](Layout& l) { putWord(&l.bytes, NAMES_OFFSET_AT, -8); }, REFUSED},
        {"names offset past the end", [](Layout& l) { putWord(&l.bytes, NAMES_OFFSET_AT, HUGE_VALUE); }, REFUSED},
        {"index offset negative", [](Layout& l) { putWord(&l.bytes, INDEX_OFFSET_AT, -1); }, REFUSED},
        {"index offset past the end",
         [](Layout& l) { putWord(&l.bytes, INDEX_OFFSET_AT, std::int64_t(l.bytes.size())); }, REFUSED},
        {"NAME length negative", [](Layout& l) { putWord(&l.bytes, l.names + 4, -1); }, REFUSED},
        {"NAME length 2 GB", [](Layout& l) { putWord(&l.bytes, l.names + 4, HUGE_VALUE); }, REFUSED},
        {"INDX count negative", [](Layout& l) { putWord(&l.bytes, l.index + 4, -2); }, REFUSED},
        {"INDX count 2 billion", [](Layout& l) { putWord(&l.bytes, l.index + 4, HUGE_VALUE); }, REFUSED},
        {"INDX count 0x20000000 (8 x count wraps 32 bits)",
         [](Layout& l) { putWord(&l.bytes, l.index + 4, 0x20000000); }, REFUSED},
        // An entry whose name lies outside the blob is dropped; the rest stays.
        {"nameOffset negative", [](Layout& l) { putWord(&l.bytes, l.entry(0), -1); }, {true, 1, MISSING}},
        {"nameOffset one past the appended NUL",
         [](Layout& l) { putWord(&l.bytes, l.entry(0), l.nameBlobLength() + 1); },
         {true, 1, MISSING}},
        {"nameOffset 2 GB", [](Layout& l) { putWord(&l.bytes, l.entry(0), HUGE_VALUE); }, {true, 1, MISSING}},
        {"nameOffset at the appended NUL: an empty name",
         [](Layout& l) { putWord(&l.bytes, l.entry(0), l.nameBlobLength()); },
         {true, 2, MISSING}},
        {"nameOffset inside a name: its tail",
         [](Layout& l) { putWord(&l.bytes, l.entry(1), 7 + 3); },
         {true, 2, PAGE0, MISSING}},
        // A page that cannot be had is passed over.
        {"pageOffset before the stream start",
         [](Layout& l) { putWord(&l.bytes, l.entry(0) + 4, -std::int64_t(l.pageBase) - 1); },
         {true, 2, MISSING}},
        {"pageOffset past the end",
         [](Layout& l) { putWord(&l.bytes, l.entry(0) + 4, HUGE_VALUE); },
         {true, 2, MISSING}},
        {"pageOffset into page text", [](Layout& l) { putWord(&l.bytes, l.entry(0) + 4, 9); }, {true, 2, MISSING}},
        {"pageBase + pageOffset beyond 32 bits",
         [](Layout& l) {
             putWord(&l.bytes, PAGE_BASE_AT, HUGE_VALUE);
             putWord(&l.bytes, l.entry(1) + 4, HUGE_VALUE);
         },
         {true, 2, MISSING, MISSING}},
        {"pageBase negative",
         [](Layout& l) { putWord(&l.bytes, PAGE_BASE_AT, -HUGE_VALUE); },
         {true, 2, MISSING, MISSING}},
        {"page length negative", [](Layout& l) { putWord(&l.bytes, l.page0 + 4, -1); }, {true, 2, MISSING}},
        {"wrong PAGE tag", [](Layout& l) { l.bytes[l.page1 + 1] = 'a'; }, {true, 2, PAGE0, MISSING}},
        // A page running past the end is cut to the bytes that exist.
        {"last page claims 2 GB", [](Layout& l) { putWord(&l.bytes, l.page1 + 4, HUGE_VALUE); }, {true}},
        {"first page runs into the second",
         [](Layout& l) { putWord(&l.bytes, l.page0 + 4, std::int64_t(PAGE0.size() + 4)); },
         {true, 2, PAGE0 + "PAGE"}},
        {"last page one byte short", [](Layout& l) { l.bytes.pop_back(); }, {true, 2, PAGE0, "bet"}},
        {"reserved word holds anything", [](Layout& l) { putWord(&l.bytes, RESERVED_AT, -123456); }, {true}},
    };
}

void expectLookup(HelpFile& helpFile, std::string_view name, const Page& expected) {
    SCOPED_TRACE(std::string(name));
    allocationprobe::reset();
    PageRead page = readPage(helpFile, name);
    EXPECT_LT(allocationprobe::largest(), ALLOCATION_LIMIT);
    EXPECT_EQ(page.found, expected.has_value());
    if (expected) {
        EXPECT_EQ(page.text, *expected);
    }
}

void expectResult(const std::string& path, const Expect& expect) {
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    allocationprobe::reset();
    ASSERT_EQ(helpFile.open(path), expect.opens ? 1 : 0);
    EXPECT_LT(allocationprobe::largest(), ALLOCATION_LIMIT);
    EXPECT_EQ(helpFile.entryCount(), expect.entryCount);
    expectLookup(helpFile, "DocToc", expect.docToc);
    expectLookup(helpFile, "Second", expect.second);
}

class Damage : public ::testing::TestWithParam<Stored> {
protected:
    TempFiles files;
};

TEST_P(Damage, EveryByteOfTheSignatureCounts) {
    for (std::size_t at = 0; at < sizeof HELP_FILE_SIGNATURE; ++at) {
        SCOPED_TRACE(at);
        Layout l = baseFile();
        l.bytes[at] = char(l.bytes[at] ^ 0x20);  // a letter's case, or 13 10 26 0 changed
        expectResult(files.write(l.bytes, compressed(GetParam())), REFUSED);
    }
}

TEST_P(Damage, DamagedFieldsGiveTheDocumentedResult) {
    for (const DamageCase& c : damageCases()) {
        SCOPED_TRACE(c.what);
        Layout l = baseFile();
        c.damage(l);
        expectResult(files.write(l.bytes, compressed(GetParam())), c.expect);
    }
}

// Cut at every length: a file cut before its pages is refused; one cut among
// its pages opens, a page whose chunk header is gone is not found, and a
// page cut short reads as the bytes that remain.
TEST_P(Damage, TruncatedAtEveryByte) {
    const Layout l = baseFile();
    auto pageAfterCut = [](std::size_t cut, std::size_t chunk, const std::string& text) -> Page {
        if (cut < chunk + 8) return std::nullopt;
        return text.substr(0, std::min(text.size(), cut - chunk - 8));
    };
    for (std::size_t cut = 0; cut < l.bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        Expect expect = REFUSED;
        if (cut >= l.pageBase) expect = {true, 2, pageAfterCut(cut, l.page0, PAGE0), pageAfterCut(cut, l.page1, PAGE1)};
        expectResult(files.write(l.bytes.substr(0, cut), compressed(GetParam())), expect);
    }
}

// An index large enough to be mapped from a plain file: an entry whose
// name lies outside the blob is left out wherever it stands, and the
// entries after it move up, each with its own name and page.
TEST_P(Damage, BadNameOffsetsAmongManyEntriesAreLeftOut) {
    HelpFileImage image;
    image.pages = {"even", "odd"};
    constexpr int ENTRIES = 12000;
    for (int e = 0; e < ENTRIES; ++e) image.entries.push_back({"Name" + std::to_string(e), e % 2});
    std::string bytes = buildHelpFileImage(image);
    const auto index = std::size_t(wordAt(bytes, INDEX_OFFSET_AT));
    const std::int32_t blobLength = wordAt(bytes, std::size_t(wordAt(bytes, NAMES_OFFSET_AT)) + 4);
    for (const int bad : {0, 5001, ENTRIES - 1}) putWord(&bytes, index + 8 + std::size_t(bad) * 8, blobLength + 1);
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    ASSERT_EQ(helpFile.open(files.write(bytes, compressed(GetParam()))), 1);
    ASSERT_EQ(helpFile.entryCount(), ENTRIES - 3);
    EXPECT_EQ(helpFile.entryName(0), "Name1");
    EXPECT_EQ(helpFile.entryName(5000), "Name5002");
    EXPECT_EQ(helpFile.entryName(ENTRIES - 4), "Name11998");
    EXPECT_EQ(readPage(helpFile, "name5002").text, "even");
    EXPECT_EQ(readPage(helpFile, "name11998").text, "even");
    EXPECT_EQ(readPage(helpFile, "name5003").text, "odd");
    EXPECT_FALSE(readPage(helpFile, "Name5001").found);
}

#ifndef _WIN32
// A plain file's index is mapped, so a program that rewrites the file in
// place while it is open changes what the reader sees: a name offset made
// bad after the open still reads no byte outside the name table.
TEST(DamageWhileOpen, ANameOffsetRewrittenAfterTheOpenIsCheckedAgain) {
    HelpFileImage image;
    image.pages = {"page"};
    for (int e = 0; e < 12000; ++e) image.entries.push_back({"Name" + std::to_string(e), 0});
    std::string bytes = buildHelpFileImage(image);
    const auto entry = std::size_t(wordAt(bytes, INDEX_OFFSET_AT)) + 8 + 7 * 8;
    TempFiles files;
    const std::string path = files.write(bytes);
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    ASSERT_EQ(helpFile.open(path), 1);
    ASSERT_EQ(helpFile.entryName(7), "Name7");
    {
        std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
        out.seekp(std::streamoff(entry));
        out.write(word(HUGE_VALUE).data(), 4);
        ASSERT_TRUE(out.good());
    }
    EXPECT_EQ(helpFile.entryName(7), "");
    EXPECT_EQ(readPage(helpFile, "Name8").text, "page");
}

// A copy over the file while a mapped page is shown cuts the file shorter in
// place: the memory pages past its new end are gone.  Touching them reads
// zeros instead of ending the program with SIGBUS.
TEST(DamageWhileOpen, APageCutShorterWhileMappedReadsOnAsZeros) {
    HelpFileImage image;
    image.entries = {{"DocToc", 0}};
    image.pages = {std::string(2 * 1024 * 1024, 'a')};
    TempFiles files;
    const std::string path = files.writeImage(image);
    HelpFile helpFile;  // closed when the test ends, whatever it asserted
    ASSERT_EQ(helpFile.open(path), 1);
    ASSERT_EQ(helpFile.findPage("DocToc"), int(image.pages[0].size()));
    OwnedBytes text;
    ASSERT_EQ(helpFile.takePageText(&text), 1);
    std::filesystem::resize_file(path, 64 * 1024);
    const std::string_view page(text.get(), image.pages[0].size());
    // What the file still holds reads as before; from the first memory page
    // it lost, zeros.
    const std::size_t cut = page.find_first_not_of('a');
    ASSERT_GT(cut, 0u);
    ASSERT_LT(cut, page.size());
    EXPECT_EQ(page.find_first_not_of('\0', cut), std::string_view::npos);
    EXPECT_EQ(mappedFileChanged(), 1);
}
#endif

INSTANTIATE_TEST_SUITE_P(PlainAndGzip, Damage, ::testing::Values(Stored::Plain, Stored::Gzip));

// A gzip file cut inside its compressed data: the stream breaks off.  Either
// the file is refused, or what it yields is the start of the real page.
TEST(DamagedGzip, CutCompressedDataYieldsAtMostTheTruePrefix) {
    TempFiles files;
    Layout l = baseFile();
    std::string big(200000, 'x');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = char('a' + (i * 7919) % 26);
    HelpFileImage image;
    image.pages = {big, PAGE1};
    image.entries = {{"DocToc", 0}, {"Second", 1}};
    std::string compressed = TempFiles::readAll(files.writeImage(image, true));
    ASSERT_GT(compressed.size(), 100u);
    for (std::size_t cut : {std::size_t(5), std::size_t(20), compressed.size() / 3, compressed.size() / 2,
                            compressed.size() - 9, compressed.size() - 1}) {
        SCOPED_TRACE(cut);
        HelpFile helpFile;  // closed when the test ends, whatever it asserted
        if (!helpFile.open(files.write(compressed.substr(0, cut)))) continue;
        PageRead page = readPage(helpFile, "DocToc");
        if (page.found) {
            EXPECT_LE(page.text.size(), big.size());
            EXPECT_EQ(page.text, big.substr(0, page.text.size()));
        }
    }
}

TEST(DamagedGzip, CorruptedCompressedBytesNeverCrash) {
    TempFiles files;
    HelpFileImage image;
    image.pages = {std::string(50000, 'q') + PAGE0, PAGE1};
    image.entries = {{"DocToc", 0}, {"Second", 1}};
    std::string compressed = TempFiles::readAll(files.writeImage(image, true));
    for (std::size_t at = 10; at < compressed.size(); at += compressed.size() / 17 + 1) {
        SCOPED_TRACE(at);
        std::string bytes = compressed;
        bytes[at] = char(bytes[at] ^ 0x5a);
        HelpFile helpFile;  // closed when the test ends, whatever it asserted
        if (!helpFile.open(files.write(bytes))) continue;
        for (const char* name : {"DocToc", "Second"}) {
            PageRead page = readPage(helpFile, name);
            EXPECT_LE(page.text.size(), image.pages[0].size());
        }
    }
}

}  // namespace

namespace {
// The limits above mean something only if the probe sees the allocations of
// this program (under the sanitizers too).
TEST(AllocationProbe, SeesLargeAllocations) {
    allocationprobe::reset();
    auto block = std::make_unique<char[]>(2 * ALLOCATION_LIMIT);
    std::vector<char> vector(3 * ALLOCATION_LIMIT);
    EXPECT_GE(allocationprobe::largest(), 3 * ALLOCATION_LIMIT);
    EXPECT_NE(block.get(), vector.data());
}
}  // namespace
