#include "tools/help_file_output.h"

#include "helpfile/safe_replace.h"

int writeHelpFileSafely(const std::string& path, const HelpFileImage& image, int gzipLevel, std::string* error,
                        const ReplaceStepHook& steps) {
    // A file the viewer would refuse, whole or in part, is not written.
    if (!checkHelpFileLimits(image, error)) {
        *error += "; '" + path + "' not written";
        return 0;
    }
    std::string problem;
    if (replaceFileSafely(
            path, [&](int fd) { return writeHelpFileTo(fd, image, gzipLevel > 0, gzipLevel); }, &problem, steps))
        return 1;
    *error = problem.empty() ? "cannot write '" + path + "'" : problem;
    return 0;
}
