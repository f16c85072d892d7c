#include "console_fixture.h"

#include "controls/list_box.h"
#include "controls/topic_finder.h"

#include "helpfile/ascii_case.h"

#include <algorithm>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

namespace {

TopicNames namesOf(const std::vector<std::string>& list) {
    TopicNames names;
    for (const std::string& n : list) addTopicName(&names, n);
    return names;
}

std::vector<std::string> ranked(const TopicNames& names, std::string_view typed) {
    std::vector<std::string_view> out;
    rankTopicNames(names, typed, &out);
    return {out.begin(), out.end()};
}

TEST(TopicFinderTest, RanksEachName) {
    struct Case {
        const char* name;
        const char* text;
        NameRank rank;
    };
    const Case cases[] = {
        {"loop", "loop", RANK_EXACT},       {"loops", "loop", RANK_PREFIX},    {"for loop", "loop", RANK_WORD},
        {"while-loop", "loop", RANK_WORD},  {"xloop loop", "loop", RANK_WORD}, {"subloop", "loop", RANK_CONTAINS},
        {"l-o-o-p", "loop", RANK_IN_ORDER}, {"pool", "loop", RANK_NONE},       {"lop", "loop", RANK_NONE},
    };
    for (const Case& c : cases) EXPECT_EQ(rankName(c.name, c.text), c.rank) << c.name << " / " << c.text;
}

TEST(TopicFinderTest, OrdersByRankThenLengthThenFileOrder) {
    const TopicNames names = namesOf(
        {"Sub Loops", "Loops", "XLoop", "LOOP", "Long Option Of Parsing", "Loop Forms", "for loop", "Pool", "Do Loop"});
    EXPECT_EQ(ranked(names, "loop"), (std::vector<std::string>{"LOOP", "Loops", "Loop Forms", "Do Loop", "for loop",
                                                               "Sub Loops", "XLoop", "Long Option Of Parsing"}));
    EXPECT_EQ(ranked(names, "LOOP"), ranked(names, "loop")) << "case is ignored";
    EXPECT_EQ(ranked(names, "").size(), names.size());
    EXPECT_EQ(ranked(names, "").front(), "Sub Loops") << "no text: the file's order";
    EXPECT_TRUE(ranked(names, "qq").empty());
}

TEST(TopicFinderTest, NamesThenTitlesThenAnchorsEachWithItsTitle) {
    std::vector<TopicOutline> outlines(5);
    outlines[0] = {"DocToc", "Contents", {}, true};
    outlines[1] = {"ScrollBar", "The scroll bar and the wheel", {"wheel", "track"}, true};
    outlines[2] = {"Mouse", "Clicking and the wheel", {"wheelbase"}, true};
    outlines[3] = {"Wheelchair", "Access", {}, true};
    outlines[4] = {"Rodent", "Clicking and the wheel", {}, false};  // an alias of Mouse
    const TopicNames names = makeTopicNames(outlines);
    std::vector<std::string_view> listed, titles;
    rankTopicNames(names, "WHEEL", &listed, &titles);
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.end()),
              (std::vector<std::string>{"Wheelchair", "Mouse", "ScrollBar", "ScrollBar#wheel", "Mouse#wheelbase"}))
        << "the name, the titles (shorter first; the alias not again), the anchors (exact first)";
    EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.end()),
              (std::vector<std::string>{"Access", "Clicking and the wheel", "The scroll bar and the wheel",
                                        "The scroll bar and the wheel", "Clicking and the wheel"}));

    rankTopicNames(names, "scroll", &listed, &titles);
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.end()), (std::vector<std::string>{"ScrollBar"}))
        << "a page its name lists is not listed again by its title";
    rankTopicNames(names, "tchw", &listed);
    EXPECT_TRUE(listed.empty()) << "titles and anchors do not match by letters in order";
    rankTopicNames(names, "rack", &listed);
    EXPECT_EQ(std::vector<std::string>(listed.begin(), listed.end()), (std::vector<std::string>{"ScrollBar#track"}));
    rankTopicNames(names, "", &listed, &titles);
    EXPECT_EQ(listed.size(), 5u) << "no text: every name, no anchor";
    EXPECT_EQ(titles[4], "Clicking and the wheel");
}

