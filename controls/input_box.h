// A modal box that asks for one line of text.
#pragma once

#include "controls/text_history.h"

#include <initializer_list>
#include <string>

class LoopStack;

// The most bytes the box's field holds; a longer initial text is cut.
inline constexpr int INPUT_BOX_TEXT_MAX = 259;

// How the field behaves beyond the keys every field has.
struct InputBoxOptions {
    bool lineEditing = false;              // TF_LINE_EDITING
    bool selectText = false;               // the initial text starts selected
    const TextHistory* history = nullptr;  // Up and Down walk through it
};

// `text` holds the initial text on entry (cut to 259 bytes) and the field's
// text on every return.  Returns the chosen button's number or 0 for Esc.
int inputBox(LoopStack& loops, std::string& text, const std::string& prompt,
             std::initializer_list<const char*> captions, const InputBoxOptions& options = {});
