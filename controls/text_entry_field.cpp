/*
 * Turns keys and mouse messages into edits of an EditBuffer and draws the stretch of it that fits
 * the field. A key is looked up in tables that the field's flags and history switch on, and is
 * then inserted as text or applied as an edit. After a key the view is scrolled to the insertion
 * point, and the field is marked for drawing and for placing the cursor. The buffer and history
 * belong to the owner, and one drag flag serves all fields.
 */
#include "controls/text_entry_field.h"

#include "toolkit/keys.h"
#include "toolkit/module_state.h"
#include "toolkit/screen.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

int fieldDragging = 0;

namespace {
const int fieldDraggingReset = registerStateReset([] { fieldDragging = 0; });
}  // namespace

namespace {

// The padding after the text is written from this run, a piece at a time
// for fields wider than it.
constexpr int BLANK_RUN = 160;
// Filled at compile time, so writing blanks builds no string.
constexpr std::array<char, BLANK_RUN> BLANK_CELLS = [] {
    std::array<char, BLANK_RUN> run{};
    run.fill(' ');
    return run;
}();

// What a key does, kept apart from the key because several keys share one edit, as Home and Ctrl+A
// do.
enum class FieldEdit {
    Left,
    Right,
    Home,
    End,
    WordLeft,
    WordRight,
    Backspace,
    Delete,
    DeleteToStart,
    DeleteToEnd,
    DeleteWordBefore,
    Older,
    Newer,
};

struct FieldKeyBinding {
    std::string_view key;
    FieldEdit edit;
};

// Every field's keys.
constexpr FieldKeyBinding FIELD_KEYS[] = {
    {KEY_LEFT, FieldEdit::Left}, {KEY_RIGHT, FieldEdit::Right},         {KEY_HOME, FieldEdit::Home},
    {KEY_END, FieldEdit::End},   {KEY_BACKSPACE, FieldEdit::Backspace}, {KEY_DELETE, FieldEdit::Delete},
};

// A field with TF_LINE_EDITING.
constexpr FieldKeyBinding LINE_EDITING_KEYS[] = {
    {KEY_CTRL_A, FieldEdit::Home},
    {KEY_CTRL_E, FieldEdit::End},
    {KEY_CTRL_U, FieldEdit::DeleteToStart},
    {KEY_CTRL_K, FieldEdit::DeleteToEnd},
    {KEY_CTRL_W, FieldEdit::DeleteWordBefore},
    {KEY_ALT_BACKSPACE, FieldEdit::DeleteWordBefore},
    {KEY_CTRL_LEFT, FieldEdit::WordLeft},
    {KEY_CTRL_RIGHT, FieldEdit::WordRight},
};

// A field with a history.
constexpr FieldKeyBinding HISTORY_KEYS[] = {
    {KEY_UP, FieldEdit::Older},
    {KEY_DOWN, FieldEdit::Newer},
};

// The result points into the table, which lasts as long as the program; null means the key is not
// in it.
template <std::size_t N>
const FieldKeyBinding* findBinding(const FieldKeyBinding (&table)[N], std::string_view key) {
    const auto found = std::find_if(std::begin(table), std::end(table), [key](const FieldKeyBinding& b) { return b.key == key; });
    return found == std::end(table) ? nullptr : found;
}

// A key whose table is switched off finds no binding here, which is how Up and Down stay with the
// owner of a field without a history.
const FieldKeyBinding* bindingFor(const TextEntryField& field, std::string_view key) {
    if (const FieldKeyBinding* b = findBinding(FIELD_KEYS, key)) return b;
    if (field.flags & TF_LINE_EDITING)
        if (const FieldKeyBinding* b = findBinding(LINE_EDITING_KEYS, key)) return b;
    if (field.history != nullptr) return findBinding(HISTORY_KEYS, key);
    return nullptr;
}

// The edits that remove text: on a selection, each removes all of it.
constexpr bool removesText(FieldEdit edit) {
    return edit == FieldEdit::Backspace || edit == FieldEdit::Delete || edit == FieldEdit::DeleteToStart ||
           edit == FieldEdit::DeleteToEnd || edit == FieldEdit::DeleteWordBefore;
}

void showText(TextEntryField& field, std::string_view text) {
    // The buffer counts in int, so the length is capped before the cast. The insertion point then
    // follows the length the buffer reports, which holds even if it took only part of the text.
    ebSetText(field.buffer, text.data(), int(std::min<std::size_t>(text.size(), INT_MAX)));
    ebSetCursor(field.buffer, ebLength(field.buffer));
}

// One step of the walk through the history, older (+1) or newer (-1), to the
// nearest text unlike the one in the field: a field that opened with the
// newest text goes on to the one before it.
void walkHistory(TextEntryField& field, int step) {
    if (field.history == nullptr) return;
    const std::string_view current(ebText(field.buffer), std::size_t(ebLength(field.buffer)));
    // Saved only when the walk leaves the field's own text; later steps must not replace the draft
    // with a history text.
    if (field.historyAt == -1) field.draft.assign(current);
    // With "b" then "a" in the history and "b" in the field, Older skips index 0 and shows "a"
    // from index 1. Index -1 stands for the draft. When no differing text is left, the field and
    // historyAt stay as they were.
    for (int to = field.historyAt + step; to >= -1 && to < field.history->size(); to += step) {
        const std::string_view text = to == -1 ? std::string_view(field.draft) : field.history->at(to);
        if (text == current) continue;
        field.historyAt = to;
        showText(field, text);
        return;
    }
}

void applyEdit(TextEntryField& field, FieldEdit edit) {
    EditBuffer* buffer = field.buffer;
    // Read once, before any edit moves it.
    const int cursor = ebCursor(buffer);
    switch (edit) {
    case FieldEdit::Left:
        if (cursor > 0) ebSetCursor(buffer, cursor - 1);
        break;
    case FieldEdit::Right:
        if (cursor < ebLength(buffer)) ebSetCursor(buffer, cursor + 1);
        break;
    case FieldEdit::Home: ebSetCursor(buffer, 0); break;
    case FieldEdit::End: ebSetCursor(buffer, ebLength(buffer)); break;
    case FieldEdit::WordLeft: ebSetCursor(buffer, ebWordStartBefore(buffer, cursor)); break;
    case FieldEdit::WordRight: ebSetCursor(buffer, ebWordEndAfter(buffer, cursor)); break;
    case FieldEdit::Backspace: ebDeleteBack(buffer); break;
    case FieldEdit::Delete: ebDeleteForward(buffer); break;
    // With the insertion point at 5 in a text of 8 bytes, this passes 0 and 5, and DeleteToEnd
    // passes 5 and 8.
    case FieldEdit::DeleteToStart: ebDeleteRange(buffer, 0, cursor); break;
    case FieldEdit::DeleteToEnd: ebDeleteRange(buffer, cursor, ebLength(buffer)); break;
    case FieldEdit::DeleteWordBefore: ebDeleteRange(buffer, ebWordStartBefore(buffer, cursor), cursor); break;
    case FieldEdit::Older: walkHistory(field, 1); break;
    case FieldEdit::Newer: walkHistory(field, -1); break;
    }
}

bool isPrintable(std::string_view key, std::uint32_t flags) {
    if (key.size() != 1) return false;
    // Where char is signed, a byte such as 130 would be negative and fail the range test without
    // this cast.
    const auto byte = static_cast<unsigned char>(key[0]);
    return (byte >= ' ' && byte <= '~') || ((flags & TF_HIGH_LETTERS) && byte >= 128 && byte <= 254);
}

// A count of 400 is written as 160, 160 and 80; zero or less writes nothing.
void putBlanks(int column, int row, int count) {
    while (count > 0) {
        const int piece = std::min(count, BLANK_RUN);
        putText(column, row, BLANK_CELLS.data(), piece);
        column += piece;
        count -= piece;
    }
}

// A jump out of view re-centres the insertion point; a move within the view
// never scrolls.  The rule runs at every key, not only when the field is
// drawn: keys that arrive together are applied before one drawing, and
// must leave the field as the same keys one by one.  (A pass routes one
// mouse reading and draws before the next unless keys wait.)
void scrollToCursor(TextEntryField& field) {
    const int cursor = ebCursor(field.buffer);
    // In a field 20 wide with scrollColumn 0, position 20 is just out of view and scrolls to 10.
    // Going back to 5 then gives -5, which the next line raises to 0.
    if (cursor < field.scrollColumn || cursor > field.scrollColumn + field.width - 1)
        field.scrollColumn = cursor - field.width / 2;
    field.scrollColumn = std::max(field.scrollColumn, 0);
}

void placeInsertionPoint(TextEntryField& field, const WindowMessage& message) {
    field.flags &= ~TF_SELECTED;
    // With the field at column 10 and scrollColumn 5, a click in column 13 means text position 8.
    ebSetCursor(field.buffer, message.x - field.x + field.scrollColumn);
}

// Two flags, because textFieldDraw clears only WF_REDRAW and textFieldPlaceCursor only WF_CURSOR.
void markMoved(TextEntryField& field) { field.flags |= WF_REDRAW | WF_CURSOR; }

}  // namespace

