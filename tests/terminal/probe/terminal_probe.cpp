// A small program on the screen layer and the terminal device, for the
// end-to-end test in tmux: it draws a known frame with box glyphs and
// colours and lists every key string and mouse reading it is given, until
// it reads "q".  On "b" it works without waiting for 3 s, asking for a key
// between steps the way a long scan looks for Esc, and logs how that ended.
#include "toolkit/screen.h"
#include "toolkit/terminal/terminal_console.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <unistd.h>

namespace {

constexpr int BOX_WIDTH = 32;
constexpr int LOG_LINES = 12;

struct ProbeState {
    std::deque<std::string> log;
    int resizes = 0;
    int repaints = 0;
    int lastMouse[4] = {0, 0, 0, 0};
};

void addLog(ProbeState& state, std::string line) {
    state.log.push_back(std::move(line));
    while (int(state.log.size()) > LOG_LINES) state.log.pop_front();
}

std::string describeKey(const std::string& key) {
    std::string text = "key";
    for (char c : key) text += " " + std::to_string(static_cast<unsigned char>(c));
    return text;
}

void putLine(int row, const std::string& text, int fore, int back) {
    setColor(fore, back);
    putText(0, row, text.c_str(), int(text.size()));
}

// Box rows in CP437: double frame, white on blue; a strip of colours.
void draw(const ProbeState& state) {
    const int width = screenWidth();
    const std::string blank(std::size_t(width < CELL_ROW_MAX ? width : CELL_ROW_MAX), ' ');
    for (int row = 0; row < screenHeight(); ++row) putLine(row, blank, 7, 0);

    const std::string horizontal(BOX_WIDTH - 2, '\xcd');
    putLine(0, "\xc9" + horizontal + "\xbb", 15, 1);
    auto boxRow = [&](int row, std::string text) {
        text.resize(BOX_WIDTH - 2, ' ');
        putLine(row, "\xba" + text + "\xba", 15, 1);
    };
    boxRow(1, " dravik probe \x01\x03\x7f\x82");
    boxRow(2, " size " + std::to_string(screenWidth()) + "x" + std::to_string(screenHeight()));
    boxRow(3, "");
    putLine(4, "\xc8" + horizontal + "\xbc", 15, 1);

    const struct {
        const char* name;
        int fore, back;
    } swatches[] = {{"RED", 15, 4}, {"GRN", 0, 2}, {"YEL", 14, 0}, {"HI", 0, 15}};
    int column = 2;
    for (const auto& swatch : swatches) {
        setColor(swatch.fore, swatch.back);
        putText(column, 3, swatch.name, -1);
        column += int(std::strlen(swatch.name)) + 1;
    }

    putLine(5, "events resized=" + std::to_string(state.resizes) + " repaint=" + std::to_string(state.repaints), 7, 0);
    int row = 6;
    for (const std::string& line : state.log) putLine(row++, line, 7, 0);
    setCursorPosition(1, 3);
    showCursor();
}

// Steps of about a millisecond each, with a look for a key between them
// and never a wait: the terminal must still be read and the Esc timer run.
void busyUntilEsc(ProbeState& state) {
    const double start = screenClock();
    while (screenClock() - start < 3.0) {
        usleep(1000);
        const std::string key = readKey();
        if (key == "\x1b") return addLog(state, "busy ended by Esc");
        if (screenHungUp()) return addLog(state, "busy ended by a hangup");
    }
    addLog(state, "busy ran out");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--pid-file") == 0) {
        if (FILE* file = std::fopen(argv[2], "w")) {
            std::fprintf(file, "%ld\n", long(getpid()));
            std::fclose(file);
        }
    }
    std::string whyNot;
    std::unique_ptr<ConsoleDevice> device = openTerminalConsole(&whyNot);
    if (!device) {
        std::printf("%s\n", whyNot.c_str());
        return 1;
    }
    screenUseDevice(device.get());
    screenInit();
    ProbeState state;
    bool running = true;
    while (running) {
        draw(state);
        screenWait(-1);
        const unsigned events = screenTakeEvents();
        if (events & SCREEN_HANGUP) break;
        if (events & SCREEN_RESIZED) ++state.resizes;
        if (events & SCREEN_REPAINT) ++state.repaints;
        for (std::string key = readKey(); !key.empty(); key = readKey()) {
            addLog(state, describeKey(key));
            if (key == "q") running = false;
            if (key == "b") busyUntilEsc(state);
        }
        int mouse[4];
        readMouse(&mouse[0], &mouse[1], &mouse[2], &mouse[3]);
        if (std::memcmp(mouse, state.lastMouse, sizeof mouse) != 0) {
            std::memcpy(state.lastMouse, mouse, sizeof mouse);
            addLog(state, "mouse " + std::to_string(mouse[0]) + " " + std::to_string(mouse[1]) + " " +
                              std::to_string(mouse[2]) + " " + std::to_string(mouse[3]));
        }
    }
    screenRestore();
    screenUseDevice(nullptr);
    return 0;
}
