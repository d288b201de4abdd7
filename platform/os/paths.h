// Paths as this system writes them: either "\" or "/" separates folders.
// On disk the separator is "/" and names are case-sensitive.
#pragma once

#include <string>
#include <string_view>

namespace brenvox::os {

inline bool is_separator(char c) { return c == '/' || c == '\\'; }

// The path with every separator turned into "/".
std::string native_path(const char* path);

// The file a path written from a folder ("\Report\logo.jpg") names under
// `folder` on disk ("FOLDER/Report/logo.jpg").
std::string path_under(std::string_view folder, std::string_view path);

}  // namespace brenvox::os