// Typed a key at a time, each ranking looking only at what the one before
// matched, the list is what a ranking from nothing gives: across a name
// that stops matching while its title goes on, anchors, long names (past
// the lengths the sort buckets), Backspace and a new start.
TEST(TopicFinderTest, EachKeyRanksAsTheWholeTextWould) {
    // An outline's name looks into a name table: these own the made ones.
    std::deque<std::string> madeNames{"W" + std::string(300, 'h') + "eel"};
    std::vector<TopicOutline> outlines(5);
    outlines[0] = {"Wheel", "Scroll wheel and track", {"wheelbase", "trackball"}, true};
    outlines[1] = {"Track", "Where the wheel goes", {"wheel"}, true};
    outlines[2] = {madeNames.front(), "Long", {}, true};
    outlines[3] = {"Rodent", "Clicking and the wheel", {}, false};
    outlines[4] = {"Whale", "Sea", {"whee"}, true};
    for (int i = 0; i < 40; ++i)
        outlines.push_back({madeNames.emplace_back("wh" + std::to_string(i) + "eel"), "", {}, true});
    const TopicNames names = makeTopicNames(outlines);
    const char* const typed[] = {"w", "wh", "whe", "whee", "wheel", "wheelb", "wheel", "whe", "t", "tr", "tra",
                                 "track", "trackb", "x", "", "t", "th", "the", "e", "ee", "eel"};
    TopicCandidates candidates;
    for (const char* text : typed) {
        std::vector<std::string_view> stepped, steppedTitles, whole, wholeTitles;
        rankTopicNames(names, text, &stepped, &steppedTitles, &candidates);
        rankTopicNames(names, text, &whole, &wholeTitles);
        EXPECT_EQ(stepped, whole) << text;
        EXPECT_EQ(steppedTitles, wholeTitles) << text;
    }
}

// The ranking as first written, one text at a time: rankName of each name,
// title and anchor, then a stable sort by group, rank and length.  The
// finder's passes over whole lists must list exactly this.
void referenceRanking(const TopicNames& names, std::string_view typed, std::vector<std::string_view>& listed,
                      std::vector<std::string_view>& titles) {
    listed.clear();
    titles.clear();
    struct Row {
        int group;
        NameRank rank;
        std::size_t length, index;
    };
    std::vector<Row> rows;
    std::string text(typed);
    for (char& c : text) c = asciiLower(c);
    std::vector<bool> nameListed(names.size(), false);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const NameRank rank = text.empty() ? RANK_EXACT : rankName(names.foldedNames.at(i), text);
        if (rank == RANK_NONE) continue;
        nameListed[i] = true;
        rows.push_back({0, rank, text.empty() ? 0 : names.foldedNames.length(i), i});
    }
    for (std::size_t i = 0; i < names.size() && !text.empty(); ++i)
        if (const NameRank rank = rankName(names.foldedTitles.at(i), text);
            names.titleMatches[i] && !nameListed[i] && rank <= RANK_CONTAINS)
            rows.push_back({1, rank, names.foldedTitles.length(i), i});
    for (std::size_t j = 0; j < names.anchors.size() && !text.empty(); ++j)
        if (const NameRank rank = rankName(names.foldedAnchors.at(j), text); rank <= RANK_CONTAINS)
            rows.push_back({2, rank, names.foldedAnchors.length(j), j});
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.group, a.rank, a.length) < std::tie(b.group, b.rank, b.length);
    });
    for (const Row& row : rows) {
        listed.push_back(row.group == 2 ? names.anchors.at(row.index) : names.names.at(row.index));
        titles.push_back(names.titles.at(row.group == 2 ? names.anchorPage[row.index] : row.index));
    }
}

// Texts of a few bytes drawn again and again, so that every text shares
// bytes with many others: letters of both cases, a digit, marks, a byte
// above 127, a control byte; some empty, some longer than the 64 bytes one
// look covers and than the sort's 255 lengths.
std::string drawnText(unsigned& seed, std::size_t longest) {
    static constexpr char BYTES[] = {'a', 'b', 'A', 'B', 'e', '1', '-', ' ', '#', '~', '\x80', '\x01'};
    seed = seed * 1103515245u + 12345u;
    std::size_t length = (seed >> 16) % (longest + 1);
    if ((seed >> 8) % 23 == 0) length += 300;
    std::string text;
    for (std::size_t k = 0; k < length; ++k) {
        seed = seed * 1103515245u + 12345u;
        text += BYTES[(seed >> 16) % sizeof BYTES];
    }
    return text;
}

