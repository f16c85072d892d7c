// dravikc: the help compiler of the dravik viewer.
#include "tools/dravikc_commands.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = runDravikc(args, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
