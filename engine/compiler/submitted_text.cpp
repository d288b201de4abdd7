/*
 * Allocates and frees chunks of submitted program text, keeping header, text and closing zero in
 * one block so that only the value needs a separate release.
 */
#include "engine/compiler/submitted_text.h"

#include <cstdlib>
#include <cstring>

#include "engine/compiler/literal.h"

namespace brenvox {

SubmittedText* submitted_text_new(const char* text, std::size_t n, ValueRecord* value) {
  // Bounds the whole block size, so neither the 32-bit length nor the sum below can wrap.
  if (n > UINT32_MAX - sizeof(SubmittedText) - 1) {
    literal_free(value);
    return nullptr;
  }
  auto* chunk = static_cast<SubmittedText*>(std::malloc(sizeof(SubmittedText) + n + 1));
  if (chunk == nullptr) {
    literal_free(value);
    return nullptr;
  }
  chunk->next = nullptr;
  chunk->value = value;
  chunk->length = static_cast<std::uint32_t>(n);
  chunk->text = reinterpret_cast<char*>(chunk + 1);
  if (n > 0) std::memcpy(chunk->text, text, n);
  chunk->text[n] = '\0';
  return chunk;
}

void submitted_text_free(SubmittedText* chunk) {
  if (chunk == nullptr) return;
  literal_free(chunk->value);
  std::free(chunk);
}

void submitted_chain_free(SubmittedText* first) {
  while (first != nullptr) {
    // Read first, because freeing the chunk destroys its link.
    SubmittedText* next = first->next;
    submitted_text_free(first);
    first = next;
  }
}

}  // namespace brenvox
