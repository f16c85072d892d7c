/*
 * Converts between path bytes and page text, choosing by platform and file encoding whether paths
 * are UTF-8. Showing a path can lose letters, so showPath records the source bytes behind each
 * shown byte, and pathFromShown uses them to rebuild the parts an edit left alone. Only the
 * changed middle goes through pathFromPageText.
 */
#include "helpfile/path_text.h"

#include "helpfile/code_page_437.h"
#include "helpfile/file_text.h"

#include <algorithm>

namespace {

bool pathsAreUtf8() {
#ifdef _WIN32
    return true;
#else
    return fileTextEncoding() == FileTextEncoding::UTF8;
#endif
}

// The one shown byte for the UTF-8 character `character`: its code page 437
// byte, ASCII as it is, "?" when it has none.
char shownByteOf(const Utf8Char& character) {
    if (!character.valid) return '?';
    if (character.value < 0x80) return char(character.value);
    const int byte = unicodeToCp437(character.value);
    // A result below 0x80 also becomes "?", so a non-ASCII character never shows as an ASCII one.
    return byte >= 0x80 ? char(byte) : '?';
}

}  // namespace

std::string pathFromPageText(std::string_view page) {
    return pathsAreUtf8() ? cp437ToUtf8(page) : std::string(page);
}

std::string pageTextFromPath(std::string_view path) { return showPath(path).shown; }

ShownPath showPath(std::string_view path) {
    ShownPath result;
    result.sources.reserve(path.size());
    if (!pathsAreUtf8()) {
        result.shown = path;
        for (const char byte : path) result.sources.emplace_back(1, byte);
        return result;
    }
    result.shown.reserve(path.size());
    for (std::size_t at = 0; at < path.size();) {
        const Utf8Char character = decodeUtf8(path, at);
        const std::size_t length = std::min(std::size_t(character.length), path.size() - at);
        result.shown.push_back(shownByteOf(character));
        // One entry per shown byte keeps both sequences the same length, which pathFromShown
        // relies on when it indexes sources by shown position.
        result.sources.emplace_back(path.substr(at, length));
        at += length;
    }
    return result;
}

std::string pathFromShown(const ShownPath& shown, std::string_view edited) {
    const std::string_view before = shown.shown;
    std::size_t kept = 0;
    while (kept < before.size() && kept < edited.size() && before[kept] == edited[kept]) ++kept;
    std::size_t keptAtEnd = 0;
    // Both bounds leave out the kept start, so no byte counts twice: "aa" edited to "a" gives kept
    // 1 and keptAtEnd 0, and the path is sources[0] alone.
    while (keptAtEnd < before.size() - kept && keptAtEnd < edited.size() - kept &&
           before[before.size() - 1 - keptAtEnd] == edited[edited.size() - 1 - keptAtEnd])
        ++keptAtEnd;
    std::string path;
    for (std::size_t i = 0; i < kept; ++i) path += shown.sources[i];
    path += pathFromPageText(edited.substr(kept, edited.size() - kept - keptAtEnd));
    for (std::size_t i = before.size() - keptAtEnd; i < before.size(); ++i) path += shown.sources[i];
    return path;
}
