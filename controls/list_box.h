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
    std::vector<std::string_view> items;  // the bytes belong to the owner
    // A note beside each item (none when empty), in a column of its own
    // after the longest item, or after the item where the room ends.
    std::vector<std::string_view> notes;
    std::int32_t noteColumn = 0;  // text column of the notes
    std::int32_t selected = 0;    // -1 when there are no items
    std::int32_t topItem = 0;     // item shown in the first row
};

// A press on an item until the next release: the item pressed, or -1.
extern int listPressedItem;

// Replaces the items (and their notes) and selects the first.
void listBoxSetItems(ListBox* list, std::vector<std::string_view> items, std::vector<std::string_view> notes = {});
// Selects item `index` (clamped), scrolling as little as needed to show it.
void listBoxSelect(ListBox* list, int index);
// The selected item, or "" when there is none.
std::string_view listBoxSelection(const ListBox* list);
// Applies one key; 1 when it belongs to the list.
int listBoxKey(ListBox* list, std::string_view key);
void listBoxDraw(ListBox* list);
int listBoxHandler(Window* window, const WindowMessage* message);
