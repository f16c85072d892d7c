// A loaded page: its bytes, its display lines and each line's links and
// anchors.  Lines and links point into the one text buffer; nothing is
// copied per line or per link.
#pragma once

#include "helpfile/page_markup.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>


struct LinkSpan {
    std::int32_t line = 0;
    std::int32_t column = 0;             // display column at the span's DLE
    const char* displayText = nullptr;   // link: first byte after the STX
    std::int32_t displayWidth = 0;       // display columns from the DLE to the ETB
    const char* targetName = nullptr;    // link: first byte after the DLE
    std::int32_t targetLength = 0;
    const char* anchorName = nullptr;    // anchor: first byte after the GS
    std::int32_t anchorLength = 0;

    bool isLink() const { return targetName != nullptr && targetLength > 0; }
    bool isAnchor() const { return anchorName != nullptr && anchorLength > 0; }
    std::string_view target() const { return {targetName, targetName ? std::size_t(targetLength) : 0}; }
    std::string_view anchor() const { return {anchorName, anchorName ? std::size_t(anchorLength) : 0}; }
};

struct TextLine {
    std::int32_t byteCount = 0;   // without the bytes that ended it
    const char* start = nullptr;  // inside TextDocument::text
    std::int32_t linkCount = 0;
    std::vector<LinkSpan> links;

    std::string_view bytes() const { return {start, start ? std::size_t(byteCount) : 0}; }
};

struct TextDocument {
    std::int32_t textLength = 0;
    std::int32_t lineCount = 0;
    std::vector<TextLine> lines;
    // textLength + 1 bytes, the last always 0; null when the document is empty.
    std::unique_ptr<char[]> text;
};

void freeDocument(TextDocument* document);
int allocateDocument(TextDocument* document, std::int32_t n);
int loadTextFile(TextDocument* document, const std::string& path);
int splitLines(TextDocument* document);
int buildLinkTables(TextDocument* document);
