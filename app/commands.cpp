#include "app/commands.h"

#include "app/main_screen.h"
#include "app/program_path.h"
#include "controls/input_box.h"
#include "controls/message_box.h"
#include "helpfile/safe_replace.h"
#include "helpfile/topic_export.h"

#include "helpfile/file_io.h"

#include <sys/stat.h>

// Only what a save would write over asks first: a regular file or a
// device.  A FIFO, socket or directory is refused by the export with its
// notice, and a link that leads nowhere is no file.
bool fileExists(const std::string& path) {
    struct stat status {};
    if (!pathStatus(path, &status)) return false;
    return S_ISREG(status.st_mode) || S_ISCHR(status.st_mode);
}

// The topic name comes from the help file: a "/" in it (or on Windows a
// "\\" or a drive's ":") would make the proposed file land outside the
// working directory, so the name part keeps no separator and no control
// byte (C0, DEL or C1, which a terminal may act on).  Dots stay: with
// ".txt" after them they never name "." or "..".  The input box holds
// INPUT_BOX_TEXT_MAX bytes; a proposal cut there would end inside a
// directory name and save somewhere else than it says, so a path that does
// not fit gives way to the file name alone, which the save resolves
// against the working directory as well.
std::string proposedSaveName(const std::string& directory, const std::string& topicName) {
    std::string name = topicName;
    for (char& c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (!isFileNameByte(c) || (b >= 127 && b < 160)) c = '_';
    }
    name += ".txt";
    std::string full = ensureTrailingSeparator(directory) + name;
    if (full.size() <= std::size_t(INPUT_BOX_TEXT_MAX)) return full;
    if (name.size() > std::size_t(INPUT_BOX_TEXT_MAX))
        name.erase(std::size_t(INPUT_BOX_TEXT_MAX) - 4, name.size() - std::size_t(INPUT_BOX_TEXT_MAX));
    return name;
}

void saveTopicAsText(MainScreen& screen) {
    HelpView& view = screen.view;
    if (view.page.kind != PageKind::Topic || view.page.name.empty() || screen.helpFile == nullptr)
        return;  // only help-file pages

    std::string name = proposedSaveName(currentDirectory(), view.page.name);
    const int choice = inputBox(screen.loops, name, "Save topic as text - Enter file name:", {"OK", "Cancel"});
    if (choice == 1) {
        bool write = true;
        if (fileExists(name)) {
            // Through a link the file replaced is another one: the question
            // names it.
            const std::string target = symbolicLinkTarget(name);
            const std::string shown = target.empty() ? "'" + name + "'" : "'" + name + "' (a link to '" + target + "')";
            write = messageBox(screen.loops, shown + " exists.  Overwrite?", nullptr, {"Overwrite", "Cancel"}) == 1;
        }
        std::string problem;
        if (write && !exportTopic(*screen.helpFile, view.page.name, name, &problem))
            messageBox(
                screen.loops,
                problem.empty() ? std::string("Error writing topic file.") : "Error writing topic file.\n\n" + problem,
                nullptr, {"OK"});
    }
    repaintChildren(&screen.desktop, 1);
}

int confirmExit(MainScreen& screen) {
    if (messageBox(screen.loops, "Are you sure you want to exit dravik?", nullptr, {"Yes", "No"}) == 1) return 1;
    repaintChildren(&screen.desktop, 1);
    return 0;
}
