#pragma once
// Writing a finished file so that readers never see a half-written one.
#include <string>
#include <string_view>

namespace brenvox::pdf {

// Writes the bytes to a temporary file in the target's folder and renames it
// over the target. On any failure the target is left as it was and the
// temporary file is removed; the answer says whether the target was replaced.
bool replace_file_contents(const std::string& target, std::string_view bytes);

}  // namespace brenvox::pdf
