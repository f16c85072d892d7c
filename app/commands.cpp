#include "app/commands.h"

#include "app/main_screen.h"
#include "app/program_path.h"
#include "app/windows_file_name.h"
#include "controls/input_box.h"
#include "controls/message_box.h"
#include "helpfile/safe_replace.h"
#include "helpfile/topic_export.h"

#include "helpfile/file_io.h"
#include "helpfile/path_text.h"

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
// ".txt" after them they never name "." or "..".  The name leaves code
// page 437 here, once, as it joins the directory.  The input box holds
// INPUT_BOX_TEXT_MAX shown bytes; a proposal cut there would end inside a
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
    const std::string full = ensureTrailingSeparator(directory) + pathFromPageText(name);
    if (pageTextFromPath(full).size() <= std::size_t(INPUT_BOX_TEXT_MAX)) return full;
    if (name.size() > std::size_t(INPUT_BOX_TEXT_MAX))
        name.erase(std::size_t(INPUT_BOX_TEXT_MAX) - 4, name.size() - std::size_t(INPUT_BOX_TEXT_MAX));
    return pathFromPageText(name);
}

namespace {

// The dialogs name the file as the field showed it; a message that names
// a path (the export's reasons) is page text the same way.
void notice(LoopStack& loops, const std::string& text) { messageBox(loops, text, nullptr, {"OK"}); }

void saveUnder(LoopStack& loops, HelpFile& helpFile, const std::string& topicName, const std::string& path,
               const std::string& shown) {
    if (saveNameRefused(path)) {
        notice(loops, "'" + shown + "' is not a valid file name");
        return;
    }
    if (fileExists(path)) {
        // Through a link the file replaced is another one: the question
        // names it.
        const std::string target = symbolicLinkTarget(path);
        const std::string named =
            target.empty() ? "'" + shown + "'" : "'" + shown + "' (a link to '" + pageTextFromPath(target) + "')";
        if (messageBox(loops, named + " exists.  Overwrite?", nullptr, {"Overwrite", "Cancel"}) != 1) return;
    }
    std::string problem;
    if (!exportTopic(helpFile, topicName, path, &problem))
        notice(loops, problem.empty() ? std::string("Error writing topic file.")
                                      : "Error writing topic file.\n\n" + pageTextFromPath(problem));
}

}  // namespace

// The field shows the path as page text; what the user confirms is turned
// back into the path it stands for, so the file written is the one shown
// even where a letter of the working directory showed as "?".
void saveTopicAsText(MainScreen& screen) {
    HelpView& view = screen.view;
    if (view.page.kind != PageKind::Topic || view.page.name.empty() || screen.helpFile == nullptr)
        return;  // only help-file pages

    const ShownPath proposal = showPath(proposedSaveName(currentDirectory(), view.page.name));
    std::string field = proposal.shown;
    if (inputBox(screen.loops, field, "Save topic as text - Enter file name:", {"OK", "Cancel"}) == 1)
        saveUnder(screen.loops, *screen.helpFile, view.page.name, pathFromShown(proposal, field), field);
    repaintChildren(&screen.desktop, 1);
}

int confirmExit(MainScreen& screen) {
    if (messageBox(screen.loops, "Are you sure you want to exit dravik?", nullptr, {"Yes", "No"}) == 1) return 1;
    repaintChildren(&screen.desktop, 1);
    return 0;
}
