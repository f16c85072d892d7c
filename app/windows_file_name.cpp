#include "app/windows_file_name.h"

#include "helpfile/ascii_case.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

constexpr std::string_view REFUSED_BYTES = ":*?\"<>|";

constexpr std::array<std::string_view, 4> PLAIN_DEVICES = {"con", "prn", "aux", "nul"};
constexpr std::array<std::string_view, 2> NUMBERED_DEVICES = {"com", "lpt"};
// The digits after COM or LPT that make a device: 1 to 9, and the
// superscripts ¹ ² ³ (UTF-8), which Windows takes for 1, 2, 3.
constexpr std::array<std::string_view, 12> DEVICE_NUMBERS = {"1", "2", "3", "4", "5", "6", "7", "8", "9",
                                                             "\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};

std::string_view lastPart(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos) return path.substr(separator + 1);
    const bool drive = path.size() >= 2 && path[1] == ':' && asciiLower(path[0]) >= 'a' && asciiLower(path[0]) <= 'z';
    return drive ? path.substr(2) : path;
}

// The name up to its first dot, without the spaces Windows drops there:
// "nul .txt" names the device as "nul" does.
bool namesDevice(std::string_view name) {
    std::string stem = asciiLowered(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    if (std::find(PLAIN_DEVICES.begin(), PLAIN_DEVICES.end(), stem) != PLAIN_DEVICES.end()) return true;
    const std::string_view view = stem;
    for (const std::string_view device : NUMBERED_DEVICES)
        for (const std::string_view number : DEVICE_NUMBERS)
            if (view.size() == device.size() + number.size() && view.starts_with(device) && view.ends_with(number))
                return true;
    return false;
}

}  // namespace

bool windowsCanHoldFileName(std::string_view path) {
    const std::string_view name = lastPart(path);
    if (name.empty()) return true;  // a directory: the write itself refuses it
    const bool refusedByte = std::any_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 32 || REFUSED_BYTES.find(c) != std::string_view::npos;
    });
    return !refusedByte && name.back() != '.' && name.back() != ' ' && !namesDevice(name);
}

bool saveNameRefused(std::string_view path) {
#ifdef _WIN32
    return !windowsCanHoldFileName(path);
#else
    (void)path;
    return false;
#endif
}
