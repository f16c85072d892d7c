// The loop that runs the main screen until the user leaves: the view's
// keys, the keys of the whole screen (contents, help, save, search, exit)
// and the footer's changes over time.
#pragma once

#include <string>

class HelpFile;
struct MainScreen;

// Runs passes until the user leaves (confirmed exit, Ctrl+X, Ctrl+C) or the
// terminal goes away.  The loop is the bottom one of the screen's stack.
void runMainLoop(MainScreen& screen);

// Builds the main screen over `helpFile`, runs its loop, and takes it down.
void runMainScreen(const std::string& programDirectory, HelpFile& helpFile);
