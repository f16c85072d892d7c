// The commands of the main loop that talk to the user through dialogs.
#pragma once

#include <string>

struct MainScreen;

// Saves the page shown as a plain text file under a name the user confirms.
void saveTopicAsText(MainScreen& screen);
// 1 when the user confirms leaving the viewer.
int confirmExit(MainScreen& screen);

// Whether saving to `path` would replace something the user has: an
// ordinary file, read-only or not.  A directory is not such a file.
bool fileExists(const std::string& path);
// The name proposed for saving `topicName` in `directory`.
std::string proposedSaveName(const std::string& directory, const std::string& topicName);
