// The command line: options in any letter case, the usage, version and
// error texts, and the colour choices every window is created with.
#pragma once

#include <string>
#include <vector>

struct StartupOptions {
    bool help = false;
    bool version = false;
    bool invalid = false;
    bool blackAndWhite = false;
    int exitStatus = 0;               // used when start-up ends early
    std::vector<std::string> output;  // lines to print, in order
};

// Parses the arguments after the program name and sets the colour state;
// fills `output` with every line to print (the invalid-option line first).
StartupOptions parseOptions(const std::vector<std::string>& arguments);

// The colours of /bw: the text's own colour for every markup colour and a
// black background; also chosen for a console that shows no colours.
void chooseBlackAndWhite();

// True when a block was asked for (or an option was invalid): the lines are
// printed and the program ends with exitStatus instead of starting.
bool optionsEndStartup(const StartupOptions& options);

// The version block's lines.
std::vector<std::string> versionBlock();
