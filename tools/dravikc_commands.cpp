#include "tools/dravikc_commands.h"

#include "helpfile/code_page_437.h"
#include "helpfile/file_io.h"
#include "helpfile/file_text.h"
#include "helpfile/help_file.h"
#include "helpfile/help_file_writer.h"
#include "helpfile/safe_replace.h"
#include "helpfile/topic_export.h"
#include "tools/help_file_output.h"
#include "tools/manual_image.h"
#include "tools/source_check.h"
#include "tools/source_parser.h"
#include "tools/source_writer.h"
#include "tools/terminal_text.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <ostream>
#include <sstream>
#include <string_view>
#include <system_error>

namespace {

constexpr std::string_view VERSION_TEXT = "dravikc (dravik) " DRAVIK_VERSION "\n";

constexpr std::string_view USAGE_TEXT =
    "Usage: dravikc COMMAND [ARGUMENTS]\n"
    "\n"
    "Compiles page sources into a help file for the dravik viewer, and takes\n"
    "help files apart again.\n"
    "\n"
    "Commands:\n"
    "  build SOURCES... -o FILE   compile the sources into the help file FILE,\n"
    "                             after the checks of 'check'\n"
    "  check SOURCES...           report broken links and other problems\n"
    "  list FILE                  show the index: names, page offsets, lengths\n"
    "                             and the names that share a page\n"
    "  cat FILE NAME              print a page as the viewer saves it as text\n"
    "                             (in UTF-8 when the locale's character set is)\n"
    "  extract FILE -o DIR        write FILE back as a page source in DIR\n"
    "\n"
    "Options:\n"
    "  -o, --output PATH   the file to build, or the directory to extract to\n"
    "  --gzip              build: write the help file gzip-compressed (zlib level 6)\n"
    "  --best              build: compress at level 9, slower and about 1 % smaller\n"
    "                      (implies --gzip)\n"
    "  --no-check          build: skip the checks of links and names\n"
    "  --strict            build, check: treat warnings as errors\n"
    "  --raw               cat: print the page's bytes, markup included\n"
    "  --utf8              cat: print code page 437 characters as UTF-8 in any locale\n"
    "  -h, --help          show this help and exit\n"
    "  --version           show the version and exit\n"
    "\n"
    "Problems are reported as FILE:LINE:COLUMN: error: MESSAGE.\n"
    "Exit status: 0 on success, 1 when a problem was found, 2 for a wrong\n"
    "command line.\n";

// The flags and operands of one command line.
struct Arguments {
    std::vector<std::string> operands;
    std::string output;
    bool gzip = false;
    bool best = false;
    bool noCheck = false;
    bool strict = false;
    bool raw = false;
    bool utf8 = false;
    bool help = false;
    ReplaceStepHook steps;  // see runDravikc
    bool outputIsTerminal = false;
};

// Which options each command takes.
struct CommandOptions {
    bool output = false, gzip = false, best = false, noCheck = false, strict = false, raw = false, utf8 = false;
};

struct Command {
    std::string_view name;
    CommandOptions options;
    int (*run)(const Arguments&, std::ostream&, std::ostream&);
};

int usageError(std::ostream& err, const std::string& message) {
    err << "dravikc: " << message << "\nTry 'dravikc --help' for more information.\n";
    return EXIT_USAGE;
}

int failure(std::ostream& err, const std::string& message) {
    err << "dravikc: " << message << "\n";
    return EXIT_PROBLEM;
}

// Parses the arguments after the command name.  0 on success; otherwise the
// message is in `problem`.
int parseArguments(const std::vector<std::string>& args, const CommandOptions& allowed, Arguments* parsed,
                   std::string* problem) {
    bool optionsEnd = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            parsed->operands.push_back(arg);
            continue;
        }
        const auto flag = [&](std::string_view name, bool permitted, bool* field) {
            if (arg != name) return false;
            if (!permitted) *problem = "option '" + arg + "' does not go with this command";
            *field = true;
            return true;
        };
        if (arg == "--") {
            optionsEnd = true;
        } else if (arg == "-h" || arg == "--help") {
            parsed->help = true;
        } else if (arg == "-o" || arg == "--output") {
            if (!allowed.output) *problem = "option '" + arg + "' does not go with this command";
            if (i + 1 >= args.size()) {
                *problem = "option '" + arg + "' needs a path";
                return 1;
            }
            parsed->output = args[++i];
        } else if (arg.starts_with("--output=") || (arg.starts_with("-o") && arg.size() > 2)) {
            if (!allowed.output) *problem = "option '-o' does not go with this command";
            parsed->output = arg.substr(arg[1] == 'o' ? 2 : 9);
        } else if (!flag("--gzip", allowed.gzip, &parsed->gzip) && !flag("--best", allowed.best, &parsed->best) &&
                   !flag("--no-check", allowed.noCheck, &parsed->noCheck) &&
                   !flag("--strict", allowed.strict, &parsed->strict) && !flag("--raw", allowed.raw, &parsed->raw) &&
                   !flag("--utf8", allowed.utf8, &parsed->utf8)) {
            *problem = "unknown option '" + arg + "'";
        }
        if (!problem->empty()) return 1;
    }
    return 0;
}

