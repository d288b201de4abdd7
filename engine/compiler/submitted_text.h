// One chunk of the text submitted for a program: the compiler's lexer reads
// the chain chunk by chunk. A chunk may carry one typed value that stands in
// the program before the chunk's text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox {

struct ValueRecord;

struct SubmittedText {
  SubmittedText* next;
  ValueRecord* value;    // owned; taken over by the lexer
  std::uint32_t length;  // text bytes
  char* text;            // length bytes and a zero byte, in the same block
};

// A new chunk holding a copy of n bytes of text and the value (owned from
// now on, may be null); null when memory runs out (the value is then freed).
SubmittedText* submitted_text_new(const char* text, std::size_t n, ValueRecord* value);

// Frees one chunk and its value.
void submitted_text_free(SubmittedText* chunk);

// Frees a whole chain.
void submitted_chain_free(SubmittedText* first);

}  // namespace brenvox
