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

namespace {

void addName(TopicNames& names, std::string_view name, std::string_view title, bool titleMatches) {
    names.names.add(name);
    names.foldedNames.add(asciiLowered(name));
    names.titles.add(title);
    names.foldedTitles.add(asciiLowered(title));
    names.titleMatches.push_back(titleMatches && !title.empty());
}

// The groups of the list, in its order, as the top bits of a sort key.
enum TopicGroup : std::uint64_t { GROUP_NAME, GROUP_TITLE, GROUP_ANCHOR };

// One word per match, sorted: the group, the rank, the length, the index.
std::uint64_t sortKey(TopicGroup group, NameRank rank, std::size_t length, std::size_t index) {
    const std::uint64_t shortLength = std::min<std::size_t>(length, 0xFFFFFF);
    return std::uint64_t(group) << 60 | std::uint64_t(rank) << 56 | shortLength << 32 | std::uint64_t(index);
}

// The rows in the keys' order, in time linear in their count: a counting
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

// Sorts the keys, whose count in each bucket `room.firsts` holds (at the
// index after it) as the ranking made them.
void sortKeys(TopicCandidates::Room& room) {
    std::vector<std::uint64_t>& keys = room.keys;
    std::vector<std::uint32_t>& firsts = room.firsts;
    for (std::size_t b = 0; b < BUCKETS; ++b) firsts[b + 1] += firsts[b];
    room.sorted.resize(keys.size());
    room.next.assign(firsts.begin(), firsts.end() - 1);
    for (const std::uint64_t key : keys) room.sorted[room.next[bucketOf(key)]++] = key;
    for (std::size_t b = SORTED_LENGTHS - 1; b < BUCKETS; b += SORTED_LENGTHS)
        std::sort(room.sorted.begin() + firsts[b], room.sorted.begin() + firsts[b + 1]);
    keys.swap(room.sorted);
}

// A title or an anchor matches as a text would, but not by letters in
// order: over a long title that would take in nearly any short text.
bool closeMatch(NameRank rank) { return rank <= RANK_CONTAINS; }

// One pass over a whole list costs about what looking at one text in
// SCAN_SHARE does: a narrower set of texts is looked at one by one.
constexpr std::size_t SCAN_SHARE = 4;

bool scanWhole(const std::vector<std::uint32_t>* among, std::size_t count) {
    return among == nullptr || among->size() * SCAN_SHARE >= count;
}

// Calls each(i) for the indices `among` lists (ascending), or for every
// index below `count` when it is null.
template <class Each>
void forEachIndex(const std::vector<std::uint32_t>* among, std::size_t count, Each each) {
    if (among != nullptr) {
        for (const std::uint32_t i : *among) each(i);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) each(std::uint32_t(i));
}

// What one ranking writes: the sort keys, and what may match a longer text.
struct RankedGroups {
    std::vector<std::uint64_t>& keys;
    std::vector<std::uint32_t>& counts;  // of the keys in bucket b, at b + 1
    std::vector<std::uint32_t>& names;
    std::vector<std::uint32_t>& titles;
    std::vector<std::uint32_t>& anchors;

    std::size_t& longest;  // the longest row's name (or Page#anchor), in bytes

