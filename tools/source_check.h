// The checks "dravikc check" and "dravikc build" make on a set of sources
// before anything is written: that every link leads somewhere the viewer
// can go, and that every name can be reached.
#pragma once

#include "tools/page_source.h"

#include <functional>
#include <string>
#include <vector>

// Whether a file of that path exists; the check itself touches no file.
using FileExists = std::function<bool(const std::string& path)>;

// The widest line the help view shows without scrolling sideways, in
// display columns (an 80-column screen less the frame).
inline constexpr int VIEW_COLUMNS = 78;

// Appends every problem found to `diagnostics`: errors for what the viewer
// cannot follow or find, warnings for what it handles but the author should
// know of (internet links, twice-defined anchors, lines wider than the view).
void checkSources(const std::vector<SourceFile>& files, const FileExists& fileExists,
                  std::vector<Diagnostic>& diagnostics);
