// What the reader accepts of a help file, so that no file, however it is
// built, plain or compressed, costs more than about 2 s of CPU or 512 MB of
// memory to open or for any one lookup.  A file beyond these limits is
// refused (at open) or its page is not found (at lookup).  The manual the
// viewer ships with is far inside all of them.
#pragma once

#include <cstdint>

#include "helpfile/page_limits.h"

// Offsets in the uncompressed stream at or past this are never read: what
// lies there does not exist for the reader.  Bounds the decompression a seek
// can ask for (a page after gigabytes of zeros costs nothing).
inline constexpr std::int64_t MAX_HELP_STREAM_BYTES = 256 * 1024 * 1024;
// The NAME blob, and the INDX entries: with the reader's own tables the
// name table and index cost at most about 60 MB in memory.
inline constexpr std::int64_t MAX_NAME_BYTES = 8 * 1024 * 1024;
inline constexpr std::int64_t MAX_INDEX_ENTRIES = 1024 * 1024;
// PAGE tags one lookup checks; entries already found bad are remembered and
// passed over later without a check, so a file of many false candidates
// gives up on a name quickly rather than seeking to every one.
inline constexpr int MAX_TAG_CHECKS = 64;
// Decompression work (bytes out plus bytes in) allowed for one open or one
// lookup of a compressed file.  One pass over the largest stream, stored
// without compression, costs 512 MiB; a good file never needs more, and
// inflate does this much in little more than a second even where the
// output is all zeros.  When it runs out the lookup fails, and no entry is
// taken for bad on its account.
inline constexpr std::int64_t MAX_INFLATE_WORK = 640 * 1024 * 1024;
