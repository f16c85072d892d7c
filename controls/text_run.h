// Runs of one repeated byte, as the controls build their rows.  A count of
// zero or less adds nothing, so a control that is narrower than its
// decoration simply draws less of it.
#pragma once

#include <string>

inline void appendRun(std::string& text, int count, char byte) {
    if (count > 0) text.append(std::size_t(count), byte);
}

// Pads `text` with spaces until it is `width` bytes long; a longer text is
// left whole.
inline void padTo(std::string& text, int width) { appendRun(text, width - int(text.size()), ' '); }
