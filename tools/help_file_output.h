// Writing a help file so that no reader ever meets half of one.
#pragma once

#include "helpfile/help_file_writer.h"
#include "helpfile/safe_replace.h"

#include <string>

// Writes the image to `path` under the rules of helpfile/safe_replace.h: a
// regular file is replaced whole once every byte is out (a failed write
// leaves the old file, or none, in place), a link's target is replaced in
// its own directory, a character device is written through, and a FIFO,
// socket or directory is refused.  An image past the viewer's limits
// (checkHelpFileLimits) is refused before anything is written.  The file is
// plain when `gzipLevel` is 0, else gzip-compressed at that level (1 to 9).
// 1 on success; 0 and a message in `error`.  `steps` as for replaceFileSafely.
int writeHelpFileSafely(const std::string& path, const HelpFileImage& image, int gzipLevel, std::string* error,
                        const ReplaceStepHook& steps = {});
