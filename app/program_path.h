// Paths beside the running program: the help file, the viewer's own help
// text and the files named by "*" links are all found there.
#pragma once

#include <string>

// The path with one separator at its end: a path that ends with "/" or "\"
// is left as it is, any other gets the platform's separator ("\" on
// Windows, "/" elsewhere), and an empty path becomes that separator alone.
std::string ensureTrailingSeparator(const std::string& path);

// The directory of the running executable, symbolic links resolved, with a
// trailing separator.  Built once on first use.
const std::string& programDirectory();
// Tests point the program at a fixture directory.
void setProgramDirectory(const std::string& directory);
