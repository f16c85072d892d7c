// A modal question or notice with one to three buttons.
#pragma once

#include <initializer_list>
#include <string>

class LoopStack;

// Returns the chosen button's number (1 for the first) or 0 for Esc.  A null
// title shows "dravik".  Its loop runs on `loops`, over the ones running.
// Does not restore what it covered: the caller repaints.
int messageBox(LoopStack& loops, const std::string& message, const char* title,
               std::initializer_list<const char*> captions);
