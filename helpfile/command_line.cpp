/*
 * Builds the argument list, turning to argv on Windows only when the wide command line cannot be
 * split.
 */
#include "helpfile/command_line.h"

#ifdef _WIN32
#include "helpfile/file_io.h"

#include <windows.h>
#include <shellapi.h>
#endif

std::vector<std::string> commandLineArguments(int argc, char** argv) {
#ifdef _WIN32
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr) {
        std::vector<std::string> arguments;
        for (int i = 1; i < count; ++i) arguments.push_back(narrowPath(wide[i]));
        LocalFree(wide);
        return arguments;
    }
#endif
    // With argc 0 no name is skipped, so the range is empty, not reversed.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
