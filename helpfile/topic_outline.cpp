#include "helpfile/topic_outline.h"

#include "helpfile/ascii_case.h"
#include "helpfile/help_file.h"
#include "helpfile/page_markup.h"
#include "helpfile/topic_export.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

// A first line longer than this is cut before its markup is taken out: a
// title is a line of the page's head, never its whole text.
constexpr std::size_t TITLE_SOURCE_MAX = 4096;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

std::string pageTitle(std::string_view text) {
    // The markup of the head taken out in a copy of its own, which ends in
    // the 0 the export reads up to.
    const std::string head(text.substr(0, std::min(text.size(), TITLE_SOURCE_MAX)));
    const std::string shown = markupToText(head.c_str(), int(head.size()));
    const std::size_t end = shown.find_first_of("\r\n");
    std::string title;
    // A TAB shows as three blanks, as the view draws it.
    for (const char c : trimmed(std::string_view(shown).substr(0, end))) title.append(c == '\t' ? 3 : 1, c == '\t' ? ' ' : c);
    if (title.size() > std::size_t(TOPIC_TITLE_MAX)) title.resize(std::size_t(TOPIC_TITLE_MAX));
    return title;
}

// An anchor is DLE GS name ETB; the name is what lies between GS and ETB.
std::vector<std::string> pageAnchors(std::string_view text) {
    std::vector<std::string> anchors;
    std::unordered_set<std::string> seen;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const auto* gs = static_cast<const char*>(std::memchr(p, MARKUP_ANCHOR_NAME, std::size_t(end - p)));
        if (gs == nullptr) break;
        p = gs + 1;
        if (gs == text.data() || static_cast<unsigned char>(gs[-1]) != MARKUP_SPAN_START) continue;
        const auto* etb = static_cast<const char*>(std::memchr(p, MARKUP_SPAN_END, std::size_t(end - p)));
        if (etb == nullptr) break;
        const std::string_view name(p, std::size_t(etb - p));
        p = etb + 1;
        if (name.empty() || !seen.insert(asciiLowered(name)).second) continue;
        anchors.emplace_back(name);
    }
    return anchors;
}

std::vector<TopicOutline> readTopicOutlines(HelpFile& helpFile) {
    std::vector<TopicOutline> outlines;
    const std::vector<std::string_view> names = helpFile.topicNames();
    outlines.reserve(names.size());
    // The entry of each name as topicNames took it: the first of its spelling.
    std::unordered_map<std::string, int> entryOf;
    for (int e = helpFile.entryCount() - 1; e >= 0; --e) entryOf[asciiLowered(helpFile.entryName(e))] = e;
    // The outline that first named each page, so that an alias's title is
    // its page's without reading the page again.
    std::unordered_map<std::int64_t, std::size_t> chunkOutline;
    std::vector<char> page;
    for (const std::string_view name : names) {
        TopicOutline outline;
        outline.name = name;
        const std::int64_t chunk = helpFile.entryChunk(entryOf[asciiLowered(name)]);
        const auto known = chunkOutline.find(chunk);
        if (known != chunkOutline.end()) {
            outline.title = outlines[known->second].title;
            outline.firstName = false;
        } else if (helpFile.readPageChunk(chunk, &page) >= 0) {
            page.push_back(0);
            const std::string_view text(page.data(), page.size() - 1);
            outline.title = pageTitle(text);
            outline.anchors = pageAnchors(text);
            chunkOutline.emplace(chunk, outlines.size());
        }
        outlines.push_back(std::move(outline));
    }
    return outlines;
}
