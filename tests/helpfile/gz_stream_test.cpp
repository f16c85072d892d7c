// The stream under the reader: random access into gzip files through access
// points must deliver exactly what gzread delivers, on good files, on files
// of several members, and on cut or damaged ones, in whatever order the
// reads come.
#include "helpfile/gz_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "helpfile/gz_access_points.h"
#include "help_fixture.h"

using namespace helpfixture;

namespace {

// Text that deflate codes in Huffman blocks, broken by runs of noise that it
// must store, so that access points fall after both kinds of block.
std::string mixedBytes(std::size_t size, std::uint32_t seed) {
    static const char* const WORDS[] = {"page ", "link ", "Zandrelic ", "manual ", "index ", "\r\n", "topic "};
    std::string out;
    std::uint32_t state = seed;
    auto next = [&state] { return state = state * 1664525u + 1013904223u; };
    while (out.size() < size) {
        if (next() % 97 == 0) {
            for (int i = 0; i < 20000; ++i) out.push_back(char(next() >> 24));
        } else {
            out += WORDS[(next() >> 16) % 7];
            out += std::to_string(next() % 1000);
        }
    }
    out.resize(size);
    return out;
}

// One gzip member, as zlib's gzip writer makes it at `level`.
std::string gzipMember(TempFiles& files, const std::string& bytes, int level = 6) {
    std::string file = files.path("member" + std::to_string(level));
    gzFile f = gzopen(file.c_str(), ("wb" + std::to_string(level)).c_str());
    if (f == nullptr) return "";
    if (!bytes.empty()) gzwrite(f, bytes.data(), unsigned(bytes.size()));
    gzclose(f);
    return TempFiles::readAll(file);
}

// What gzread delivers for the whole file, read in one pass.
std::string throughGzread(const std::string& path) {
    std::string out;
    gzFile f = gzopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    std::vector<char> buffer(1 << 16);
    for (int got; (got = gzread(f, buffer.data(), unsigned(buffer.size()))) > 0;)
        out.append(buffer.data(), std::size_t(got));
    gzclose(f);
    return out;
}

std::string readRange(GzStream& stream, std::int64_t offset, std::size_t count) {
    std::string out(count, '\0');
    if (!stream.seek(offset)) return "<seek failed>";
    out.resize(stream.read(out.data(), count));
    return out;
}

// Reads in an order that sends the stream back and forth: forward past the
// frontier, back behind it, across the end, and ahead of the bytes there are.
std::vector<std::pair<std::int64_t, std::size_t>> scatteredReads(std::size_t size) {
    auto at = [size](double part, std::int64_t plus = 0) {
        return std::max<std::int64_t>(0, std::int64_t(double(size) * part) + plus);
    };
    return {{0, 36},      {at(0.9), 5000},     {at(0.1), 3},  {at(0.5), 70000},  {at(0.5, -1), 2},
            {at(0.3), 1}, {at(1.0, -10), 100}, {1, 1},        {at(0.7), 300000}, {at(0.2), 9},
            {at(1.0), 4}, {at(1.0, 5000), 4},  {at(0.95), 40}};
}

// Every scattered read gives the same bytes as `expected` holds there.
void expectScatteredReads(const std::string& path, const std::string& expected) {
    GzStream stream;
    ASSERT_EQ(stream.open(path), 1);
    for (auto [offset, count] : scatteredReads(expected.size())) {
        SCOPED_TRACE(offset);
        std::string want = std::size_t(offset) < expected.size() ? expected.substr(std::size_t(offset), count) : "";
        std::string got = readRange(stream, offset, count);
        ASSERT_EQ(got.size(), want.size());
        ASSERT_TRUE(got == want) << "bytes differ";
    }
}

TEST(GzStream, ScatteredReadsMatchTheUncompressedBytes) {
    TempFiles files;
    const std::string bytes = mixedBytes(3 << 20, 7);
    for (int level : {1, 6, 9}) {
        SCOPED_TRACE(level);
        std::string path = files.write(gzipMember(files, bytes, level));
        expectScatteredReads(path, bytes);
        GzStream stream;
        ASSERT_EQ(stream.open(path), 1);
        EXPECT_TRUE(stream.hasAccessPoints());
        readRange(stream, std::int64_t(bytes.size()) - 1, 1);
        EXPECT_GT(stream.accessPointCount(), 10u);  // seeks back start near their target
    }
}

// Members back to back, an empty one among them, and bytes after the last
// one that are not a member: gzread reads on through the members and ignores
// the tail.
TEST(GzStream, SeveralMembersReadAsGzreadReadsThem) {
    TempFiles files;
    const std::string a = mixedBytes(400000, 1), b = mixedBytes(300000, 2);
    const std::string joined = gzipMember(files, a) + gzipMember(files, "") + gzipMember(files, b, 1);
    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"members only", joined},
        {"trailing garbage", joined + "not a member at all"},
        {"trailing lone magic byte", joined + "\x1f"},
        {"trailing zeros", joined + std::string(100, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = files.write(c.file);
        ASSERT_EQ(throughGzread(path), a + b);
        expectScatteredReads(path, a + b);
    }
}

// Many small members, most of them empty, falling at every place of the
// reader's input buffer: every byte comes as gzread gives it.  Each member
// costs a share of the decompression allowance though it holds nothing, so
// a file of millions of empty members spends an allowance as soon as one of
// real data would (and far sooner than the seconds it took to pass them).
TEST(GzStream, EveryMemberIsReadOnceAndChargedToTheAllowance) {
    TempFiles files;
    const std::string empty = gzipMember(files, "");
    std::vector<std::string> texts, made;
    for (int level = 1; level <= 9; ++level) {
        texts.push_back("member of level " + std::to_string(level) + std::string(std::size_t(level), '+') + "\n");
        made.push_back(gzipMember(files, texts.back(), level));
    }
    std::string joined, expected;
    for (int m = 0; m < 20000; ++m) {
        if (m % 7 == 0) {
            joined += made[std::size_t(m % 9)];
            expected += texts[std::size_t(m % 9)];
        } else {
            joined += empty;
        }
    }
    const std::string path = files.write(joined);
    ASSERT_EQ(throughGzread(path), expected);
    expectScatteredReads(path, expected);

    std::string members;
    for (int m = 0; m < 50000; ++m) members += empty;
    const std::string front = files.write(members + gzipMember(files, "end"));
    for (const bool enough : {false, true}) {
        GzStream stream;
        ASSERT_EQ(stream.open(front), 1);
        ASSERT_TRUE(stream.hasAccessPoints());
        // Each member is charged more than its header and trailer: an
        // allowance of those and a little more runs out.
        const std::int64_t perMember = enough ? 1024 : std::int64_t(empty.size()) + 16;
        stream.allowWork(50000 * perMember);
        char end[3] = {};
        EXPECT_EQ(stream.read(end, 3), enough ? 3u : 0u);
        EXPECT_EQ(stream.workSpent(), !enough);
    }
}

// A cut or a flipped byte ends the stream where it shows: at once in the
// compressed data, else at the member's check.  Whatever the order of the
// reads, the bytes delivered are those one forward pass delivers, and they
// begin with all that gzread delivers (gzread may give up a little earlier,
// as it drops the read in which the damage shows).
TEST(GzStream, DamagedFilesDeliverWhatDecompressesBeforeTheDamage) {
    TempFiles files;
    const std::string a = mixedBytes(600000, 3), b = mixedBytes(200000, 4);
    const std::string first = gzipMember(files, a), second = gzipMember(files, b);
    const std::string whole = first + second, content = a + b;
    auto flipped = [&](std::size_t at) {
        std::string bytes = whole;
        bytes[at] = char(bytes[at] ^ 0x55);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string file;
        bool cut;  // a cut loses bytes but changes none
    };
    const Case cases[] = {
        {"cut inside the first member", whole.substr(0, first.size() / 2), true},
        {"cut inside the first trailer", whole.substr(0, first.size() - 3), true},
        {"cut inside the second header", whole.substr(0, first.size() + 4), true},
        {"cut inside the second member", whole.substr(0, first.size() + second.size() / 2), true},
        {"header only", whole.substr(0, 10), true},
        {"magic only", whole.substr(0, 2), true},
        {"first CRC wrong", flipped(first.size() - 6), false},
        {"first length wrong", flipped(first.size() - 2), false},
        {"deflate data damaged", flipped(first.size() / 3), false},
        {"second header damaged", flipped(first.size() + 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = files.write(c.file);
        GzStream forward;
        ASSERT_EQ(forward.open(path), 1);
        std::string delivered(content.size() + 10, '\0');
        delivered.resize(forward.read(delivered.data(), delivered.size()));
        EXPECT_LT(delivered.size(), content.size()) << "the damage went unnoticed";
        if (c.cut) {
            EXPECT_TRUE(delivered == content.substr(0, delivered.size()));
        }
        std::string gz = throughGzread(path);
        EXPECT_LE(gz.size(), delivered.size());
        EXPECT_TRUE(gz == delivered.substr(0, gz.size()));
        expectScatteredReads(path, delivered);
    }
}

// Files that are not gzip go through gzread's plain copy unchanged, the
// seek rules hold on both paths.
TEST(GzStream, PlainFilesAndTheSeekRules) {
    TempFiles files;
    const std::string bytes = mixedBytes(200000, 5);
    struct Case {
        const char* what;
        std::string file, content;
        bool accessPoints;
    };
    const Case cases[] = {
        {"plain", bytes, bytes, false},
        {"starts like gzip but is not", "\x1f" + bytes, "\x1f" + bytes, false},
        {"empty", "", "", false},
        {"gzip", gzipMember(files, bytes), bytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = files.write(c.file);
        expectScatteredReads(path, c.content);
        GzStream stream;
        ASSERT_EQ(stream.open(path), 1);
        EXPECT_EQ(stream.hasAccessPoints(), c.accessPoints);
        EXPECT_EQ(stream.seek(-1), 0);
        // A file read through gzread reaches only what z_off_t holds: on
        // Windows 32 bits, where the far seek fails instead of wrapping.
        const bool farSeekFits = c.accessPoints || sizeof(z_off_t) >= 8;
        EXPECT_EQ(stream.seek(std::int64_t(1) << 40), farSeekFits ? 1 : 0);
        char byte = 0;
        if (farSeekFits) {
            EXPECT_EQ(stream.read(&byte, 1), 0u);
        }
        std::int32_t word = 0;
        ASSERT_EQ(stream.seek(0), 1);
        if (c.content.size() >= 4) {
            EXPECT_EQ(stream.readWord(&word), 1);
            EXPECT_EQ(std::string(reinterpret_cast<char*>(&word), 4), c.content.substr(0, 4));
        }
        stream.close();
        EXPECT_FALSE(stream.isOpen());
        EXPECT_EQ(stream.seek(0), 0);
        EXPECT_EQ(stream.read(&byte, 1), 0u);
    }
    GzStream missing;
    EXPECT_EQ(missing.open(files.path("no such file")), 0);
    EXPECT_FALSE(missing.isOpen());
}

// The list of points stays within its cap however long the stream, spread
// evenly, and finds the point at or before any offset.
TEST(GzAccessPoints, StaysBoundedAndFindsTheNearestPointBefore) {
    GzAccessPoints points;
    const std::int64_t step = 1000;
    for (std::int64_t out = 0; out < 3000 * GzAccessPoints::FIRST_SPACING; out += step) {
        GzAccessPoint point;
        point.out = out;
        points.add(std::move(point));
        ASSERT_LE(points.size(), GzAccessPoints::MAX_POINTS);
    }
    EXPECT_GE(points.size(), GzAccessPoints::MAX_POINTS / 2);
    const std::int64_t spacing = points.spacing();
    EXPECT_GT(spacing, GzAccessPoints::FIRST_SPACING);
    EXPECT_EQ(points.atOrBefore(-1), nullptr);
    for (std::int64_t target : {std::int64_t(0), spacing - 1, spacing * 5 + 17, 3000 * GzAccessPoints::FIRST_SPACING}) {
        SCOPED_TRACE(target);
        const GzAccessPoint* p = points.atOrBefore(target);
        ASSERT_NE(p, nullptr);
        EXPECT_LE(p->out, target);
        EXPECT_LT(target - p->out, spacing + step);  // no gap wider than the spacing and one block
    }
    EXPECT_EQ(points.atOrBefore(0)->out, 0);
}

}  // namespace
