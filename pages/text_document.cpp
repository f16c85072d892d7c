// The page text model.  The line table and every link table are built in two
// passes, count then fill, with one allocation per table, and all of them
// point into the document's one text buffer.
#include "pages/text_document.h"

#include "helpfile/file_io.h"
#include "helpfile/page_limits.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace {

constexpr unsigned char CR = 13;
constexpr unsigned char LF = 10;

// Word-at-a-time byte tests: eight bytes are tested at once, since most of
// a page is ordinary text and these scans decide how fast a page loads.
constexpr std::uint64_t ONES = 0x0101010101010101ull;
constexpr std::uint64_t HIGHS = 0x8080808080808080ull;

std::uint64_t load8(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word;
}
// Some byte of `word` is 0.
bool hasZeroByte(std::uint64_t word) { return ((word - ONES) & ~word & HIGHS) != 0; }
// The high bit set in every byte of `word` below 32, the only bytes the link
// walk acts on (the markup bytes, TAB and 27).  Exact up to the first such
// byte; a borrow may flag bytes after it, which the walk never trusts.
std::uint64_t controlBytes(std::uint64_t word) { return (word - ONES * 32) & ~word & HIGHS; }

// The first CR or LF at or after `p`, or `end`.
const unsigned char* nextLineEndByte(const unsigned char* p, const unsigned char* end) {
    while (end - p >= 8) {
        std::uint64_t word = load8(p);
        if (hasZeroByte(word ^ (ONES * LF)) || hasZeroByte(word ^ (ONES * CR))) break;
        p += 8;
    }
    while (p < end && *p != CR && *p != LF) ++p;
    return p;
}

// Calls onBreak(lineEnd, nextLineStart) for every line break of the text, in
// order.  A CR or LF right after a 27 is the second byte of a literal pair
// and breaks nothing.  CR LF is one break and its LF belongs to no line.  An
// LF after a literal CR (27, 13, 10) ends the line itself, so that no shown
// byte before it is lost from every line.
template <class OnBreak>
void forEachBreak(const unsigned char* text, std::size_t length, OnBreak onBreak) {
    const unsigned char* begin = text;
    const unsigned char* end = text + length;
    for (const unsigned char* p = nextLineEndByte(begin, end); p < end; p = nextLineEndByte(p, end)) {
        if (p > begin && p[-1] == MARKUP_ESCAPE) {
            ++p;
            continue;
        }
        const unsigned char* next = p + 1;
        if (*p == CR && next < end && *next == LF) ++next;
        onBreak(p, next);
        p = next;
    }
}

const unsigned char* bytesOf(const TextDocument& document) {
    return reinterpret_cast<const unsigned char*>(document.text.get());
}

std::size_t countByte(const char* p, const char* end, unsigned char value) {
    std::size_t count = 0;
    while (p < end) {
        const void* hit = std::memchr(p, value, std::size_t(end - p));
        if (hit == nullptr) break;
        ++count;
        p = static_cast<const char*>(hit) + 1;
    }
    return count;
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
void recordSpan(const OpenSpan& span, const char* etb, std::int32_t lineIndex, std::int32_t column,
                std::vector<LinkSpan>* links) {
    if (span.dle == nullptr) return;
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
        return;
    }
    links->push_back(entry);
}

// Fills one line's link table, whose capacity is reserved already.  Columns
// follow the one display rule: an ordinary byte or literal pair 1, a TAB 3,
// a colour pair and every markup or hidden byte 0.
void scanLinks(TextLine* line, std::int32_t lineIndex, std::size_t capacity) {
    const char* p = line->start;
    const char* end = line->start + line->byteCount;
    OpenSpan span;
    std::int32_t column = 0;
    bool hidden = false;
    while (p < end && line->links.size() < capacity) {
        // Ordinary bytes are skipped eight at a time, up to the next byte
        // below 32: each is one column when shown and none when hidden.
        if (end - p >= 8) {
            std::uint64_t found = controlBytes(load8(reinterpret_cast<const unsigned char*>(p)));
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
            recordSpan(span, p, lineIndex, column, &line->links);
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
    line->linkCount = std::int32_t(line->links.size());
}

}  // namespace

void freeDocument(TextDocument* document) {
    if (document == nullptr) return;
    std::vector<TextLine>().swap(document->lines);
    document->text.reset();
    document->textLength = 0;
    document->lineCount = 0;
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
    if (document == nullptr) return 0;
    const int fd = openForReading(path);
    if (fd < 0) return 0;
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > MAX_PAGE_BYTES) {
        closeDescriptor(fd);
        return 0;
    }
    std::FILE* file = fileFromDescriptor(fd, "rb");
    if (file == nullptr) {
        closeDescriptor(fd);
        return 0;
    }
    freeDocument(document);
    const auto size = std::int32_t(info.st_size);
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

int splitLines(TextDocument* document) {
    if (document == nullptr || document->text == nullptr) return 0;
    const unsigned char* text = bytesOf(*document);
    std::size_t length = std::size_t(document->textLength);
    std::size_t breaks = 0;
    forEachBreak(text, length, [&](const unsigned char*, const unsigned char*) { ++breaks; });
    if (breaks >= std::size_t(std::numeric_limits<std::int32_t>::max())) return 0;
    try {
        document->lines.resize(breaks + 1);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::size_t index = 0;
    const unsigned char* start = text;
    auto setLine = [&](const unsigned char* from, const unsigned char* to) {
        TextLine& line = document->lines[index++];
        line.start = reinterpret_cast<const char*>(from);
        line.byteCount = std::int32_t(to - from);
    };
    forEachBreak(text, length, [&](const unsigned char* lineEnd, const unsigned char* next) {
        setLine(start, lineEnd);
        start = next;
    });
    setLine(start, text + length);
    document->lineCount = std::int32_t(breaks + 1);
    return 1;
}

int buildLinkTables(TextDocument* document) {
    if (document == nullptr) return 0;
    for (std::int32_t i = 0; i < document->lineCount; ++i) {
        TextLine& line = document->lines[std::size_t(i)];
        std::vector<LinkSpan>().swap(line.links);
        line.linkCount = 0;
        std::size_t capacity = countByte(line.start, line.start + line.byteCount, MARKUP_SPAN_START);
        if (capacity == 0) continue;
        try {
            line.links.reserve(capacity);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        scanLinks(&line, i, capacity);
    }
    return 1;
}
