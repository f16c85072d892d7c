// The page text model.  One pass over the text finds the lines and counts
// each line's spans; a line's links are read when it is first asked for.
// Both tables have one allocation each, and all of them point into the
// document's one text buffer.
#include "pages/text_document.h"

#include "pages/byte_words.h"

#include "helpfile/file_io.h"
#include "helpfile/page_limits.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <utility>

namespace {

constexpr unsigned char CR = 13;
constexpr unsigned char LF = 10;

// Calls visit(p) for every CR, LF and DLE of the text, in order: the bytes
// that end lines and the bytes that start links.  One pass, sixteen bytes
// at a time where the processor has SSE2 (every x86-64 does).
template <class Visit>
void forEachLineOrSpanByte(const unsigned char* text, std::size_t length, Visit visit) {
    const unsigned char* p = text;
    const unsigned char* end = text + length;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8(char(LF));
    const __m128i cr = _mm_set1_epi8(char(CR));
    const __m128i dle = _mm_set1_epi8(char(MARKUP_SPAN_START));
    const auto hitsAt = [&](const unsigned char* at) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return std::uint64_t(unsigned(_mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)), _mm_cmpeq_epi8(block, dle)))));
    };
    // Sixty-four bytes a round: a line of text is shorter, so the test for
    // a hit nearly always passes and is seldom guessed wrong.
    for (; end - p >= 64; p += 64) {
        std::uint64_t mask = hitsAt(p) | hitsAt(p + 16) << 16 | hitsAt(p + 32) << 32 | hitsAt(p + 48) << 48;
        for (; mask != 0; mask &= mask - 1) visit(p + std::countr_zero(mask));
    }
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)),
                                          _mm_cmpeq_epi8(block, dle));
        for (auto mask = unsigned(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1)
            visit(p + std::countr_zero(mask));
    }
#endif
    for (; p < end; ++p)
        if (*p == LF || *p == CR || *p == MARKUP_SPAN_START) visit(p);
}

const unsigned char* bytesOf(const TextDocument& document) {
    return reinterpret_cast<const unsigned char*>(document.text.get());
}

// The span being read on one line; positions are null while unset.
struct OpenSpan {
    std::int32_t column = 0;
    const char* dle = nullptr;
    const char* stx = nullptr;
    const char* gs = nullptr;
};

// An ETB closes the span opened by the line's last DLE: an anchor when a GS
// was seen after it, else a link when an STX was.  Anything else records
// nothing.
bool recordSpan(const OpenSpan& span, const char* etb, std::int32_t lineIndex, std::int32_t column, LinkSpan* slot) {
    if (span.dle == nullptr) return false;
    LinkSpan entry;
    entry.line = lineIndex;
    entry.column = span.column;
    entry.displayWidth = column - span.column;
    if (span.gs != nullptr) {
        entry.anchorName = span.gs + 1;
        entry.anchorLength = std::int32_t(etb - span.gs - 1);
    } else if (span.stx != nullptr) {
        entry.targetName = span.dle + 1;
        entry.targetLength = std::int32_t(span.stx - span.dle - 1);
        entry.displayText = span.stx + 1;
    } else {
        return false;
    }
    *slot = entry;
    return true;
}

