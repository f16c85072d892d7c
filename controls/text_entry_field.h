// A one-row field that shows an EditBuffer, scrolls it sideways so that the
// insertion point stays in view, edits it by keys and moves its insertion
// point by the mouse.
#pragma once

#include "controls/edit_buffer.h"
#include "controls/text_history.h"
#include "toolkit/window.h"

#include <string>
#include <string_view>

// The field also takes the line-editing keys of the shells: Ctrl+A and
// Ctrl+E, Ctrl+U and Ctrl+K, Ctrl+W and Alt+Backspace, Ctrl+Left and
// Ctrl+Right.  A field whose owner has its own uses for them goes without.
inline constexpr std::uint32_t TF_LINE_EDITING = 1;
// The whole text is selected, shown in the frame's colours: a typed byte
// replaces it, a deleting key empties the field, a move leaves it as text.
inline constexpr std::uint32_t TF_SELECTED = 2;
// The field also takes the one-byte keys 128 to 254, code page 437's
// letters beyond ASCII ("é" is 130): for a field whose text is looked for
// in pages, which hold such letters.  Without it a field takes 32 to 126.
inline constexpr std::uint32_t TF_HIGH_LETTERS = 4;

struct TextEntryField : Window {
    std::int32_t scrollColumn = 0;  // text position shown in the left-most cell
    EditBuffer* buffer = nullptr;   // owned by the field's owner
    // With a history Up and Down walk through its texts, and Down past the
    // newest gives back what was in the field before the walk.  Texts equal
    // to the one in the field are passed over.
    const TextHistory* history = nullptr;  // owned by the field's owner
    std::int32_t historyAt = -1;           // the text shown; -1 the field's own
    std::string draft;                     // the field's own text during a walk
};

// 1 from a press inside a field until the next release; one for all fields.
extern int fieldDragging;

void textFieldDraw(TextEntryField* field);
void textFieldPlaceCursor(TextEntryField* field);
// After a field's width changed: shows as much of the text before the
// insertion point as the field now has room for.
void textFieldFitScroll(TextEntryField* field);
// Puts `text` in the field with the insertion point at its end, selected
// when `selected`; a walk through the history starts again from it.
void textFieldSetText(TextEntryField* field, std::string_view text, bool selected);
// Applies one key string; 1 when the key belongs to the field (whether or not
// it changed anything), 0 when the owner should act on it.
int textFieldKey(TextEntryField* field, std::string_view key);
int textFieldHandler(Window* window, const WindowMessage* message);
