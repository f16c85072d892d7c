// The main screen on the in-memory console, with a small manual and the
// viewer's own help text in a temporary program directory.  A test scripts
// what happens at each point where the loop waits for input.
#pragma once

#include "app/main_loop.h"
#include "app/main_screen.h"
#include "app/program_path.h"
#include "helpfile/help_file.h"
#include "helpfile/help_fixture.h"
#include "toolkit/keys.h"
#include "toolkit/memory_console.h"
#include "toolkit/module_state.h"
#include "toolkit/screen.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

inline const char* const CONTENTS_PAGE =
    "Contents\r\n"
    "\x10"
    "Alpha"
    "\x02"
    "Alpha page"
    "\x17"
    "\r\n"
    "last line";
inline const char* const ALPHA_PAGE = "Alpha text\r\nline 2\r\n";

class MainScreenTest : public ::testing::Test {
protected:
    helpfixture::TempFiles files;
    MemoryConsole console{80, 50};
    HelpFile helpFile;
    MainScreen screen;
    std::deque<std::function<void()>> steps;
    bool waitExpires = false;

    void SetUp() override {
        HelpFileImage image;
        image.pages = {CONTENTS_PAGE, ALPHA_PAGE};
        image.entries = {{"DocToc", 0}, {"Alpha", 1}};
        ASSERT_TRUE(writeHelpFile(files.path("dravik.dat"), image, false));
        writeFile("dravik.txt", "Keys of the viewer\r\n");
        ASSERT_TRUE(helpFile.open(files.path("dravik.dat")));
        setProgramDirectory(files.path(""));
        resetModuleState();
        screenUseDevice(&console);
        screenInit();
        // A step that only checks pushes nothing; the next one then runs at
        // the same wait, unless the step lets the wait time out.
        console.onIdle = [this] {
            waitExpires = false;
            while (!steps.empty() && !console.inputPending() && !console.eventsPending() && !waitExpires) {
                auto step = std::move(steps.front());
                steps.pop_front();
                step();
            }
        };
    }
    void TearDown() override {
        // Every frame's account of what changed was true.
        EXPECT_EQ(console.damageFaultCount(), 0);
        console.onIdle = nullptr;
        tearDownMainScreen(screen);
        screenUseDevice(nullptr);
        helpFile.close();
    }

    void writeFile(const std::string& name, const std::string& bytes) {
        std::FILE* f = std::fopen(files.path(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    void build() { buildMainScreen(screen, programDirectory(), helpFile); }
    // Runs the loop; `then` are the steps taken at its successive waits.
    void run(std::initializer_list<std::function<void()>> then) {
        steps.assign(then.begin(), then.end());
        runMainLoop(screen);
    }
    std::function<void()> keys(std::initializer_list<std::string_view> list) {
        std::vector<std::string> copy(list.begin(), list.end());
        return [this, copy] {
            for (const auto& k : copy) console.pushKey(k);
        };
    }
    // A step that gives no input, so that the loop's wait runs its time out.
    std::function<void()> timeout() {
        return [this] { waitExpires = true; };
    }
    std::string row(int r) { return screenRowText(r); }
};