// Writes one line's entries into `slots`, `capacity` at most; returns the
// entries recorded.  Columns follow the one display rule: an ordinary byte
// or literal pair 1, a TAB 3, a colour pair and every markup or hidden
// byte 0.
std::size_t scanLinks(std::string_view line, std::int32_t lineIndex, LinkSpan* slots, std::size_t capacity) {
    const char* p = line.data();
    const char* end = line.data() + line.size();
    OpenSpan span;
    std::int32_t column = 0;
    bool hidden = false;
    std::size_t recorded = 0;
    while (p < end && recorded < capacity) {
        // Ordinary bytes are skipped eight at a time, up to the next byte
        // below 32: each is one column when shown and none when hidden.
        if (end - p >= 8) {
            std::uint64_t found = controlBytes(loadWord(reinterpret_cast<const unsigned char*>(p)));
            int ordinary = found == 0 ? 8 : std::countr_zero(found) / 8;
            p += ordinary;
            if (!hidden) column += ordinary;
            if (ordinary == 8) continue;
        }
        auto c = static_cast<unsigned char>(*p);
        if (c == MARKUP_SPAN_START) {
            hidden = true;
            span = {column, p, nullptr, nullptr};
        } else if (c == MARKUP_ANCHOR_NAME) {
            hidden = true;
            span.gs = p;
        } else if (c == MARKUP_LINK_TEXT) {
            hidden = false;
            span.stx = p;
        } else if (c == MARKUP_SPAN_END) {
            if (LinkSpan entry; recordSpan(span, p, lineIndex, column, &entry)) {
                std::construct_at(slots + recorded, entry);  // raw storage, written once
                ++recorded;
            }
            hidden = false;
        } else if (hidden) {
            // Hidden bytes pass one at a time; a 27 does not pair here.
        } else if (c == MARKUP_TAB) {
            column += 3;
        } else if (c == MARKUP_ESCAPE) {
            // The byte after a 27 is always readable: a 27 ends a line only
            // at the end of the text, where the buffer's 0 follows.
            column += static_cast<unsigned char>(p[1]) < 128 ? 1 : 0;
            ++p;
        } else {
            ++column;
        }
        ++p;
    }
    return recorded;
}

template <class T>
void release(std::vector<T>& table) {
    std::vector<T>().swap(table);
}

}  // namespace

void LineTable::clear() {
    linksCounted = false;
    splitEnd = 0;
    reservedLinks = 0;
    release(starts);
    links.reset();
    release(blockRead);
    release(recorded);
    release(linked);
    text = nullptr;
    textLength = 0;
}

// A line ends before the break that the next line starts after: CR LF (a
// CR that is not the second byte of a literal pair, then LF) or one byte.
std::uint32_t LineTable::endOf(std::size_t line) const {
    if (line + 1 >= starts.size()) return textLength;
    const std::uint32_t next = starts[line + 1];
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    const bool pair = next >= starts[line] + 2 && bytes[next - 1] == LF && bytes[next - 2] == CR &&
                      (next < 3 || bytes[next - 3] != MARKUP_ESCAPE);
    return next - (pair ? 2 : 1);
}

std::string_view LineTable::bytesOf(std::size_t line) const {
    if (line >= starts.size()) return {};
    return {text + starts[line], std::size_t(endOf(line) - starts[line])};
}

TextLine LineTable::operator[](std::size_t line) const {
    TextLine result;
    if (line >= starts.size()) return result;
    result.start = text + starts[line];
    result.byteCount = std::int32_t(endOf(line) - starts[line]);
    const auto found = std::lower_bound(linked.begin(), linked.end(), line,
                                        [](const LinkedLine& entry, std::size_t l) { return entry.line < l; });
    if (found != linked.end() && found->line == line && links != nullptr) {
        const auto k = std::size_t(found - linked.begin());
        if (!blockRead[k / LINK_BLOCK_LINES]) readLinkBlock(k / LINK_BLOCK_LINES);
        result.linkCount = std::int32_t(recorded[k]);
        result.links = LineLinks{{links.get() + found->first, recorded[k]}, found->reserved};
    }
    return result;
}

// The lines of one block lie inside the table (splitLines made both), and
// each writes only the slots it reserved.
void LineTable::readLinkBlock(std::size_t block) const {
    const std::size_t first = block * LINK_BLOCK_LINES;
    const std::size_t last = std::min(first + LINK_BLOCK_LINES, linked.size());
    for (std::size_t k = first; k < last; ++k) {
        const LinkedLine& entry = linked[k];
        recorded[k] = entry.line < starts.size()
                          ? std::uint32_t(scanLinks(bytesOf(entry.line), std::int32_t(entry.line),
                                                    links.get() + entry.first, entry.reserved))
                          : 0;
    }
    blockRead[block] = true;
}

