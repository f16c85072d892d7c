#include "view/link_search.h"

#include "helpfile/ascii_case.h"
#include "helpfile/page_markup.h"

#include <algorithm>
#include <climits>
#include <span>

namespace {

// The lines the searches may read: never more than the table holds.
int searchableLines(const HelpView& view) {
    return std::clamp<int>(view.document.lineCount, 0, int(view.document.lines.size()));
}

std::span<const LinkSpan> entriesOf(const HelpView& view, int line) {
    const TextLine& text = view.document.lines[std::size_t(line)];
    const auto count = std::clamp<std::size_t>(std::size_t(std::max(text.linkCount, 0)), 0, text.links.size());
    return {text.links.data(), count};
}

// The first character a link shows: colour pairs before it show nothing,
// and a literal pair shows its second byte.  The text ends in a 0, which
// no pair takes as its first byte.
int firstShownByte(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (p[0] == MARKUP_ESCAPE && p[1] >= 128) p += 2;
    return p[0] == MARKUP_ESCAPE ? p[1] : p[0];
}

// A link qualifies for a letter search when letter is 0 or its shown text
// begins with that character, A-Z and a-z alike.
bool linkMatches(const LinkSpan& entry, int letter) {
    if (!entry.isLink()) return false;
    if (letter == 0) return true;
    if (entry.displayText == nullptr) return false;
    return asciiLower(letter) == asciiLower(firstShownByte(entry.displayText));
}

// The line a search starts from, within 0 ... line count (the row below the
// last line counts as a line without entries).
int searchStart(const HelpView& view, int lines) { return std::clamp(view.cursorLine, 0, lines); }

}  // namespace

std::string linkTargetAt(HelpView* view, int column, int line) {
    if (view == nullptr || column < 0) return {};
    if (line < 0 || line >= searchableLines(*view)) return {};
    for (const LinkSpan& entry : entriesOf(*view, line)) {
        if (!entry.isLink()) continue;
        if (entry.column <= column && column < entry.column + entry.displayWidth) return std::string(entry.target());
    }
    return {};
}

int findLinkForward(HelpView* view, int letter, std::optional<std::string_view> anchorName) {
    if (view == nullptr || view->document.lines.empty()) return 0;
    const int lines = searchableLines(*view);
    const int start = searchStart(*view, lines);
    // The cursor stops at MAX_COLUMN, so a link that starts further right
    // is taken as starting there: once the cursor has gone as far towards
    // it as it can, the search goes on past it instead of finding it again.
    auto qualifies = [&](const LinkSpan& entry, bool columnTest) {
        if (anchorName) return entry.isAnchor() && asciiEqualNoCase(entry.anchor(), *anchorName);
        return linkMatches(entry, letter) && (!columnTest || std::min(entry.column, MAX_COLUMN) > view->cursorColumn);
    };
    for (int line = start; line < lines; ++line) {
        for (const LinkSpan& entry : entriesOf(*view, line)) {
            if (!qualifies(entry, line == start)) continue;
            moveCursorTo(view, entry.column, line);
            // An anchor below the cursor becomes the view's first row, as far
            // as the scroll bounds allow.
            if (anchorName) scrollViewTo(view, view->leftColumn, line);
            return 1;
        }
    }
    for (int line = 0; line < start; ++line) {
        for (const LinkSpan& entry : entriesOf(*view, line)) {
            if (!qualifies(entry, false)) continue;
            moveCursorTo(view, entry.column, line);
            return 1;
        }
    }
    return 0;
}

int findLinkBackward(HelpView* view, int letter) {
    if (view == nullptr || view->document.lines.empty()) return 0;
    const int lines = searchableLines(*view);
    const int start = searchStart(*view, lines);
    auto searchLine = [&](int line, int columnLimit) {
        if (line >= lines) return false;
        const auto entries = entriesOf(*view, line);
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            if (!linkMatches(*entry, letter) || entry->column >= columnLimit) continue;
            moveCursorTo(view, entry->column, line);
            return true;
        }
        return false;
    };
    for (int line = start; line >= 0; --line)
        if (searchLine(line, line == start ? view->cursorColumn : MAX_COLUMN)) return 1;
    for (int line = lines - 1; line >= start; --line)
        if (searchLine(line, INT_MAX)) return 1;
    return 0;
}

int nextLink(HelpView* view, int letter) { return findLinkForward(view, letter, std::nullopt); }

int previousLink(HelpView* view, int letter) { return findLinkBackward(view, letter); }
