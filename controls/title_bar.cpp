#include "controls/title_bar.h"

#include "controls/text_run.h"
#include "toolkit/module_state.h"
#include "toolkit/screen.h"

#include <algorithm>
#include <string_view>

int closeBoxArmed = 0;

namespace {
const int closeBoxArmedReset = registerStateReset([] { closeBoxArmed = 0; });
}  // namespace

namespace {

constexpr char TOP_LEFT = '\xDA';
constexpr char TOP_RIGHT = '\xBF';
constexpr char BOTTOM_LEFT = '\xC0';
constexpr char BOTTOM_RIGHT = '\xD9';
constexpr char HORIZONTAL = '\xC4';
constexpr char VERTICAL = '\xB3';
// The close box and the corner after it: the square lands four cells before
// the right edge.
constexpr std::string_view CLOSE_BOX_END = "\xB4\xFE\xC3\xC4\xBF";
constexpr int CLOSE_BOX_OFFSET = 4;  // cells from the close box to the right edge

// Writes a piece of a row of `bar`, cut at its right edge: a frame too narrow
// for its corners shows what fits.
void putRow(const TitleBar& bar, int column, int row, const std::string& text) {
    const int room = bar.x + bar.width - column;
    putText(column, row, text.data(), std::min(int(text.size()), room));
}

void setNormal(const TitleBar& bar) { setColor(bar.foreColor, bar.backColor); }
void setInverse(const TitleBar& bar) { setColor(bar.backColor, bar.foreColor); }

// The longest title that keeps the top row inside the frame: the centred
// title leaves the right-hand padding to the close box, which needs five
// cells of it.
int titleRoom(const TitleBar& bar) {
    const int room = (bar.flags & TB_CLOSE_BOX) ? bar.width - 11 : bar.width - 4;
    return std::max(0, room);
}

void drawPlainBorder(const TitleBar& bar, int row, char left, char right) {
    std::string text(1, left);
    appendRun(text, bar.width - 2, HORIZONTAL);
    text.push_back(right);
    putRow(bar, bar.x, row, text);
}

void drawTopRow(const TitleBar& bar) {
    const std::string_view title = std::string_view(bar.title).substr(0, std::size_t(titleRoom(bar)));
    setNormal(bar);
    if (title.empty()) {
        drawPlainBorder(bar, bar.y, TOP_LEFT, TOP_RIGHT);
        return;
    }
    const int length = int(title.size());
    const int lead = (bar.width - 4 - length) / 2;

    std::string left(1, TOP_LEFT);
    appendRun(left, lead, HORIZONTAL);
    putRow(bar, bar.x, bar.y, left);

    setInverse(bar);
    std::string caption = " ";
    caption.append(title);
    caption.push_back(' ');
    putRow(bar, bar.x + lead + 1, bar.y, caption);

    setNormal(bar);
    const int rest = bar.width - (lead + 1) - (length + 2);
    std::string right;
    if (bar.flags & TB_CLOSE_BOX) {
        appendRun(right, rest - int(CLOSE_BOX_END.size()), HORIZONTAL);
        right.append(CLOSE_BOX_END);
    } else {
        appendRun(right, rest - 1, HORIZONTAL);
        right.push_back(TOP_RIGHT);
    }
    putRow(bar, bar.x + lead + 1 + length + 2, bar.y, right);
}

void drawInnerRows(const TitleBar& bar) {
    setNormal(bar);
    const bool fill = !(bar.flags & TB_NO_FILL);
    std::string inner(1, VERTICAL);
    if (fill) {
        appendRun(inner, bar.width - 2, ' ');
        inner.push_back(VERTICAL);
    }
    const std::string side(1, VERTICAL);
    for (int row = bar.y + 1; row <= bar.y + bar.height - 2; ++row) {
        putRow(bar, bar.x, row, inner);
        if (!fill) putRow(bar, bar.x + bar.width - 1, row, side);
    }
}

void drawBottomRow(const TitleBar& bar) {
    const int row = bar.y + bar.height - 1;
    if (bar.footer.empty()) {
        setNormal(bar);
        drawPlainBorder(bar, row, BOTTOM_LEFT, BOTTOM_RIGHT);
        return;
    }
    // The bar fills the row exactly: a footer wider than the room is cut.
    const std::string_view footer = std::string_view(bar.footer).substr(0, std::size_t(std::max(0, bar.width - 2)));
    setInverse(bar);
    std::string text = "  ";
    text.append(footer);
    appendRun(text, bar.width - 2 - int(footer.size()), ' ');
    putRow(bar, bar.x, row, text);
}

bool onCloseBox(const TitleBar& bar, const WindowMessage& message) {
    return message.x == bar.x + bar.width - CLOSE_BOX_OFFSET;
}

}  // namespace

void titleBarDraw(TitleBar* bar) {
    if (bar == nullptr) return;
    if (bar->width > 0 && bar->height > 0) {
        drawTopRow(*bar);
        drawInnerRows(*bar);
        if (bar->height > 1) drawBottomRow(*bar);
    }
    bar->flags &= ~WF_REDRAW;
}

int titleBarHandler(Window* window, const WindowMessage* message) {
    if (window == nullptr || message == nullptr) return 0;
    auto* bar = static_cast<TitleBar*>(window);
    switch (message->code) {
    case MSG_DRAW: titleBarDraw(bar); break;
    case MSG_MOUSE_DOWN:
        if (message->y == bar->y && onCloseBox(*bar, *message)) closeBoxArmed = 1;
        break;
    case MSG_MOUSE_UP:
        // Only the column counts: a press on the box may be released anywhere
        // straight below it.
        if (closeBoxArmed && getCaptureWindow() == window && onCloseBox(*bar, *message))
            sendMessage(bar->parent, MSG_CLOSE, 0, 0, 0, 0, nullptr);
        closeBoxArmed = 0;
        break;
    case MSG_CAPTURE_LOST: closeBoxArmed = 0; break;
    default: break;
    }
    return 0;
}
