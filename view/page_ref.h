// The name of a page the view can show: its kind and, within the kind, its
// name.  The history, navigation, links and the save all name pages so;
// how a page of each kind is loaded and how its links are followed is the
// kind's own.
#pragma once

#include <string>
#include <utility>

enum class PageKind {
    Topic,          // a page of the help file, by its name
    TextFile,       // a text file, by its path in the system's character set
    SearchResults,  // a results page the viewer made, by the name it was given
};

struct PageRef {
    PageKind kind = PageKind::Topic;
    std::string name;  // "" names no page (the history's start-up slot)

    friend bool operator==(const PageRef&, const PageRef&) = default;
};

inline PageRef topicPage(std::string name) { return {PageKind::Topic, std::move(name)}; }
inline PageRef textFilePage(std::string path) { return {PageKind::TextFile, std::move(path)}; }