// Over 400 drawn names, titles and anchors, every text of one byte, many
// of two and three, and texts typed a key at a time (narrowing, Backspace,
// a new start): the list and its titles are the reference's, from nothing,
// key after key, and written a few rows at a time as the dialog writes
// them, with the longest row known before any is written.
TEST(TopicFinderTest, RanksAsOneTextAtATimeWould) {
    unsigned seed = 7;
    std::deque<std::string> made;  // the outlines' names look into these
    std::vector<TopicOutline> outlines;
    for (int i = 0; i < 400; ++i) {
        TopicOutline outline;
        outline.name = made.emplace_back(drawnText(seed, 12) + std::to_string(i % 50));
        outline.title = drawnText(seed, 40);
        outline.firstName = i % 9 != 0;
        for (int a = 0; a < i % 3; ++a) outline.anchors.push_back(drawnText(seed, 8));
        outlines.push_back(outline);
    }
    const TopicNames names = makeTopicNames(outlines);
    std::vector<std::string> texts;
    const std::string alphabet = "abAe1- #~\x80\x01z";
    for (const char c : alphabet) texts.emplace_back(1, c);
    for (int k = 0; k < 60; ++k) texts.push_back(drawnText(seed, 3));
    const std::vector<std::string> typed = {"a", "ab", "aba", "abab", "ababa", "abab", "b", "b-", "b-a", "b-a1",
                                            "e", "e ", "e a", "", "#", "#~", "1", "1a", "1ab", "1abe"};
    texts.insert(texts.end(), typed.begin(), typed.end());
    TopicCandidates candidates;
    std::vector<std::string_view> listed, listedTitles, expected, expectedTitles;
    for (const std::string& text : texts) {
        referenceRanking(names, text, expected, expectedTitles);
        rankTopicNames(names, text, &listed, &listedTitles);
        EXPECT_EQ(listed, expected) << "from nothing: " << text;
        EXPECT_EQ(listedTitles, expectedTitles) << "from nothing: " << text;
        rankTopicNames(names, text, &listed, &listedTitles, &candidates);
        EXPECT_EQ(listed, expected) << "after the text before: " << text;
        EXPECT_EQ(listedTitles, expectedTitles) << "after the text before: " << text;

        // As the dialog lists them: counted, the longest known, written in two goes.
        TopicCandidates rows;
        ASSERT_EQ(rankTopicRows(names, text, rows), expected.size()) << text;
        std::size_t longest = 0;
        for (const std::string_view row : expected) longest = std::max(longest, row.size());
        EXPECT_EQ(rows.room.longest, longest) << text;
        std::vector<std::string_view> written, writtenTitles;
        writeTopicRows(names, rows, 5, written, &writtenTitles);
        EXPECT_EQ(written.size(), std::min<std::size_t>(5, expected.size()));
        writeTopicRows(names, rows, expected.size(), written, &writtenTitles);
        EXPECT_EQ(written, expected) << text;
        EXPECT_EQ(writtenTitles, expectedTitles) << text;
    }
}

class ListBoxTest : public ConsoleTest {
protected:
    RecordingParent parent{};
    ListBox list{};
    std::vector<std::string> storage;

    void make(int count, int height) {
        initWindow(nullptr, &parent, 0, 0, 80, 50, 7, 0, WF_VISIBLE, 0);
        parent.handler = recordingParentHandler;
        initWindow(&parent, &list, 10, 5, 20, height, 7, 0, WF_VISIBLE | WF_REDRAW, 3);
        list.handler = listBoxHandler;
        addChild(&parent, &list);
        pushTopLevel(&parent);
        storage.clear();
        for (int i = 0; i < count; ++i) storage.push_back("item " + std::to_string(i));
        listBoxSetItems(&list, {storage.begin(), storage.end()});
    }
    void TearDown() override {
        removeTopLevel(&parent);
        ConsoleTest::TearDown();
    }
};

