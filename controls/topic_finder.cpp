#include "controls/topic_finder.h"

#include "controls/edit_buffer.h"
#include "controls/list_box.h"
#include "controls/text_entry_field.h"
#include "controls/title_bar.h"
#include "helpfile/ascii_case.h"
#include "toolkit/keys.h"
#include "toolkit/modal_session.h"
#include "toolkit/module_state.h"
#include "toolkit/screen.h"

#include <algorithm>

namespace {

constexpr const char* FINDER_TITLE = "Go to topic";
constexpr int FINDER_CHARACTERS = 256;
constexpr int LIST_TAG = 1;
constexpr std::uint32_t NEW_WINDOW = WF_VISIBLE | WF_REDRAW;

char fold(char c) { return asciiLower(c); }

bool isWordByte(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

bool holdsInOrder(std::string_view name, std::string_view text) {
    std::size_t at = 0;
    for (const char c : text) {
        const std::size_t found = name.find(c, at);
        if (found == std::string_view::npos) return false;
        at = found + 1;
    }
    return true;
}

// What the dialog's frame heard from its children during a pass.
bool finderChosen = false;
bool finderClosed = false;
const int finderReset = registerStateReset([] {
    finderChosen = false;
    finderClosed = false;
});

int finderFrameHandler(Window* window, const WindowMessage* message) {
    if (window == nullptr || message == nullptr) return 0;
    if (message->code == MSG_COMMAND && message->x == LIST_TAG)
        finderChosen = true;
    else if (message->code == MSG_CLOSE)
        finderClosed = true;
    else
        return 0;
    return 1;
}

struct FinderWindows {
    ContainerWindow frame{};
    TitleBar titleBar{};
    TextEntryField field{};
    ListBox list{};
};

void layoutFinder(FinderWindows& f, int columns, int rows) {
    const auto place = [](Window& w, int x, int y, int width, int height) {
        w.x = x;
        w.y = y;
        w.width = std::max(width, 0);
        w.height = std::max(height, 0);
        w.flags |= WF_REDRAW | WF_CURSOR;
    };
    // As wide as the message box, and as tall as the screen allows.
    const int x = std::min(5, std::max(columns / 16, 0));
    const int y = std::min(3, std::max(rows / 16, 0));
    const int width = columns - 2 * x;
    const int height = rows - 2 * y;
    place(f.frame, x, y, width, height);
    place(f.titleBar, x, y, width, height);
    place(f.field, x + 2, y + 2, width - 4, 1);
    textFieldFitScroll(&f.field);
    place(f.list, x + 2, y + 4, width - 4, height - 5);
    listBoxSelect(&f.list, f.list.selected);
}

}  // namespace

NameRank rankName(std::string_view name, std::string_view text) {
    if (text.empty()) return RANK_CONTAINS;
    std::size_t at = name.find(text);
    if (at == 0) return name.size() == text.size() ? RANK_EXACT : RANK_PREFIX;
    if (at != std::string_view::npos) {
        for (; at != std::string_view::npos; at = name.find(text, at + 1))
            if (!isWordByte(name[at - 1])) return RANK_WORD;
        return RANK_CONTAINS;
    }
    return holdsInOrder(name, text) ? RANK_IN_ORDER : RANK_NONE;
}

void addTopicName(TopicNames* names, std::string_view name) {
    if (names == nullptr) return;
    if (names->starts.empty()) names->starts.push_back(0);
    names->bytes.append(name);
    for (const char c : name) names->folded.push_back(fold(c));
    names->starts.push_back(std::uint32_t(names->bytes.size()));
}

TopicNames makeTopicNames(const std::vector<std::string_view>& list) {
    TopicNames names;
    for (const std::string_view name : list) addTopicName(&names, name);
    return names;
}

void rankTopicNames(const TopicNames& names, std::string_view typed, std::vector<std::string_view>* out) {
    if (out == nullptr) return;
    out->clear();
    const std::size_t count = names.size();
    if (typed.empty()) {
        out->reserve(count);
        for (std::size_t i = 0; i < count; ++i) out->push_back(names.name(i));
        return;
    }
    std::string text(typed);
    for (char& c : text) c = fold(c);
    // One word per match, sorted: the rank, then the length, then the index.
    std::vector<std::uint64_t> keys;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view name = names.foldedName(i);
        const NameRank rank = rankName(name, text);
        if (rank == RANK_NONE) continue;
        const std::uint64_t length = std::min<std::size_t>(name.size(), 0xFFFFFF);
        keys.push_back(std::uint64_t(rank) << 56 | length << 32 | std::uint64_t(i));
    }
    std::sort(keys.begin(), keys.end());
    out->reserve(keys.size());
    for (const std::uint64_t key : keys) out->push_back(names.name(std::size_t(key & 0xFFFFFFFFu)));
}

