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

bool fileExists(const std::string& path) {
    ReplaceTarget target;
    return resolveReplaceTarget(path, &target, nullptr) && target.overwrites;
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

void showSaveError(LoopStack& loops, const std::string& problem) {
    notice(loops, problem.empty() ? std::string("Error writing topic file.")
                                  : "Error writing topic file.\n\n" + pageTextFromPath(problem));
}

// The name is resolved once; only what a save would write over (a regular
// file or a device) asks first, and the question names what was resolved,
// through a link the file it leads to.  A FIFO, socket or directory is
// refused with its notice, and a link that leads nowhere is no file.  When
// the file under the name is another one by the time it would be
// replaced, nothing is written and the question is asked again about the
// new one.
void saveUnder(LoopStack& loops, HelpFile& helpFile, const std::string& topicName, const std::string& path,
               const std::string& shown) {
    if (saveNameRefused(path)) {
        notice(loops, "'" + shown + "' is not a valid file name");
        return;
    }
    // A name that keeps changing under the save (someone racing it) ends
    // in the error after a few rounds instead of holding the viewer.
    constexpr int MAX_ROUNDS = 8;
    for (int round = 0;; ++round) {
        ReplaceTarget target;
        std::string problem;
        if (!resolveReplaceTarget(path, &target, &problem)) return showSaveError(loops, problem);
        if (target.overwrites) {
            const std::string named = target.linkTarget.empty()
                                          ? "'" + shown + "'"
                                          : "'" + shown + "' (a link to '" + pageTextFromPath(target.linkTarget) + "')";
            if (messageBox(loops, named + " exists.  Overwrite?", nullptr, {"Overwrite", "Cancel"}) != 1) return;
        }
        bool changed = false;
        if (exportTopicTo(helpFile, topicName, target, &problem, &changed)) return;
        if (!changed || round + 1 == MAX_ROUNDS) return showSaveError(loops, problem);
    }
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