void textFieldDraw(TextEntryField* field) {
    if (field == nullptr) return;
    const int width = std::max(field->width, 0);
    // Must come first, since the stretch to draw is counted from scrollColumn.
    scrollToCursor(*field);
    // A text of 12 bytes scrolled by 5 in a field 20 wide shows 7 bytes, followed by 13 blanks.
    const int shown = std::max(0, std::min(width, ebLength(field->buffer) - field->scrollColumn));
    if (field->flags & TF_SELECTED)
        setColor(field->foreColor, field->backColor);
    else
        setColor(field->backColor, field->foreColor);
    if (shown > 0) putText(field->x, field->y, ebText(field->buffer) + field->scrollColumn, shown);
    // Only the text itself shows as selected; the blanks after it keep the field's usual colours.
    setColor(field->backColor, field->foreColor);
    putBlanks(field->x + shown, field->y, width - shown);
    // Drawing a field without the focus must not pull the cursor away from the one that has it.
    if (getFocusWindow() == field)
        setCursorPosition(field->x + ebCursor(field->buffer) - field->scrollColumn, field->y);
    field->flags &= ~WF_REDRAW;
}

void textFieldPlaceCursor(TextEntryField* field) {
    if (field == nullptr) return;
    const int cursor = ebCursor(field->buffer);
    // This does not scroll: an insertion point outside the view hides the cursor instead.
    if (field->scrollColumn <= cursor && cursor < field->scrollColumn + field->width) {
        setCursorPosition(field->x + cursor - field->scrollColumn, field->y);
        showCursor();
    } else {
        hideCursor();
    }
    field->flags &= ~WF_CURSOR;
}

