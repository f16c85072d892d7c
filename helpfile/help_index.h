// The parts of a help file kept in memory while it is open: the header, the
// name table and the index.  Shared by the reader and readHelpFileImage, so
// both trust exactly the same things about a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/gz_stream.h"
#include "helpfile/help_file.h"
#include "helpfile/owned_bytes.h"

struct HelpIndex {
    HelpFileHeader header;
    // The NAME blob, nameLength bytes, then a 0, so that every name ends
    // inside it.  Mapped from a plain file, so that opening a file of many
    // pages touches no name before the first lookup.
    OwnedBytes nameBlob;
    std::size_t nameLength = 0;
    // The INDX entries as the file stores them, 8 bytes each, entryCount of
    // them, each nameOffset checked to lie inside the blob.  Read in place:
    // no table of its own per entry.
    OwnedBytes entryBytes;
    std::size_t entryCount = 0;
    // Index entries of the file that were left out because their name lies
    // outside the blob.
    std::int64_t droppedEntries = 0;

    std::size_t size() const { return entryCount; }
    std::uint32_t nameStart(std::size_t entry) const { return std::uint32_t(wordAt(entry, 0)); }
    std::int32_t pageOffset(std::size_t entry) const { return wordAt(entry, 4); }
    // The bytes up to the name's NUL, found when asked for: opening a file
    // of many pages then costs no walk over its names.  The blob's final 0
    // bounds every name.  The offset is checked again here although open
    // checked it: a mapped index is the file's own bytes, which another
    // program may rewrite while the viewer runs.
    std::string_view name(std::size_t entry) const {
        const std::uint32_t start = nameStart(entry);
        return start <= nameLength ? nameBlob.get() + start : nameBlob.get() + nameLength;
    }

private:
    std::int32_t wordAt(std::size_t entry, std::size_t field) const {
        const auto* b = reinterpret_cast<const unsigned char*>(entryBytes.get()) + entry * 8 + field;
        return std::int32_t(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                            std::uint32_t(b[3]) << 24);
    }
};

// Reads and checks the signature, header, NAME and INDX chunks, holding the
// stream to the limits of help_limits.h (and giving it a fresh allowance of
// decompression work).  1 on success; 0 with a reason in `error` (which may
// be null).
int loadHelpIndex(GzStream& stream, HelpIndex* index, std::string* error);

// Stream offset of a PAGE chunk, pageBase + pageOffset, computed without
// overflow; -1 when it lies before the stream start or past the stream
// limit.
std::int64_t pageChunkPosition(const HelpIndex& index, std::int32_t pageOffset);

// Seeks to the PAGE chunk at `position` and checks its tag.  Returns the
// length the chunk claims, with the stream at the first byte of its text, or
// -1 when the tag or the length word is missing or the length is negative.
std::int32_t openPageChunk(GzStream& stream, std::int64_t position);

// Reads up to `count` bytes into `out` (replacing its content), growing it
// only as bytes arrive: a length claimed by a damaged file costs no more
// memory than the stream really holds.  Returns the number of bytes read.
// `spare` bytes of room beyond them are reserved where the bytes are known
// to exist, for what the caller appends.
std::size_t readAvailable(GzStream& stream, std::size_t count, std::vector<char>* out, std::size_t spare = 0);

// Reads up to `count` bytes into `out`, a buffer of their own with a 0
// after them, and returns the number read.  A large range of a plain file
// is mapped rather than read; elsewhere the buffer is sized once to what
// the file's size allows (its pages that no byte reaches are never
// touched), or grows as bytes arrive where the size tells nothing.  Null
// and 0 when no memory is to be had.
std::size_t readOwnedBytes(GzStream& stream, std::size_t count, OwnedBytes* out);
