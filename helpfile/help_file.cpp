// An open help file.  Everything the file says is checked before
// it is used: see help_index.cpp for the header, name table and index, and
// findPage below for the pages; help_limits.h bounds what any file costs.
#include "helpfile/help_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include "helpfile/ascii_case.h"
#include "helpfile/gz_stream.h"
#include "helpfile/help_index.h"
#include "helpfile/help_limits.h"

struct HelpFile::State {
    GzStream stream;
    HelpIndex index;
    // Entries whose PAGE chunk was found bad (wrong tag, a length past the
    // limits, a page the viewer does not take), so that no later lookup
    // pays for them again.  One bit per index entry.
    std::vector<bool> badEntries;
    // The text of the page the last findPage found, read ahead so that its
    // length is known to exist; readPageBytes (or takePageText, whole) hands
    // it out and then lets it go.  It lives only between a lookup and its
    // read, so pages are still read again on every visit.  It is read once,
    // into a buffer with a 0 after it, which takePageText hands over as it is.
    OwnedBytes pageText;
    std::size_t pageTextSize = 0;
    std::size_t pageTextUsed = 0;
    std::uint64_t generation = 0;
};

namespace {

using State = HelpFile::State;

// The last generation any HelpFile of the process was given.
std::uint64_t lastGeneration = 0;

void releasePageText(State& helpFile) {
    helpFile.pageText.reset();
    helpFile.pageTextSize = 0;
    helpFile.pageTextUsed = 0;
}

// A page whose claimed length runs past the end of the stream is cut to the
// bytes that exist: the reader returns what it could read, so a caller that
// allocates length + 1 bytes never pays for bytes the file does not hold.
// A large page of a plain file is mapped, not read: it then costs no copy
// and no zeroing of fresh memory, and the page cache already holds it.
// 1 when the page is staged, 0 when it is not to be had.
int stagePage(State& helpFile, std::int32_t claimedLength) {
    releasePageText(helpFile);
    helpFile.pageTextSize = readOwnedBytes(helpFile.stream, std::size_t(claimedLength), &helpFile.pageText);
    if (helpFile.pageText == nullptr) {
        releasePageText(helpFile);
        return 0;
    }
    return 1;
}

// Whether a page's text, of which `delivered` of `claimed` bytes arrived,
// was cut by MAX_HELP_STREAM_BYTES, where the stream ends for the reader:
// it is refused like any other damaged page.  (A page cut by the end of
// the file itself comes back as the bytes the file holds.)
bool cutByStreamCap(std::int64_t chunk, std::int64_t claimed, std::int64_t delivered) {
    constexpr std::int64_t PAGE_CHUNK_HEADER_BYTES = 8;  // the tag and the length
    return delivered < claimed && chunk + PAGE_CHUNK_HEADER_BYTES + delivered >= MAX_HELP_STREAM_BYTES;
}

enum class Candidate { Found, Bad, GiveUp };

// Checks the PAGE chunk of entry `e` and, when it is good, stages its text.
Candidate tryEntry(State& helpFile, std::size_t e) {
    GzStream& stream = helpFile.stream;
    const std::int64_t chunk = pageChunkPosition(helpFile.index, helpFile.index.pageOffset(e));
    const std::int32_t length = openPageChunk(stream, chunk);
    // What the work allowance cut short is unknown, not bad.
    if (stream.workSpent()) return Candidate::GiveUp;
    if (length < 0) return Candidate::Bad;
    // A claim past the end of the stream is cut to what is there, so only
    // the bytes that really arrive count against the page limit: one more
    // than it is read at most.
    if (!stagePage(helpFile, std::int32_t(std::min<std::int64_t>(length, MAX_PAGE_BYTES + 1))))
        return Candidate::GiveUp;
    if (stream.workSpent()) {
        releasePageText(helpFile);
        return Candidate::GiveUp;
    }
    if (cutByStreamCap(chunk, length, std::int64_t(helpFile.pageTextSize)) ||
        !pageWithinLimits(std::string_view(helpFile.pageText.get(), helpFile.pageTextSize))) {
        releasePageText(helpFile);
        return Candidate::Bad;
    }
    return Candidate::Found;
}

}  // namespace

HelpFile::HelpFile() : state(std::make_unique<State>()) { state->generation = ++lastGeneration; }
HelpFile::~HelpFile() = default;
HelpFile::HelpFile(HelpFile&&) noexcept = default;
HelpFile& HelpFile::operator=(HelpFile&&) noexcept = default;

int HelpFile::open(const std::string& path) {
    close();
    if (!state) state = std::make_unique<State>();
    State& helpFile = *state;
    helpFile.generation = ++lastGeneration;
    if (!helpFile.stream.open(path)) return 0;
    try {
        if (loadHelpIndex(helpFile.stream, &helpFile.index, nullptr)) {
            helpFile.badEntries.assign(helpFile.index.size(), false);
            return 1;
        }
    } catch (const std::bad_alloc&) {
    }
    close();
    return 0;
}

