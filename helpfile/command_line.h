// The process's arguments as the rest of the program takes them.
#pragma once

#include <string>
#include <vector>

// The arguments after the program name.  On Windows they are read from the
// wide command line and held in UTF-8, the form every path takes inside the
// program: the narrow argv holds them in the ANSI code page, which loses
// every letter beyond it ("/Ω" arrives as "/O").  Elsewhere argv as it is.
std::vector<std::string> commandLineArguments(int argc, char** argv);
