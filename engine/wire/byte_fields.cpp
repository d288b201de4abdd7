// Text fields of fixed size in wire buffers.
#include "engine/wire/byte_fields.h"

#include <cstring>

namespace brenvox::wire {

void store_text_field(std::uint8_t* field, std::size_t size, const char* text) {
  // Keeps size - 1 below from wrapping round.
  if (size == 0) return;
  std::memset(field, 0, size);
  if (!text) return;
  // For size 8 and a text of ten characters, seven are copied and the zeroed last byte ends the
  // text.
  const std::size_t n = strnlen(text, size - 1);
  std::memcpy(field, text, n);
}

std::size_t text_field_length(const std::uint8_t* field, std::size_t size) {
  const void* nul = std::memchr(field, 0, size);
  return nul ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - field) : size;
}

}  // namespace brenvox::wire
