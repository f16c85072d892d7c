#include "pages/page_summary.h"

#include "helpfile/ascii_case.h"
#include "pages/text_document.h"

#include <algorithm>

namespace {

constexpr std::uint32_t TRIPLE_TAG = 1u << 24;  // keeps a run of three apart from every run of two
constexpr unsigned FILTER_SHIFT = 64 - 13;      // 2^13 = SUMMARY_FILTER_BITS
static_assert(SUMMARY_FILTER_BITS == 1u << 13);

// Two filter bits for a run of bytes (a, b) or (a, b, c): two slices of
// one 64-bit mix, so that runs that share one bit rarely share the other.
struct RunBits {
    std::uint16_t first, second;
};

RunBits runBits(std::uint32_t run) {
    // One multiply: the high bits of the product depend on every bit of
    // the run, and the two slices taken from them little on each other.
    const std::uint64_t x = (run + 1) * 0x9E3779B97F4A7C15ull;
    return {std::uint16_t(x >> FILTER_SHIFT), std::uint16_t((x >> (FILTER_SHIFT - 13)) & (SUMMARY_FILTER_BITS - 1))};
}

std::uint32_t pairOf(unsigned char a, unsigned char b) { return std::uint32_t(a) << 8 | b; }
std::uint32_t tripleOf(unsigned char a, unsigned char b, unsigned char c) {
    return TRIPLE_TAG | std::uint32_t(a) << 16 | std::uint32_t(b) << 8 | c;
}

void setBit(std::uint64_t* words, unsigned bit) { words[bit >> 6] |= std::uint64_t(1) << (bit & 63); }
bool hasBit(const std::uint64_t* words, unsigned bit) { return (words[bit >> 6] >> (bit & 63) & 1) != 0; }

// Calls visit(run) for every run of two and of three bytes of `text`.
template <class Visit>
void forEachRun(std::string_view text, Visit visit) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        visit(pairOf(p[i], p[i + 1]));
        if (i + 2 < text.size()) visit(tripleOf(p[i], p[i + 1], p[i + 2]));
    }
}

}  // namespace

SummaryQuery summaryQuery(const SearchText& search) {
    SummaryQuery query;
    if (search.regex || search.empty()) return query;
    // The summary is of the folded text: an exact text stands there folded.
    std::string folded = search.needle;
    for (char& c : folded) c = asciiLower(c);
    for (const char c : folded) setBit(query.bytes, static_cast<unsigned char>(c));
    forEachRun(folded, [&](std::uint32_t run) {
        const RunBits bits = runBits(run);
        query.bits.push_back(bits.first);
        query.bits.push_back(bits.second);
    });
    std::sort(query.bits.begin(), query.bits.end());
    query.bits.erase(std::unique(query.bits.begin(), query.bits.end()), query.bits.end());
    query.usable = true;
    return query;
}

void PageSummary::clear() {
    text = nullptr;
    textLength = 0;
    lineTotal = 0;
    blocks.clear();
    blocks.shrink_to_fit();
    covered = 0;
    lastBlockBytes = 0;
    shown.clear();
    shown.shrink_to_fit();
    marks.clear();
    marks.shrink_to_fit();
}

bool PageSummary::describes(const LineTable& lines) const {
    return text == lines.text && textLength == lines.textLength && lineTotal == lines.size();
}

std::size_t PageSummary::coveredBy(const LineTable& lines) const { return describes(lines) ? covered : 0; }

void PageSummary::packMarks() {
    if (blocks.empty()) return;
    Block& block = blocks.back();
    for (std::size_t bit = 0; bit < SUMMARY_FILTER_BITS; ++bit)
        if (marks[bit] != 0) setBit(block.filter, unsigned(bit));
    for (unsigned byte = 0; byte < 256; ++byte)
        if (marks[SUMMARY_FILTER_BITS + byte] != 0) setBit(block.bytes, byte);
}

void PageSummary::addLine(std::string_view shownFolded, std::size_t rawBytes, std::size_t line,
                          std::size_t blockBytes) {
    if (blocks.empty() || lastBlockBytes >= blockBytes) {
        packMarks();
        std::fill(marks.begin(), marks.end(), 0);
        blocks.emplace_back();
        blocks.back().firstLine = std::uint32_t(line);
        lastBlockBytes = 0;
    }
    lastBlockBytes += rawBytes;
    std::uint8_t* mark = marks.data();
    for (const char c : shownFolded) mark[SUMMARY_FILTER_BITS + static_cast<unsigned char>(c)] = 1;
    forEachRun(shownFolded, [mark](std::uint32_t run) {
        const RunBits bits = runBits(run);
        mark[bits.first] = 1;
        mark[bits.second] = 1;
    });
}

