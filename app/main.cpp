// dravik: a full-screen viewer for the Zandrelic manual.
#include "app/startup.h"
#include "helpfile/command_line.h"

int main(int argc, char** argv) { return runDravik(commandLineArguments(argc, argv)); }
