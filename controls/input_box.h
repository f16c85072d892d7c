// A modal box that asks for one line of text.
#pragma once

#include "controls/text_history.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

class LoopStack;

// The most bytes the box's field holds; a longer initial text is cut.
inline constexpr int INPUT_BOX_TEXT_MAX = 259;

// How the field behaves beyond the keys every field has.
struct InputBoxOptions {
    bool lineEditing = false;              // TF_LINE_EDITING
    bool selectText = false;               // the initial text starts selected
    const TextHistory* history = nullptr;  // Up and Down walk through it
    // A key neither the field nor the box takes goes here (the search box's
    // Ctrl+R); it may rewrite the prompt, and says whether it used the key.
    std::function<bool(std::string_view key, std::string& prompt)> onKey;
    // Asked with the field's text when the first button is chosen: false
    // keeps the box open, with the prompt as it leaves it (saying why).
    std::function<bool(const std::string& text, std::string& prompt)> accepts;
};

// `text` holds the initial text on entry (cut to 259 bytes) and the field's
// text on every return.  Returns the chosen button's number or 0 for Esc.
int inputBox(LoopStack& loops, std::string& text, const std::string& prompt,
             std::initializer_list<const char*> captions, const InputBoxOptions& options = {});