int readWholeFile(const std::string& path, std::string* text, std::ostream& err) {
    const auto cannotRead = [&] {
        std::error_code code(errno, std::generic_category());
        err << "dravikc: cannot read '" << path << "': " << code.message() << "\n";
        return 0;
    };
    // By the file calls that open a UTF-8 path by its wide name on Windows;
    // a read that fails (a directory opens but cannot be read) is reported.
    std::FILE* file = openFile(path, "rb");
    if (file == nullptr) return cannotRead();
    std::array<char, 1 << 16> chunk;
    std::size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) text->append(chunk.data(), got);
    const bool failed = std::ferror(file) != 0;
    const int error = errno;
    std::fclose(file);
    errno = error;
    return failed ? cannotRead() : 1;
}

bool fileExists(const std::string& path) {
    struct stat status {};
    return pathStatus(path, &status) && S_ISREG(status.st_mode);
}

// The parts of a path that extract uses, by the separators of the system.
#ifdef _WIN32
constexpr std::string_view PATH_SEPARATORS = "/\\";
#else
constexpr std::string_view PATH_SEPARATORS = "/";
#endif

std::string fileNameOf(const std::string& path) {
    const std::size_t separator = path.find_last_of(PATH_SEPARATORS);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The name without its last extension, as the shell user reads it: ".dat"
// and ".." have none.
std::string stemOf(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string::npos || dot == 0 || fileName == "..") return fileName;
    return fileName.substr(0, dot);
}

// Reads, assembles and (unless `contentChecks` is off) checks the sources;
// prints every diagnostic.  1 when nothing stops a build.
int compileSources(const Arguments& args, bool contentChecks, HelpFileImage* image, std::ostream& err) {
    std::vector<SourceFile> files;
    std::vector<Diagnostic> diagnostics;
    for (const auto& path : args.operands) {
        std::string text;
        if (!readWholeFile(path, &text, err)) return 0;
        files.push_back(parsePageSource(path, text, diagnostics));
    }
    assembleImage(files, image, diagnostics);
    if (contentChecks) {
        checkSources(files, fileExists, diagnostics);
    }
    // In the order of the sources given, then of line and column.
    const auto fileRank = [&](const Diagnostic& d) {
        return std::find(args.operands.begin(), args.operands.end(), d.file) - args.operands.begin();
    };
    std::stable_sort(diagnostics.begin(), diagnostics.end(), [&](const Diagnostic& a, const Diagnostic& b) {
        const auto rankA = fileRank(a);
        const auto rankB = fileRank(b);
        if (rankA != rankB) return rankA < rankB;
        return a.where.line != b.where.line ? a.where.line < b.where.line : a.where.column < b.where.column;
    });
    int errors = 0;
    int warnings = 0;
    for (const auto& d : diagnostics) {
        err << formatDiagnostic(d) << "\n";
        (d.severity == Severity::Error ? errors : warnings) += 1;
    }
    return errors == 0 && (warnings == 0 || !args.strict);
}

int runBuild(const Arguments& args, std::ostream&, std::ostream& err) {
    if (args.operands.empty()) return usageError(err, "build: no sources given");
    if (args.output.empty()) return usageError(err, "build: no help file given (-o FILE)");
    // Replacing a source with the help file would destroy it.
    for (const std::string& source : args.operands) {
        if (sameFile(source, args.output))
            return usageError(err, "build: the output '" + args.output + "' is the source '" + source + "'");
    }
    HelpFileImage image;
    if (!compileSources(args, !args.noCheck, &image, err)) {
        return failure(err, "build: '" + args.output + "' not written");
    }
    std::string error;
    const int level = args.best ? GZIP_LEVEL_BEST : args.gzip ? GZIP_LEVEL_DEFAULT : 0;
    if (!writeHelpFileSafely(args.output, image, level, &error, args.steps)) {
        return failure(err, error);
    }
    return 0;
}

int runCheck(const Arguments& args, std::ostream&, std::ostream& err) {
    if (args.operands.empty()) return usageError(err, "check: no sources given");
    HelpFileImage image;
    return compileSources(args, true, &image, err) ? 0 : EXIT_PROBLEM;
}

