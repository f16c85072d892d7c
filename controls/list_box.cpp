/*
 * Draws a scrolling list and turns keys, clicks and wheel steps into a selection. Those three go
 * through listBoxSelect, which clamps the index, moves topItem until the item is in view and asks
 * for a redraw. The scroll bar moves topItem alone, through scrollBy, so the selection may be out
 * of view until it next changes. One pressed item is shared by all lists: mouse down sets it, and
 * mouse up compares it before the command goes to the parent.
 */
#include "controls/list_box.h"

#include "controls/text_run.h"
#include "toolkit/keys.h"
#include "toolkit/module_state.h"
#include "toolkit/screen.h"

#include <algorithm>
#include <string>

int listPressedItem = -1;

namespace {

// The value is not read here; initializing it is what registers the reset.
const int listPressReset = registerStateReset([] { listPressedItem = -1; });

constexpr int NOTE_GAP = 2;  // blanks at least between an item and its note
constexpr char ARROW_UP = '\x18';
constexpr char ARROW_DOWN = '\x19';
constexpr char TRACK = '\xB0';
constexpr char THUMB = '\xDB';

int itemCount(const ListBox& list) { return list.count; }

// Both arrows and at least one track row need three rows; a shorter list still scrolls with its
// selection and gives the items its full width.
bool hasScrollBar(const ListBox& list) { return itemCount(list) > list.height && list.height >= 3; }

int textWidth(const ListBox& list) { return std::max(0, list.width - (hasScrollBar(list) ? 1 : 0)); }

// The item under a screen row, or -1.
int itemAtRow(const ListBox& list, int y) {
    const int item = list.topItem + (y - list.y);
    // Rows below the last item give -1. A row above the list can still match an item scrolled out
    // of view, so mouse() tests containsPoint as well.
    return item >= 0 && item < itemCount(list) ? item : -1;
}

int lastTop(const ListBox& list) { return std::max(0, itemCount(list) - list.height); }

// The thumb's row inside the track (the rows between the two arrows).
int thumbRow(const ListBox& list) {
    const int track = list.height - 2;
    const int top = lastTop(list);
    // With 100 items in 12 rows the track has 10 rows and the last top is 88: topItem 44 gives 44
    // * 9 / 88 = 4, and 88 gives 9, the last track row. The product is taken in 64 bits so that a
    // long list cannot overflow it.
    return top == 0 ? 0 : int(std::int64_t(list.topItem) * (track - 1) / top);
}

void drawScrollBar(const ListBox& list) {
    const int column = list.x + list.width - 1;
    const int thumb = thumbRow(list);
    for (int r = 0; r < list.height; ++r) {
        char glyph = TRACK;
        if (r == 0)
            glyph = ARROW_UP;
        else if (r == list.height - 1)
            glyph = ARROW_DOWN;
        else if (r - 1 == thumb)
            glyph = THUMB;
        putText(column, list.y + r, &glyph, 1);
    }
}

void scrollBy(ListBox& list, int rows) {
    // Stopping at lastTop keeps the last page full.
    const int top = std::clamp(list.topItem + rows, 0, lastTop(list));
    if (top != list.topItem) list.flags |= WF_REDRAW;
    list.topItem = top;
}

// A click in the bar's column: the arrows move a row, the track a page.
void clickScrollBar(ListBox& list, int y) {
    // A click on the thumb itself fits none of the branches and moves nothing.
    const int r = y - list.y;
    if (r == 0)
        scrollBy(list, -1);
    else if (r == list.height - 1)
        scrollBy(list, 1);
    else if (r - 1 < thumbRow(list))
        scrollBy(list, -list.height);
    else if (r - 1 > thumbRow(list))
        scrollBy(list, list.height);
}

bool onScrollBar(const ListBox& list, int x) { return hasScrollBar(list) && x == list.x + list.width - 1; }

void mouse(ListBox& list, const WindowMessage& message) {
    const bool inside = containsPoint(&list, message.x, message.y) != 0;
    switch (message.code) {
    case MSG_MOUSE_DOWN:
        // Cleared first, so that a press outside or on the bar leaves no earlier item waiting for
        // a release.
        listPressedItem = -1;
        if (!inside) break;
        if (onScrollBar(list, message.x)) {
            clickScrollBar(list, message.y);
            break;
        }
        listPressedItem = itemAtRow(list, message.y);
        if (listPressedItem >= 0) listBoxSelect(&list, listPressedItem);
        break;
    case MSG_MOUSE_UP: {
        // Taken and cleared before the command is sent, so whatever the parent does in answer
        // finds no press pending.
        const int pressed = listPressedItem;
        listPressedItem = -1;
        // Items are compared, not rows: if the list scrolled during the press, the same row shows
        // another item and nothing is sent.
        if (pressed >= 0 && inside && !onScrollBar(list, message.x) && itemAtRow(list, message.y) == pressed)
            sendMessage(list.parent, MSG_COMMAND, list.tag, 0, 0, 0, nullptr);
        break;
    }
    case MSG_WHEEL:
        if (list.selected >= 0) listBoxSelect(&list, list.selected + message.delta);
        break;
    case MSG_CAPTURE_LOST: listPressedItem = -1; break;
    default: break;
    }
}

// A new list of items: its note column, the first item selected.
void resetItems(ListBox& list, std::size_t count, std::size_t longest) {
    list.count = std::int32_t(std::min<std::size_t>(count, INT32_MAX));
    // The length is capped before the gap is added, so the sum fits; a longest item of 20 bytes
    // gives column 22.
    list.noteColumn = std::int32_t(std::min<std::size_t>(longest, 0xFFFF)) + NOTE_GAP;
    // An item pressed before the list changed is gone: its release chooses nothing.
    listPressedItem = -1;
    list.topItem = 0;
    list.selected = list.count == 0 ? -1 : 0;
    list.flags |= WF_REDRAW;
}

}  // namespace

