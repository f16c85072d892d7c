/*
 * Converts text between code page 437 and UTF-8 at the file boundary. Writing depends on one
 * process-wide setting, which pageTextToFileText reads at each call, so it must be set before the
 * first save. Reading ignores that setting: utf8ToPageText succeeds or fails on the bytes alone.
 */
#include "helpfile/file_text.h"

#include "helpfile/ascii_case.h"
#include "helpfile/code_page_437.h"

#ifndef _WIN32
#include <langinfo.h>
#endif

namespace {

FileTextEncoding encodingInForce = FileTextEncoding::RAW;

constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";

}  // namespace

void setFileTextEncoding(FileTextEncoding encoding) { encodingInForce = encoding; }

FileTextEncoding fileTextEncoding() { return encodingInForce; }

FileTextEncoding localeFileTextEncoding() {
#ifdef _WIN32
    // A Windows console program keeps the bytes of its files as they are,
    // as the console shows them.
    return FileTextEncoding::RAW;
#else
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr) return FileTextEncoding::RAW;
    const std::string set = asciiLowered(codeset);
    // Lowering the name first lets "UTF-8" and "utf8" both match, since systems spell it
    // differently.
    return set == "utf-8" || set == "utf8" ? FileTextEncoding::UTF8 : FileTextEncoding::RAW;
#endif
}

std::string pageTextToUtf8(std::string_view bytes) { return cp437ToUtf8(bytes); }

bool utf8ToPageText(std::string_view bytes, std::string& out) {
    if (bytes.substr(0, BYTE_ORDER_MARK.size()) == BYTE_ORDER_MARK) bytes.remove_prefix(BYTE_ORDER_MARK.size());
    std::string text;
    // Each character becomes one byte, so the input's length is always enough.
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Utf8Char character = decodeUtf8(bytes, at);
        if (!character.valid) return false;
        at += std::size_t(character.length);
        if (character.value < 0x80) {
            text.push_back(char(character.value));
            continue;
        }
        const int byte = cp437ByteOf(character.value);
        // é (U+00E9) is stored as 0x82; a result below 0x80 would pass for ASCII or a control, so
        // it becomes "?".
        text.push_back(byte >= 0x80 ? char(byte) : '?');
    }
    // Handed over only now, because a bad sequence may follow many good ones.
    out = std::move(text);
    return true;
}

std::string pageTextToFileText(std::string_view bytes) {
    if (encodingInForce == FileTextEncoding::UTF8) return pageTextToUtf8(bytes);
    return std::string(bytes);
}