int readImage(const std::string& path, HelpFileImage* image, std::ostream& err) {
    std::string error;
    if (!readHelpFileImage(path, image, &error)) {
        err << "dravikc: '" << path << "': " << (error.empty() ? "not a help file" : error) << "\n";
        return 0;
    }
    return 1;
}

int runList(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.operands.size() != 1) return usageError(err, "list: give one help file");
    HelpFileImage image;
    if (!readImage(args.operands[0], &image, err)) return EXIT_PROBLEM;
    out << "entry   offset   length  name\n";
    // The entries of each page, so that naming a page's other names costs
    // at most LISTED_SHARERS per line: a page of twenty thousand names
    // would otherwise print each of them twenty thousand times.
    constexpr std::size_t LISTED_SHARERS = 8;
    std::vector<std::vector<std::size_t>> entriesOfPage(image.pages.size());
    for (std::size_t i = 0; i < image.entries.size(); ++i) entriesOfPage[image.entries[i].page].push_back(i);
    for (std::size_t i = 0; i < image.entries.size(); ++i) {
        const HelpFileEntry& entry = image.entries[i];
        std::string line(128, '\0');
        const int n = std::snprintf(line.data(), line.size(), "%5zu %8ld %8zu  ", i + 1,
                                    static_cast<long>(image.pageOffsets[entry.page]), image.pages[entry.page].size());
        line.resize(n);
        out << line << nameSource(entry.name, NameContext::Directive);
        const std::vector<std::size_t>& group = entriesOfPage[entry.page];
        std::string sharers;
        std::size_t listed = 0;
        for (std::size_t other : group) {
            if (other == i) continue;
            if (listed == LISTED_SHARERS) break;
            sharers += (sharers.empty() ? "" : ", ") + nameSource(image.entries[other].name, NameContext::Directive);
            ++listed;
        }
        if (group.size() - 1 > listed) sharers += " and " + std::to_string(group.size() - 1 - listed) + " more";
        if (!sharers.empty()) out << "  (page shared with " << sharers << ")";
        out << "\n";
    }
    return 0;
}

// The code page 437 bytes of a name written in UTF-8 as list writes it: 0
// when a character has no byte from 128 up (list writes the bytes below 128
// as themselves or as \xHH).
int listedNameBytes(std::string_view name, std::string* bytes) {
    bytes->clear();
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Char c = decodeUtf8(name, at);
        if (!c.valid) return 0;
        at += static_cast<std::size_t>(c.length);
        const int byte = c.value < 0x80 ? static_cast<int>(c.value) : cp437ByteOf(c.value);
        if (byte < 0 || (c.value >= 0x80 && byte < 0x80)) return 0;
        *bytes += static_cast<char>(byte);
    }
    return 1;
}

int runCat(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.operands.size() != 2) return usageError(err, "cat: give a help file and a page name");
    if (args.raw && args.utf8) return usageError(err, "cat: --raw and --utf8 exclude each other");
    const std::string& path = args.operands[0];
    const std::string& name = args.operands[1];
    HelpFile helpFile;  // closed when the command ends, however it ends
    if (!helpFile.open(path)) return failure(err, "'" + path + "': cannot open it as a help file");
    int length = helpFile.findPage(name);
    // list writes names beyond ASCII in UTF-8, from their code page 437
    // bytes: a name typed as list shows it is looked up in those bytes.
    std::string pageName;
    if (length < 0 && listedNameBytes(name, &pageName) && pageName != name) length = helpFile.findPage(pageName);
    if (length < 0) return failure(err, "'" + path + "': no page named '" + name + "'");
    // The export reads one byte past the page, which must be 0.
    auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(length) + 1);
    helpFile.readPageBytes(buffer.get(), length);
    const std::string_view bytes(buffer.get(), static_cast<std::size_t>(length));
    if (args.raw) {
        out << bytes;
    } else {
        const std::string text = markupToText(buffer.get(), length);
        // Bytes for a terminal never act on it: the UTF-8 forms show every
        // byte as its glyph already, the bytes themselves need it done.
        const bool asBytes = !args.utf8 && fileTextEncoding() == FileTextEncoding::RAW;
        out << (args.utf8                          ? cp437ToUtf8(text)
                : asBytes && args.outputIsTerminal ? visibleControlBytes(text)
                                                   : pageTextToFileText(text));
    }
    return out.good() ? 0 : failure(err, "cat: cannot write the page");
}

