// The help view on a page of 10,000 lines: the CPU time of one keystroke
// (cursor move, page down, following a link, Back) and of a full repaint
// into the in-memory console.  BM_DownKey* take one Down key through the
// whole path, view, screen layer and frame writer, at three screen sizes,
// on the synthetic page or, when DRAVIK_REAL_TEXT names a help file (see
// run.sh), on that file's DocToc: the machine's info manuals.
#include "toolkit/keys.h"
#include "toolkit/module_state.h"
#include "view/link_follow.h"
#include "view/page_windows.h"
#include "helpfile/help_file.h"
#include "helpfile/help_file_writer.h"
#include "view/history.h"
#include "view/navigation.h"
#include "pages/text_document.h"
#include "toolkit/memory_console.h"
#include "toolkit/screen.h"
#include "toolkit/window.h"
#include "view/help_view.h"
#include "view/help_view_keys.h"
#include "view/scroll_bar.h"
#include "toolkit/terminal/frame_writer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr int PAGE_LINES = 10000;

std::string link(const std::string& target, const std::string& text) {
    return "\x10" + target + "\x02" + text + "\x17";
}

// Ordinary manual text: every line some 60 columns, a colour pair on every
// third, a link on every fifth, a TAB on every seventh.  Line 0 begins with
// a link to the page itself, so following it reloads all 10,000 lines.
std::string bigPage() {
    std::string text;
    for (int i = 0; i < PAGE_LINES; ++i) {
        if (i == 0) text += link("Big", "Big") + " ";
        if (i % 7 == 0) text += "\t";
        if (i % 3 == 0)
            text +=
                "\x1b\x8c"
                "Heading " +
                std::to_string(i) + "\x1b\x80 ";
        text += "The quick brown fox jumps over the lazy dog, line " + std::to_string(i);
        if (i % 5 == 0) text += " see " + link("Page" + std::to_string(i % 50), "Topic " + std::to_string(i));
        text += "\r\n";
    }
    return text;
}

// A terminal that takes frames as the terminal console does: through the
// frame writer, with background erase, keeping the bytes of the last one.
class WriterConsole final : public MemoryConsole {
public:
    using MemoryConsole::MemoryConsole;
    void present(const ScreenFrame& frame) override {
        out.clear();
        writeFrame(shown, frame, FrameWriterOptions{true, ColourProfile::ANSI_16, true}, out);
    }
    ShownScreen shown;
    std::string out;
};

// The main screen's view and bar on an in-memory console, over a help file
// with the big page in a private directory.
struct ViewRig {
    WriterConsole console;
    ContainerWindow desktop{};
    ScrollBar bar{};
    HelpView view{};
    HelpFile helpFile;
    std::string directory;

