// Help files as they come from disk: any bytes, plain or gzip-compressed.
// The reader opens them through a path, so each input is written to an
// in-memory file and opened by its /proc name; then every page the index
// names is looked up and read, as page loading and topic export do, and the
// whole file is read back as an image, as the help compiler's "cat" does.
//
// The first input byte chooses the storage: odd means the rest is stored
// gzip-compressed, so the fuzzer reaches the compressed seek paths with
// valid deflate data instead of mutating it into garbage.
#include "gzip_member.h"
#include "helpfile/help_file.h"
#include "helpfile/help_file_writer.h"
#include "helpfile/topic_export.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <zlib.h>

namespace {

// One in-memory file for the whole run, rewritten for every input.
struct MemoryFile {
    int fd = -1;
    std::string path;

    MemoryFile() {
        fd = memfd_create("dravik-fuzz-help", 0);
        if (fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path = "/proc/self/fd/" + std::to_string(fd);
    }

    void store(const std::uint8_t* data, std::size_t size) {
        if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) std::abort();
    }
};

// The same bytes as a gzip member, as "dravik.daz" is usually stored.
std::string gzipped(const std::uint8_t* data, std::size_t size) { return gzipMember(data, size, 1); }

void readEveryPage(HelpFile& helpFile) {
    const int entries = helpFile.entryCount();
    for (int e = 0; e < entries; ++e) {
        const int length = helpFile.findPage(helpFile.entryName(e));
        if (length < 0) continue;
        // As the page loader does: length + 1 zeroed bytes, the last a 0.
        auto text = std::make_unique<char[]>(std::size_t(length) + 1);
        helpFile.readPageBytes(text.get(), length);
        if (text[std::size_t(length)] != 0) std::abort();
        markupToText(text.get(), length);
    }
    // Names the index may not hold, and a read with no lookup before it.
    helpFile.findPage("DocToc");
    helpFile.findPage("");
    char byte = 0;
    helpFile.readPageBytes(&byte, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static MemoryFile file;
    if (size == 0) return 0;
    const bool compress = data[0] & 1;
    ++data;
    --size;
    if (compress) {
        const std::string packed = gzipped(data, size);
        file.store(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size());
    } else {
        file.store(data, size);
    }

    if (HelpFile helpFile; helpFile.open(file.path)) readEveryPage(helpFile);

    HelpFileImage image;
    std::string error;
    if (readHelpFileImage(file.path, &image, &error)) {
        // What was read back must build again: the writer and the reader
        // agree on every file the reader accepts.
        std::string error2;
        if (!checkHelpFileImage(image, &error2)) {
            std::fprintf(stderr, "image read back is refused by the writer: %s\n", error2.c_str());
            std::abort();
        }
    }
    return 0;
}
