// A key as a terminal's description names it: the bytes the terminal sends
// and the key string of the console layer they stand for.
#pragma once

#include <string>

struct DescribedKey {
    std::string sequence;
    std::string key;
};