bool isGzipFile(const std::string& path) {
    std::FILE* file = openFile(path, "rb");
    if (file == nullptr) return false;
    std::array<unsigned char, 2> magic{};
    const bool read = std::fread(magic.data(), 1, magic.size(), file) == magic.size();
    std::fclose(file);
    return read && magic[0] == 0x1F && magic[1] == 0x8B;
}

// Whether the sources just written pass the checks of "build".
bool passesChecks(const std::string& sourcePath, const std::string& text) {
    std::vector<Diagnostic> diagnostics;
    std::vector<SourceFile> files;
    files.push_back(parsePageSource(sourcePath, text, diagnostics));
    checkSources(files, fileExists, diagnostics);
    return std::none_of(diagnostics.begin(), diagnostics.end(),
                        [](const Diagnostic& d) { return d.severity == Severity::Error; });
}

int runExtract(const Arguments& args, std::ostream& out, std::ostream& err) {
    if (args.operands.size() != 1) return usageError(err, "extract: give one help file");
    if (args.output.empty()) return usageError(err, "extract: no directory given (-o DIR)");
    const std::string& path = args.operands[0];
    HelpFileImage image;
    if (!readImage(path, &image, err)) return EXIT_PROBLEM;

    const std::string helpFile = fileNameOf(path);
    std::string source = args.output;
    if (PATH_SEPARATORS.find(source.back()) == std::string_view::npos) source += PATH_SEPARATORS.back();
    source += stemOf(helpFile) + ".dvs";
    const std::string rebuild = "dravikc build " + source + " -o " + helpFile + (isGzipFile(path) ? " --gzip" : "");
    std::string text;
    if (!imageSource(image, "@# Extracted from " + helpFile + " by dravikc.\n", &text)) {
        return failure(err, "extract: '" + path + "' cannot be written as sources (an internal fault)");
    }
    const bool checked = passesChecks(source, text);
    // The directory by its UTF-8 name, which Windows turns into the wide one.
    std::error_code code;
    const std::u8string directory(args.output.begin(), args.output.end());
    std::filesystem::create_directories(std::filesystem::path(directory), code);
    if (code) return failure(err, "cannot create '" + args.output + "': " + code.message());
    // The source is made new, here and now: nothing already under the name
    // is opened, and no link is followed, even one that leads nowhere, so
    // the new source goes where the user asked, and only there.
    bool existed = false;
    std::string problem;
    if (!writeNewFile(
            source, [&](int fd) { return writeWholeBytes(fd, text); }, &problem, &existed, args.steps)) {
        return failure(err, existed ? "'" + source + "' exists; remove it or extract to another directory"
                                    : "cannot write '" + source + "'");
    }
    out << source << ": " << image.pages.size() << " pages, " << image.entries.size()
        << " names\nbuild it again with: " << rebuild << (checked ? "" : " --no-check") << "\n";
    return 0;
}

constexpr std::array<Command, 5> COMMANDS = {{
    {"build", {.output = true, .gzip = true, .best = true, .noCheck = true, .strict = true}, runBuild},
    {"check", {.strict = true}, runCheck},
    {"list", {}, runList},
    {"cat", {.raw = true, .utf8 = true}, runCat},
    {"extract", {.output = true}, runExtract},
}};

// A command's status once its output has reached its file: output lost to
// a full disk or a closed pipe turns success into failure.
int writtenOut(std::ostream& out, int status, std::ostream& err) {
    out.flush();
    if (out.good() || status != 0) return status;
    return failure(err, "cannot write the output");
}

}  // namespace

int runDravikc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const ReplaceStepHook& steps,
               bool outputIsTerminal) {
    if (args.empty()) return usageError(err, "no command given");
    const std::string& first = args[0];
    if (first == "-h" || first == "--help" || first == "help") {
        out << USAGE_TEXT;
        return writtenOut(out, 0, err);
    }
    if (first == "--version") {
        out << VERSION_TEXT;
        return writtenOut(out, 0, err);
    }
    const auto command =
        std::find_if(COMMANDS.begin(), COMMANDS.end(), [&](const Command& c) { return c.name == first; });
    if (command == COMMANDS.end()) {
        return usageError(err, (first.starts_with('-') ? "unknown option '" : "unknown command '") + first + "'");
    }
    Arguments parsed;
    std::string problem;
    if (parseArguments(args, command->options, &parsed, &problem)) {
        return usageError(err, std::string(command->name) + ": " + problem);
    }
    parsed.steps = steps;
    parsed.outputIsTerminal = outputIsTerminal;
    if (parsed.help) {
        out << USAGE_TEXT;
        return writtenOut(out, 0, err);
    }
    return writtenOut(out, command->run(parsed, out, err), err);
}
