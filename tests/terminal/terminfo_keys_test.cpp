// The key decoder against the terminal descriptions in the machine's
// terminfo database: every key of the console layer's table that an entry
// describes must decode to its key string.  The entries are read with
// infocmp, so the sequences are the terminals' own, not ours.
#include "toolkit/keys.h"
#include "toolkit/terminal/key_decoder.h"
#include "toolkit/terminal/terminal_input.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns a terminfo string value into its bytes: \E, ^X, \\, \, and the
// other backslash escapes, and octal \ddd (\0 is NUL sent as 0200).
std::string unescapeTerminfo(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '^' && i + 1 < text.size()) {
            const char next = text[++i];
            out += next == '?' ? '\x7f' : char(next & 0x1F);
            continue;
        }
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        const char next = text[++i];
        if (next >= '0' && next <= '7') {
            int value = 0;
            int digits = 0;
            while (digits < 3 && i < text.size() && text[i] >= '0' && text[i] <= '7') {
                value = value * 8 + (text[i] - '0');
                ++i;
                ++digits;
            }
            --i;
            out += value == 0 ? '\x80' : char(value);
            continue;
        }
        switch (next) {
        case 'E':
        case 'e': out += '\x1b'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 's': out += ' '; break;
        case 'l': out += '\n'; break;
        default: out += next; break;  // \\ \, \^ \:
        }
    }
    return out;
}

TEST(TerminfoUnescape, Forms) {
    EXPECT_EQ(unescapeTerminfo("\\E[1;5D"), "\x1b[1;5D");
    EXPECT_EQ(unescapeTerminfo("\\E^I"), "\x1b\t");
    EXPECT_EQ(unescapeTerminfo("^?"), "\x7f");
    EXPECT_EQ(unescapeTerminfo("\\E[8\\^"), "\x1b[8^");
    EXPECT_EQ(unescapeTerminfo("\\\\\\,\\072"), "\\,:");
}

// The string capabilities of one entry, or nothing when it is not installed.
std::map<std::string, std::string> readEntry(const std::string& name) {
    std::map<std::string, std::string> capabilities;
    const std::string command = "infocmp -1 -x " + name + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return capabilities;
    std::string line;
    for (int c = std::fgetc(pipe.get()); c != EOF; c = std::fgetc(pipe.get())) {
        if (c != '\n') {
            line += char(c);
            continue;
        }
        const std::size_t start = line.find_first_not_of(" \t");
        const std::size_t equals = line.find('=');
        if (start != std::string::npos && line[start] != '#' && equals != std::string::npos && line.back() == ',')
            capabilities[line.substr(start, equals - start)] =
                unescapeTerminfo(line.substr(equals + 1, line.size() - equals - 2));
        line.clear();
    }
    return capabilities;
}

// Capabilities whose meaning is the same in every entry.
const std::map<std::string, std::string>& fixedMeanings() {
    static const std::map<std::string, std::string> meanings = {
        {"kcuu1", std::string(KEY_UP)},
        {"kcud1", std::string(KEY_DOWN)},
        {"kcub1", std::string(KEY_LEFT)},
        {"kcuf1", std::string(KEY_RIGHT)},
        {"khome", std::string(KEY_HOME)},
        {"kend", std::string(KEY_END)},
        {"kpp", std::string(KEY_PAGE_UP)},
        {"knp", std::string(KEY_PAGE_DOWN)},
        {"kich1", extendedKey(82)},
        {"kdch1", std::string(KEY_DELETE)},
        {"kcbt", std::string(KEY_SHIFT_TAB)},
        {"kcbt2", std::string(KEY_SHIFT_TAB)},
        {"kf1", std::string(KEY_F1)},
        {"kf2", std::string(KEY_F2)},
        {"kf3", std::string(KEY_F3)},
        {"kf4", extendedKey(62)},
        {"kf5", extendedKey(63)},
        {"kf6", extendedKey(64)},
        {"kf7", std::string(KEY_F7)},
        {"kf8", extendedKey(66)},
        {"kf9", extendedKey(67)},
        {"kf10", extendedKey(68)},
        {"kf11", extendedKey(133)},
        {"kf12", extendedKey(134)},
        // Ctrl with the cursor keys
        {"kLFT5", std::string(KEY_CTRL_LEFT)},
        {"kRIT5", std::string(KEY_CTRL_RIGHT)},
        {"kEND5", std::string(KEY_CTRL_END)},
        {"kNXT5", std::string(KEY_CTRL_PAGE_DOWN)},
        {"kHOM5", std::string(KEY_CTRL_HOME)},
        {"kPRV5", std::string(KEY_CTRL_PAGE_UP)},
        {"kUP5", extendedKey(141)},
        {"kDN5", extendedKey(145)},
        {"kDC5", extendedKey(147)},
        {"kIC5", extendedKey(146)},
        // Alt with the cursor keys
        {"kHOM3", extendedKey(151)},
        {"kUP3", extendedKey(152)},
        {"kPRV3", extendedKey(153)},
        {"kLFT3", extendedKey(155)},
        {"kRIT3", extendedKey(157)},
        {"kEND3", extendedKey(159)},
        {"kDN3", extendedKey(160)},
        {"kNXT3", extendedKey(161)},
        {"kIC3", extendedKey(162)},
        {"kDC3", extendedKey(163)},
        // Shift with the cursor keys: a PC keyboard gives the plain key
        {"kLFT", std::string(KEY_LEFT)},
        {"kRIT", std::string(KEY_RIGHT)},
        {"kHOM", std::string(KEY_HOME)},
        {"kEND", std::string(KEY_END)},
        {"kPRV", std::string(KEY_PAGE_UP)},
        {"kNXT", std::string(KEY_PAGE_DOWN)},
        {"kDC", std::string(KEY_DELETE)},
        {"kIC", extendedKey(82)},
        {"kri", std::string(KEY_UP)},
        {"kind", std::string(KEY_DOWN)},
        {"kent", "\r"},
        {"kbs", "\b"},
    };
    return meanings;
}

