// dravikc: the help compiler of the dravik viewer.
#include "tools/dravikc_commands.h"

#include "helpfile/file_text.h"

#include <clocale>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include "helpfile/file_io.h"

#include <windows.h>
#include <shellapi.h>

namespace {

// The arguments in UTF-8, as the file calls take paths.  The narrow argv
// holds them in the ANSI code page, which loses every letter beyond it and
// which the file calls would read as code page 437.
std::vector<std::string> commandLineArguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(narrowPath(wide[i]));
    LocalFree(wide);
    return args;
}

}  // namespace
#endif

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Text printed for a reader follows the system's character set.
    std::setlocale(LC_CTYPE, "");
    setFileTextEncoding(localeFileTextEncoding());
#ifdef _WIN32
    const std::vector<std::string> args = commandLineArguments(argc, argv);
#else
    const std::vector<std::string> args(argv + 1, argv + argc);
#endif
    const int status = runDravikc(args, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
