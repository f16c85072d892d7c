// Writing a help file so that no reader ever meets half of one.
#pragma once

#include "helpfile/help_file_writer.h"

#include <string>

// Writes the image to a temporary file in the target's directory and renames
// it over `path` only once every byte is out, so a failed write leaves the
// old file (or none) in place.  1 on success; 0 and a message in `error`.
int writeHelpFileSafely(const std::string& path, const HelpFileImage& image, bool compress,
                        std::string* error);
