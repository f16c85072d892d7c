// The two dialogs on a real terminal: an exit question, the save-as input
// box and a notice that shows what the first two gave back.  The results go
// to standard output after the terminal is given back, and to the file named
// by the only argument, if any, for the end-to-end script.
#include "controls/input_box.h"
#include "controls/message_box.h"
#include "toolkit/modal_session.h"
#include "toolkit/screen.h"
#include "toolkit/terminal/terminal_console.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// A plain screen behind the dialogs, so the boxes stand out.
void drawBackground() {
    setColor(defaultForeColor, defaultBackColor);
    const std::string blank(std::size_t(std::max(0, std::min(screenWidth(), CELL_ROW_MAX))), ' ');
    for (int row = 0; row < screenHeight(); ++row) putText(0, row, blank.data(), int(blank.size()));
    putText(1, 0, "dialog demo: Tab moves, Enter chooses, Esc cancels", -1);
}

}  // namespace

int main(int argc, char** argv) {
    std::string whyNot;
    auto console = openTerminalConsole(&whyNot);
    if (console == nullptr) {
        std::printf("dialog_demo: %s\n", whyNot.c_str());
        return 1;
    }
    screenUseDevice(console.get());
    screenInit();
    LoopStack loops;  // the boxes run over no loop of their own

    drawBackground();
    const int question = messageBox(loops, "Are you sure you want to exit dravik?", nullptr, {"Yes", "No"});
    drawBackground();
    std::string name = "DocToc.txt";
    const int saved = inputBox(loops, name, "Save topic as text - Enter file name:", {"OK", "Cancel"});
    drawBackground();
    const std::string summary =
        "question " + std::to_string(question) + "\ninput " + std::to_string(saved) + "\nname " + name;
    messageBox(loops, summary, "Results", {"OK"});

    screenRestore();
    screenUseDevice(nullptr);
    const std::string report = summary + "\n";
    std::fputs(report.c_str(), stdout);
    if (argc > 1) {
        if (std::FILE* file = std::fopen(argv[1], "w")) {
            std::fputs(report.c_str(), file);
            std::fclose(file);
        }
    }
    return 0;
}