    void add(std::uint64_t key, std::size_t shownLength) {
        keys.push_back(key);
        ++counts[bucketOf(key) + 1];
        longest = std::max(longest, shownLength);
    }
};

// The names that match, at any rank, among `among` (every name when null).
// A name that holds the text as it stands is found by one pass over the
// names; the others among `among` are tried for its letters in order.
void rankNames(const TopicNames& names, const std::string& text, const std::vector<std::uint32_t>* among,
               std::vector<TextHolder>& holders, RankedGroups& out) {
    const FoldedTextList& folded = names.foldedNames;
    const auto take = [&](std::uint32_t i, NameRank rank) {
        out.names.push_back(i);
        out.add(sortKey(GROUP_NAME, rank, folded.length(i), i), folded.length(i));
    };
    if (!scanWhole(among, folded.size())) {
        for (const std::uint32_t i : *among)
            if (const NameRank rank = rankName(folded.at(i), text); rank != RANK_NONE) take(i, rank);
        return;
    }
    // A name that lacks one of the text's bytes is not tried letter by letter.
    const std::uint64_t needed = byteSetOf(text);
    const auto mayHold = [&](std::uint32_t i) { return (folded.sets[i].held & needed) == needed; };
    const std::span<const TextHolder> held = findHolders(folded, text, holders);
    auto h = held.begin();
    // One byte is held in order only where it is held.
    if (text.size() > 1)
        forEachIndex(among, folded.size(), [&](std::uint32_t i) {
            for (; h != held.end() && h->index < i; ++h) take(h->index, h->rank);
            if (h != held.end() && h->index == i)
                take(i, h++->rank);
            else if (mayHold(i) && holdsInOrderAt(folded, i, text))
                take(i, RANK_IN_ORDER);
        });
    for (; h != held.end(); ++h) take(h->index, h->rank);
}

// The titles that match, but for those of pages a name of theirs lists
// (`out.names`, ascending).
void rankTitles(const TopicNames& names, const std::string& text, const std::vector<std::uint32_t>* among,
                std::vector<TextHolder>& holders, RankedGroups& out) {
    const FoldedTextList& folded = names.foldedTitles;
    auto listed = out.names.begin();
    const auto nameListed = [&](std::uint32_t i) {
        while (listed != out.names.end() && *listed < i) ++listed;
        return listed != out.names.end() && *listed == i;
    };
    const auto take = [&](std::uint32_t i, NameRank rank) {
        out.titles.push_back(i);
        if (!nameListed(i))
            out.add(sortKey(GROUP_TITLE, rank, folded.length(i), i), names.foldedNames.length(i));
    };
    if (!scanWhole(among, folded.size())) {
        for (const std::uint32_t i : *among) {
            if (!names.titleMatches[i]) continue;
            if (nameListed(i)) {
                out.titles.push_back(i);  // its title may match once its name no longer does
                continue;
            }
            if (const NameRank rank = rankName(folded.at(i), text); closeMatch(rank)) take(i, rank);
        }
        return;
    }
    for (const TextHolder& h : findHolders(folded, text, holders))
        if (names.titleMatches[h.index]) take(h.index, h.rank);
}

void rankAnchors(const TopicNames& names, const std::string& text, const std::vector<std::uint32_t>* among,
                 std::vector<TextHolder>& holders, RankedGroups& out) {
    const FoldedTextList& folded = names.foldedAnchors;
    const auto take = [&](std::uint32_t j, NameRank rank) {
        out.anchors.push_back(j);
        out.add(sortKey(GROUP_ANCHOR, rank, folded.length(j), j), names.anchors.length(j));
    };
    if (!scanWhole(among, folded.size())) {
        for (const std::uint32_t j : *among)
            if (const NameRank rank = rankName(folded.at(j), text); closeMatch(rank)) take(j, rank);
        return;
    }
    for (const TextHolder& h : findHolders(folded, text, holders)) take(h.index, h.rank);
}

// Ranks `text` into the candidates' room, looking only at what matched
// the text before when `text` extends it, then makes the room's lists the
// candidates.
void rankInto(const TopicNames& names, const std::string& text, TopicCandidates& candidates) {
    TopicCandidates::Room& room = candidates.room;
    const bool narrows = !candidates.folded.empty() && text.starts_with(candidates.folded);
    room.keys.clear();
    room.firsts.assign(BUCKETS + 1, 0);
    room.names.clear();
    room.titles.clear();
    room.anchors.clear();
    room.longest = 0;
    RankedGroups out{room.keys, room.firsts, room.names, room.titles, room.anchors, room.longest};
    rankNames(names, text, narrows ? &candidates.names : nullptr, room.holders, out);
    rankTitles(names, text, narrows ? &candidates.titles : nullptr, room.holders, out);
    rankAnchors(names, text, narrows ? &candidates.anchors : nullptr, room.holders, out);
    candidates.names.swap(room.names);
    candidates.titles.swap(room.titles);
    candidates.anchors.swap(room.anchors);
    candidates.folded = text;
    sortKeys(room);
}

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
        names->foldedAnchors.add(asciiLowered(anchor));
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

std::size_t rankTopicRows(const TopicNames& names, std::string_view typed, TopicCandidates& ranking) {
    TopicCandidates::Room& room = ranking.room;
    if (!typed.empty()) {
        rankInto(names, asciiLowered(typed), ranking);
        return room.keys.size();
    }
    ranking.folded.clear();  // no ranking to narrow
    room.keys.resize(names.size());
    room.longest = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        room.keys[i] = sortKey(GROUP_NAME, RANK_EXACT, 0, i);
        room.longest = std::max(room.longest, names.names.length(i));
    }
    return room.keys.size();
}

void writeTopicRows(const TopicNames& names, const TopicCandidates& ranking, std::size_t end,
                    std::vector<std::string_view>& out, std::vector<std::string_view>* titles) {
    const std::vector<std::uint64_t>& keys = ranking.room.keys;
    for (std::size_t row = out.size(); row < std::min(end, keys.size()); ++row) {
        const auto index = std::size_t(keys[row] & 0xFFFFFFFFu);
        const bool anchor = (keys[row] >> 60) == GROUP_ANCHOR;
        out.push_back(anchor ? names.anchors.at(index) : names.names.at(index));
        if (titles != nullptr) titles->push_back(names.titles.at(anchor ? names.anchorPage[index] : index));
    }
}

void rankTopicNames(const TopicNames& names, std::string_view typed, std::vector<std::string_view>* out,
                    std::vector<std::string_view>* titles, TopicCandidates* candidates) {
    if (out == nullptr) return;
    out->clear();
    if (titles != nullptr) titles->clear();
    TopicCandidates once;
    TopicCandidates& ranking = candidates != nullptr ? *candidates : once;
    writeTopicRows(names, ranking, rankTopicRows(names, typed, ranking), *out, titles);
}

namespace {

// Lists what matches `typed`, best first.  The rows are written as the
// list shows them (writeShownRows): a key over 100,000 names writes a
// screenful, not tens of thousands.
void showRanked(FinderWindows& f, const TopicNames& names, std::string_view typed) {
    listBoxSetCount(&f.list, rankTopicRows(names, typed, f.candidates), f.candidates.room.longest);
}

// Writes the rows up to the last one the list shows or has selected.
void writeShownRows(FinderWindows& f, const TopicNames& names) {
    writeTopicRows(names, f.candidates, listBoxRowsShown(&f.list), f.list.items, &f.list.notes);
}

std::string_view selectedTopic(FinderWindows& f, const TopicNames& names) {
    writeShownRows(f, names);
    return listBoxSelection(&f.list);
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
        writeShownRows(f, names);
        repaintChildren(&f.frame, 1);
    };
    steps.events = [&](unsigned events) {
        if (events & SCREEN_RESIZED) session.paintUnderneath();
        if (events & (SCREEN_RESIZED | SCREEN_REPAINT)) steps.redraw();
    };
    steps.refresh = [&] {
        writeShownRows(f, names);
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
            accepted = !selectedTopic(f, names).empty();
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
    return accepted ? std::string(selectedTopic(f, names)) : std::string();
}
