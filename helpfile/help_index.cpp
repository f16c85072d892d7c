#include "helpfile/help_index.h"

#include "helpfile/help_limits.h"

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t ENTRY_BYTES = 8;
// The first read of a growing buffer; later reads double up to the cap, so a
// large legitimate chunk costs few calls and a false claim costs one chunk.
constexpr std::size_t FIRST_READ_BYTES = 64 * 1024;
constexpr std::size_t MAX_READ_BYTES = 16 * 1024 * 1024;

void fail(std::string* error, const char* reason) {
    if (error != nullptr) *error = reason;
}

int readTag(GzStream& stream, const char (&tag)[5]) {
    char bytes[4] = {0, 0, 0, 0};
    return stream.readExact(bytes, 4) && std::memcmp(bytes, tag, 4) == 0;
}

std::int32_t wordAt(const char* bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return std::int32_t(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                        std::uint32_t(b[3]) << 24);
}

int readHeader(GzStream& stream, HelpFileHeader* header, std::string* error) {
    // Every byte of the signature counts, the CR LF 26 0 tail included.
    char signature[20] = {};
    if (!stream.seek(0) || !stream.readExact(signature, sizeof signature) ||
        std::memcmp(signature, HELP_FILE_SIGNATURE, sizeof signature) != 0) {
        fail(error, "not a help file: bad signature");
        return 0;
    }
    // The header is refused when cut short: its words would otherwise point
    // at offset 0, the signature, and mislead every later step.
    std::int32_t words[4] = {};
    for (std::int32_t& word : words) {
        if (!stream.readWord(&word)) {
            fail(error, "help file header is truncated");
            return 0;
        }
    }
    *header = {words[0], words[1], words[2], words[3]};
    return 1;
}

// NAME chunk.  A negative length, or a blob that ends before the length it
// claims, refuses the file: a name table cut short cannot be trusted to hold
// the names the index points at.
int readNames(GzStream& stream, HelpIndex* index, std::string* error) {
    std::int32_t length = 0;
    if (!stream.seek(index->header.namesOffset) || !readTag(stream, "NAME") || !stream.readWord(&length)) {
        fail(error, "no NAME chunk at the header's name offset");
        return 0;
    }
    if (length < 0) {
        fail(error, "NAME chunk has a negative length");
        return 0;
    }
    if (length > MAX_NAME_BYTES) {
        fail(error, "NAME chunk is larger than the viewer accepts (8 MiB)");
        return 0;
    }
    if (readOwnedBytes(stream, std::size_t(length), &index->nameBlob) != std::size_t(length) ||
        index->nameBlob == nullptr) {
        fail(error,
             index->nameBlob == nullptr ? "out of memory reading the help file index" : "NAME chunk is truncated");
        return 0;
    }
    index->nameLength = std::size_t(length);
    return 1;
}

// INDX chunk.  A negative count, or fewer entries than the count claims,
// refuses the file.  An entry whose nameOffset lies outside the blob is left
// out of the index (counted in droppedEntries): its name cannot be read, so
// no lookup could ever find it, and the other entries stay usable.  The
// check is one pass over the entries where they lie; only a file with such
// entries has the others moved up over them.
int readEntries(GzStream& stream, HelpIndex* index, std::string* error) {
    std::int32_t count = 0;
    if (!stream.seek(index->header.indexOffset) || !readTag(stream, "INDX") || !stream.readWord(&count)) {
        fail(error, "no INDX chunk at the header's index offset");
        return 0;
    }
    if (count < 0) {
        fail(error, "INDX chunk has a negative entry count");
        return 0;
    }
    if (count > MAX_INDEX_ENTRIES) {
        fail(error, "INDX chunk has more entries than the viewer accepts (1048576)");
        return 0;
    }
    const std::size_t bytes = std::size_t(count) * ENTRY_BYTES;
    if (readOwnedBytes(stream, bytes, &index->entryBytes) != bytes || index->entryBytes == nullptr) {
        fail(error,
             index->entryBytes == nullptr ? "out of memory reading the help file index" : "INDX chunk is truncated");
        return 0;
    }
    char* raw = index->entryBytes.get();
    const auto blobLength = std::int64_t(index->nameLength);  // the final 0 is an empty name
    std::size_t kept = 0;
    for (std::size_t at = 0; at < bytes; at += ENTRY_BYTES) {
        const std::int32_t nameOffset = wordAt(raw + at);
        if (nameOffset < 0 || nameOffset > blobLength) {
            ++index->droppedEntries;
            continue;
        }
        if (kept != at) std::memmove(raw + kept, raw + at, ENTRY_BYTES);
        kept += ENTRY_BYTES;
    }
    index->entryCount = kept / ENTRY_BYTES;
    return 1;
}

