// The help-file reader: a help file opened and read through zlib's gzip
// stream functions, so a plain and a compressed file read alike.  All
// offsets are offsets in the uncompressed stream.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/owned_bytes.h"

// "Zandrelic Manual" CR LF 26 0: the first 20 bytes of every help file.
inline constexpr char HELP_FILE_SIGNATURE[20] = {'Z', 'a', 'n', 'd', 'r', 'e', 'l', 'i', 'c', ' ',
                                                 'M', 'a', 'n', 'u', 'a', 'l', 13,  10,  26,  0};
inline constexpr int HELP_FILE_HEADER_SIZE = 36;

struct HelpFileHeader {
    std::int32_t indexOffset = 0;
    std::int32_t namesOffset = 0;
    std::int32_t pageBase = 0;
    std::int32_t reserved = 0;
};

// One open help file.  Every lookup and read goes through the object that
// opened the file: whoever needs pages is handed it.  Not copyable; a moved
// from object holds no file.
class HelpFile {
public:
    HelpFile();
    ~HelpFile();
    HelpFile(HelpFile&&) noexcept;
    HelpFile& operator=(HelpFile&&) noexcept;
    HelpFile(const HelpFile&) = delete;
    HelpFile& operator=(const HelpFile&) = delete;

    // 1 when the file was opened and validated, else 0.  Closes any open file first.
    int open(const std::string& path);
    void close();
    bool isOpen() const;
    // A number that changes with every open and close, and that no other
    // HelpFile of the process shares, so that what was kept from one file
    // (a page held in a cache) is never taken for another's.
    std::uint64_t generation() const;

    // The page's byte length, with the stream at its first byte; -1 when no
    // file is open or no page has that name (A-Z compared without case).
    int findPage(std::string_view name);
    // Reads `count` bytes from where findPage left the stream.  0 when no
    // file is open or the buffer is null, else 1.
    int readPageBytes(char* buffer, int count);
    // Hands over, instead of readPageBytes, the whole text of the page
    // findPage found: its length in bytes, then a 0.  1 when given; 0 when
    // no page is staged or part of it was read already.
    int takePageText(OwnedBytes* text);

    // Read-only views of the index, for the tools.
    int entryCount() const;
    std::string_view entryName(int entry) const;
    std::int32_t entryPageOffset(int entry) const;
    HelpFileHeader header() const;
    // Every name a page can be asked for by, once each: the first spelling
    // of names equal but for case, in the index's order.  The views point
    // into the open file's name table.
    std::vector<std::string_view> topicNames() const;

    // Going through every page, for the search of the whole manual.  Pages
    // are named by the stream offset of their PAGE chunk, so that aliases
    // (entries that share a chunk) are read once.
    // The chunk offset of an entry, or -1 when it lies before the stream start.
    std::int64_t entryChunk(int entry) const;
    // Reads the text of the chunk at `chunk` into `text` (replacing it), as
    // much of it as the stream holds.  Returns its length, or -1 when the
    // chunk is damaged (no PAGE tag, a negative length), larger than
    // MAX_PAGE_BYTES, or no file is open.  It moves the stream: a findPage
    // must have had its readPageBytes before.
    int readPageChunk(std::int64_t chunk, std::vector<char>* text);

    struct State;  // what an open file keeps; help_file.cpp's own

private:
    std::unique_ptr<State> state;
};
