// The readable names of the page colour classes.  A class is written as
// "{name}" or "{number}" in the sources and stored as the colour pair
// 27, 128 + class.  Classes whose colour repeats an earlier one (4 to 7, 9,
// 13 to 15) have only their number.
#pragma once

#include <array>
#include <string_view>

struct ColourName {
    std::string_view name;
    int colourClass;
    std::string_view shownAs;  // the viewer's colour, for the documentation
};

inline constexpr std::array<ColourName, 8> COLOUR_NAMES = {{
    {"text", 0, "light grey, ordinary text"},
    {"white", 1, "white"},
    {"link", 2, "light green, the colour of link text"},
    {"magenta", 3, "magenta"},
    {"grey", 8, "light grey"},
    {"green", 10, "light green"},
    {"red", 11, "light red"},
    {"yellow", 12, "yellow"},
}};

inline constexpr int COLOUR_CLASS_COUNT = 16;
inline constexpr unsigned char COLOUR_PAIR_BASE = 128;
