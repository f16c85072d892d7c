// Page sources as an author writes them: any text, valid UTF-8 or not.  The
// parser is pure, so the input goes to it directly.  Besides the sanitizers,
// the target checks that every diagnostic points at a line of the input and
// that every page entry names a page that exists.
#include "tools/source_parser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<Diagnostic> diagnostics;
    const SourceFile file = parsePageSource("fuzz.page", text, diagnostics);

    const long lines = long(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const Diagnostic& d : diagnostics) {
        if (d.where.line < 0 || d.where.line > lines + 1) fault("diagnostic beyond the last line");
        formatDiagnostic(d);
    }
    for (const SourceEntry& e : file.entries) {
        if (e.localPage >= 0 && std::size_t(e.localPage) >= file.pages.size()) fault("entry names a missing page");
    }
    return 0;
}
