// The command line of the help compiler, apart from main so that the tests
// can run every command and read what it prints.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "helpfile/safe_replace.h"

inline constexpr int EXIT_PROBLEM = 1;  // the sources or the file have a fault
inline constexpr int EXIT_USAGE = 2;    // the command line is wrong

// Runs one command; `args` are the arguments after the program name.
// Returns the exit status.  `steps` is called between the steps of every
// file the command writes (safe_replace.h): the tests swap names there.
// `outputIsTerminal` says that `out` goes to a terminal: cat then writes
// no byte that a terminal acts on, unless --raw.
int runDravikc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const ReplaceStepHook& steps = {}, bool outputIsTerminal = false);
