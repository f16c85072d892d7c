// The main screen's three windows around a help view, on an in-memory
// console, over a help file written for the test into a private directory
// that is also the program's directory (for "*" links and text files).
#pragma once

#include "view/link_follow.h"
#include "view/link_search.h"
#include "view/page_windows.h"
#include "helpfile/file_io.h"
#include "helpfile/help_file.h"
#include "helpfile/help_file_writer.h"
#include "view/history.h"
#include "view/navigation.h"
#include "pages/text_document.h"
#include "toolkit/keys.h"
#include "toolkit/memory_console.h"
#include "toolkit/module_state.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"
#include "view/help_view.h"
#include "view/help_view_keys.h"
#include "view/scroll_bar.h"
#include "platform.h"
#include "temporary_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace viewfixture {

inline std::string link(std::string_view target, std::string_view text) {
    return "\x10" + std::string(target) + "\x02" + std::string(text) + "\x17";
}

inline std::string anchor(std::string_view name) { return "\x10\x1d" + std::string(name) + "\x17"; }

// Lines joined by CR LF, the help files' own line end.
inline std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
    return text;
}

// `count` lines "line 0", "line 1", ...; `marked` replaces some of them.
inline std::vector<std::string> numberedLines(int count, const std::vector<std::pair<int, std::string>>& marked = {}) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back("line " + std::to_string(i));
    for (const auto& [index, text] : marked) lines[std::size_t(index)] = text;
    return lines;
}

inline const std::string& firstPageLine0() {
    static const std::string line = "A" + link("xy", "go") + "B";
    return line;
}

// The pages every view test can reach.
inline std::vector<std::pair<std::string, std::string>> standardPages() {
    return {
        {"DocToc",
         joinLines({firstPageLine0(),
                    "   " + link("Alpha", "apple") + " " + link("Beta", "Banana") + " " + link("Seven", "7up"),
                    "plain text", link("Gamma", "Grape")})},
        {"xy", "page xy"},
        {"Alpha", "page Alpha"},
        {"Beta", "page Beta"},
        {"Gamma", "page Gamma"},
        {"Seven", "page Seven"},
        {"Long", joinLines(numberedLines(100))},
        {"Anchors", joinLines(numberedLines(200, {{0, link("#Middle", "jump") + " " + link("#END", "end")},
                                                  {10, "  " + anchor("TOP") + "top"},
                                                  {120, "    " + anchor("middle") + "here"},
                                                  {150, link("#top", "up")},
                                                  {190, anchor("end")}}))},
        {"OneLink", "ab" + link("xy", "y") + "   " + link("Alpha", "p") + "q"},
        {"http://example.com", "a page whose name looks like a web address"},
    };
}

struct Position {
    int cursorColumn;
    int cursorLine;
    int leftColumn;
    int topLine;
    bool operator==(const Position&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Position& p) {
    return out << "{cursor " << p.cursorColumn << "," << p.cursorLine << " view " << p.leftColumn << "," << p.topLine
               << "}";
}

class ViewTest : public ::testing::Test {
protected:
    MemoryConsole console{80, 50};
    ContainerWindow desktop{};
    ScrollBar bar{};
    HelpView view{};
    HelpFile helpFile;
    std::string directory;

    void SetUp() override {
        directory = makeTemporaryDirectory("dravik-view-");
        ASSERT_FALSE(directory.empty());
        setTextFileDirectory(directory + PATH_SEPARATOR);
        screenUseDevice(&console);
        resetModuleState();
        layout(80, 50);
        useHelpFile(standardPages());
    }

    void TearDown() override {
        // Every frame's account of what changed was true.
        EXPECT_EQ(console.damageFaultCount(), 0);
        freeDocument(&view.document);
        helpFile.close();
        screenUseDevice(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    // The main screen's layout for a console of that size: the bar in the
    // last column, the view inside the frame.
    void layout(int columns, int rows) {
        console.resize(columns, rows);
        screenTakeEvents();
        removeTopLevel(&desktop);
        desktop = ContainerWindow{};
        initWindow(nullptr, &desktop, 0, 0, columns, rows, 7, 0, WF_VISIBLE | WF_REDRAW, 0);
        buildPageWindows(&desktop, &bar, &view, columns, rows);
        pushTopLevel(&desktop);
    }

    void useHelpFile(const std::vector<std::pair<std::string, std::string>>& pages) {
        HelpFileImage image;
        for (const auto& [name, text] : pages) {
            image.entries.push_back({name, int(image.pages.size())});
            image.pages.push_back(text);
        }
        const std::string path = directory + "/fixture.dat";
        // The file is replaced whole, by a rename, which Windows refuses
        // over a file the reader holds open.
        helpFile.close();
        ASSERT_EQ(writeHelpFile(path, image, false), 1);
        ASSERT_EQ(helpFile.open(path), 1);
        view.helpFile = &helpFile;
    }

    // Through the viewer's own file calls, which take a UTF-8 name on every
    // system, as the names of the tests are written.
    void writeFile(const std::string& name, const std::string& bytes) {
        std::FILE* file = openFile(directory + "/" + name, "wb");
        ASSERT_NE(file, nullptr) << name;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }

    // Start-up's own first step: the history emptied, then the contents.
    void startAt(const std::string& name) {
        resetHistory();
        goToTopic(&view, name);
        ASSERT_EQ(view.page, topicPage(name));
    }

    void place(Position p) {
        view.cursorColumn = p.cursorColumn;
        view.cursorLine = p.cursorLine;
        view.leftColumn = p.leftColumn;
        view.topLine = p.topLine;
    }

    Position position() const { return {view.cursorColumn, view.cursorLine, view.leftColumn, view.topLine}; }

    // The screen holds `text` somewhere: what a message box left behind.
    bool screenShows(const std::string& text) {
        for (int row = 0; row < screenHeight(); ++row)
            if (screenRowText(row).find(text) != std::string::npos) return true;
        return false;
    }

    // Runs `action`, answering the one message box it must open with Enter.
    template <class Action>
    void expectNotice(const std::string& text, Action action) {
        console.pushKey("\r");
        action();
        EXPECT_FALSE(console.inputPending()) << "no message box answered the Enter key";
        EXPECT_TRUE(screenShows(text)) << text;
    }
};

}  // namespace viewfixture
