// dravikc: the help compiler of the dravik viewer.
#include "tools/dravikc_commands.h"

#include "helpfile/command_line.h"
#include "helpfile/file_io.h"
#include "helpfile/file_text.h"

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Text printed for a reader follows the system's character set.
    std::setlocale(LC_CTYPE, "");
    setFileTextEncoding(localeFileTextEncoding());
    const std::vector<std::string> args = commandLineArguments(argc, argv);
    const int status = runDravikc(args, std::cout, std::cerr, {}, standardOutputIsTerminal());
    std::cout.flush();
    return status;
}
