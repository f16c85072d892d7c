// What the tests expect that depends on the platform they run on.
#pragma once

#include <string_view>

#ifdef _WIN32
inline constexpr char PATH_SEPARATOR = '\\';
inline constexpr std::string_view PLATFORM_NAME = "win32";
#else
inline constexpr char PATH_SEPARATOR = '/';
inline constexpr std::string_view PLATFORM_NAME = "linux";
#endif
