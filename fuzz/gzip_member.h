// One gzip member of the given bytes, made in memory, for the targets that
// feed the reader compressed input.
#pragma once

#include <cstdlib>
#include <string>

#include <zlib.h>

inline std::string gzipMember(const void* bytes, std::size_t size, int level) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    std::string out(deflateBound(&z, uLong(size)), '\0');
    z.next_in = static_cast<Bytef*>(const_cast<void*>(bytes));
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}
