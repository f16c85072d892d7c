// A page saved as the text a reader sees: markup removed, the page's own line
// ends kept, bytes written raw.
#include "helpfile/topic_export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <new>

#include "helpfile/file_io.h"
#include "helpfile/help_file.h"
#include "helpfile/page_markup.h"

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

mode_t currentUmask() {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Writes all of `text`; a failed write or a failed close (where buffered
// bytes finally meet a full disk) both count as failure.
int writeWhole(std::FILE* file, const std::string& text) {
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    bool closed = std::fclose(file) == 0;
    return written && closed;
}

// Writes the text to a new file beside `path` and renames it over `path`
// once every byte is on disk, so that a full disk never costs the user the
// file being replaced.  -1 when no such file can be made there (the
// directory is not writable, say), so the caller writes in place instead.
int replaceByRename(const std::string& path, const std::string& text, const struct stat* existing) {
    std::string temporary = path + ".XXXXXX";
    const int descriptor = makeTemporaryFile(temporary);
    if (descriptor < 0) return -1;
    // The replacement keeps the permissions of the file it replaces.
    const mode_t mode = existing ? (existing->st_mode & 07777) : (0666 & ~currentUmask());
    setFileMode(descriptor, mode);
    std::FILE* file = fdopen(descriptor, "wb");
    if (file == nullptr) {
        close(descriptor);
        removeFile(temporary);
        return 0;
    }
    bool ok = writeWhole(file, text) == 1;
    ok = ok && replaceFile(temporary, path) == 1;
    if (!ok) removeFile(temporary);
    return ok ? 1 : 0;
}

int writeInPlace(const std::string& path, const std::string& text) {
    std::FILE* file = openFile(path, "wb");
    if (file == nullptr) return 0;
    return writeWhole(file, text);
}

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
            case ExportAction::Hide:
                hidden = true;
                break;
            case ExportAction::Show:
                hidden = false;
                break;
            case ExportAction::Drop:
                break;
        }
    }
    return out;
}

int exportTopic(std::string_view topicName, const std::string& path) {
    int length = findPage(topicName);
    if (length < 0) return 0;
    std::string text;
    try {
        auto page = std::make_unique<char[]>(std::size_t(length) + 1);
        readPageBytes(page.get(), length);
        text = markupToText(page.get(), length);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The page is read and converted before the output is opened, so a
    // failed lookup or allocation creates no file.  A regular file, or none,
    // is replaced as a whole; anything else (a device, a link the user
    // points at, a file with other links) is written through as it is.
    struct stat existing {};
    const bool exists = linkStatus(path, &existing) == 1;
    const bool replaceable = !exists || (S_ISREG(existing.st_mode) && existing.st_nlink == 1);
    if (replaceable) {
        const int replaced = replaceByRename(path, text, exists ? &existing : nullptr);
        if (replaced >= 0) return replaced;
    }
    return writeInPlace(path, text);
}