// Shift, Ctrl and Alt F-keys.  Entries in xterm's layout number them twelve
// to a modifier (kf13 Shift+F1, kf25 Ctrl+F1, kf49 Alt+F1, so kf52 is
// Alt+F4); entries in the VT220 layout have kf13 to kf20 as F13 to F20,
// which rxvt and the Linux console send for Shift+F3 to Shift+F10.
void addFunctionKeyMeanings(const std::map<std::string, std::string>& entry,
                            std::map<std::string, std::string>& meanings) {
    const auto kf13 = entry.find("kf13");
    if (kf13 == entry.end()) return;
    const std::string& value = kf13->second;
    auto code = [](int base, int key) {
        return key < 10 ? base + key : (base == 84 ? 135 : base == 94 ? 137 : 139) + key - 10;
    };
    if (value.size() > 2 && value.substr(value.size() - 2) == "2P") {
        const int groups[][2] = {{13, 84}, {25, 94}, {49, 104}};  // first kf number, scan code of F1
        for (const auto& group : groups)
            for (int key = 0; key < 12; ++key)
                meanings["kf" + std::to_string(group[0] + key)] = extendedKey(code(group[1], key));
    } else if (value == "\x1b[25~") {
        for (int key = 0; key < 8; ++key) meanings["kf" + std::to_string(13 + key)] = extendedKey(86 + key);
    }
}

std::vector<std::string> keysOf(const std::string& bytes) {
    TerminalInput input(true);
    input.feed(bytes, 0.0);
    input.expire(1.0);
    std::vector<std::string> keys;
    for (std::string key = input.takeKey(); !key.empty(); key = input.takeKey()) keys.push_back(key);
    return keys;
}

TEST(TerminfoKeys, EveryDescribedKeyDecodes) {
    // The terminals the viewer is meant for, and the variants of each that
    // describe other keys (rxvt without unicode, screen with the Linux
    // console's keys, xterm's older layouts).
    const char* names[] = {"xterm",
                           "xterm-256color",
                           "xterm-new",
                           "xterm-xfree86",
                           "xterm-vt220",
                           "vte",
                           "vte-256color",
                           "gnome",
                           "gnome-256color",
                           "konsole",
                           "konsole-256color",
                           "kitty",
                           "alacritty",
                           "st",
                           "st-256color",
                           "mlterm",
                           "rxvt",
                           "rxvt-256color",
                           "rxvt-unicode",
                           "rxvt-unicode-256color",
                           "putty",
                           "putty-256color",
                           "screen",
                           "screen-256color",
                           "screen.xterm-256color",
                           "screen.linux",
                           "tmux",
                           "tmux-256color",
                           "linux",
                           "linux-16color",
                           "vt220"};
    std::string checked;
    std::string missing;
    for (const char* name : names) {
        const auto entry = readEntry(name);
        if (entry.empty()) {
            missing += std::string(" ") + name;
            continue;
        }
        SCOPED_TRACE(name);
        auto meanings = fixedMeanings();
        addFunctionKeyMeanings(entry, meanings);
        int keys = 0;
        for (const auto& [capability, key] : meanings) {
            const auto found = entry.find(capability);
            if (found == entry.end()) continue;
            SCOPED_TRACE(capability + "=" + testing::PrintToString(found->second));
            EXPECT_EQ(keysOf(found->second), std::vector<std::string>{key});
            ++keys;
        }
        // The suspend key, where the entry names it, is no key but a stop.
        if (const auto found = entry.find("kspd"); found != entry.end()) {
            TerminalInput input(true);
            input.feed(found->second, 0.0);
            EXPECT_TRUE(input.takeSuspend());
            ++keys;
        }
        EXPECT_GT(keys, 10);
        checked += " " + std::string(name) + "(" + std::to_string(keys) + ")";
    }
    std::printf("terminfo entries checked:%s\n", checked.c_str());
    if (!missing.empty()) std::printf("terminfo entries not installed:%s\n", missing.c_str());
    if (checked.empty()) GTEST_SKIP() << "no terminfo entry installed";
}

}  // namespace
