// A one-row field that shows an EditBuffer, scrolls it sideways so that the
// insertion point stays in view, edits it by keys and moves its insertion
// point by the mouse.
#pragma once

#include "controls/edit_buffer.h"
#include "toolkit/window.h"

#include <string_view>

// The field also takes the one-byte keys 128 to 254, code page 437's
// letters beyond ASCII ("é" is 130): for a field whose text is looked for
// in pages, which hold such letters.  Without it a field takes 32 to 126.
inline constexpr std::uint32_t TF_HIGH_LETTERS = 1;

struct TextEntryField : Window {
    std::int32_t scrollColumn = 0;  // text position shown in the left-most cell
    EditBuffer* buffer = nullptr;   // owned by the field's owner
};

// 1 from a press inside a field until the next release; one for all fields.
extern int fieldDragging;

void textFieldDraw(TextEntryField* field);
void textFieldPlaceCursor(TextEntryField* field);
// After a field's width changed: shows as much of the text before the
// insertion point as the field now has room for.
void textFieldFitScroll(TextEntryField* field);
// Applies one key string; 1 when the key belongs to the field (whether or not
// it changed anything), 0 when the owner should act on it.
int textFieldKey(TextEntryField* field, std::string_view key);
int textFieldHandler(Window* window, const WindowMessage* message);
