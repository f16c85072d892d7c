// Lines for the reader on standard output, before the screen is taken.
#pragma once

#include <string>
#include <vector>

// Prints each line and a line end.  On a Windows console the text goes as
// wide characters, so an argument echoed back shows the letters it was
// typed with whatever the console's code page; into a file or a pipe, and
// on every other system, the bytes go as they are (UTF-8 on Windows).
void printLines(const std::vector<std::string>& lines);
