#include "app/startup.h"

#include "app/console_text.h"
#include "app/main_loop.h"
#include "app/options.h"
#include "app/program_path.h"
#include "helpfile/file_text.h"
#include "helpfile/help_file.h"
#include "toolkit/screen.h"
#include "app/system_console.h"

#include <clocale>
#include <cstdio>
#include <memory>
#include <new>

namespace {

int openManual(HelpFile& helpFile, const std::string& directory) {
    if (helpFile.open(directory + "dravik.dat")) return 1;
    return helpFile.open(directory + "dravik.daz");
}

}  // namespace

int runDravik(const std::vector<std::string>& arguments) {
    const StartupOptions options = parseOptions(arguments);
    if (optionsEndStartup(options)) {
        printLines(options.output);
        return options.exitStatus;
    }
    // Saved pages and text files speak the system's character set.
    std::setlocale(LC_CTYPE, "");
    setFileTextEncoding(localeFileTextEncoding());
    const std::string& directory = programDirectory();
    // Closed when it goes, after the console is given back.
    HelpFile helpFile;
    if (!openManual(helpFile, directory)) {
        printLines({"unable to open help file"});
        return 1;
    }
    std::string whyNot;
    std::unique_ptr<ConsoleDevice> terminal = openSystemConsole(&whyNot);
    if (!terminal) {
        // Ours, not the program's output: it must not end up in a file
        // that standard output was sent to.
        std::fprintf(stderr, "%s\n", whyNot.c_str());
        return 1;
    }
    // A terminal without colours shows the screen as /bw draws it, so that
    // links and highlights keep a look of their own there.
    if (!terminal->showsColours()) chooseBlackAndWhite();
    screenUseDevice(terminal.get());
    screenInit();
    // Memory running out where nothing could handle it ends the viewer, but
    // only after the terminal is the user's again.
    try {
        runMainScreen(directory, helpFile);
    } catch (const std::bad_alloc&) {
        screenRestore();
        screenUseDevice(nullptr);
        std::fputs("dravik: out of memory\n", stderr);
        return 1;
    }
    screenRestore();
    screenUseDevice(nullptr);
    return 0;
}
