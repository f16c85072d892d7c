// A buffer of bytes the reader hands out: either on the heap or a private
// (copy-on-write) mapping of part of a plain help file.  A mapped page costs
// neither a copy nor the zeroing of fresh memory, and giving it back is one
// munmap of pages the page cache keeps.  Either way the byte after the
// content is 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Gives back a mapping made by mapFileBytes (file_io.h).
void unmapFileBytes(void* base, std::size_t bytes);

struct ReleaseBytes {
    void* mapBase = nullptr;  // null: the bytes came from new[]
    std::size_t mapBytes = 0;

    ReleaseBytes() = default;
    ReleaseBytes(void* base, std::size_t bytes) : mapBase(base), mapBytes(bytes) {}
    // A heap buffer made by make_unique<char[]> converts without ceremony.
    ReleaseBytes(std::default_delete<char[]>) {}

    void operator()(char* bytes) const {
        if (mapBase != nullptr)
            unmapFileBytes(mapBase, mapBytes);
        else
            delete[] bytes;
    }
};

using OwnedBytes = std::unique_ptr<char[], ReleaseBytes>;
