// Puts the pages and entries of several sources together into the content
// of one help file: pages in source order, entries in the order of their
// lines, the sources taken in the order given.
#pragma once

#include "helpfile/help_file_writer.h"
#include "tools/page_source.h"

#include <vector>

// The global number (from 0) of page `localPage` of file `fileIndex`.
int globalPageIndex(const std::vector<SourceFile>& files, std::size_t fileIndex, int localPage);

// The page an entry names, counted from 0 over all sources, or -1 when an
// "@entry" number is out of range.
int entryPage(const std::vector<SourceFile>& files, std::size_t fileIndex, const SourceEntry& entry);

// Fills `image`; reports "@entry" numbers that name no page.
void assembleImage(const std::vector<SourceFile>& files, HelpFileImage* image, std::vector<Diagnostic>& diagnostics);
