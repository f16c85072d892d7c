// dravik: a full-screen viewer for the Zandrelic manual.
#include "app/startup.h"

#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return runDravik(arguments);
}
