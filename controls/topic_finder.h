// "Go to topic": a dialog with an entry field over the list of every page
// name of the help file, aliases included, filtered and ranked as the user
// types.  Ranks, best first: the exact name; names that start with the
// text; names with a word that starts with it; names that contain it;
// names that hold its characters in order.  Within a rank shorter names
// come first, then the file's order.  ASCII letters match either case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class LoopStack;

enum NameRank : int { RANK_EXACT, RANK_PREFIX, RANK_WORD, RANK_CONTAINS, RANK_IN_ORDER, RANK_NONE };

// How `name` ranks for `text`; both already folded to small letters.
NameRank rankName(std::string_view name, std::string_view text);

// The names once each (the first spelling of names equal but for case), in
// the file's order, each with its folded form.
struct TopicNames {
    std::string bytes;                  // every name, back to back
    std::string folded;                 // the same bytes with A-Z folded
    std::vector<std::uint32_t> starts;  // name i is bytes[starts[i], starts[i + 1])

    std::size_t size() const { return starts.empty() ? 0 : starts.size() - 1; }
    std::string_view name(std::size_t i) const {
        return std::string_view(bytes).substr(starts[i], starts[i + 1] - starts[i]);
    }
    std::string_view foldedName(std::size_t i) const {
        return std::string_view(folded).substr(starts[i], starts[i + 1] - starts[i]);
    }
};

void addTopicName(TopicNames* names, std::string_view name);
// The names given, in their order (a help file's topic names, once each).
TopicNames makeTopicNames(const std::vector<std::string_view>& names);

// The names that match `typed`, best first; every name, in order, for "".
void rankTopicNames(const TopicNames& names, std::string_view typed, std::vector<std::string_view>* out);

// Runs the dialog over the screen as it is, its loop on `loops` over the
// ones running; returns the chosen name, or ""
// when it was cancelled (Esc, the close box) or the file holds no names.
std::string runTopicFinder(LoopStack& loops, const TopicNames& names);
