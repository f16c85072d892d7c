// Test fixture: help files and raw byte files in a private temporary
// directory that is removed with the fixture.  Also a builder for hand-made
// help files, for layouts and damage the writer never produces.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include <zlib.h>

#include "helpfile/help_file.h"
#include "helpfile/help_file_writer.h"
#include "temporary_directory.h"

namespace helpfixture {

// How a fixture file is stored, for tests run on both forms.  PrintTo gives
// the form's name, which then names each instance of such a test.
enum class Stored { Plain, Gzip };
inline bool compressed(Stored stored) { return stored == Stored::Gzip; }
inline void PrintTo(Stored stored, std::ostream* out) { *out << (compressed(stored) ? "gzip" : "plain"); }

class TempFiles {
public:
    TempFiles() { dir_ = makeTemporaryDirectory("dravik-test-"); }
    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;
    ~TempFiles() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    // A path inside the directory; no file is made.
    std::string path(const std::string& name) const { return (std::filesystem::path(dir_) / name).string(); }

    // Writes `bytes` as they are, or through zlib's gzip writer, and returns
    // the path ("" when the write failed).
    std::string write(const std::string& bytes, bool compress = false) {
        std::string file = path("file" + std::to_string(counter_++) + (compress ? ".daz" : ".dat"));
        return (compress ? writeCompressed(file, bytes) : writePlain(file, bytes)) ? file : "";
    }

    std::string writeImage(const HelpFileImage& image, bool compress = false) {
        std::string file = path("image" + std::to_string(counter_++) + (compress ? ".daz" : ".dat"));
        return writeHelpFile(file, image, compress) ? file : "";
    }

    static std::string readAll(const std::string& file) {
        std::string out;
        if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
            char buffer[65536];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
            std::fclose(f);
        }
        return out;
    }

private:
    static bool writePlain(const std::string& file, const std::string& bytes) {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (f == nullptr) return false;
        bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        return std::fclose(f) == 0 && ok;
    }
    static bool writeCompressed(const std::string& file, const std::string& bytes) {
        gzFile f = gzopen(file.c_str(), "wb6");
        if (f == nullptr) return false;
        bool ok = bytes.empty() || gzwrite(f, bytes.data(), unsigned(bytes.size())) == int(bytes.size());
        return gzclose(f) == Z_OK && ok;
    }

    std::string dir_;
    int counter_ = 0;
};

// Little-endian words and tags for hand-made files.
inline std::string word(std::int64_t value) {
    auto w = std::uint32_t(std::int32_t(value));
    return {char(w & 0xff), char((w >> 8) & 0xff), char((w >> 16) & 0xff), char((w >> 24) & 0xff)};
}
inline std::string signature() { return std::string(HELP_FILE_SIGNATURE, sizeof HELP_FILE_SIGNATURE); }
inline std::string header(std::int64_t indexOffset, std::int64_t namesOffset, std::int64_t pageBase,
                          std::int64_t reserved = 0) {
    return signature() + word(indexOffset) + word(namesOffset) + word(pageBase) + word(reserved);
}
inline std::string chunk(std::string_view tag, std::int64_t lengthOrCount, std::string_view body = {}) {
    return std::string(tag) + word(lengthOrCount) + std::string(body);
}
inline void putWord(std::string* bytes, std::size_t at, std::int64_t value) { bytes->replace(at, 4, word(value)); }

// Header words of a file the writer made (layout: header, NAME, INDX, pages).
inline std::int32_t wordAt(const std::string& bytes, std::size_t at) {
    auto b = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return std::int32_t(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
}
constexpr std::size_t INDEX_OFFSET_AT = 20, NAMES_OFFSET_AT = 24, PAGE_BASE_AT = 28, RESERVED_AT = 32;

// The text of the page named `name` as the reader delivers it, or nothing
// with found = false.
struct PageRead {
    bool found = false;
    std::string text;
};
inline PageRead readPage(HelpFile& helpFile, std::string_view name) {
    int length = helpFile.findPage(name);
    if (length < 0) return {};
    std::string text(std::size_t(length), '\0');
    if (!helpFile.readPageBytes(text.data(), length)) return {};
    return {true, text};
}

}  // namespace helpfixture
