// What the tests expect that depends on the platform they run on.
#pragma once

#include <string_view>

#ifdef _WIN32
inline constexpr char PATH_SEPARATOR = '\\';
inline constexpr std::string_view PLATFORM_NAME = "win32";
// Windows holds every path in UTF-8, whatever the locale says.
inline constexpr bool PATHS_ALWAYS_UTF8 = true;
#else
inline constexpr char PATH_SEPARATOR = '/';
inline constexpr std::string_view PLATFORM_NAME = "linux";
inline constexpr bool PATHS_ALWAYS_UTF8 = false;
#endif
