// The search commands of the main screen: the find bar (Ctrl+S, F7), the
// next and previous match (F3, Shift+F3), the search of the whole manual
// (Alt+S) and the topic finder (Ctrl+G).
#pragma once

#include <string>

struct MainScreen;

inline constexpr const char* MANUAL_SEARCH_PROMPT = "Search the manual for:";
inline constexpr const char* MANUAL_SEARCH_REGEX_PROMPT = "Search the manual for (regex):";

// Opens the find bar over the footer and runs it until Enter or Esc.
void findInPage(MainScreen& screen);
// The next or previous match of the last search text; the find bar when
// there is none yet.  The footer says for a while that the page does not
// hold it ("Text not found: ..."), or that the search went on from the
// other end of the page.
void findAgainInPage(MainScreen& screen, bool forward);

// Asks for a text (offering the last one, selected) and searches every page of the manual for it; the
// results page enters the history.  Ctrl+R in the box switches between
// plain text and a regular expression, which the prompt shows.  A long scan shows its progress in the
// bottom row, and Esc stops it with the hits found so far; Ctrl+X or
// Ctrl+C stop it and leave the viewer, as they do anywhere: 0 then, else 1.
int searchWholeManual(MainScreen& screen);

// The topic finder; the chosen page is opened through goToTopic.
void goToTopicByName(MainScreen& screen);

// The footer's notice for a search text that is nowhere on the page.
std::string textNotFoundMessage(const std::string& text);
