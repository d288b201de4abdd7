// Length-prefixed strings (a length byte, then the characters) to and from
// the zero-terminated texts of the workers. Input strings are copied, never
// rewritten: a caller's string may live in read-only memory.
#pragma once

#include <cstddef>

namespace brenvox {

// A zero-terminated copy of a length-prefixed string (null stays null).
class PascalInput {
 public:
  explicit PascalInput(const unsigned char* string);
  const char* text() const { return null_ ? nullptr : text_; }

 private:
  char text_[256];
  bool null_;
};

// A worker's zero-terminated text into a length-prefixed string: length
// byte and characters, at most 255, as many bytes as the text and its
// terminator took. Nothing happens for a null target.
void pascal_from_text(unsigned char* target, const char* text);

}  // namespace brenvox
