/*
 * Both conversions are bounded by the length byte: at most 255 characters pass, which leaves one
 * of the copy's 256 bytes for the terminator.
 */
#include "engine/api/xdb/pascal_text.h"

#include <cstring>

namespace brenvox {

PascalInput::PascalInput(const unsigned char* string) : null_(string == nullptr) {
  std::size_t n = null_ ? 0 : string[0];
  if (n > 0) std::memcpy(text_, string + 1, n);
  text_[n] = '\0';
}

void pascal_from_text(unsigned char* target, const char* text) {
  if (target == nullptr) return;
  std::size_t n = ::strnlen(text, 255);
  std::memmove(target + 1, text, n);
  target[0] = static_cast<unsigned char>(n);
}

}  // namespace brenvox
