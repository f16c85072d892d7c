// Writes help files in one fixed layout: header, NAME chunk, INDX chunk, then
// the pages that entries point at, in the image's order.  readHelpFileImage
// gives that layout back exactly, so extract then build reproduces a file
// byte for byte.
#include "helpfile/help_file_writer.h"

#include "helpfile/file_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include <zlib.h>

#include "helpfile/gz_stream.h"
#include "helpfile/help_index.h"
#include "helpfile/help_limits.h"
#include "helpfile/safe_replace.h"

namespace {

// The sizes here are 64-bit so that sums over a whole image can pass 2 GiB without wrapping and
// then be compared with MAX_FILE_BYTES.
constexpr std::int64_t CHUNK_HEADER_BYTES = 8;  // tag and 32-bit length or count
constexpr std::int64_t ENTRY_BYTES = 8;
// Offsets are written as signed 32-bit words, so the highest one that reads back unchanged is
// 2147483647.
constexpr std::int64_t MAX_FILE_BYTES = std::numeric_limits<std::int32_t>::max();
// zlib's write counts are unsigned ints; files are handed over in pieces.
constexpr std::size_t WRITE_PIECE_BYTES = 1u << 30;

// A null `error` is allowed: the build and write functions check an image that way when they need
// only the verdict.
void fail(std::string* error, const std::string& reason) {
    if (error != nullptr) *error = reason;
}

// Low byte first, the order GzStream::readWord puts together again: 300 becomes the bytes 44, 1,
// 0, 0. A value outside 32 bits would be cut silently, so callers pass only sizes and offsets of
// an image that checkHelpFileImage has accepted.
void appendWord(std::string* out, std::int64_t value) {
    auto word = std::uint32_t(std::int32_t(value));
    for (int shift = 0; shift < 32; shift += 8) out->push_back(char((word >> shift) & 0xff));
}

// The array type admits only four-character tags at compile time; the fifth element is the
// terminating 0, which is not written.
void appendChunkHeader(std::string* out, const char (&tag)[5], std::int64_t value) {
    out->append(tag, 4);
    appendWord(out, value);
}

// Indexes by entry.page without a range test, so it may run only once every entry is known to
// point at a page.
std::vector<bool> referencedPages(const HelpFileImage& image) {
    std::vector<bool> used(image.pages.size(), false);
    for (const HelpFileEntry& entry : image.entries) used[std::size_t(entry.page)] = true;
    return used;
}

int writeCompressed(int fd, const std::string& bytes, int level) {
    // The level becomes a single digit of the mode string, such as "wb6", so a value outside 1 to
    // 9 would yield some other character.
    if (level < 1 || level > 9) return 0;
    const char mode[] = {'w', 'b', char('0' + level), '\0'};
    gzFile file = gzipOnDescriptor(fd, mode);
    if (file == nullptr) return 0;
    bool written = true;
    // The largest image, 2147483647 bytes, goes out as two pieces of 1073741824 and 1073741823
    // bytes, each small enough for gzwrite's int result. The first short write ends the loop.
    for (std::size_t at = 0; written && at < bytes.size(); at += WRITE_PIECE_BYTES) {
        unsigned piece = unsigned(std::min(WRITE_PIECE_BYTES, bytes.size() - at));
        written = gzwrite(file, bytes.data() + at, piece) == int(piece);
    }
    // gzclose flushes what is still buffered, so a full disk often shows
    // only here.
    bool closed = gzclose(file) == Z_OK;
    return written && closed;
}

// Reads the PAGE chunks the index points at, in order of their offsets; an
// offset shared by several entries is one page.
int readPages(GzStream& stream, const HelpIndex& index, HelpFileImage* image, std::string* error) {
    // `positions` keeps one chunk position per entry in index order, while `distinct` holds them
    // sorted and without repeats. A position's place in `distinct` becomes its page number:
    // positions 500, 100, 500 give distinct 100, 500 and pages 1, 0, 1.
    std::vector<std::int64_t> positions;
    for (std::size_t e = 0; e < index.size(); ++e) positions.push_back(pageChunkPosition(index, index.pageOffset(e)));
    std::vector<std::int64_t> distinct = positions;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    std::vector<char> text;
    // The pages are read in one pass forward, under one allowance of work.
    stream.allowWork(MAX_INFLATE_WORK);
    for (std::int64_t position : distinct) {
        std::int32_t length = openPageChunk(stream, position);
        // Tested before the length, because a header cut short by the spent allowance would
        // otherwise be reported as a missing PAGE chunk.
        if (stream.workSpent()) {
            fail(error, "help file costs more to decompress than the viewer allows");
            return 0;
        }
        if (length < 0) {
            fail(error, "no PAGE chunk at offset " + std::to_string(position));
            return 0;
        }
        // Never more than one byte past the page limit is read.
        const std::size_t wanted = std::size_t(std::min<std::int64_t>(length, MAX_PAGE_BYTES + 1));
        // Stricter than HelpFile::findPage, which cuts such a page to the bytes that exist: an
        // image made from a cut page could not reproduce the file.
        if (readAvailable(stream, wanted, &text) != wanted) {
            fail(error, stream.workSpent()
                            ? "help file costs more to decompress than the viewer allows"
                            : "page at offset " + std::to_string(position) + " runs past the end of the file");
            return 0;
        }
        if (!pageWithinLimits(std::string_view(text.data(), text.size()))) {
            fail(error, "page at offset " + std::to_string(position) +
                            " is larger, or has more lines or links, than the viewer accepts");
            return 0;
        }
        image->pages.emplace_back(text.data(), text.size());
        // Pushed together with the text, so that pageOffsets[i] belongs to pages[i]. It is
        // relative to pageBase, as the index stores it.
        image->pageOffsets.push_back(std::int32_t(position - index.header.pageBase));
    }
    for (std::size_t e = 0; e < index.size(); ++e) {
        // The search cannot miss, since `distinct` was made from these same positions.
        auto page = std::lower_bound(distinct.begin(), distinct.end(), positions[e]) - distinct.begin();
        image->entries.push_back({std::string(index.name(e)), int(page)});
    }
    return 1;
}

}  // namespace

