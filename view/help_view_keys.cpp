#include "view/help_view_keys.h"

#include "pages/history.h"
#include "view/link_search.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

// A key string of one or two bytes, kept inside the table itself.
struct KeyString {
    char bytes[2];
    int length;
    constexpr std::string_view view() const { return {bytes, std::size_t(length)}; }
};

constexpr KeyString plainKey(unsigned char c) { return {{char(c), 0}, 1}; }
constexpr KeyString extendedKey(unsigned char scan) { return {{char(0xFF), char(scan)}, 2}; }

using KeyAction = void (*)(HelpView*);

struct ViewKey {
    KeyString key;
    KeyAction action;
    int moveFlags;
};

// The first row whose key equals the key string applies; the moves only
// change fields, and commitMove clamps them afterwards.
constexpr ViewKey viewKeys[] = {
    {extendedKey(75), [](HelpView* v) { v->cursorColumn -= 1; }, MOVED_LEFT},   // Left
    {extendedKey(77), [](HelpView* v) { v->cursorColumn += 1; }, MOVED_RIGHT},  // Right
    {extendedKey(72), [](HelpView* v) { v->cursorLine -= 1; }, MOVED_UP},       // Up
    {extendedKey(80), [](HelpView* v) { v->cursorLine += 1; }, MOVED_DOWN},     // Down
    {extendedKey(73),  // PgUp
     [](HelpView* v) {
         v->cursorLine -= v->height;
         v->topLine -= v->height;
     },
     MOVED_UP},
    {extendedKey(81),  // PgDn: the view goes on a page only while lines remain below its top
     [](HelpView* v) {
         v->cursorLine += v->height;
         if (v->topLine + v->height < v->document.lineCount) v->topLine += v->height;
     },
     MOVED_DOWN},
    {extendedKey(71), [](HelpView* v) { v->cursorColumn = 0; }, MOVED_LEFT},  // Home
    {extendedKey(79), [](HelpView* v) { v->cursorColumn = lineDisplayWidth(v, v->cursorLine); },
     MOVED_RIGHT},  // End
    {extendedKey(132),  // Ctrl+PgUp
     [](HelpView* v) {
         v->cursorColumn -= v->width;
         v->leftColumn -= v->width;
     },
     MOVED_LEFT},
    {extendedKey(118),  // Ctrl+PgDn
     [](HelpView* v) {
         v->cursorColumn += v->width;
         v->leftColumn = int(std::min<std::int64_t>(std::int64_t(v->leftColumn) + v->width, MAX_LEFT_COLUMN));
     },
     MOVED_RIGHT},
    {extendedKey(119),  // Ctrl+Home
     [](HelpView* v) {
         v->cursorColumn = 0;
         v->cursorLine = 0;
     },
     MOVED_LEFT | MOVED_UP},
    {extendedKey(117),  // Ctrl+End: the row below the last line
     [](HelpView* v) {
         v->cursorColumn = 0;
         v->cursorLine = v->document.lineCount;
     },
     MOVED_LEFT | MOVED_DOWN},
    {plainKey(6), historyForward, 0},         // Ctrl+F
    {extendedKey(116), historyForward, 0},    // Ctrl+Right
    {plainKey(8), historyBack, 0},            // Backspace
    {extendedKey(115), historyBack, 0},       // Ctrl+Left
    {extendedKey(83), historyBack, 0},        // Del
    {plainKey(13), followLinkAtCursor, 0},    // Enter
    {plainKey(9), [](HelpView* v) { nextLink(v, 0); }, 0},         // Tab
    {extendedKey(15), [](HelpView* v) { previousLink(v, 0); }, 0},  // Shift+Tab
};

const ViewKey* findViewKey(std::string_view key) {
    for (const ViewKey& row : viewKeys)
        if (row.key.view() == key) return &row;
    return nullptr;
}

}  // namespace

int handleViewKey(HelpView* view, const std::string& key) {
    if (view == nullptr || key.empty()) return 0;
    snapshotPosition(view);
    int moveFlags = 0;
    if (const ViewKey* row = findViewKey(key)) {
        row->action(view);
        moveFlags = row->moveFlags;
    } else {
        // Byte-wise, a prefix first: only keys from "!" to "~" search, and
        // every extended key (255 ...) sorts after "~".
        const std::string_view k = key;
        if (k < "!" || k > "~") return 0;
        nextLink(view, static_cast<unsigned char>(key[0]));
    }
    commitMove(view, moveFlags);
    return 1;
}