int LineTable::prepareLinks() {
    links.reset();
    release(blockRead);
    release(recorded);
    if (!linksCounted || linked.empty() || text == nullptr) return 1;
    try {
        blockRead.assign((linked.size() + LINK_BLOCK_LINES - 1) / LINK_BLOCK_LINES, false);
        recorded.assign(linked.size(), 0);
        // Allocated, not initialised: pages that no block reaches are never
        // touched and cost no memory.
        links = std::unique_ptr<LinkSpan[], FreeLinkSlots>(std::allocator<LinkSpan>().allocate(reservedLinks),
                                                       FreeLinkSlots{reservedLinks});
    } catch (const std::bad_alloc&) {
        release(blockRead);
        release(recorded);
        return 0;
    }
    return 1;
}

void freeDocument(TextDocument* document) {
    if (document == nullptr) return;
    document->lines.clear();
    document->summary.clear();
    document->text.reset();
    document->textLength = 0;
    document->lineCount = 0;
}

int adoptDocumentText(TextDocument* document, OwnedBytes text, std::int32_t n) {
    if (document == nullptr) return 0;
    freeDocument(document);
    if (text == nullptr || n < 0) return 0;
    document->text = std::move(text);
    document->textLength = n;
    return 1;
}

int allocateDocument(TextDocument* document, std::int32_t n) {
    if (document == nullptr) return 0;
    freeDocument(document);
    if (n < 0) return 0;
    try {
        document->text = std::make_unique<char[]>(std::size_t(n) + 1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    document->textLength = n;
    return 1;
}

// Only regular files are read: a directory or a device (a link to
// /dev/zero, say) counts as a file that cannot be opened, and the size is
// known before the buffer is allocated.
// The path comes from page content, so it may name anything: a FIFO would
// block an ordinary open until some writer came, and a device or a huge file
// would never end.  The open does not wait, only a regular file is read, and
// a file past the page limits is refused like one that is not there.
int loadTextFile(TextDocument* document, const std::string& path) {
    // A 0 byte would end the name the system is given, opening the file its
    // first part names: no file has such a name.
    if (document == nullptr || path.find('\0') != std::string::npos) return 0;
    const int fd = openForReading(path);
    if (fd < 0) return 0;
    const std::int64_t fileBytes = regularFileBytes(fd);
    if (fileBytes < 0 || fileBytes > MAX_PAGE_BYTES) {
        closeDescriptor(fd);
        return 0;
    }
    std::FILE* file = fileFromDescriptor(fd, "rb");
    if (file == nullptr) {
        closeDescriptor(fd);
        return 0;
    }
    freeDocument(document);
    const auto size = std::int32_t(fileBytes);
    if (!allocateDocument(document, size)) {
        std::fclose(file);
        return 0;
    }
    // A file that shrank since fstat leaves the rest of the buffer zero; the
    // length is what was really read.
    document->textLength = std::int32_t(std::fread(document->text.get(), 1, std::size_t(size), file));
    std::fclose(file);
    if (!pageWithinLimits(std::string_view(document->text.get(), std::size_t(document->textLength)))) {
        freeDocument(document);
        return 0;
    }
    return 1;
}

namespace {

// Finds line starts and span starts for one table, byte by byte, in the
// order of the text: every line break starts a line, and every DLE sets
// aside a link entry for the line it is on.  A CR or LF right after a 27 is
// the second byte of a literal pair and breaks nothing.  CR LF is one break
// and its LF belongs to no line.  An LF after a literal CR (27, 13, 10) ends
// the line itself, so that no shown byte before it is lost from every line.
// What it decides at a byte depends only on the bytes around it and on
// where the last break ended, so a split may stop right after a break and
// go on from there later.  A split `Limited` to the first lines passes by
// every byte after the break that ends them.
template <bool Limited>
struct LineSplitter {
    LineTable& lines;
    const unsigned char* text;
    const unsigned char* end;
    const unsigned char* resume;  // after the last break
    std::size_t wanted = 0;       // Limited: the lines to find

    void operator()(const unsigned char* p) __attribute__((always_inline)) {
        if (Limited && lines.starts.size() > wanted) return;
        if (*p == MARKUP_SPAN_START) {
            const auto line = std::uint32_t(lines.starts.size() - 1);
            if (lines.linked.empty() || lines.linked.back().line != line)
                lines.linked.push_back({line, lines.reservedLinks, 0});
            ++lines.linked.back().reserved;
            ++lines.reservedLinks;
            return;
        }
        if (p < resume || (p > text && p[-1] == MARKUP_ESCAPE)) return;
        const unsigned char* next = p + 1;
        if (*p == CR && next < end && *next == LF) ++next;
        lines.starts.push_back(std::uint32_t(next - text));
        resume = next;
    }
};

// Bytes read a block at a time for a page's first lines: a few screens of
// ordinary text.
constexpr std::size_t FIRST_LINES_BLOCK = 16 * 1024;

// The table as far as the split has read: the first lines of a page for its
// first screen, or all of them.
void publishSplit(TextDocument* document, std::uint32_t splitEnd) {
    LineTable& lines = document->lines;
    lines.text = document->text.get();
    lines.textLength = std::uint32_t(document->textLength);
    lines.splitEnd = splitEnd;
    lines.linksCounted = splitEnd == lines.textLength;
    document->lineCount = std::int32_t(lines.starts.size());
}

}  // namespace

// The table is reserved for a line every 32 bytes, which real text seldom
// exceeds; memory reserved and never written costs nothing.
int splitFirstLines(TextDocument* document, std::size_t wanted) {
    if (document == nullptr || document->text == nullptr) return 0;
    const unsigned char* text = bytesOf(*document);
    const std::size_t length = std::size_t(document->textLength);
    LineTable& lines = document->lines;
    lines.clear();
    LineSplitter<true> split{lines, text, text + length, text, wanted};
    try {
        lines.starts.reserve(length / 32 + 1);
        lines.starts.push_back(0);
        // A screen's lines are a few kilobytes, but one of them may be the
        // whole page: the text is read a block at a time until the break
        // that ends the last line wanted.
        for (std::size_t at = 0; at < length && lines.starts.size() <= wanted; at += FIRST_LINES_BLOCK)
            forEachLineOrSpanByte(text + at, std::min(FIRST_LINES_BLOCK, length - at), std::ref(split));
    } catch (const std::bad_alloc&) {
        lines.clear();
        return 0;
    }
    // Every byte before the next line's start has been read (the LF of a CR
    // LF that ended the last line belongs to no line).
    const std::size_t done = lines.starts.size() > wanted ? std::size_t(split.resume - text) : length;
    publishSplit(document, std::uint32_t(done));
    return 1;
}

int finishSplitLines(TextDocument* document) {
    if (document == nullptr || document->text == nullptr) return 0;
    LineTable& lines = document->lines;
    if (lines.text != document->text.get() || lines.starts.empty()) return 0;
    const std::size_t from = lines.splitEnd;
    const std::size_t length = std::size_t(document->textLength);
    if (from >= length) return 1;
    const unsigned char* text = bytesOf(*document);
    LineSplitter<false> split{lines, text, text + length, text + from};
    try {
        forEachLineOrSpanByte(text + from, length - from, split);
    } catch (const std::bad_alloc&) {
        lines.clear();
        document->lineCount = 0;
        return 0;
    }
    if (lines.starts.size() > std::size_t(std::numeric_limits<std::int32_t>::max())) {
        lines.clear();
        document->lineCount = 0;
        return 0;
    }
    publishSplit(document, std::uint32_t(length));
    return 1;
}

int splitLines(TextDocument* document) { return splitFirstLines(document, 0) && finishSplitLines(document); }

bool linesPending(const TextDocument& document) {
    return document.lines.text != nullptr && document.lines.splitEnd < document.lines.textLength;
}

// Every line's links go into one array, in line order: splitLines found
// the lines that hold a DLE and set aside one entry per DLE; each line's
// slice is read from the text when a line near it is first asked for.
int buildLinkTables(TextDocument* document) {
    return document == nullptr ? 0 : document->lines.prepareLinks();
}
