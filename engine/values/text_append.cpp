// VARCHAR append in place (see text_append.h).
#include "engine/values/text_append.h"

#include <algorithm>
#include <cstring>

#include "engine/memory/memory.h"

namespace brenvox {

namespace {

// The longest counted text and the longest VARCHAR type length that a
// concatenation gives (count, text and closing zero byte).
constexpr std::size_t kMaxText = kMaxCountedText;
constexpr std::uint32_t kMaxVarcharLength = kMaxCountedText + 2;
// Bytes of a VARCHAR's type length outside its text: the count and the
// closing zero byte.
constexpr std::uint32_t kCountBytes = 2;

// The text length a counted value holds, clipped to its type length as the
// operators read it.
std::size_t append_text_length(const ValueRecord* v) {
  const std::size_t n = counted_length(v->data());
  return std::min<std::size_t>(n, v->length() - kCountBytes);
}

bool appendable(const ValueRecord* v) {
  return v->storage() == SC_VARCHAR && !v->null && v->length() >= kCountBytes;
}

// Gives target's data at least length bytes, keeping its whole data (text
// and zeroed room).
bool reserve(ValueRecord* target, std::uint32_t length) {
  if (length <= kValueInlineBytes && !target->external) return true;
  if (target->external && engine_block_size(target->store.block) >= length) return true;
  // Room for the appends to come: twice the length, within the largest
  // text.
  const std::size_t room = std::max<std::size_t>(length, std::min<std::size_t>(2 * std::size_t{length}, kMaxVarcharLength));
  auto* block = static_cast<std::uint8_t*>(engine_alloc(room));
  if (!block) return false;
  std::memcpy(block, target->data(), target->length());
  if (target->external) engine_free(target->store.block);
  target->store.block = block;
  target->external = 1;
  return true;
}

}  // namespace

bool text_append_in_place(ValueRecord* target, const ValueRecord* right) {
  if (!target || !right || target == right || target->shared() || !appendable(target) || !appendable(right))
    return false;
  const std::size_t la = append_text_length(target), lb = append_text_length(right);
  // The general result's type length: both lengths, one count less.
  const std::uint32_t length = std::min(target->length() + right->length() - kCountBytes, kMaxVarcharLength);
  if (la + lb > kMaxText || la + lb > length - kCountBytes) return false;
  const std::uint32_t old_length = target->length();
  if (!reserve(target, length)) return false;
  std::uint8_t* data = target->data();
  std::uint8_t* text = data + kCountBytes;
  const std::uint8_t* tail = right->data() + kCountBytes;
  // Blanks stored as zero bytes at the end of the left text are real blanks
  // once text follows them.
  if (lb > 0 && tail[0] != 0 && la > 0)
    for (std::size_t i = la; i > 0 && text[i - 1] == 0; --i) text[i - 1] = ' ';
  std::memcpy(text + la, tail, lb);
  // Every VARCHAR record holds zeros from the end of its text to the end of
  // its type length: the wire form, row images and copies carry those bytes
  // whole. The old room is zero already, so only what the type length gains
  // past the new text needs zeroing: at most the right operand's length.
  const std::size_t zero_from = std::max<std::size_t>(kCountBytes + la + lb, old_length);
  if (zero_from < length) std::memset(data + zero_from, 0, length - zero_from);
  set_counted_length(data, static_cast<std::uint16_t>(la + lb));
  target->type = type_with_length(target->type, length);
  return true;
}

}  // namespace brenvox
