// Shared helpers of the help compiler's tests: a scratch directory, whole
// files, running a dravikc command and parsing one page source.
#pragma once

#include "tools/dravikc_commands.h"
#include "tools/source_parser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

// A directory of its own for each test, removed afterwards.
class ScratchDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() / ("dravikc-" + std::string(info->test_suite_name()) + "-" +
                                                         info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline ToolRun runTool(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    ToolRun run;
    run.status = runDravikc(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// A case's description as a test name: letters and digits, every other
// character an underscore.  The cases of a table print themselves with it,
// so each instance of a table test is named after its case.
inline std::string caseName(std::string_view what) {
    std::string name;
    for (char c : what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The bytes of the single page that `lines` make after a "@page" line.
inline std::string compilePage(const std::string& lines, std::vector<Diagnostic>* diagnostics = nullptr) {
    std::vector<Diagnostic> local;
    SourceFile file = parsePageSource("t.dvs", "@page T\n" + lines, diagnostics ? *diagnostics : local);
    return file.pages.empty() ? std::string("<no page>") : file.pages[0].bytes;
}
