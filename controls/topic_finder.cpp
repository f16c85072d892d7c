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
    TopicCandidates candidates;  // what the text typed so far matched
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

namespace {

std::string foldedText(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = fold(c);
    return folded;
}

void addName(TopicNames& names, std::string_view name, std::string_view title, bool titleMatches) {
    names.names.add(name);
    names.foldedNames.add(foldedText(name));
    names.titles.add(title);
    names.foldedTitles.add(foldedText(title));
    names.titleMatches.push_back(titleMatches && !title.empty());
}

// The groups of the list, in its order, as the top bits of a sort key.
enum TopicGroup : std::uint64_t { GROUP_NAME, GROUP_TITLE, GROUP_ANCHOR };

// One word per match, sorted: the group, the rank, the length, the index.
std::uint64_t sortKey(TopicGroup group, NameRank rank, std::size_t length, std::size_t index) {
    const std::uint64_t shortLength = std::min<std::size_t>(length, 0xFFFFFF);
    return std::uint64_t(group) << 60 | std::uint64_t(rank) << 56 | shortLength << 32 | std::uint64_t(index);
}

// The sort keys in their order, in time linear in their count: a counting
// sort by group, rank and length, stable, so that within one of those the
// file's order (in which the keys were made) stays.  Lengths from
// SORTED_LENGTHS - 1 on share a bucket, which is then sorted whole.  A
// keystroke over 100,000 names sorts tens of thousands of matches.
constexpr std::size_t SORTED_LENGTHS = 256;
constexpr std::size_t BUCKETS = 3 * (RANK_NONE + 1) * SORTED_LENGTHS;

std::size_t bucketOf(std::uint64_t key) {
    const auto group = std::size_t(key >> 60);
    const auto rank = std::size_t(key >> 56 & 0xF);
    const auto length = std::min(std::size_t(key >> 32 & 0xFFFFFF), SORTED_LENGTHS - 1);
    return (group * (RANK_NONE + 1) + rank) * SORTED_LENGTHS + length;
}

void sortKeys(std::vector<std::uint64_t>& keys) {
    std::vector<std::uint32_t> firsts(BUCKETS + 1, 0);
    for (const std::uint64_t key : keys) ++firsts[bucketOf(key) + 1];
    for (std::size_t b = 0; b < BUCKETS; ++b) firsts[b + 1] += firsts[b];
    std::vector<std::uint64_t> sorted(keys.size());
    std::vector<std::uint32_t> next(firsts.begin(), firsts.end() - 1);
    for (const std::uint64_t key : keys) sorted[next[bucketOf(key)]++] = key;
    for (std::size_t b = SORTED_LENGTHS - 1; b < BUCKETS; b += SORTED_LENGTHS)
        std::sort(sorted.begin() + firsts[b], sorted.begin() + firsts[b + 1]);
    keys.swap(sorted);
}

// A title or an anchor matches as a text would, but not by letters in
// order: over a long title that would take in nearly any short text.
bool closeMatch(NameRank rank) { return rank <= RANK_CONTAINS; }

}  // namespace

void addTopicName(TopicNames* names, std::string_view name) {
    if (names != nullptr) addName(*names, name, {}, false);
}

void addTopic(TopicNames* names, const TopicOutline& outline) {
    if (names == nullptr) return;
    const auto page = std::uint32_t(names->size());
    addName(*names, outline.name, outline.title, outline.firstName);
    for (const std::string& anchor : outline.anchors) {
        names->anchors.add(std::string(outline.name) + "#" + anchor);
        names->foldedAnchors.add(foldedText(anchor));
        names->anchorPage.push_back(page);
    }
}

TopicNames makeTopicNames(const std::vector<std::string_view>& list) {
    TopicNames names;
    for (const std::string_view name : list) addTopicName(&names, name);
    return names;
}

TopicNames makeTopicNames(const std::vector<TopicOutline>& outlines) {
    TopicNames names;
    for (const TopicOutline& outline : outlines) addTopic(&names, outline);
    return names;
}

