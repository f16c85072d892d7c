#include "app/commands.h"

#include "app/main_screen.h"
#include "app/program_path.h"
#include "controls/input_box.h"
#include "controls/message_box.h"
#include "helpfile/safe_replace.h"
#include "helpfile/topic_export.h"

#include "helpfile/file_io.h"

bool fileExists(const std::string& path) {
    ReplaceTarget target;
    return resolveReplaceTarget(path, &target, nullptr) && target.overwrites;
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

namespace {

void showSaveError(const std::string& problem) {
    messageBox(problem.empty() ? std::string("Error writing topic file.") : "Error writing topic file.\n\n" + problem,
               nullptr, {"OK"});
}

// The name is resolved once; only what a save would write over (a regular
// file or a device) asks first, and the question names what was resolved,
// through a link the file it leads to.  A FIFO, socket or directory is
// refused with its notice, and a link that leads nowhere is no file.  When
// the file under the name is another one by the time it would be
// replaced, nothing is written and the question is asked again about the
// new one.
void saveUnderName(const std::string& topicName, const std::string& name) {
    // A name that keeps changing under the save (someone racing it) ends
    // in the error after a few rounds instead of holding the viewer.
    constexpr int MAX_ROUNDS = 8;
    for (int round = 0;; ++round) {
        ReplaceTarget target;
        std::string problem;
        if (!resolveReplaceTarget(name, &target, &problem)) return showSaveError(problem);
        if (target.overwrites) {
            const std::string shown = target.linkTarget.empty()
                                          ? "'" + name + "'"
                                          : "'" + name + "' (a link to '" + target.linkTarget + "')";
            if (messageBox(shown + " exists.  Overwrite?", nullptr, {"Overwrite", "Cancel"}) != 1) return;
        }
        bool changed = false;
        if (exportTopicTo(topicName, target, &problem, &changed)) return;
        if (!changed || round + 1 == MAX_ROUNDS) return showSaveError(problem);
    }
}

}  // namespace

void saveTopicAsText(MainScreen& screen) {
    HelpView& view = screen.view;
    if (view.isTextFile != 0 || view.topicName.empty()) return;  // only help-file pages

    std::string name = proposedSaveName(currentDirectory(), view.topicName);
    const int choice = inputBox(name, "Save topic as text - Enter file name:", {"OK", "Cancel"});
    if (choice == 1) saveUnderName(view.topicName, name);
    repaintChildren(&screen.desktop, 1);
}

int confirmExit(MainScreen& screen) {
    if (messageBox("Are you sure you want to exit dravik?", nullptr, {"Yes", "No"}) == 1) return 1;
    repaintChildren(&screen.desktop, 1);
    return 0;
}
