#include "app/commands.h"

#include "app/main_screen.h"
#include "app/program_path.h"
#include "controls/input_box.h"
#include "controls/message_box.h"
#include "helpfile/topic_export.h"

#include "helpfile/file_io.h"

#include <sys/stat.h>

bool fileExists(const std::string& path) {
    struct stat status {};
    if (!pathStatus(path, &status)) return false;
    return !S_ISDIR(status.st_mode);
}

// The topic name comes from the help file: a "/" in it (or on Windows a
// "\\" or a drive's ":") would make the proposed file land outside the
// working directory, so the name part keeps no separator and no control
// byte.  Dots stay: with ".txt" after them they
// never name "." or "..".
std::string proposedSaveName(const std::string& directory, const std::string& topicName) {
    std::string name = topicName;
    for (char& c : name)
        if (!isFileNameByte(c)) c = '_';
    return ensureTrailingSeparator(directory) + name + ".txt";
}

void saveTopicAsText(MainScreen& screen) {
    HelpView& view = screen.view;
    if (view.isTextFile == 1 || view.topicName.empty()) return;

    std::string name = proposedSaveName(currentDirectory(), view.topicName);
    const int choice = inputBox(name, "Save topic as text - Enter file name:", {"OK", "Cancel"});
    if (choice == 1) {
        bool write = true;
        if (fileExists(name))
            write = messageBox("'" + name + "' exists.  Overwrite?", nullptr, {"Overwrite", "Cancel"}) == 1;
        if (write && !exportTopic(view.topicName, name))
            messageBox("Error writing topic file.", nullptr, {"OK"});
    }
    repaintChildren(&screen.desktop, 1);
}

int confirmExit(MainScreen& screen) {
    if (messageBox("Are you sure you want to exit dravik?", nullptr, {"Yes", "No"}) == 1) return 1;
    repaintChildren(&screen.desktop, 1);
    return 0;
}