bool PageSummary::summarizeSome(const LineTable& lines, std::size_t lineCount, std::size_t workBytes,
                                std::size_t blockBytes) {
    lineCount = std::min(lineCount, lines.size());
    if (!describes(lines)) {
        clear();
        text = lines.text;
        textLength = lines.textLength;
        lineTotal = lines.size();
        // Every block but the last holds at least blockBytes of the text:
        // one allocation serves the whole page.
        blocks.reserve(textLength / std::max<std::size_t>(blockBytes, 1) + 2);
    }
    marks.resize(SUMMARY_FILTER_BITS + 256);
    std::size_t read = 0;
    for (; covered < lineCount && read < workBytes; ++covered) {
        const std::string_view raw = lines.bytesOf(covered);
        const bool unread = raw.size() > SUMMARY_LINE_BYTES;
        shownCharacters(unread ? std::string_view() : raw, true, &shown);
        // A line's break counts too, so that empty lines still fill a block.
        addLine(shown, raw.size() + 1, covered, blockBytes);
        if (unread) std::fill(marks.begin(), marks.end(), 1);
        read += raw.size() + 1;
    }
    packMarks();
    if (covered < lineCount) return true;
    // Made: what making it needed goes.
    marks = {};
    shown = {};
    return false;
}

bool PageSummary::complete(const LineTable& lines, std::size_t lineCount) const {
    return coveredBy(lines) >= std::min(lineCount, lines.size());
}

std::size_t PageSummary::blockOf(std::size_t line) const {
    const auto after = std::upper_bound(blocks.begin(), blocks.end(), line,
                                        [](std::size_t l, const Block& b) { return l < b.firstLine; });
    return std::size_t(after - blocks.begin()) - 1;
}

std::size_t PageSummary::blockEnd(std::size_t block) const {
    return block + 1 < blocks.size() ? blocks[block + 1].firstLine : covered;
}

namespace {

template <class Block>
bool mayHold(const Block& block, const SummaryQuery& query) {
    for (int w = 0; w < 4; ++w)
        if ((query.bytes[w] & ~block.bytes[w]) != 0) return false;
    return std::all_of(query.bits.begin(), query.bits.end(),
                       [&block](std::uint16_t bit) { return hasBit(block.filter, bit); });
}

}  // namespace

LineRun PageSummary::runFrom(const SummaryQuery& query, const LineTable& lines, std::size_t line,
                             std::size_t lineCount) const {
    const std::size_t summarized = std::min(coveredBy(lines), lineCount);
    if (!query.usable || line >= summarized) return {line, std::max(line, lineCount)};
    std::size_t block = blockOf(line);
    while (block < blocks.size() && !mayHold(blocks[block], query)) ++block;
    if (block == blocks.size()) return {summarized, lineCount};  // what is not summarised yet
    LineRun run{std::max(line, std::size_t(blocks[block].firstLine)), 0};
    while (block < blocks.size() && mayHold(blocks[block], query)) ++block;
    run.end = block == blocks.size() ? lineCount : std::min(std::size_t(blocks[block].firstLine), lineCount);
    if (run.first >= lineCount) return {lineCount, lineCount};
    return run;
}

LineRun PageSummary::runBefore(const SummaryQuery& query, const LineTable& lines, std::size_t lineEnd) const {
    const std::size_t summarized = coveredBy(lines);
    if (!query.usable || lineEnd == 0) return {0, lineEnd};
    // Lines past the summary stand in the run as they are.
    if (lineEnd > summarized) {
        std::size_t first = summarized;
        for (std::size_t b = blocks.size(); b > 0 && mayHold(blocks[b - 1], query); --b)
            first = blocks[b - 1].firstLine;
        return {first, lineEnd};
    }
    std::size_t block = blockOf(lineEnd - 1);
    for (;; --block) {
        if (mayHold(blocks[block], query)) break;
        if (block == 0) return {0, 0};
    }
    LineRun run{0, std::min(blockEnd(block), lineEnd)};
    while (block > 0 && mayHold(blocks[block - 1], query)) --block;
    run.first = blocks[block].firstLine;
    return run;
}