bool HelpFile::isOpen() const { return state && state->stream.isOpen(); }

std::uint64_t HelpFile::generation() const { return state ? state->generation : 0; }

// The earliest matching entry in index order whose PAGE chunk is good wins;
// an entry whose tag is wrong, whose chunk lies outside the stream or whose
// page passes the limits of help_limits.h is passed over.  One lookup checks
// at most MAX_TAG_CHECKS chunks and spends at most MAX_INFLATE_WORK on
// decompression, and remembers the bad ones, so that no file can make a
// lookup cost more than that: a name with more false candidates than that
// is simply not found.
int HelpFile::findPage(std::string_view name) {
    if (!isOpen()) return -1;
    State& helpFile = *state;
    releasePageText(helpFile);
    helpFile.stream.allowWork(MAX_INFLATE_WORK);
    const HelpIndex& index = helpFile.index;
    int checks = 0;
    for (std::size_t e = 0; e < index.size(); ++e) {
        if (helpFile.badEntries[e] || !asciiEqualNoCase(index.name(e), name)) continue;
        if (checks == MAX_TAG_CHECKS) return -1;
        ++checks;
        switch (tryEntry(helpFile, e)) {
        case Candidate::Found: return int(helpFile.pageTextSize);
        case Candidate::Bad: helpFile.badEntries[e] = true; break;
        case Candidate::GiveUp: return -1;
        }
    }
    return -1;
}

int HelpFile::readPageBytes(char* buffer, int count) {
    if (!isOpen() || buffer == nullptr) return 0;
    if (count <= 0) return 1;
    State& helpFile = *state;
    std::size_t want = std::size_t(count);
    std::size_t staged = std::min(want, helpFile.pageTextSize - helpFile.pageTextUsed);
    if (staged > 0) std::memcpy(buffer, helpFile.pageText.get() + helpFile.pageTextUsed, staged);
    helpFile.pageTextUsed += staged;
    if (helpFile.pageTextUsed == helpFile.pageTextSize) releasePageText(helpFile);
    // Bytes beyond the page read on from the stream, which stands right after
    // the staged text; what the stream does not deliver stays as the caller
    // left it.
    if (staged < want) helpFile.stream.read(buffer + staged, want - staged);
    return 1;
}

int HelpFile::takePageText(OwnedBytes* text) {
    if (!state || text == nullptr || state->pageText == nullptr || state->pageTextUsed != 0) return 0;
    *text = std::move(state->pageText);
    releasePageText(*state);
    return 1;
}

void HelpFile::close() {
    if (!state) return;
    State& helpFile = *state;
    helpFile.generation = ++lastGeneration;
    helpFile.stream.close();
    helpFile.index = HelpIndex{};
    std::vector<bool>().swap(helpFile.badEntries);
    releasePageText(helpFile);
}

int HelpFile::entryCount() const { return state ? int(state->index.size()) : 0; }

std::string_view HelpFile::entryName(int entry) const {
    if (entry < 0 || entry >= entryCount()) return {};
    return state->index.name(std::size_t(entry));
}

std::int32_t HelpFile::entryPageOffset(int entry) const {
    if (entry < 0 || entry >= entryCount()) return 0;
    return state->index.pageOffset(std::size_t(entry));
}

HelpFileHeader HelpFile::header() const { return state ? state->index.header : HelpFileHeader{}; }

std::vector<std::string_view> HelpFile::topicNames() const {
    std::vector<std::string_view> names;
    std::unordered_set<std::string> seen;
    const int count = entryCount();
    for (int e = 0; e < count; ++e) {
        const std::string_view name = entryName(e);
        if (name.empty()) continue;  // nothing could open it
        if (!seen.insert(asciiLowered(name)).second) continue;
        names.push_back(name);
    }
    return names;
}

std::int64_t HelpFile::entryChunk(int entry) const {
    if (entry < 0 || entry >= entryCount()) return -1;
    return pageChunkPosition(state->index, state->index.pageOffset(std::size_t(entry)));
}

int HelpFile::readPageChunk(std::int64_t chunk, std::vector<char>* text) {
    if (!isOpen() || text == nullptr || chunk < 0) return -1;
    State& helpFile = *state;
    releasePageText(helpFile);
    // Each page read has an allowance of its own, as each lookup has: a
    // scan of every page of a good compressed file never runs out.
    helpFile.stream.allowWork(MAX_INFLATE_WORK);
    const std::int32_t length = openPageChunk(helpFile.stream, chunk);
    // A page larger than any the viewer takes in could not be opened: it
    // is passed over as findPage passes over it, before it is read.
    if (length < 0 || length > MAX_PAGE_BYTES) return -1;
    try {
        const std::size_t read = readAvailable(helpFile.stream, std::size_t(length), text);
        if (cutByStreamCap(chunk, length, std::int64_t(read))) {
            text->clear();
            return -1;
        }
        return int(read);
    } catch (const std::bad_alloc&) {
        text->clear();
        return -1;
    }
}
