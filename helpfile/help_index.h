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

struct HelpIndexEntry {
    std::uint32_t nameStart = 0;  // byte offset inside the name blob
    std::int32_t pageOffset = 0;  // relative to the header's pageBase
};

struct HelpIndex {
    HelpFileHeader header;
    // The NAME blob plus one NUL appended, so that every name ends inside it.
    std::vector<char> nameBlob;
    std::vector<HelpIndexEntry> entries;
    // Index entries of the file that were left out because their name lies
    // outside the blob.
    std::int64_t droppedEntries = 0;

    // The bytes up to the name's NUL, found when asked for: opening a file
    // of many pages then costs no walk over its names.  The blob's appended
    // NUL bounds every name.
    std::string_view name(std::size_t entry) const { return nameBlob.data() + entries[entry].nameStart; }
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
