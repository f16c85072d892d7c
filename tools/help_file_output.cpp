#include "tools/help_file_output.h"

#include "helpfile/safe_replace.h"

int writeHelpFileSafely(const std::string& path, const HelpFileImage& image, bool compress, std::string* error) {
    std::string problem;
    if (replaceFileSafely(
            path, [&](const std::string& into) { return writeHelpFile(into, image, compress); }, &problem))
        return 1;
    *error = problem.empty() ? "cannot write '" + path + "'" : problem;
    return 0;
}
