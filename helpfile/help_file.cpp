// The process's one help file.  Everything the file says is checked before
// it is used: see help_index.cpp for the header, name table and index, and
// findPage below for the pages.
#include "helpfile/help_file.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "helpfile/gz_stream.h"
#include "helpfile/help_index.h"

namespace {

struct OpenHelpFile {
    GzStream stream;
    HelpIndex index;
    // The text of the page the last findPage found, read ahead so that its
    // length is known to exist; readPageBytes hands it out and then lets it
    // go.  It lives only between a lookup and its read, so pages are still
    // read again on every visit.
    // The text is read once, into a buffer with a 0 after it, which
    // takePageText can hand over as it is.
    std::unique_ptr<char[]> pageText;
    std::size_t pageTextSize = 0;
    std::size_t pageTextUsed = 0;
};

OpenHelpFile helpFile;

// A page of many megabytes is faulted in by the read that fills it; with
// large pages that costs one fault per 2 MB instead of one per 4 kB.  Only
// a hint: where the system has no such pages, nothing changes.
void preferLargePages(char* buffer, std::size_t size) {
#if defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t LARGE_PAGE = std::uintptr_t(2) << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(buffer) + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(buffer) + size) & ~(LARGE_PAGE - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)buffer;
    (void)size;
#endif
}

void releasePageText() {
    helpFile.pageText.reset();
    helpFile.pageTextSize = 0;
    helpFile.pageTextUsed = 0;
}

// A page whose claimed length runs past the end of the stream is cut to the
// bytes that exist: the reader returns what it could read, so a caller that
// allocates length + 1 bytes never pays for bytes the file does not hold.
// The buffer is sized once, to the claimed length where the file's size
// on disk allows that many bytes to follow; the pages of it that no byte
// reaches are never touched.  Where the size tells nothing (a pipe), the
// text grows as it arrives and is then put into a buffer of its own size.
int stagePage(std::int32_t claimedLength) {
    releasePageText();
    const std::int64_t bound = helpFile.stream.bytesLeftAtMost();
    try {
        if (bound >= 0) {
            const auto room = std::size_t(std::min<std::int64_t>(claimedLength, bound));
            helpFile.pageText = std::make_unique_for_overwrite<char[]>(room + 1);
            preferLargePages(helpFile.pageText.get(), room + 1);
            helpFile.pageTextSize = helpFile.stream.read(helpFile.pageText.get(), room);
        } else {
            std::vector<char> grown;
            readAvailable(helpFile.stream, std::size_t(claimedLength), &grown);
            helpFile.pageText = std::make_unique_for_overwrite<char[]>(grown.size() + 1);
            std::copy(grown.begin(), grown.end(), helpFile.pageText.get());
            helpFile.pageTextSize = grown.size();
        }
    } catch (const std::bad_alloc&) {
        releasePageText();
        return -1;
    }
    helpFile.pageText[helpFile.pageTextSize] = 0;
    return int(helpFile.pageTextSize);
}

struct Candidate {
    std::int64_t position;  // stream offset of the PAGE chunk, -1 when before the start
    std::size_t rank;       // order among the matching entries, in index order
};

// The entries named `name`, in index order, with their chunk positions.
std::vector<Candidate> matchingEntries(std::string_view name) {
    std::vector<Candidate> found;
    const HelpIndex& index = helpFile.index;
    for (std::size_t e = 0; e < index.entries.size(); ++e) {
        if (sameNameIgnoringCase(index.name(e), name))
            found.push_back({pageChunkPosition(index, index.entries[e].pageOffset), found.size()});
    }
    return found;
}

}  // namespace

int openHelpFile(const std::string& path) {
    closeHelpFile();
    if (!helpFile.stream.open(path)) return 0;
    if (!loadHelpIndex(helpFile.stream, &helpFile.index, nullptr)) {
        closeHelpFile();
        return 0;
    }
    return 1;
}

// The earliest matching entry in index order whose PAGE tag is right wins,
// and an entry whose tag is wrong, whose chunk lies outside the stream or
// whose length is negative is passed over.  The tags are checked in order of
// their stream offsets, so that many entries of one name in a compressed
// file cost one pass through the stream rather than one rewind each.
int findPage(std::string_view name) {
    if (!helpFile.stream.isOpen()) return -1;
    releasePageText();
    std::vector<Candidate> candidates;
    try {
        candidates = matchingEntries(name);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    std::vector<Candidate> byPosition = candidates;
    std::stable_sort(byPosition.begin(), byPosition.end(),
                     [](const Candidate& a, const Candidate& b) { return a.position < b.position; });
    constexpr std::int32_t UNKNOWN = -2;
    std::vector<std::int32_t> lengthByRank(candidates.size(), UNKNOWN);  // -1: passed over
    std::size_t best = 0;  // lowest rank not yet known to be passed over
    for (std::size_t i = 0; i < byPosition.size(); ++i) {
        const Candidate& c = byPosition[i];
        bool repeat = i > 0 && byPosition[i - 1].position == c.position;
        lengthByRank[c.rank] = repeat ? lengthByRank[byPosition[i - 1].rank] : openPageChunk(helpFile.stream, c.position);
        while (best < candidates.size() && lengthByRank[best] == -1) ++best;
        if (best == candidates.size()) return -1;
        if (lengthByRank[best] == UNKNOWN) continue;
        // The winner is known.  Unless it is the chunk just opened, the stream
        // has moved past it and must go back.
        if (candidates[best].position != c.position &&
            openPageChunk(helpFile.stream, candidates[best].position) != lengthByRank[best])
            return -1;
        return stagePage(lengthByRank[best]);
    }
    return -1;
}

int readPageBytes(char* buffer, int count) {
    if (!helpFile.stream.isOpen() || buffer == nullptr) return 0;
    if (count <= 0) return 1;
    std::size_t want = std::size_t(count);
    std::size_t staged = std::min(want, helpFile.pageTextSize - helpFile.pageTextUsed);
    if (staged > 0) std::memcpy(buffer, helpFile.pageText.get() + helpFile.pageTextUsed, staged);
    helpFile.pageTextUsed += staged;
    if (helpFile.pageTextUsed == helpFile.pageTextSize) releasePageText();
    // Bytes beyond the page read on from the stream, which stands right after
    // the staged text; what the stream does not deliver stays as the caller
    // left it.
    if (staged < want) helpFile.stream.read(buffer + staged, want - staged);
    return 1;
}

int takePageText(std::unique_ptr<char[]>* text) {
    if (text == nullptr || helpFile.pageText == nullptr || helpFile.pageTextUsed != 0) return 0;
    *text = std::move(helpFile.pageText);
    releasePageText();
    return 1;
}

void closeHelpFile() {
    helpFile.stream.close();
    helpFile.index = HelpIndex{};
    releasePageText();
}

int helpFileEntryCount() { return int(helpFile.index.entries.size()); }

std::string_view helpFileEntryName(int entry) {
    if (entry < 0 || std::size_t(entry) >= helpFile.index.entries.size()) return {};
    return helpFile.index.name(std::size_t(entry));
}

std::int32_t helpFileEntryPageOffset(int entry) {
    if (entry < 0 || std::size_t(entry) >= helpFile.index.entries.size()) return 0;
    return helpFile.index.entries[std::size_t(entry)].pageOffset;
}

HelpFileHeader helpFileHeader() { return helpFile.index.header; }
