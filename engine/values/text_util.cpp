/*
 * Both loops walk back from the last byte and stop at the first byte that is text, so inner blanks
 * and zeros stay.
 */
#include "engine/values/text_util.h"

namespace brenvox {

void text_pad_blanks(std::size_t length, std::uint8_t* buffer) {
  while (length > 0 && buffer[length - 1] == 0) buffer[--length] = ' ';
}

std::ptrdiff_t text_trim_blanks(std::size_t length, std::uint8_t* buffer) {
  // Signed, so that an empty or wholly blank buffer ends at -1.
  std::ptrdiff_t i = static_cast<std::ptrdiff_t>(length) - 1;
  while (i >= 0 && (buffer[i] == ' ' || buffer[i] == 0)) buffer[i--] = 0;
  return i;
}

}  // namespace brenvox