    ViewRig(int columns, int rows, const char* realText = nullptr) : console(columns, rows), realText(realText) {
        std::string pattern = (std::filesystem::temp_directory_path() / "dravik-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        directory = pattern;
        setTextFileDirectory(directory + "/");
        screenUseDevice(&console);
        resetModuleState();
        initWindow(nullptr, &desktop, 0, 0, columns, rows, 7, 0, WF_VISIBLE | WF_REDRAW, 0);
        buildPageWindows(&desktop, &bar, &view, columns, rows);
        pushTopLevel(&desktop);
        view.helpFile = &helpFile;
        if (realText && *realText) {
            if (!helpFile.open(realText)) std::abort();
            goToTopic(&view, "DocToc");
            return;
        }
        HelpFileImage image;
        image.entries.push_back({"Big", 0});
        image.pages.push_back(bigPage());
        if (!writeHelpFile(directory + "/bench.dat", image, false) || !helpFile.open(directory + "/bench.dat"))
            std::abort();
        goToTopic(&view, "Big");
        if (view.document.lineCount != PAGE_LINES + 1) std::abort();
    }

    const char* realText = nullptr;
    ~ViewRig() {
        removeTopLevel(&desktop);
        freeDocument(&view.document);
        helpFile.close();
        screenUseDevice(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
};

const std::string BACK = "\b";

void BM_CursorDown(benchmark::State& state) {
    ViewRig rig(80, 50);
    for (auto _ : state) {
        if (rig.view.cursorLine >= rig.view.document.lineCount) rig.view.cursorLine = rig.view.topLine = 0;
        benchmark::DoNotOptimize(handleViewKey(&rig.view, KEY_DOWN));
    }
}
BENCHMARK(BM_CursorDown);

void BM_PageDown(benchmark::State& state) {
    ViewRig rig(80, 50);
    for (auto _ : state) {
        if (rig.view.topLine + rig.view.height >= rig.view.document.lineCount)
            rig.view.cursorLine = rig.view.topLine = 0;
        benchmark::DoNotOptimize(handleViewKey(&rig.view, KEY_PAGE_DOWN));
    }
}
BENCHMARK(BM_PageDown);

// Enter on the link in line 0, which reloads the 10,000-line page and
// leaves the cursor on that link again.
void BM_FollowLink(benchmark::State& state) {
    ViewRig rig(80, 50);
    for (auto _ : state) benchmark::DoNotOptimize(handleViewKey(&rig.view, "\r"));
}
BENCHMARK(BM_FollowLink)->Unit(benchmark::kMillisecond);

// Back to the 10,000-line page; the ring is refilled outside the timing
// when Back reaches its oldest position.
void BM_Back(benchmark::State& state) {
    ViewRig rig(80, 50);
    for (auto _ : state) {
        if (historyRing().current == historyRing().oldest) {
            state.PauseTiming();
            for (int i = 0; i < HISTORY_SIZE - 1; ++i) goToTopic(&rig.view, "Big");
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(handleViewKey(&rig.view, BACK));
    }
}
BENCHMARK(BM_Back)->Unit(benchmark::kMillisecond);

// A full repaint halfway down the page; the argument pair is the console's
// columns and rows.
void BM_Repaint(benchmark::State& state) {
    ViewRig rig(int(state.range(0)), int(state.range(1)));
    scrollViewTo(&rig.view, 0, PAGE_LINES / 2);
    for (auto _ : state) {
        drawHelpView(&rig.view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Repaint)->Args({80, 50})->Args({250, 80});

// The screen as the layer would hand it to the terminal.
ScreenFrame currentFrame(std::vector<ScreenCell>& cells) {
    ScreenFrame frame;
    frame.width = screenWidth();
    frame.height = screenHeight();
    cells.clear();
    for (int row = 0; row < frame.height; ++row)
        for (int column = 0; column < frame.width; ++column) cells.push_back(screenCellAt(column, row));
    frame.cells = cells;
    getCursorPosition(&frame.cursorColumn, &frame.cursorRow);
    frame.cursorVisible = isCursorVisible();
    return frame;
}

// Bytes sent to the terminal: a whole screen drawn from nothing, then the
// difference after the view scrolled by one line and by one page.  The
// figures are counters; the time is that of turning frames into bytes.
void BM_TerminalBytes(benchmark::State& state) {
    ViewRig rig(80, 50);
    const FrameWriterOptions options;
    std::vector<ScreenCell> cells;
    const int step = int(state.range(0));  // 0: a whole repaint
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scrollViewTo(&rig.view, 0, PAGE_LINES / 2);
        repaintChildren(&rig.desktop, 1);
        placeCursor(&rig.view);
        ShownScreen shown;
        std::string out;
        ScreenFrame before = currentFrame(cells);
        if (step != 0) {
            writeFrame(shown, before, options, out);
            out.clear();
            scrollViewTo(&rig.view, 0, rig.view.topLine + step);
            repaintChildren(&rig.desktop, 0);
            placeCursor(&rig.view);
        }
        ScreenFrame after = currentFrame(cells);
        state.ResumeTiming();
        writeFrame(shown, after, options, out);
        bytes = out.size();
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_TerminalBytes)->Arg(0)->Arg(1)->Arg(48);

// One Down key as the main loop takes it, with the cursor on the view's
// last row, so that every key scrolls: the key, the repaint of what it
// flagged, the cursor, and the flush through the frame writer.  Per key,
// CPU and bytes for the terminal; the arguments are columns and rows.
void downKeys(benchmark::State& state, const char* realText) {
    ViewRig rig(int(state.range(0)), int(state.range(1)), realText);
    const auto restart = [&] {
        scrollViewTo(&rig.view, 0, 0);
        moveCursorTo(&rig.view, 0, rig.view.height - 1);
        repaintChildren(&rig.desktop, 1);
        placeCursor(&rig.view);
        screenFlush();
    };
    restart();
    std::size_t bytes = 0;
    std::int64_t keys = 0;
    for (auto _ : state) {
        if (rig.view.cursorLine + 1 >= rig.view.document.lineCount) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        handleViewKey(&rig.view, KEY_DOWN);
        repaintChildren(&rig.desktop, 0);
        if (rig.view.flags & WF_CURSOR) placeCursor(&rig.view);
        screenFlush();
        bytes += rig.console.out.size();
        ++keys;
    }
    state.counters["bytes"] = keys ? double(bytes) / double(keys) : 0.0;
}

void BM_DownKeySynthetic(benchmark::State& state) { downKeys(state, nullptr); }
BENCHMARK(BM_DownKeySynthetic)->Args({80, 50})->Args({200, 60})->Args({400, 120});

void BM_DownKeyRealText(benchmark::State& state) {
    const char* realText = std::getenv("DRAVIK_REAL_TEXT");
    if (realText == nullptr || *realText == 0) {
        state.SkipWithError("DRAVIK_REAL_TEXT names no help file");
        return;
    }
    downKeys(state, realText);
}
BENCHMARK(BM_DownKeyRealText)->Args({80, 50})->Args({200, 60})->Args({400, 120});

}  // namespace

BENCHMARK_MAIN();
