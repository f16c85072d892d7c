#include "pages/match_starts.h"

#include "helpfile/ascii_case.h"
#include "pages/raw_prefilter.h"

#include <algorithm>
#include <cstring>

namespace {

// Whether `needle` stands at `at` of `shown`, its bytes from `from` on
// checked; a folded needle is matched against the folded bytes.
bool standsAt(std::string_view shown, std::size_t at, const SearchText& search, std::size_t from) {
    const std::string_view needle = search.needle;
    if (at + needle.size() > shown.size()) return false;
    const char* p = shown.data() + at;
    if (search.exactCase) return std::memcmp(p + from, needle.data() + from, needle.size() - from) == 0;
    for (std::size_t i = from; i < needle.size(); ++i)
        if (char(asciiLower(static_cast<unsigned char>(p[i]))) != needle[i]) return false;
    return true;
}

}  // namespace

void MatchStarts::clear() {
    shown.clear();
    shown.shrink_to_fit();
    kept.clear();
    kept.shrink_to_fit();
    nextLine = 0;
}

bool MatchStarts::begin(const SearchText& search) {
    clear();
    return !search.regex && !search.empty() && search.needle.find('\n') == std::string::npos;
}

bool MatchStarts::collectSome(const LineTable& lines, std::size_t lineCount, const SearchText& search,
                              std::vector<std::uint32_t>* starts, std::size_t workBytes, std::size_t budget,
                              const PageSummary* summary) {
    lineCount = std::min(lineCount, lines.size());
    // A page that lacks a byte of the text holds no start: read no line.
    if (nextLine == 0 && !pageMayHold(std::string_view(lines.text, lines.textLength), search)) {
        nextLine = lineCount;
        return true;
    }
    const std::string_view needle = search.needle;
    const bool fold = !search.exactCase;
    std::string line;  // shown as searched: folded unless exact
    std::string asShown;
    std::size_t read = 0;
    bool over = false;
    const SummaryQuery query = summary != nullptr ? summaryQuery(search) : SummaryQuery{};
    std::size_t runEnd = nextLine;  // lines from nextLine up to it are not ruled out
    for (; !over && nextLine < lineCount && read < workBytes; ++nextLine) {
        if (summary != nullptr && nextLine >= runEnd) {
            const LineRun run = summary->runFrom(query, lines, nextLine, lineCount);
            if (run.empty()) {
                nextLine = lineCount;
                break;
            }
            nextLine = run.first;
            runEnd = run.end;
        }
        const std::string_view bytes = lines.bytesOf(nextLine);
        read += bytes.size() + 1;
        shownCharacters(bytes, fold, &line);
        std::size_t at = line.find(needle);
        if (at == std::string::npos) continue;
        const std::size_t base = shown.size();
        if (base + line.size() + 1 > UINT32_MAX) {
            over = true;
            break;
        }
        kept.push_back({std::uint32_t(base), std::int32_t(nextLine)});
        // The line is kept as shown, so that a capital typed later is
        // checked against the text's own case.
        if (fold) {
            shownCharacters(bytes, false, &asShown);
            shown += asShown;
        } else {
            shown += line;
        }
        shown += '\n';
        for (; at != std::string::npos; at = line.find(needle, at + 1)) starts->push_back(std::uint32_t(base + at));
        if (starts->size() > MATCH_STARTS_MAX ||
            shown.size() + starts->size() * sizeof(std::uint32_t) + kept.size() * sizeof(KeptLine) > budget)
            over = true;
    }
    if (!over) return true;
    clear();
    starts->clear();
    starts->shrink_to_fit();
    return false;
}

void MatchStarts::narrow(std::span<const std::uint32_t> from, const SearchText& shorter, const SearchText& longer,
                         std::vector<std::uint32_t>* out) const {
    out->clear();
    // The bytes of `longer` that `shorter` already matched need no second
    // look, unless the case rule changed with a first capital.
    const std::size_t checked = shorter.exactCase == longer.exactCase ? shorter.needle.size() : 0;
    for (const std::uint32_t at : from)
        if (standsAt(shown, at, longer, checked)) out->push_back(at);
}

ListedMatch MatchStarts::firstFrom(std::span<const std::uint32_t> starts, const SearchText& search,
                                   std::int32_t line, std::int32_t column) const {
    ListedMatch found;
    if (starts.empty()) return found;
    const std::size_t length = search.needle.size();
    const std::string_view text = shown;
    const auto lineOf = [this](std::uint32_t at) {
        return std::prev(std::upper_bound(kept.begin(), kept.end(), at,
                                          [](std::uint32_t a, const KeptLine& k) { return a < k.start; }));
    };
    const auto matchAt = [&](std::uint32_t at, bool wrapped) {
        const KeptLine& in = *lineOf(at);
        return ListedMatch{true, wrapped, in.line,
                           {shownColumn(text.substr(in.start), at - in.start),
                            shownColumn(text.substr(at), length)}};
    };
    line = std::max(line, 0);
    const auto first = std::lower_bound(kept.begin(), kept.end(), line,
                                        [](const KeptLine& k, std::int32_t l) { return k.line < l; });
    if (first != kept.end()) {
        // The matches are the starts taken in turn, each past the end of
        // the one before (no match spans the '\n' between lines); only in
        // the origin's own line does a match stand before the column.
        const bool originLine = first->line == line;
        std::size_t k = std::size_t(std::lower_bound(starts.begin(), starts.end(), first->start) - starts.begin());
        std::uint32_t end = 0;
        std::size_t counted = first->start;  // shown bytes before it are in `at`
        std::int32_t at = 0;
        const std::size_t originEnd = first + 1 == kept.end() ? text.size() : (first + 1)->start;
        for (; k < starts.size(); ++k) {
            const std::uint32_t s = starts[k];
            if (s < end) continue;
            if (!originLine || s >= originEnd) return matchAt(s, false);
            at += shownColumn(text.substr(counted), s - counted);
            counted = s;
            if (at >= column) return matchAt(s, false);
            end = std::uint32_t(s + length);
        }
    }
    return matchAt(starts.front(), true);
}