// Adds up the exact size of the file while checking the entries. One entry "Go" with a page of 10
// bytes takes 36 + 16 for the header and two chunk headers, 3 + 8 for the name and its entry, and
// 8 + 10 for the page: 81 bytes.
int checkHelpFileImage(const HelpFileImage& image, std::string* error) {
    std::int64_t size = HELP_FILE_HEADER_SIZE + 2 * CHUNK_HEADER_BYTES;
    for (std::size_t e = 0; e < image.entries.size(); ++e) {
        const HelpFileEntry& entry = image.entries[e];
        // Names are stored one after the other, each ended by a 0, so a 0 inside one would end it
        // early for a reader.
        if (entry.name.find('\0') != std::string::npos) {
            fail(error, "entry " + std::to_string(e) + ": the name holds a NUL byte");
            return 0;
        }
        if (entry.page < 0 || std::size_t(entry.page) >= image.pages.size()) {
            fail(error, "entry " + std::to_string(e) + " points at no page");
            return 0;
        }
        size += std::int64_t(entry.name.size()) + 1 + ENTRY_BYTES;
    }
    std::vector<bool> used = referencedPages(image);
    for (std::size_t p = 0; p < image.pages.size(); ++p)
        if (used[p]) size += CHUNK_HEADER_BYTES + std::int64_t(image.pages[p].size());
    if (size > MAX_FILE_BYTES) {
        fail(error, "the help file would exceed 2 GiB, past what its 32-bit offsets reach");
        return 0;
    }
    return 1;
}

// Limits of the viewer, on top of those of the format. The format check comes first because the
// code below indexes pages by entry.page untested. The build and write functions apply only
// checkHelpFileImage.
int checkHelpFileLimits(const HelpFileImage& image, std::string* error) {
    if (!checkHelpFileImage(image, error)) return 0;
    if (std::int64_t(image.entries.size()) > MAX_INDEX_ENTRIES) {
        fail(error, "the index has more entries than the viewer accepts (" + std::to_string(MAX_INDEX_ENTRIES) + ")");
        return 0;
    }
    std::int64_t blobLength = 0;
    for (const HelpFileEntry& entry : image.entries) blobLength += std::int64_t(entry.name.size()) + 1;
    if (blobLength > MAX_NAME_BYTES) {
        fail(error, "the page names take more bytes than the viewer accepts (" + std::to_string(MAX_NAME_BYTES) + ")");
        return 0;
    }
    // The first name of each page, to name it in the message.
    std::vector<const std::string*> nameOf(image.pages.size(), nullptr);
    for (const HelpFileEntry& entry : image.entries)
        if (nameOf[std::size_t(entry.page)] == nullptr) nameOf[std::size_t(entry.page)] = &entry.name;
    std::int64_t size =
        HELP_FILE_HEADER_SIZE + 2 * CHUNK_HEADER_BYTES + blobLength + ENTRY_BYTES * std::int64_t(image.entries.size());
    for (std::size_t p = 0; p < image.pages.size(); ++p) {
        // No entry points at this page, so it is not written and neither its limits nor its size
        // count.
        if (nameOf[p] == nullptr) continue;
        if (!pageWithinLimits(image.pages[p])) {
            // The name as a terminal may print it: no control byte of it reaches one.
            std::string name = *nameOf[p];
            // Works on a copy. The cast matters where char is signed: bytes from 128 up would be
            // negative there, and the letters of a UTF-8 name would turn into question marks.
            for (char& c : name)
                if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
            fail(error, "page '" + name + "' is larger, or has more lines or links, than the viewer accepts");
            return 0;
        }
        size += CHUNK_HEADER_BYTES + std::int64_t(image.pages[p].size());
    }
    // Bytes at or past the stream limit are never read.
    if (size > MAX_HELP_STREAM_BYTES) {
        fail(error, "the help file would be larger than the viewer reads (" +
                        std::to_string(MAX_HELP_STREAM_BYTES >> 20) + " MiB)");
        return 0;
    }
    return 1;
}

