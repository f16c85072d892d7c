#include "controls/static_text.h"

#include "controls/text_run.h"
#include "toolkit/screen.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr char LINE_FEED = '\n';

struct SplitLines {
    std::array<std::string_view, STATIC_TEXT_MAX_LINES> line;
    int count = 0;
};

// Cuts the text into rows of at most `width` bytes, a line feed ending a
// row early; the rows point into the text.
SplitLines splitLines(std::string_view text, int width) {
    SplitLines lines;
    if (width <= 0) return lines;  // no row could hold a byte, and no split would advance
    const std::size_t widest = std::size_t(width);
    while (!text.empty()) {
        std::size_t length = std::min(text.find(LINE_FEED), text.size());
        length = std::min(length, widest);
        if (lines.count == STATIC_TEXT_MAX_LINES) break;
        lines.line[std::size_t(lines.count++)] = text.substr(0, length);
        text.remove_prefix(length);
        if (!text.empty() && text.front() == LINE_FEED) text.remove_prefix(1);
    }
    return lines;
}

std::string_view upToZero(std::string_view text) { return text.substr(0, std::min(text.find('\0'), text.size())); }

}  // namespace

int staticTextRowCount(std::string_view text, int width) { return splitLines(upToZero(text), width).count; }

void staticTextDraw(StaticText* label) {
    if (label == nullptr) return;
    const SplitLines lines = splitLines(upToZero(label->text), label->width);

    setColor(label->foreColor, label->backColor);
    // Rows below the last line keep what was drawn there before.
    for (int i = 0; i < label->height && i < lines.count; ++i) {
        const std::string_view line = lines.line[std::size_t(i)];
        std::string row;
        appendRun(row, (label->width - int(line.size())) / 2, ' ');
        row.append(line);
        padTo(row, label->width);
        putText(label->x, label->y + i, row.data(), int(row.size()));
    }
    label->flags &= ~WF_REDRAW;
}

int staticTextHandler(Window* window, const WindowMessage* message) {
    if (window == nullptr || message == nullptr) return 0;
    if (message->code == MSG_DRAW) staticTextDraw(static_cast<StaticText*>(window));
    return 0;
}