namespace {

void buildFinder(FinderWindows& f, EditBuffer* buffer, const TopicNames& names) {
    const int fore = defaultForeColor;
    const int back = defaultBackColor;
    initWindow(nullptr, &f.frame, 0, 0, 0, 0, fore, back, NEW_WINDOW, 0);
    f.frame.handler = finderFrameHandler;
    initWindow(&f.frame, &f.titleBar, 0, 0, 0, 0, fore, back, NEW_WINDOW | TB_CLOSE_BOX, 0);
    f.titleBar.handler = titleBarHandler;
    f.titleBar.title = FINDER_TITLE;
    addChild(&f.frame, &f.titleBar);
    initWindow(&f.frame, &f.field, 0, 0, 0, 0, fore, back, NEW_WINDOW | TF_LINE_EDITING, 0);
    f.field.handler = textFieldHandler;
    f.field.buffer = buffer;
    addChild(&f.frame, &f.field);
    initWindow(&f.frame, &f.list, 0, 0, 0, 0, fore, back, NEW_WINDOW, LIST_TAG);
    f.list.handler = listBoxHandler;
    addChild(&f.frame, &f.list);

    std::vector<std::string_view> ranked;
    rankTopicNames(names, "", &ranked);
    listBoxSetItems(&f.list, std::move(ranked));
    layoutFinder(f, screenWidth(), screenHeight());
}

}  // namespace

std::string runTopicFinder(LoopStack& loops, const TopicNames& names) {
    EditBufferPtr buffer = ebCreate(FINDER_CHARACTERS);
    if (buffer == nullptr || names.size() == 0) return {};
    FinderWindows f;
    buildFinder(f, buffer.get(), names);

    LoopSteps steps;
    ModalSession session(loops, steps);  // draws what the loop under it flagged
    pushTopLevel(&f.frame);
    int savedColumn = 0;
    int savedRow = 0;
    getCursorPosition(&savedColumn, &savedRow);
    const int savedVisible = setCursorVisible(1);
    Window* previousFocus = setFocusWindow(&f.field);
    finderChosen = false;
    finderClosed = false;

    bool accepted = false;
    steps.redraw = [&] {
        layoutFinder(f, screenWidth(), screenHeight());
        repaintChildren(&f.frame, 1);
    };
    steps.events = [&](unsigned events) {
        if (events & SCREEN_RESIZED) session.paintUnderneath();
        if (events & (SCREEN_RESIZED | SCREEN_REPAINT)) steps.redraw();
    };
    steps.refresh = [&] {
        repaintChildren(&f.frame, 0);
        textFieldPlaceCursor(&f.field);
    };
    steps.key = [&](std::string_view key) {
        if (textFieldKey(&f.field, key)) {
            if (ebTakeChanged(buffer.get())) {
                std::vector<std::string_view> items;
                rankTopicNames(names, std::string_view(ebText(buffer.get()), std::size_t(ebLength(buffer.get()))),
                               &items);
                listBoxSetItems(&f.list, std::move(items));
            }
            return true;
        }
        if (listBoxKey(&f.list, key)) return true;
        if (key == KEY_ENTER) {
            accepted = !listBoxSelection(&f.list).empty();
            return !accepted;  // Enter on an empty list does nothing
        }
        return key != KEY_ESC;
    };
    steps.afterInput = [&] {
        if (finderChosen) accepted = true;
        return !finderChosen && !finderClosed;
    };
    session.run();

    removeTopLevel(&f.frame);
    setFocusWindow(previousFocus);
    setCursorPosition(savedColumn, savedRow);
    setCursorVisible(savedVisible);
    return accepted ? std::string(listBoxSelection(&f.list)) : std::string();
}
