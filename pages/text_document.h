// A loaded page: its bytes, its display lines and each line's links and
// anchors.  Lines and links point into the one text buffer; nothing is
// copied per line or per link.
#pragma once

#include "helpfile/owned_bytes.h"
#include "helpfile/page_markup.h"
#include "pages/page_summary.h"

#include <cstdint>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct LinkSpan {
    std::int32_t line = 0;
    std::int32_t column = 0;            // display column at the span's DLE
    const char* displayText = nullptr;  // link: first byte after the STX
    std::int32_t displayWidth = 0;      // display columns from the DLE to the ETB
    const char* targetName = nullptr;   // link: first byte after the DLE
    std::int32_t targetLength = 0;
    const char* anchorName = nullptr;  // anchor: first byte after the GS
    std::int32_t anchorLength = 0;

    bool isLink() const { return targetName != nullptr && targetLength > 0; }
    bool isAnchor() const { return anchorName != nullptr && anchorLength > 0; }
    std::string_view target() const { return {targetName, targetName ? std::size_t(targetLength) : 0}; }
    std::string_view anchor() const { return {anchorName, anchorName ? std::size_t(anchorLength) : 0}; }
};

// One line's links: the entries recorded for it, a slice of the document's
// one link array.  `capacity()` is the slice the line reserved, one entry
// per DLE on it.
struct LineLinks : std::span<const LinkSpan> {
    std::size_t reserved = 0;
    std::size_t capacity() const { return reserved; }
};

// A line as the rest of the program reads it, made on demand from the
// document's compact tables.
struct TextLine {
    std::int32_t byteCount = 0;   // without the bytes that ended it
    const char* start = nullptr;  // inside TextDocument::text
    std::int32_t linkCount = 0;
    LineLinks links;

    std::string_view bytes() const { return {start, start ? std::size_t(byteCount) : 0}; }
};

// Gives back link slots allocated, not constructed (a LinkSpan needs no
// destruction).
struct FreeLinkSlots {
    std::size_t count = 0;
    void operator()(LinkSpan* slots) const { std::allocator<LinkSpan>().deallocate(slots, count); }
};

// The line table of a page: four bytes per line (where it starts; where it
// ends follows from the next start and the break between them), and the
// links of every line in one shared array, with a small entry for each
// line that has any.  A page of a million lines costs a few megabytes and
// a handful of allocations, so loading and leaving it run at memory speed.
// The links are read from the text when a line of theirs is first asked
// for, LINK_BLOCK_LINES linked lines at a time: a page is shown long before
// its last link has been looked at, and most of its links never are.
class LineTable {
public:
    struct LinkedLine {
        std::uint32_t line = 0;
        std::uint32_t first = 0;     // its first slot in the link array: the entries reserved before it
        std::uint32_t reserved = 0;  // entries set aside (one per DLE)
    };
    // Linked lines whose links are read together: 64 of them span a few
    // hundred lines of ordinary text and cost a few microseconds.
    static constexpr std::size_t LINK_BLOCK_LINES = 64;

    std::size_t size() const { return starts.size(); }
    bool empty() const { return starts.empty(); }
    void clear();
    TextLine operator[](std::size_t line) const;
    // The line's bytes alone, without a look for its links.
    std::string_view bytesOf(std::size_t line) const;
    // Sets aside a slot for every DLE that splitLines counted; the slots are
    // filled, block by block, as lines are asked for.  0 without memory.
    int prepareLinks();

    class Iterator {
    public:
        using value_type = TextLine;
        using difference_type = std::ptrdiff_t;
        Iterator(const LineTable* table, std::size_t line) : table(table), line(line) {}
        TextLine operator*() const { return (*table)[line]; }
        Iterator& operator++() {
            ++line;
            return *this;
        }
        bool operator==(const Iterator& other) const { return line == other.line; }

    private:
        const LineTable* table;
        std::size_t line;
    };
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }

    // Filled by splitLines and buildLinkTables.
    const char* text = nullptr;
    std::uint32_t textLength = 0;
    std::vector<std::uint32_t> starts;
    std::vector<LinkedLine> linked;  // by ascending line
    std::uint32_t reservedLinks = 0;  // the sum of every linked line's `reserved`
    bool linksCounted = false;        // `linked` holds every line's reserved entries
    // Bytes of the text the split has read: textLength once every line is
    // known, less while only a page's first lines are.
    std::uint32_t splitEnd = 0;

private:
    std::uint32_t endOf(std::size_t line) const;
    void readLinkBlock(std::size_t block) const;
    // What a lookup fills in is a cache of what the text says: it changes
    // nothing a caller can see, so a const table may fill it.
    // Storage for `reservedLinks` entries, never touched before a block is
    // read: a slot is written once, when its block is, and read only after.
    mutable std::unique_ptr<LinkSpan[], FreeLinkSlots> links;
    mutable std::vector<std::uint32_t> recorded;  // entries recorded, per linked line, once its block is read
    mutable std::vector<bool> blockRead;          // one per LINK_BLOCK_LINES linked lines
};

struct TextDocument {
    std::int32_t textLength = 0;
    std::int32_t lineCount = 0;
    LineTable lines;
    // textLength + 1 bytes, the last always 0; null when the document is
    // empty.  A large help-file page is a mapping of the file.
    OwnedBytes text;
    // Made while no key waits, after the lines; goes with the text.
    PageSummary summary;
};

void freeDocument(TextDocument* document);
int allocateDocument(TextDocument* document, std::int32_t n);
// Frees the document, then gives it `text`, which holds n bytes and a 0
// after them: a page read straight into the buffer it is shown from.
int adoptDocumentText(TextDocument* document, OwnedBytes text, std::int32_t n);
int loadTextFile(TextDocument* document, const std::string& path);
int splitLines(TextDocument* document);
// splitLines in two steps, so that a big page's first screen can be shown
// before the rest of its lines are known.  The first step finds the lines
// up to the end of line `lines` - 1 (all of them when the text ends first,
// none past the first when `lines` is 0); until the second step has run,
// lineCount counts only those, the last of them running on to the end of
// the text, and no link table can be built.  The second step reads the
// rest: the table is then the one splitLines makes.
int splitFirstLines(TextDocument* document, std::size_t lines);
int finishSplitLines(TextDocument* document);
// The document's line table is still waiting for finishSplitLines.
bool linesPending(const TextDocument& document);
int buildLinkTables(TextDocument* document);
