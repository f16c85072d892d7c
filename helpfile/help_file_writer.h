// The help-file writer: the reader's exact inverse.  The tests make their
// fixtures with it and the help compiler (tools/) writes manuals with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HelpFileEntry {
    std::string name;  // no NUL byte
    int page = 0;      // index into HelpFileImage::pages
};

// A help file's content: the index in its order, and the pages it points
// at.  Several entries may share a page.
struct HelpFileImage {
    std::vector<HelpFileEntry> entries;
    std::vector<std::string> pages;
    // Filled by readHelpFileImage: each page's offset relative to pageBase.
    std::vector<std::int32_t> pageOffsets;
};

// 1 when the image can be written: no name holds a NUL byte, every entry
// points at a page, and every offset of the file fits in 32 bits.  Otherwise
// 0 with the reason in `error` (which may be null).
int checkHelpFileImage(const HelpFileImage& image, std::string* error);

// 1 when the viewer's reader takes all of the file the image gives: its
// stream, name table, index and every page within help_limits.h.  A file
// past one of them writes, but the viewer refuses it or cannot find some of
// its pages.  Otherwise 0 with the reason in `error` (which may be null).
int checkHelpFileLimits(const HelpFileImage& image, std::string* error);

// The bytes of a plain help file for the image; a fixed layout (header,
// NAME, INDX, then the pages in their order), so the same image always gives
// the same bytes.  A page that no entry points at cannot be reached and is
// left out.  An image that checkHelpFileImage refuses gives an empty string.
std::string buildHelpFileImage(const HelpFileImage& image);

// zlib's levels: 6 gives output within about 1 % of 9's in a third of the
// time (on the 50 MB test manual, 0.8 % larger for 4.1 s less).
inline constexpr int GZIP_LEVEL_DEFAULT = 6;
inline constexpr int GZIP_LEVEL_BEST = 9;

// Writes the image to the open file `fd` from its position, gzip-compressed
// at `level` (1 to 9) when `compress` is set.  1 on success; 0 when the
// image is invalid, the level is out of range or any write fails.  The
// descriptor stays open.
int writeHelpFileTo(int fd, const HelpFileImage& image, bool compress, int level = GZIP_LEVEL_DEFAULT);

// The same to `path`, under the rules of safe_replace.h.
int writeHelpFile(const std::string& path, const HelpFileImage& image, bool compress, int level = GZIP_LEVEL_DEFAULT);

// Reads a whole help file (plain or compressed) back into an image: pages in
// the order of their offsets, entries in index order.  1 on success; on
// failure 0 and a message in `error`.
int readHelpFileImage(const std::string& path, HelpFileImage* image, std::string* error);
