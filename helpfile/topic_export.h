// A page saved as plain text: what the reader sees, without the markup.
#pragma once

#include <string>
#include <string_view>

#include "helpfile/safe_replace.h"

// The page's text with colours, hidden link targets and anchors removed.
// `bytes` must be followed by a readable 0 byte (page buffers always are).
std::string markupToText(const char* bytes, int count);

class HelpFile;

// Looks the topic up again in `helpFile` and writes its text to `path`
// under the rules of safe_replace.h.  1 when every byte was written, 0
// otherwise, with a sentence for the user in `problem` when one is given.
int exportTopic(HelpFile& helpFile, std::string_view topicName, const std::string& path,
                std::string* problem = nullptr);

// The same to a target resolved beforehand (the one the user was asked
// about); `*changed` is set when the file under its name is no longer that
// one, and then nothing was written.
int exportTopicTo(HelpFile& helpFile, std::string_view topicName, const ReplaceTarget& target, std::string* problem,
                  bool* changed);