// A buffer of many megabytes is faulted in by the read that fills it; with
// large pages that costs one fault per 2 MB instead of one per 4 kB.  Only
// a hint: where the system has no such pages, nothing changes.
void preferLargePages(char* buffer, std::size_t size) {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t LARGE_PAGE = std::uintptr_t(2) << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(buffer) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(LARGE_PAGE - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)size;
#endif
}

// Ranges of a plain file smaller than this are read: a mapping costs two
// system calls and a fault of its own.
constexpr std::size_t MAP_AT_LEAST_BYTES = 64 * 1024;

}  // namespace

int loadHelpIndex(GzStream& stream, HelpIndex* index, std::string* error) {
    *index = HelpIndex{};
    stream.limitTo(MAX_HELP_STREAM_BYTES);
    stream.allowWork(MAX_INFLATE_WORK);
    try {
        // The name table is read before the index whatever their order in the
        // file, because resolving the names needs it.
        if (readHeader(stream, &index->header, error) && readNames(stream, index, error) &&
            readEntries(stream, index, error))
            return 1;
        if (stream.workSpent()) fail(error, "help file costs more to decompress than the viewer allows");
    } catch (const std::bad_alloc&) {
        fail(error, "out of memory reading the help file index");
    }
    *index = HelpIndex{};
    return 0;
}

std::int64_t pageChunkPosition(const HelpIndex& index, std::int32_t pageOffset) {
    std::int64_t position = std::int64_t(index.header.pageBase) + pageOffset;
    return position < 0 || position >= MAX_HELP_STREAM_BYTES ? -1 : position;
}

std::int32_t openPageChunk(GzStream& stream, std::int64_t position) {
    std::int32_t length = -1;
    if (position < 0 || !stream.seek(position) || !readTag(stream, "PAGE") || !stream.readWord(&length)) return -1;
    return length < 0 ? -1 : length;
}

std::size_t readAvailable(GzStream& stream, std::size_t count, std::vector<char>* out, std::size_t spare) {
    out->clear();
    // Where a plain file's size shows that the bytes are there, one buffer
    // of their size (and the spare room the caller appends) and one read.
    if (const std::int64_t left = stream.plainBytesLeft(); left >= 0 && std::uint64_t(left) >= count) {
        out->reserve(count + spare);
        out->resize(count);
        out->resize(stream.read(out->data(), count));
        return out->size();
    }
    std::size_t step = FIRST_READ_BYTES;
    while (out->size() < count) {
        std::size_t have = out->size();
        std::size_t want = std::min(count - have, step);
        out->resize(have + want);
        std::size_t got = stream.read(out->data() + have, want);
        out->resize(have + got);
        if (got < want) break;
        step = std::min(step * 2, MAX_READ_BYTES);
    }
    return out->size();
}

std::size_t readOwnedBytes(GzStream& stream, std::size_t count, OwnedBytes* out) {
    out->reset();
    if (count >= MAP_AT_LEAST_BYTES) {
        *out = stream.mapNext(count);
        if (*out != nullptr) return count;
    }
    try {
        const std::int64_t bound = stream.bytesLeftAtMost();
        if (bound >= 0) {
            const auto room = std::size_t(std::min<std::int64_t>(std::int64_t(count), bound));
            *out = std::make_unique_for_overwrite<char[]>(room + 1);
            preferLargePages(out->get(), room + 1);
            const std::size_t got = stream.read(out->get(), room);
            (*out)[got] = 0;
            return got;
        }
        std::vector<char> grown;
        readAvailable(stream, count, &grown);
        *out = std::make_unique_for_overwrite<char[]>(grown.size() + 1);
        std::copy(grown.begin(), grown.end(), out->get());
        (*out)[grown.size()] = 0;
        return grown.size();
    } catch (const std::bad_alloc&) {
        out->reset();
        return 0;
    }
}
