/*
 * Carries out one key press on the help view. A table row supplies the action and its move flags;
 * a printable key without a row searches for the next link beginning with that character. The
 * position is snapshotted before the action and the move committed after it, so the actions may
 * leave cursor and scroll fields out of range in between.
 */
#include "view/help_view_keys.h"

#include "toolkit/keys.h"
#include "view/link_follow.h"
#include "view/link_search.h"
#include "view/navigation.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace {

using KeyAction = void (*)(HelpView*);

struct ViewKey {
    std::string_view key;
    KeyAction action;
    int moveFlags;
};

// The first row whose key equals the key string applies; the moves only
// change fields, and commitMove clamps them afterwards.
constexpr ViewKey VIEW_KEYS[] = {
    {KEY_LEFT, [](HelpView* v) { v->cursorColumn -= 1; }, MOVED_LEFT},
    {KEY_RIGHT, [](HelpView* v) { v->cursorColumn += 1; }, MOVED_RIGHT},
    {KEY_UP, [](HelpView* v) { v->cursorLine -= 1; }, MOVED_UP},
    {KEY_DOWN, [](HelpView* v) { v->cursorLine += 1; }, MOVED_DOWN},
    {KEY_PAGE_UP,
     [](HelpView* v) {
         v->cursorLine -= v->height;
         v->topLine -= v->height;
     },
     MOVED_UP},
    {KEY_PAGE_DOWN,  // the view goes on a page only while lines remain below its top
     [](HelpView* v) {
         v->cursorLine += v->height;
         // With height 20 and 50 lines, top 20 goes on to 40, but 40 stays, since 60 is past the
         // end; the cursor advances either way.
         if (v->topLine + v->height < v->document.lineCount) v->topLine += v->height;
     },
     MOVED_DOWN},
    {KEY_HOME, [](HelpView* v) { v->cursorColumn = 0; }, MOVED_LEFT},
    {KEY_END, [](HelpView* v) { v->cursorColumn = lineDisplayWidth(v, v->cursorLine); }, MOVED_RIGHT},
    {KEY_CTRL_PAGE_UP,
     [](HelpView* v) {
         v->cursorColumn -= v->width;
         v->leftColumn -= v->width;
     },
     MOVED_LEFT},
    {KEY_CTRL_PAGE_DOWN,
     [](HelpView* v) {
         v->cursorColumn += v->width;
         // Summed in 64 bits so that a large leftColumn plus the width cannot overflow before the
         // cap applies.
         v->leftColumn = int(std::min<std::int64_t>(std::int64_t(v->leftColumn) + v->width, MAX_LEFT_COLUMN));
     },
     MOVED_RIGHT},
    {KEY_CTRL_HOME,
     [](HelpView* v) {
         v->cursorColumn = 0;
         v->cursorLine = 0;
     },
     MOVED_LEFT | MOVED_UP},
    {KEY_CTRL_END,  // the row below the last line
     [](HelpView* v) {
         v->cursorColumn = 0;
         v->cursorLine = v->document.lineCount;
     },
     MOVED_LEFT | MOVED_DOWN},
    {KEY_CTRL_F, historyForward, 0},
    {KEY_CTRL_RIGHT, historyForward, 0},
    {KEY_BACKSPACE, historyBack, 0},
    {KEY_CTRL_LEFT, historyBack, 0},
    {KEY_DELETE, historyBack, 0},
    {KEY_ENTER, followLinkAtCursor, 0},
    {KEY_TAB, [](HelpView* v) { nextLink(v, 0); }, 0},
    {KEY_SHIFT_TAB, [](HelpView* v) { previousLink(v, 0); }, 0},
};

const ViewKey* findViewKey(std::string_view key) {
    for (const ViewKey& row : VIEW_KEYS)
        if (row.key == key) return &row;
    return nullptr;
}

}  // namespace

int handleViewKey(HelpView* view, std::string_view key) {
    if (view == nullptr || key.empty()) return 0;
    snapshotPosition(view);
    int moveFlags = 0;
    if (const ViewKey* row = findViewKey(key)) {
        row->action(view);
        moveFlags = row->moveFlags;
    } else {
        // Byte-wise, a prefix first: only keys from "!" to "~" search, and
        // every extended key (255 ...) sorts after "~".
        if (key < "!" || key > "~") return 0;
        // The range test leaves a first byte of 33 to 126, so the letter is never 0, which would
        // match any link.
        nextLink(view, static_cast<unsigned char>(key[0]));
    }
    commitMove(view, moveFlags);
    return 1;
}