namespace {

// 0 .. count - 1, or the candidates of the text before when `text` extends it.
std::vector<std::uint32_t> lookAt(const std::vector<std::uint32_t>* before, std::size_t count) {
    if (before != nullptr) return *before;
    std::vector<std::uint32_t> all(count);
    for (std::size_t i = 0; i < count; ++i) all[i] = std::uint32_t(i);
    return all;
}

// Ranks the names, titles and anchors at the indices given (ascending), and
// keeps in `next` what may match a longer text.
void rankCandidates(const TopicNames& names, const std::string& text, const TopicCandidates* before,
                    std::vector<std::uint64_t>& keys, TopicCandidates& next) {
    const std::size_t count = names.size();
    // A page listed by one of its names is not listed again by its title.
    std::vector<bool> nameListed(count, false);
    for (const std::uint32_t i : lookAt(before ? &before->names : nullptr, count)) {
        const std::string_view name = names.foldedNames.at(i);
        const NameRank rank = rankName(name, text);
        if (rank == RANK_NONE) continue;
        nameListed[i] = true;
        next.names.push_back(i);
        keys.push_back(sortKey(GROUP_NAME, rank, name.size(), i));
    }
    for (const std::uint32_t i : lookAt(before ? &before->titles : nullptr, count)) {
        if (!names.titleMatches[i]) continue;
        if (nameListed[i]) {
            next.titles.push_back(i);  // its title may match once its name no longer does
            continue;
        }
        const std::string_view title = names.foldedTitles.at(i);
        const NameRank rank = rankName(title, text);
        if (!closeMatch(rank)) continue;
        next.titles.push_back(i);
        keys.push_back(sortKey(GROUP_TITLE, rank, title.size(), i));
    }
    for (const std::uint32_t j : lookAt(before ? &before->anchors : nullptr, names.anchors.size())) {
        const std::string_view anchor = names.foldedAnchors.at(j);
        const NameRank rank = rankName(anchor, text);
        if (!closeMatch(rank)) continue;
        next.anchors.push_back(j);
        keys.push_back(sortKey(GROUP_ANCHOR, rank, anchor.size(), j));
    }
}

}  // namespace

void rankTopicNames(const TopicNames& names, std::string_view typed, std::vector<std::string_view>* out,
                    std::vector<std::string_view>* titles, TopicCandidates* candidates) {
    if (out == nullptr) return;
    out->clear();
    if (titles != nullptr) titles->clear();
    const std::size_t count = names.size();
    std::vector<std::uint64_t> keys;
    TopicCandidates next;
    if (typed.empty()) {
        keys.reserve(count);
        for (std::size_t i = 0; i < count; ++i) keys.push_back(sortKey(GROUP_NAME, RANK_EXACT, 0, i));
    } else {
        next.folded = foldedText(typed);
        const bool narrows = candidates != nullptr && !candidates->folded.empty() &&
                             next.folded.starts_with(candidates->folded);
        rankCandidates(names, next.folded, narrows ? candidates : nullptr, keys, next);
        sortKeys(keys);
    }
    if (candidates != nullptr) *candidates = std::move(next);
    out->reserve(keys.size());
    if (titles != nullptr) titles->reserve(keys.size());
    for (const std::uint64_t key : keys) {
        const auto index = std::size_t(key & 0xFFFFFFFFu);
        const bool anchor = (key >> 60) == GROUP_ANCHOR;
        out->push_back(anchor ? names.anchors.at(index) : names.names.at(index));
        if (titles != nullptr) titles->push_back(names.titles.at(anchor ? names.anchorPage[index] : index));
    }
}

namespace {

// Lists what matches `typed`, best first.
void showRanked(FinderWindows& f, const TopicNames& names, std::string_view typed) {
    std::vector<std::string_view> items, titles;
    rankTopicNames(names, typed, &items, &titles, &f.candidates);
    listBoxSetItems(&f.list, std::move(items), std::move(titles));
}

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

    showRanked(f, names, "");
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
            if (ebTakeChanged(buffer.get()))
                showRanked(f, names, std::string_view(ebText(buffer.get()), std::size_t(ebLength(buffer.get()))));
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
