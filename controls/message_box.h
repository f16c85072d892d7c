// A modal question or notice with one to three buttons.
#pragma once

#include <initializer_list>
#include <string>

// Returns the chosen button's number (1 for the first) or 0 for Esc.  A null
// title shows "dravik".  Does not restore what it covered: the caller repaints.
int messageBox(const std::string& message, const char* title, std::initializer_list<const char*> captions);
