// "Go to topic": a dialog with an entry field over the list of every page
// name of the help file, aliases included, filtered and ranked as the user
// types, each with its page's title beside it.  The names come first, then
// the pages whose title matches, then the anchors (listed as Page#anchor)
// whose name matches.  Within each, ranks, best first: the exact text;
// texts that start with it; texts with a word that starts with it; texts
// that contain it; and for names alone, names that hold its characters in
// order (over a title that would match nearly everything).  Within a rank
// shorter texts come first, then the file's order.  ASCII letters match
// either case.
#pragma once

#include "controls/topic_match.h"
#include "helpfile/topic_outline.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LoopStack;

// What the finder lists, built once for a help file: the names once each
// (the first spelling of names equal but for case), in the file's order,
// each with its folded form and its page's title; and the anchors of each
// page.
struct TopicNames {
    TextList names, titles;                 // title i is name i's page's
    FoldedTextList foldedNames, foldedTitles;
    std::vector<bool> titleMatches;         // false for an alias: its page is listed once by title
    TextList anchors;                       // anchor j as "Page#anchor"
    FoldedTextList foldedAnchors;           // and its folded name alone
    std::vector<std::uint32_t> anchorPage;  // the name of anchor j's page

    std::size_t size() const { return names.size(); }
    std::string_view name(std::size_t i) const { return names.at(i); }
};

// A name without a title or anchors.
void addTopicName(TopicNames* names, std::string_view name);
// A name with its page's title and anchors (none for an alias).
void addTopic(TopicNames* names, const TopicOutline& outline);
// The names given, in their order (a help file's topic names, once each).
TopicNames makeTopicNames(const std::vector<std::string_view>& names);
// The names with their titles and anchors (readTopicOutlines).
TopicNames makeTopicNames(const std::vector<TopicOutline>& outlines);

// What one ranking could match, for the next: a text that extends this one
// matches only where this one did (a name holding the longer text's letters
// in order holds the shorter's; a title or anchor that contains the longer
// contains the shorter), so the next keystroke ranks these alone.
struct TopicCandidates {
    std::string folded;                       // the text ranked; empty: no ranking yet
    std::vector<std::uint32_t> names;         // names that matched at any rank
    std::vector<std::uint32_t> titles;        // titles that may match: those matched, and those of listed names
    std::vector<std::uint32_t> anchors;       // anchors that matched

    // Room a ranking fills and the next one reuses: after the first key a
    // keystroke over 100,000 names allocates nothing.
    struct Room {
        std::vector<std::uint32_t> names, titles, anchors;  // the next ranking's lists, swapped in
        std::vector<TextHolder> holders;
        std::vector<std::uint64_t> keys;  // the last ranking's rows, in their order, as sort keys
        std::size_t longest = 0;          // the longest of those rows' names (or Page#anchor), in bytes
        std::vector<std::uint64_t> sorted;
        std::vector<std::uint32_t> firsts, next;  // the sort's buckets
    } room;
};

// What matches `typed`, best first, as the finder lists it: the name (or
// Page#anchor) to go to, and in `titles` (when given) the title beside it.
// Every name, in order, for "".  With `candidates`, a text that extends the
// one ranked before looks only at what matched then, and what matches now
// is kept for the next.
void rankTopicNames(const TopicNames& names, std::string_view typed, std::vector<std::string_view>* out,
                    std::vector<std::string_view>* titles = nullptr, TopicCandidates* candidates = nullptr);

// Ranks `typed` as rankTopicNames does but writes no row yet: returns the
// count of rows, which writeTopicRows writes as they are needed (the
// longest row is `ranking.room.longest` bytes).
std::size_t rankTopicRows(const TopicNames& names, std::string_view typed, TopicCandidates& ranking);
// Appends the rows of the last ranking from row out.size() up to `end`
// (at most every row) to `out`, their titles to `titles` (when given).
void writeTopicRows(const TopicNames& names, const TopicCandidates& ranking, std::size_t end,
                    std::vector<std::string_view>& out, std::vector<std::string_view>* titles);

// Runs the dialog over the screen as it is, its loop on `loops` over the
// ones running; returns the chosen name (or Page#anchor), or "" when it was
// cancelled (Esc, the close box) or the file holds no names.
std::string runTopicFinder(LoopStack& loops, const TopicNames& names);