void textFieldFitScroll(TextEntryField* field) {
    if (field == nullptr || field->buffer == nullptr) return;
    // With the insertion point at 30 and scrollColumn 25, a new width of 20 gives 11, which puts
    // the point in the last cell; a width of 40 gives 0. The old scrollColumn is the upper bound,
    // so the view never moves right here.
    field->scrollColumn = std::clamp(ebCursor(field->buffer) - field->width + 1, 0, field->scrollColumn);
}

void textFieldSetText(TextEntryField* field, std::string_view text, bool selected) {
    if (field == nullptr) return;
    showText(*field, text);
    field->flags = selected ? field->flags | TF_SELECTED : field->flags & ~TF_SELECTED;
    // The next Up then saves this text as the draft.
    field->historyAt = -1;
    markMoved(*field);
}

int textFieldKey(TextEntryField* field, std::string_view key) {
    if (field == nullptr || key.empty()) return 0;
    const FieldKeyBinding* binding = bindingFor(*field, key);
    const bool printable = isPrintable(key, field->flags);
    if (binding == nullptr && !printable) return 0;
    // Remembered before the flag is cleared, because both decisions below depend on it.
    const bool selected = (field->flags & TF_SELECTED) != 0;
    field->flags &= ~TF_SELECTED;
    // A key that is not printable has a binding, or the function would have returned above. After
    // this clearing, a deleting key has done its work and applyEdit is skipped.
    if (selected && (printable || removesText(binding->edit))) ebClear(field->buffer);
    if (printable)
        ebInsertChar(field->buffer, key[0]);  // a full buffer ignores it
    else if (!(selected && removesText(binding->edit)))
        applyEdit(*field, binding->edit);
    scrollToCursor(*field);
    markMoved(*field);
    return 1;
}

int textFieldHandler(Window* window, const WindowMessage* message) {
    if (window == nullptr || message == nullptr) return 0;
    auto& field = *static_cast<TextEntryField*>(window);
    switch (message->code) {
    case MSG_DRAW: textFieldDraw(&field); break;
    case MSG_CURSOR: textFieldPlaceCursor(&field); break;
    case MSG_KEY:
        // Keys count only while this field holds the capture; 0 tells the sender that the key was
        // not used.
        if (getCaptureWindow() != window || message->key == nullptr) return 0;
        return textFieldKey(&field, message->key);
    case MSG_MOUSE_DOWN:
        if (containsPoint(&field, message->x, message->y)) {
            fieldDragging = 1;
            placeInsertionPoint(field, *message);
        }
        markMoved(field);
        break;
    case MSG_MOUSE_UP:
        // The release places the point even outside the field, as long as the press was inside.
        if (fieldDragging) {
            placeInsertionPoint(field, *message);
            fieldDragging = 0;
        }
        markMoved(field);
        break;
    case MSG_MOUSE_DRAG:
        // A drag that began outside the field leaves the insertion point alone.
        if (fieldDragging) placeInsertionPoint(field, *message);
        markMoved(field);
        break;
    case MSG_CAPTURE_LOST: fieldDragging = 0; break;
    default: break;
    }
    return 0;
}
