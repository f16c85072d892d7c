// A small summary of each block of a page's lines, so that a search for a
// plain text passes over the blocks that cannot hold it without reading
// them.  For each block it keeps which bytes, and which runs of two and of
// three bytes, its lines show as a search sees them: markup taken out, A-Z
// folded.  A match lies inside one line's shown text, so every byte and
// every run of the text stands in the line that holds it; a block whose
// summary lacks one of them holds no match.  The runs are bits of a Bloom
// filter (two bits a run, hashed): a block may seem to hold a run it lacks,
// and is then read for nothing, but never seems to lack one it holds.
//
// The summary is made after the page is loaded, a slice at a time while no
// key waits; lines it has not reached yet are never ruled out.
#pragma once

#include "pages/text_search.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LineTable;

// Raw bytes of whole lines a block takes, at least (a longer line is a
// block of its own), and the bits of its filter.  A block of ordinary
// English text shows some 2,000 distinct runs of two and three bytes, which
// set about 40 % of 8,192 bits: a run it lacks passes for present one time
// in six, and a text of several runs it lacks almost never.  The cost is
// 1 KiB and 36 bytes a block: 1.5 MB for a page of 47 MB.
inline constexpr std::size_t SUMMARY_BLOCK_BYTES = 32u << 10;
inline constexpr std::size_t SUMMARY_FILTER_BITS = 8192;
// A line longer than this is not read for the summary, which would hold
// up the keys while it is: its block is taken to show every byte and run.
inline constexpr std::size_t SUMMARY_LINE_BYTES = 1u << 20;

// What a block must show for a search to find something in it.
struct SummaryQuery {
    bool usable = false;  // false: no block is ruled out (an expression)
    std::uint64_t bytes[4] = {};
    std::vector<std::uint16_t> bits;  // the filter bits the text's runs set
};

// An expression promises no byte: it gets a query that rules nothing out.
SummaryQuery summaryQuery(const SearchText& search);

// Lines [first, end) of a page.
struct LineRun {
    std::size_t first = 0;
    std::size_t end = 0;
    bool empty() const { return first >= end; }
};

class PageSummary {
public:
    void clear();
    // Summarises about `workBytes` more of the first `lineCount` lines of
    // `lines`, in blocks of about `blockBytes`; begins again when `lines`
    // is not the table summarised so far.  True while lines are left.
    bool summarizeSome(const LineTable& lines, std::size_t lineCount, std::size_t workBytes,
                       std::size_t blockBytes = SUMMARY_BLOCK_BYTES);
    // Every one of the first `lineCount` lines of `lines` is summarised.
    bool complete(const LineTable& lines, std::size_t lineCount) const;

    // The first run of lines in [line, lineCount) that the summary cannot
    // rule out for `query`: it starts at the first such line and ends where
    // a block that is ruled out begins.  Empty when every line is ruled out.
    LineRun runFrom(const SummaryQuery& query, const LineTable& lines, std::size_t line, std::size_t lineCount) const;
    // The last such run in [0, lineEnd): it ends after the last line not
    // ruled out and starts where the block after one that is ruled out does.
    LineRun runBefore(const SummaryQuery& query, const LineTable& lines, std::size_t lineEnd) const;

    // What the summary holds, in bytes.
    std::size_t bytes() const { return blocks.capacity() * sizeof(Block); }

private:
    struct Block {
        std::uint32_t firstLine = 0;
        std::uint64_t bytes[4] = {};
        std::uint64_t filter[SUMMARY_FILTER_BITS / 64] = {};
    };
    bool describes(const LineTable& lines) const;
    // Lines [0, covered) are in blocks; each block runs to the next one's
    // first line, the last to `covered`.
    std::size_t coveredBy(const LineTable& lines) const;
    std::size_t blockOf(std::size_t line) const;
    std::size_t blockEnd(std::size_t block) const;
    void addLine(std::string_view shownFolded, std::size_t rawBytes, std::size_t line, std::size_t blockBytes);
    // Sets the last block's bits for the marks made since it began.
    void packMarks();

    const char* text = nullptr;  // the table summarised: its text and size
    std::size_t textLength = 0;
    std::size_t lineTotal = 0;
    std::vector<Block> blocks;
    std::size_t covered = 0;
    std::size_t lastBlockBytes = 0;  // raw bytes in the last block so far
    std::string shown;               // a line's shown text, reused
    // The last block's filter bits and bytes, one byte each while lines
    // are added (a store each, where a bit would be read, changed and
    // written back), packed into the block at the end of every call.
    std::vector<std::uint8_t> marks;
};
