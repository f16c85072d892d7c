// A list of one-line items with a selection, scrolled so that the selection
// stays in view, with a scroll bar in its last column when the items do not
// fit.  Up, Down, PgUp, PgDn, Ctrl+Home and Ctrl+End and the wheel move the
// selection; a click selects an item, and a press and release on the same
// item chooses it: the list sends MSG_COMMAND to its parent with its tag.
#pragma once

#include "toolkit/window.h"

#include <string_view>
#include <vector>

struct ListBox : Window {
    // The items written so far, the first of all `count`; the bytes belong
    // to the owner.  An owner that writes items as they are shown appends
    // the first `listBoxRowsShown` before the list is drawn or asked for
    // its selection (an item not yet written shows blank).
    std::vector<std::string_view> items;
    // A note beside each item (none when empty), in a column of its own
    // after the longest item, or after the item where the room ends.
    std::vector<std::string_view> notes;
    std::int32_t count = 0;       // the items, written or not
    std::int32_t noteColumn = 0;  // text column of the notes
    std::int32_t selected = 0;    // -1 when there are no items
    std::int32_t topItem = 0;     // item shown in the first row
};

// A press on an item until the next release: the item pressed, or -1.
extern int listPressedItem;

// Replaces the items (and their notes) and selects the first.
void listBoxSetItems(ListBox* list, std::vector<std::string_view> items, std::vector<std::string_view> notes = {});
// Replaces the items with `count` the owner writes as they are shown, the
// longest of them `longest` bytes, and selects the first.  The vectors are
// emptied, keeping their room.
void listBoxSetCount(ListBox* list, std::size_t count, std::size_t longest);
// How many items from the first must be written before the list is drawn
// or asked for its selection.
std::size_t listBoxRowsShown(const ListBox* list);
// Selects item `index` (clamped), scrolling as little as needed to show it.
void listBoxSelect(ListBox* list, int index);
// The selected item, or "" when there is none.
std::string_view listBoxSelection(const ListBox* list);
// Applies one key; 1 when it belongs to the list.
int listBoxKey(ListBox* list, std::string_view key);
void listBoxDraw(ListBox* list);
int listBoxHandler(Window* window, const WindowMessage* message);