void listBoxSetItems(ListBox* list, std::vector<std::string_view> items, std::vector<std::string_view> notes) {
    if (list == nullptr) return;
    list->items = std::move(items);
    list->notes = std::move(notes);
    std::size_t longest = 0;
    for (const std::string_view item : list->items) longest = std::max(longest, item.size());
    resetItems(*list, list->items.size(), longest);
}

void listBoxSetCount(ListBox* list, std::size_t count, std::size_t longest) {
    if (list == nullptr) return;
    list->items.clear();
    list->notes.clear();
    // The count alone sets how far selection and scrolling reach, while the vectors stay empty
    // until the owner fills them.
    resetItems(*list, count, longest);
}

std::size_t listBoxRowsShown(const ListBox* list) {
    if (list == nullptr) return 0;
    // The selection may lie below the view after a scroll: with topItem 0, height 10 and item 25
    // selected, 26 items are needed, not 10.
    const int shown = std::max(list->topItem + std::max(list->height, 0), list->selected + 1);
    return std::size_t(std::clamp(shown, 0, itemCount(*list)));
}

void listBoxSelect(ListBox* list, int index) {
    if (list == nullptr || list->count == 0) return;
    // An empty list has returned by now; clamp needs an upper bound not below 0.
    const int selected = std::clamp(index, 0, itemCount(*list) - 1);
    if (selected < list->topItem) list->topItem = selected;
    // The item lands in the last row: height 10 and item 12 give topItem 3.
    if (selected >= list->topItem + list->height) list->topItem = selected - std::max(list->height, 1) + 1;
    // Pulls the top back when the list has become taller and would end in blank rows.
    list->topItem = std::clamp(list->topItem, 0, lastTop(*list));
    list->selected = selected;
    list->flags |= WF_REDRAW;
}

std::string_view listBoxSelection(const ListBox* list) {
    // The test against items.size() also covers a selected item that is counted but not yet
    // written.
    if (list == nullptr || list->selected < 0 || std::size_t(list->selected) >= list->items.size()) return {};
    return list->items[std::size_t(list->selected)];
}

int listBoxKey(ListBox* list, std::string_view key) {
    if (list == nullptr) return 0;
    // One row of the old page stays in view: a height of 10 moves by 9.
    const int page = std::max(list->height - 1, 1);
    int to = 0;
    if (key == KEY_UP)
        to = list->selected - 1;
    else if (key == KEY_DOWN)
        to = list->selected + 1;
    else if (key == KEY_PAGE_UP)
        to = list->selected - page;
    else if (key == KEY_PAGE_DOWN)
        to = list->selected + page;
    else if (key == KEY_CTRL_HOME)
        to = 0;
    else if (key == KEY_CTRL_END)
        to = itemCount(*list) - 1;
    else
        return 0;
    // Targets past either end are clamped there, and the key still counts as used.
    listBoxSelect(list, to);
    return 1;
}

namespace {

// The item, then its note: in the note column while that leaves the note
// half the row, else two blanks after the item.
void appendItem(std::string& row, const ListBox& list, std::size_t item, int width) {
    if (item >= list.items.size()) return;  // not written yet: blank
    const std::string_view text = list.items[item];
    row.append(text);
    const std::string_view note = item < list.notes.size() ? list.notes[item] : std::string_view();
    if (!note.empty()) {
        // In a width of 40, a longest item of 12 bytes puts notes at column 14, or 15 with the
        // leading blank. A longest of 30 limits the column to 20, and an item that long pushes its
        // own note to 33.
        const int column = std::min(list.noteColumn, std::max(width / 2, NOTE_GAP));
        padTo(row, std::max(1 + column, int(row.size()) + NOTE_GAP));
        row.append(note);
    }
    // The last column stays blank, as after a short item.
    if (row.size() > std::size_t(std::max(width - 1, 1))) row.resize(std::size_t(std::max(width - 1, 1)));
}

}  // namespace

void listBoxDraw(ListBox* list) {
    if (list == nullptr) return;
    const int width = textWidth(*list);
    for (int r = 0; r < list->height; ++r) {
        const int item = list->topItem + r;
        std::string row(" ");
        // Rows past the last item are still written, as blanks, to cover what stood there.
        if (item < itemCount(*list)) appendItem(row, *list, std::size_t(item), width);
        padTo(row, width);
        row.resize(std::size_t(width));
        // The selection stands out in the window's inverse colours.
        if (item == list->selected)
            setColor(list->backColor, list->foreColor);
        else
            setColor(list->foreColor, list->backColor);
        putText(list->x, list->y + r, row.data(), width);
    }
    // The last row may have left the inverse colours set, and the bar must not take them.
    setColor(list->foreColor, list->backColor);
    if (hasScrollBar(*list)) drawScrollBar(*list);
    list->flags &= ~WF_REDRAW;
}

// Keys are not handled here: the owner passes them to listBoxKey itself.
int listBoxHandler(Window* window, const WindowMessage* message) {
    if (window == nullptr || message == nullptr) return 0;
    auto* list = static_cast<ListBox*>(window);
    if (message->code == MSG_DRAW)
        listBoxDraw(list);
    else
        mouse(*list, *message);
    return 0;
}
