#include "app/options.h"

#ifndef DRAVIK_BUILD_STAMP
#define DRAVIK_BUILD_STAMP "01-01-1970 00:00:00"
#endif

#if defined(_WIN32)
#define DRAVIK_PLATFORM "win32"
#elif defined(__linux__)
#define DRAVIK_PLATFORM "linux"
#else
#define DRAVIK_PLATFORM "posix"
#endif

std::vector<std::string> versionBlock() {
    return {
        "dravik - Version v0.7b for " DRAVIK_PLATFORM,
        "Copyright (c) 2026 The dravik developers",
        // Fixed when this file is compiled; the build sets the stamp.
        "Last built on " DRAVIK_BUILD_STAMP,
        "Please report bugs to bugs@dravik.example",
    };
}