TEST_F(ListBoxTest, KeysMoveTheSelectionAndKeepItInView) {
    make(30, 5);
    struct Step {
        std::string_view key;
        int selected;
        int top;
    };
    const Step steps[] = {
        {KEY_UP, 0, 0},         {KEY_DOWN, 1, 0},   {KEY_PAGE_DOWN, 5, 1}, {KEY_PAGE_DOWN, 9, 5},
        {KEY_CTRL_END, 29, 25}, {KEY_DOWN, 29, 25}, {KEY_PAGE_UP, 25, 25}, {KEY_CTRL_HOME, 0, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(listBoxKey(&list, s.key), 1);
        EXPECT_EQ(list.selected, s.selected);
        EXPECT_EQ(list.topItem, s.top);
    }
    EXPECT_EQ(listBoxKey(&list, "a"), 0);
    EXPECT_EQ(listBoxSelection(&list), "item 0");
}

TEST_F(ListBoxTest, NotesStandInAColumnAfterTheLongestItem) {
    make(0, 4);
    list.width = 30;
    storage = {"Loops", "ScrollBar#wheel", "Forty"};
    const std::vector<std::string> notes = {"The loops", "The scroll bar", ""};
    listBoxSetItems(&list, {storage.begin(), storage.end()}, {notes.begin(), notes.end()});
    listBoxDraw(&list);
    EXPECT_EQ(cells(10, 5, 30), " Loops          The loops     ") << "half the row at most: column 15";
    EXPECT_EQ(cells(10, 6, 30), " ScrollBar#wheel  The scroll  ") << "a longer item pushes its note on";
    EXPECT_EQ(cells(10, 7, 30), " Forty                        ");
    storage = {"A", "B"};
    listBoxSetItems(&list, {storage.begin(), storage.end()}, {notes.begin(), notes.begin() + 2});
    listBoxDraw(&list);
    EXPECT_EQ(cells(10, 5, 30), " A  The loops                 ") << "after the longest item and two blanks";
}

// An owner that writes items as they are shown: the list scrolls over all
// of them, asks for the rows it shows, and shows a row not yet written
// blank, its notes in the column the longest item gives.
TEST_F(ListBoxTest, ItemsWrittenAsTheyAreShown) {
    make(0, 4);
    list.width = 30;
    storage = {"Loops", "Wheel#ab", "Forty", "Fifty", "Sixty", "Seventy"};
    const std::vector<std::string> notes = {"The loops", "Bar", "", "", "", ""};
    listBoxSetCount(&list, 6, 8);
    EXPECT_EQ(listBoxRowsShown(&list), 4u);
    EXPECT_EQ(listBoxSelection(&list), "") << "not written yet";
    for (std::size_t i = 0; i < 2; ++i) {
        list.items.push_back(storage[i]);
        list.notes.push_back(notes[i]);
    }
    listBoxDraw(&list);
    EXPECT_EQ(cells(10, 5, 29), " Loops     The loops         ") << "the note column of the longest";
    EXPECT_EQ(cells(10, 7, 29), std::string(29, ' '));
    EXPECT_EQ(listBoxSelection(&list), "Loops");
    EXPECT_EQ(listBoxKey(&list, KEY_CTRL_END), 1);
    EXPECT_EQ(list.topItem, 2) << "scrolled over every item";
    EXPECT_EQ(listBoxRowsShown(&list), 6u);
    listBoxSetCount(&list, 2, 5);
    EXPECT_TRUE(list.items.empty());
    EXPECT_EQ(list.selected, 0);
    listBoxSetCount(&list, 0, 0);
    EXPECT_EQ(list.selected, -1);
    EXPECT_EQ(listBoxRowsShown(&list), 0u);
}

TEST_F(ListBoxTest, DrawsTheSelectionInverseAndAScrollBarOnlyWhenNeeded) {
    make(30, 5);
    listBoxSelect(&list, 2);
    listBoxDraw(&list);
    EXPECT_EQ(cells(10, 7, 8), " item 2 ");
    EXPECT_EQ(attributes(10, 7, 1), run(1, INVERSE));
    EXPECT_EQ(attributes(10, 6, 1), run(1, NORMAL));
    EXPECT_EQ(cells(29, 5, 1), "\x18");
    EXPECT_EQ(cells(29, 9, 1), "\x19");
    make(3, 5);
    fillScreen('#');
    listBoxDraw(&list);
    EXPECT_EQ(cells(29, 5, 1), " ") << "three items fit: no bar";
    EXPECT_EQ(cells(10, 9, 20), std::string(20, ' '));
}

TEST_F(ListBoxTest, MouseSelectsChoosesAndScrolls) {
    make(30, 5);
    routeMouse(12, 7, 0, 1);
    EXPECT_EQ(list.selected, 2);
    routeMouse(12, 8, 0, 0);  // released on another item: nothing chosen
    EXPECT_TRUE(parent.received.empty());
    routeMouse(12, 6, 0, 1);
    routeMouse(12, 6, 0, 0);
    ASSERT_EQ(parent.codes(), std::vector<int>{MSG_COMMAND});
    EXPECT_EQ(parent.received[0].x, 3);
    EXPECT_EQ(list.selected, 1);
    routeMouse(12, 6, -2, 0);  // the wheel turned towards the user
    EXPECT_EQ(list.selected, 3);
    routeMouse(29, 8, -2, 1);  // the track below the thumb: a page on
    routeMouse(29, 8, -2, 0);
    EXPECT_EQ(list.topItem, 5);
    EXPECT_EQ(parent.received.size(), 1u);
}

// The button is held on an item while typing narrows the list: the item
// pressed is gone, so the release chooses nothing (it opened the new first
// item, which was neither pressed nor under the pointer).
TEST_F(ListBoxTest, NewItemsUnderAHeldPressChooseNothing) {
    make(30, 5);
    routeMouse(12, 8, 0, 1);
    ASSERT_EQ(list.selected, 3);
    listBoxSetItems(&list, {storage.begin() + 10, storage.end()});
    routeMouse(12, 8, 0, 0);
    EXPECT_TRUE(parent.received.empty());
    EXPECT_EQ(listBoxSelection(&list), "item 10");
}

}  // namespace
