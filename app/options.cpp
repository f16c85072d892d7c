/*
 * Turns the command line into a set of flags and a list of lines, without printing anything
 * itself. Each argument is looked up in a table and applied in order, until an empty or unknown
 * one stops the loop; only then are the text blocks assembled from the flags. The colour options
 * also change global state as soon as they are met.
 */
#include "app/options.h"

#include "helpfile/ascii_case.h"
#include "toolkit/screen.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

enum class OptionAction { Help, BlackAndWhite, Blue, Version };

struct OptionForm {
    std::string_view name;
    OptionAction action;
};

// Names must be lower case here, because findOption folds the argument before comparing.
constexpr std::array<OptionForm, 11> OPTION_TABLE = {{
    {"-help", OptionAction::Help},
    {"-h", OptionAction::Help},
    {"/help", OptionAction::Help},
    {"/h", OptionAction::Help},
    {"/?", OptionAction::Help},
    {"-bw", OptionAction::BlackAndWhite},
    {"/bw", OptionAction::BlackAndWhite},
    {"-blue", OptionAction::Blue},
    {"/blue", OptionAction::Blue},
    {"-version", OptionAction::Version},
    {"/version", OptionAction::Version},
}};

constexpr std::array<std::string_view, 7> USAGE_BLOCK = {
    "Usage: dravik [options]",
    "",
    "options:",
    "   /h /help      this help page",
    "   /blue         use blue back ground",
    "   /bw           black and white only",
    "   /version      display version",
};

// Matches whole names only: "/BLUE" folds to "/blue" and is found, "/blu" gives null. The pointer
// leads into the constant table, so it stays valid.
const OptionForm* findOption(const std::string& argument) {
    const std::string folded = asciiLowered(argument);
    const auto found = std::find_if(OPTION_TABLE.begin(), OPTION_TABLE.end(),
                                    [&](const OptionForm& form) { return form.name == folded; });
    return found == OPTION_TABLE.end() ? nullptr : &*found;
}

void apply(OptionAction action, StartupOptions& options) {
    switch (action) {
    case OptionAction::Help: options.help = true; break;
    case OptionAction::Version: options.version = true; break;
    case OptionAction::BlackAndWhite:
        options.blackAndWhite = true;
        chooseBlackAndWhite();
        break;
    case OptionAction::Blue:
        // Black and white wins over blue in either order.
        if (!options.blackAndWhite) defaultBackColor = 1;
        break;
    }
}

// Blocks are printed in a fixed order, one empty line between two of them.
void appendBlock(StartupOptions& options, const auto& lines, bool& anyBlock) {
    if (anyBlock) options.output.emplace_back();
    anyBlock = true;
    for (const auto& line : lines) options.output.emplace_back(line);
}

}  // namespace

void chooseBlackAndWhite() {
    setColorEnabled(0);
    // Undoes an earlier /blue: "/blue /bw" sets the colour to 1 and then to 0 here, while for "/bw
    // /blue" the check in apply keeps it at 0.
    defaultBackColor = 0;
}

StartupOptions parseOptions(const std::vector<std::string>& arguments) {
    StartupOptions options;
    for (const std::string& argument : arguments) {
        if (argument.empty()) break;  // an empty argument ends parsing
        const OptionForm* form = findOption(argument);
        if (form == nullptr) {
            options.output.push_back("Invalid option '" + argument + "'");
            options.invalid = true;
            options.exitStatus = 1;
            // Options before the bad one keep their effect and later ones are not read: "/help
            // /foo /version" gives the error, the hint, an empty line and the usage, but no
            // version block.
            break;
        }
        apply(form->action, options);
    }
    bool anyBlock = false;
    if (options.invalid) {
        // The hint follows the invalid-option line directly.
        options.output.emplace_back("Use 'dravik /help' for options");
        anyBlock = true;
    }
    if (options.help) appendBlock(options, USAGE_BLOCK, anyBlock);
    if (options.version) appendBlock(options, versionBlock(), anyBlock);
    return options;
}

// Colour options alone do not end start-up.
bool optionsEndStartup(const StartupOptions& options) { return options.invalid || options.help || options.version; }
