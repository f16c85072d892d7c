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

// The bytes of a plain help file for the image; a fixed layout (header,
// NAME, INDX, then the pages in their order), so the same image always gives
// the same bytes.
std::string buildHelpFileImage(const HelpFileImage& image);

// Writes the image to `path`, gzip-compressed when `compress` is set.
// 1 on success; 0 when the image is invalid or any write fails.
int writeHelpFile(const std::string& path, const HelpFileImage& image, bool compress);

// Reads a whole help file (plain or compressed) back into an image: pages in
// the order of their offsets, entries in index order.  1 on success; on
// failure 0 and a message in `error`.
int readHelpFileImage(const std::string& path, HelpFileImage* image, std::string* error);
