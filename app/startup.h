// Start-up and shut-down: options, the help file, the console, the main
// screen, and the exit status.
#pragma once

#include <string>
#include <vector>

// Runs the viewer with the arguments after the program name; returns the
// process exit status.
int runDravik(const std::vector<std::string>& arguments);