// An empty string means the image was refused; even an image without entries gives 52 bytes. All
// offsets are worked out before the first byte is appended, because the header and index come
// ahead of what they point at.
std::string buildHelpFileImage(const HelpFileImage& image) {
    if (!checkHelpFileImage(image, nullptr)) return {};
    std::int64_t blobLength = 0;
    for (const HelpFileEntry& entry : image.entries) blobLength += std::int64_t(entry.name.size()) + 1;
    const std::int64_t namesOffset = HELP_FILE_HEADER_SIZE;
    const std::int64_t indexOffset = namesOffset + CHUNK_HEADER_BYTES + blobLength;
    // With the single entry "Go", namesOffset is 36, indexOffset 36 + 8 + 3 = 47 and pageBase 47 +
    // 8 + 8 = 63.
    const std::int64_t pageBase = indexOffset + CHUNK_HEADER_BYTES + ENTRY_BYTES * std::int64_t(image.entries.size());

    // Each referenced page's offset from pageBase, in the image's order.
    std::vector<bool> used = referencedPages(image);
    std::vector<std::int64_t> pageOffset(image.pages.size(), 0);
    std::int64_t pagesLength = 0;
    for (std::size_t p = 0; p < image.pages.size(); ++p) {
        if (!used[p]) continue;
        // The offset is that of the chunk's tag, not of its text.
        pageOffset[p] = pagesLength;
        pagesLength += CHUNK_HEADER_BYTES + std::int64_t(image.pages[p].size());
    }

    std::string out;
    out.reserve(std::size_t(pageBase + pagesLength));
    out.append(HELP_FILE_SIGNATURE, sizeof HELP_FILE_SIGNATURE);
    appendWord(&out, indexOffset);
    appendWord(&out, namesOffset);
    appendWord(&out, pageBase);
    appendWord(&out, 0);  // reserved

    appendChunkHeader(&out, "NAME", blobLength);
    for (const HelpFileEntry& entry : image.entries) out.append(entry.name).push_back('\0');

    appendChunkHeader(&out, "INDX", std::int64_t(image.entries.size()));
    // Counts from the first byte after the NAME chunk's header and must follow the order in which
    // the names were appended: "Go" then "Map" get 0 and 3.
    std::int64_t nameOffset = 0;
    for (const HelpFileEntry& entry : image.entries) {
        appendWord(&out, nameOffset);
        appendWord(&out, pageOffset[std::size_t(entry.page)]);
        nameOffset += std::int64_t(entry.name.size()) + 1;
    }

    // Must take the same pages in the same order as the loop that filled pageOffset, or the index
    // points at the wrong chunks.
    for (std::size_t p = 0; p < image.pages.size(); ++p) {
        if (!used[p]) continue;
        appendChunkHeader(&out, "PAGE", std::int64_t(image.pages[p].size()));
        out.append(image.pages[p]);
    }
    return out;
}

int writeHelpFileTo(int fd, const HelpFileImage& image, bool compress, int level) {
    try {
        // Without this test a refused image would reach the writers as an empty string and be
        // written as a file of no bytes.
        if (!checkHelpFileImage(image, nullptr)) return 0;
        std::string bytes = buildHelpFileImage(image);
        return compress ? writeCompressed(fd, bytes, level) : writeWholeBytes(fd, bytes);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int writeHelpFile(const std::string& path, const HelpFileImage& image, bool compress, int level) {
    // An invalid image or level touches no file.
    if (!checkHelpFileImage(image, nullptr) || (compress && (level < 1 || level > 9))) return 0;
    return replaceFileSafely(
        path, [&](int fd) { return writeHelpFileTo(fd, image, compress, level); }, nullptr);
}

// `image` must not be null; `error` may be. The image is emptied on entry and again after a
// failure, so a caller never sees the pages read before the one that failed.
int readHelpFileImage(const std::string& path, HelpFileImage* image, std::string* error) {
    *image = HelpFileImage{};
    try {
        GzStream stream;
        if (!stream.open(path)) {
            fail(error, "cannot open " + path);
            return 0;
        }
        HelpIndex index;
        if (!loadHelpIndex(stream, &index, error)) return 0;
        // Such entries are missing from the loaded index, so a file built from the image would
        // lack them; reading fails instead.
        if (index.droppedEntries > 0) {
            fail(error, std::to_string(index.droppedEntries) + " index entries name no byte of the NAME chunk");
            return 0;
        }
        if (readPages(stream, index, image, error)) return 1;
    } catch (const std::bad_alloc&) {
        fail(error, "out of memory reading " + path);
    }
    *image = HelpFileImage{};
    return 0;
}
