// A page saved as the text a reader sees: markup removed, the page's own line
// ends kept, in the system's character set (see file_text.h).
#include "helpfile/topic_export.h"

#include <array>
#include <memory>
#include <new>

#include "helpfile/file_io.h"
#include "helpfile/file_text.h"
#include "helpfile/help_file.h"
#include "helpfile/page_markup.h"
#include "helpfile/safe_replace.h"

namespace {

// What each byte does to the export, outside a literal or colour pair.
enum class ExportAction : unsigned char { Write, Pair, Hide, Show, Drop };

constexpr std::array<ExportAction, 256> exportActions() {
    std::array<ExportAction, 256> table{};
    table.fill(ExportAction::Write);
    table[MARKUP_ESCAPE] = ExportAction::Pair;
    table[MARKUP_SPAN_START] = ExportAction::Hide;
    table[MARKUP_LINK_TEXT] = ExportAction::Show;
    table[MARKUP_SPAN_END] = ExportAction::Show;
    table[MARKUP_ANCHOR_NAME] = ExportAction::Drop;
    return table;
}

constexpr std::array<ExportAction, 256> EXPORT_ACTIONS = exportActions();

}  // namespace

std::string markupToText(const char* bytes, int count) {
    std::string out;
    if (bytes == nullptr || count <= 0) return out;
    out.reserve(std::size_t(count));
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    // The hidden part of a span lasts across line breaks until its STX or
    // ETB: the page is exported as one run, not line by line.
    bool hidden = false;
    for (int i = 0; i < count; ++i) {
        unsigned char c = b[i];
        switch (EXPORT_ACTIONS[c]) {
        case ExportAction::Write:
            if (!hidden) out.push_back(char(c));
            break;
        case ExportAction::Pair:
            // A 27 that is the page's last byte pairs with nothing: the
            // terminating 0 after it is not page text, and a NUL has no
            // place in a text file.
            if (i + 1 < count && b[i + 1] < 128 && !hidden) out.push_back(char(b[i + 1]));
            ++i;
            break;
        case ExportAction::Hide: hidden = true; break;
        case ExportAction::Show: hidden = false; break;
        case ExportAction::Drop: break;
        }
    }
    return out;
}

namespace {

// The topic's shown text in the system's character set; 0 when the page is
// missing or there is no memory for it.
int topicText(HelpFile& helpFile, std::string_view topicName, std::string* text) {
    int length = helpFile.findPage(topicName);
    if (length < 0) return 0;
    try {
        auto page = std::make_unique<char[]>(std::size_t(length) + 1);
        helpFile.readPageBytes(page.get(), length);
        *text = pageTextToFileText(markupToText(page.get(), length));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return 1;
}

}  // namespace

// The page is read and converted before the output is touched, so a failed
// lookup or allocation creates no file.
int exportTopic(HelpFile& helpFile, std::string_view topicName, const std::string& path, std::string* problem) {
    std::string text;
    if (!topicText(helpFile, topicName, &text)) return 0;
    return replaceFileSafely(
        path, [&](int fd) { return writeWholeBytes(fd, text); }, problem);
}

int exportTopicTo(HelpFile& helpFile, std::string_view topicName, const ReplaceTarget& target, std::string* problem,
                  bool* changed) {
    if (changed != nullptr) *changed = false;
    std::string text;
    if (!topicText(helpFile, topicName, &text)) return 0;
    return replaceResolvedFile(
        target, [&](int fd) { return writeWholeBytes(fd, text); }, problem, changed);
}
