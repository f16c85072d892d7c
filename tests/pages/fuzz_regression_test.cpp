// Page texts the fuzzers and the limit runs found worth keeping, replayed
// through the page model; the files live in tests/data/fuzz/page_model/.
// Lines must tile the text and every span must lie inside its line.  Also
// the model's size limits: a line of 1 MB, 100,000 links on one line, a
// 50 MB page.  (The drawing and the link searches over these limits are the
// page_model fuzz target's and the terminal limit runs' to exercise.)
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "pages/text_document.h"

namespace {

std::string readFile(const std::filesystem::path& path) {
    std::string bytes;
    if (std::FILE* f = std::fopen(path.string().c_str(), "rb")) {
        char buffer[65536];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
        std::fclose(f);
    }
    return bytes;
}

// A document built as a page load builds it; freed with the fixture.
struct Loaded {
    TextDocument document;
    explicit Loaded(std::string_view text) {
        if (!allocateDocument(&document, std::int32_t(text.size()))) return;
        if (!text.empty()) std::memcpy(document.text.get(), text.data(), text.size());
        splitLines(&document);
        buildLinkTables(&document);
    }
    ~Loaded() { freeDocument(&document); }
    TextLine line(int l) const { return document.lines[std::size_t(l)]; }
};

void expectSpansInsideLines(const TextDocument& d) {
    const char* previousEnd = d.text.get();
    for (const TextLine& line : d.lines) {
        ASSERT_GE(line.start, previousEnd);
        ASSERT_LE(line.start + line.byteCount, d.text.get() + d.textLength);
        previousEnd = line.start + line.byteCount;
        const std::string_view bytes = line.bytes();
        ASSERT_LE(std::size_t(line.linkCount), line.links.size());
        for (int i = 0; i < line.linkCount; ++i) {
            const LinkSpan& s = line.links[std::size_t(i)];
            for (auto [p, n] : {std::pair{s.targetName, s.targetLength}, std::pair{s.anchorName, s.anchorLength}}) {
                if (p == nullptr) continue;
                EXPECT_GE(p, bytes.data());
                EXPECT_LE(p + n, bytes.data() + bytes.size());
            }
        }
    }
}

TEST(PageModelFuzzRegression, SavedInputsTileTheTextWithSpansInsideLines) {
    const auto dir = std::filesystem::path(DRAVIK_SOURCE_DIR) / "tests/data/fuzz/page_model";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ignored)) {
        SCOPED_TRACE(entry.path().filename().string());
        Loaded loaded(readFile(entry.path()));
        ASSERT_GE(loaded.document.lineCount, 1);
        expectSpansInsideLines(loaded.document);
    }
}

// One line of 1 MB stays one line, its bytes all inside it.
TEST(PageModelLimits, OneMegabyteLine) {
    std::string text(1 << 20, 'x');
    text += "\r\ny";
    Loaded loaded(text);
    ASSERT_EQ(loaded.document.lineCount, 2);
    EXPECT_EQ(loaded.line(0).byteCount, 1 << 20);
    EXPECT_EQ(loaded.line(1).bytes(), "y");
}

// 100,000 links on one line: every one recorded, at its display column.
TEST(PageModelLimits, HundredThousandLinksOnOneLine) {
    constexpr int LINKS = 100'000;
    std::string text;
    for (int i = 0; i < LINKS; ++i)
        text +=
            "\x10T\x02"
            "ab\x17 ";  // 3 columns each
    Loaded loaded(text);
    ASSERT_EQ(loaded.document.lineCount, 1);
    const TextLine& line = loaded.line(0);
    ASSERT_EQ(line.linkCount, LINKS);
    EXPECT_EQ(line.links[500].column, 1500);
    EXPECT_EQ(line.links.back().column, (LINKS - 1) * 3);
    EXPECT_EQ(line.links.back().displayWidth, 2);
    EXPECT_EQ(line.links.back().target(), "T");
    expectSpansInsideLines(loaded.document);
}

// A 50 MB page of short lines: every line is found, the last one whole.
TEST(PageModelLimits, FiftyMegabytePage) {
    const std::string line = "a line of the page with a \x10T\x02link\x17 in it\r\n";
    const std::size_t lines = 50'000'000 / line.size() + 1;
    std::string text;
    text.reserve(lines * line.size() + 4);
    for (std::size_t i = 0; i < lines; ++i) text += line;
    text += "end";
    Loaded loaded(text);
    ASSERT_EQ(loaded.document.lineCount, std::int32_t(lines + 1));
    EXPECT_EQ(loaded.line(loaded.document.lineCount - 1).bytes(), "end");
    const TextLine& last = loaded.line(loaded.document.lineCount - 2);
    ASSERT_EQ(last.linkCount, 1);
    EXPECT_EQ(last.links[0].column, 26);
    EXPECT_EQ(last.links[0].line, loaded.document.lineCount - 2);
}

}  // namespace
