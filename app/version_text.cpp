#include "app/options.h"

// The release comes from the build (the CMake project), as it does for the
// footer, dravikc and the packages.
#ifndef DRAVIK_VERSION
#error "DRAVIK_VERSION is set by the build"
#endif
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
        "dravik - Version v" DRAVIK_VERSION " for " DRAVIK_PLATFORM,
        "Copyright (c) 2026 The dravik developers",
        // Fixed when this file is compiled; the build sets the stamp.
        "Last built on " DRAVIK_BUILD_STAMP,
        "Please report bugs to bugs@dravik.example",
    };
}
