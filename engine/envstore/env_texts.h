// The texts of the store's own error codes, built into the library so that
// they can be reported when the store itself is unusable.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox {

// The built-in text of a store code, or null for any other code.
const char* env_builtin_text(std::int16_t code);

// Copies text into buf (cut to size - 1 characters, terminated), its "%s"
// replaced by file.
void env_format_text(const char* text, const char* file, char* buf, std::size_t size);

}  // namespace brenvox
