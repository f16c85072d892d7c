#include "controls/text_entry_field.h"

#include "toolkit/keys.h"
#include "toolkit/module_state.h"
#include "toolkit/screen.h"

#include <algorithm>
#include <array>
#include <cstring>

int fieldDragging = 0;

namespace {
const int fieldDraggingReset = registerStateReset([] { fieldDragging = 0; });
}  // namespace

namespace {

// The padding after the text is written from this run, a piece at a time
// for fields wider than it.
constexpr int BLANK_RUN = 160;
constexpr std::array<char, BLANK_RUN> BLANK_CELLS = [] {
    std::array<char, BLANK_RUN> run{};
    run.fill(' ');
    return run;
}();

enum class FieldEdit { Left, Right, Home, End, Backspace, Delete };

struct FieldKeyBinding {
    std::string_view key;
    FieldEdit edit;
};

constexpr FieldKeyBinding FIELD_KEYS[] = {
    {KEY_LEFT, FieldEdit::Left}, {KEY_RIGHT, FieldEdit::Right},         {KEY_HOME, FieldEdit::Home},
    {KEY_END, FieldEdit::End},   {KEY_BACKSPACE, FieldEdit::Backspace}, {KEY_DELETE, FieldEdit::Delete},
};

void applyEdit(EditBuffer* buffer, FieldEdit edit) {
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
    case FieldEdit::Backspace: ebDeleteBack(buffer); break;
    case FieldEdit::Delete: ebDeleteForward(buffer); break;
    }
}

bool isPrintable(std::string_view key, std::uint32_t flags) {
    if (key.size() != 1) return false;
    const auto byte = static_cast<unsigned char>(key[0]);
    return (byte >= ' ' && byte <= '~') || ((flags & TF_HIGH_LETTERS) && byte >= 128 && byte <= 254);
}

void putBlanks(int column, int row, int count) {
    while (count > 0) {
        const int piece = std::min(count, BLANK_RUN);
        putText(column, row, BLANK_CELLS.data(), piece);
        column += piece;
        count -= piece;
    }
}

// A jump out of view re-centres the insertion point; a move within the view
// never scrolls.
void scrollToCursor(TextEntryField& field) {
    const int cursor = ebCursor(field.buffer);
    if (cursor < field.scrollColumn || cursor > field.scrollColumn + field.width - 1)
        field.scrollColumn = cursor - field.width / 2;
    field.scrollColumn = std::max(field.scrollColumn, 0);
}

void placeInsertionPoint(TextEntryField& field, const WindowMessage& message) {
    ebSetCursor(field.buffer, message.x - field.x + field.scrollColumn);
}

void markMoved(TextEntryField& field) { field.flags |= WF_REDRAW | WF_CURSOR; }

}  // namespace

void textFieldDraw(TextEntryField* field) {
    if (field == nullptr) return;
    const int width = std::max(field->width, 0);
    setColor(field->backColor, field->foreColor);
    scrollToCursor(*field);
    const int shown = std::max(0, std::min(width, ebLength(field->buffer) - field->scrollColumn));
    if (shown > 0) putText(field->x, field->y, ebText(field->buffer) + field->scrollColumn, shown);
    putBlanks(field->x + shown, field->y, width - shown);
    if (getFocusWindow() == field)
        setCursorPosition(field->x + ebCursor(field->buffer) - field->scrollColumn, field->y);
    field->flags &= ~WF_REDRAW;
}

void textFieldPlaceCursor(TextEntryField* field) {
    if (field == nullptr) return;
    const int cursor = ebCursor(field->buffer);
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
    field->scrollColumn = std::clamp(ebCursor(field->buffer) - field->width + 1, 0, field->scrollColumn);
}

int textFieldKey(TextEntryField* field, std::string_view key) {
    if (field == nullptr || key.empty()) return 0;
    const auto binding = std::find_if(std::begin(FIELD_KEYS), std::end(FIELD_KEYS),
                                      [key](const FieldKeyBinding& b) { return b.key == key; });
    if (binding != std::end(FIELD_KEYS))
        applyEdit(field->buffer, binding->edit);
    else if (isPrintable(key, field->flags))
        ebInsertChar(field->buffer, key[0]);  // a full buffer ignores it
    else
        return 0;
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
        if (fieldDragging) {
            placeInsertionPoint(field, *message);
            fieldDragging = 0;
        }
        markMoved(field);
        break;
    case MSG_MOUSE_DRAG:
        if (fieldDragging) placeInsertionPoint(field, *message);
        markMoved(field);
        break;
    case MSG_CAPTURE_LOST: fieldDragging = 0; break;
    default: break;
    }
    return 0;
}
