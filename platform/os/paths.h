// Paths as this system writes them: either "\" or "/" separates folders.
// On disk the separator is "/" and names are case-sensitive.
#pragma once

#include <string>

namespace brenvox::os {

inline bool is_separator(char c) { return c == '/' || c == '\\'; }

// The path with every separator turned into "/".
std::string native_path(const char* path);

}  // namespace brenvox::os
