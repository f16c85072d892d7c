// What the topic finder offers besides the page names: each page's title
// (its first line as shown) and the names of its anchors, read once from
// every page of an open help file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class HelpFile;

inline constexpr int TOPIC_TITLE_MAX = 120;  // bytes of a title kept

struct TopicOutline {
    std::string_view name;  // into the file's name table
    std::string title;      // the first line as shown, blanks at either end gone; "" for none
    // The page's anchors in their order, only on the first name of a page
    // (an alias leads to the same ones); each anchor name once.
    std::vector<std::string> anchors;
    bool firstName = true;  // false for an alias of a page named before
};

// One outline for each name of HelpFile::topicNames(), in its order.  A
// name whose page cannot be read has an empty title and no anchors.
std::vector<TopicOutline> readTopicOutlines(HelpFile& helpFile);

// The title and anchors of one page's text (`text` followed by a readable 0).
std::string pageTitle(std::string_view text);
std::vector<std::string> pageAnchors(std::string_view text);
