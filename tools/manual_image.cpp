/*
 * Lays the pages of all sources end to end, in one order for counting and for storing, so the
 * numbers entryPage works out serve as indexes into the image's pages.
 */
#include "tools/manual_image.h"

namespace {

int totalPages(const std::vector<SourceFile>& files) {
    int total = 0;
    for (const auto& file : files) total += static_cast<int>(file.pages.size());
    return total;
}

}  // namespace

int globalPageIndex(const std::vector<SourceFile>& files, std::size_t fileIndex, int localPage) {
    int index = localPage;
    // With files of 2 and 3 pages, local page 1 of the second file becomes 1 + 2 = 3.
    for (std::size_t i = 0; i < fileIndex; ++i) index += static_cast<int>(files[i].pages.size());
    return index;
}

int entryPage(const std::vector<SourceFile>& files, std::size_t fileIndex, const SourceEntry& entry) {
    if (entry.localPage >= 0) {
        return globalPageIndex(files, fileIndex, entry.localPage);
    }
    // Of 5 pages, number 5 gives 4 and number 6 gives -1; number 0 passes the test but also gives
    // -1.
    return entry.pageNumber <= totalPages(files) ? entry.pageNumber - 1 : -1;
}

void assembleImage(const std::vector<SourceFile>& files, HelpFileImage* image, std::vector<Diagnostic>& diagnostics) {
    *image = HelpFileImage{};
    for (const auto& file : files) {
        for (const auto& page : file.pages) image->pages.push_back(page.bytes);
    }
    for (std::size_t f = 0; f < files.size(); ++f) {
        for (const auto& entry : files[f].entries) {
            const int page = entryPage(files, f, entry);
            if (page < 0) {
                diagnostics.push_back({files[f].path, entry.where, Severity::Error,
                                       "@entry names page " + std::to_string(entry.pageNumber) +
                                           ", but the sources hold " + std::to_string(totalPages(files)) + " pages"});
                // The entry is left out, so the image holds no negative page.
                continue;
            }
            image->entries.push_back({entry.name, page});
        }
    }
}
