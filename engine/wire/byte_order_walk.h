// The bounded walk that byte-order conversions share: each field is checked
// against the buffer before it is converted, each pointer is followed only
// inside the buffer, and each tree node is converted once, so a malformed
// or hostile buffer can neither reach outside it nor loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_set>

#include "engine/wire/byte_order_conversion.h"

namespace brenvox::wire {

// What the type field of a column record of a data-definition request
// holds, by the record's column kind.
enum ColumnRecordKind : std::uint16_t { kColumnOfDomain = 0, kColumnOfType = 1, kColumnOfComposite = 2 };

// Where pointers of a packed part lead: pointer p names buffer offset
// origin + (p - base).
struct PointerFrame {
  std::size_t origin = 0;
  std::uint32_t base = 0;
};

class ByteOrderWalk {
 public:
  ByteOrderWalk(std::span<std::uint8_t> bytes, const FieldCodec& codec) : b_(bytes), codec_(codec) {}

  bool ok() const { return ok_; }
  bool fail() { return ok_ = false; }
  bool has(std::size_t at, std::size_t size) const { return at <= b_.size() && size <= b_.size() - at; }
  std::size_t size() const { return b_.size(); }
  // A single byte, which needs no conversion; a byte outside fails the walk.
  std::uint8_t byte(std::size_t at) {
    if (!has(at, 1)) return fail(), 0;
    return b_[at];
  }

  // Each converts the field when it lies in the buffer and answers its
  // host value; a field outside fails the walk and answers 0.
  std::uint16_t u16(std::size_t at);
  std::uint32_t u32(std::size_t at);
  void f64(std::size_t at);
  TypeWord type(std::size_t at);
  std::uint32_t key(std::size_t at);
  std::uint32_t op(std::size_t at);
  std::uint32_t node_flags(std::size_t at);
  std::uint32_t flag_bits(std::size_t at);
  void u16_halves(std::size_t at) {
    u16(at);
    u16(at + 2);
  }
  // swap_object_key: a key word followed by a 16-bit field.
  void object_key(std::size_t at) {
    key(at);
    u16(at + 4);
  }
  // A key word, a 16-bit count at 4 and that many 16-bit fields from 6.
  void key_record(std::size_t at);

  // Converts a pointer field and answers the offset it names, or 0 for a
  // null pointer; a pointer outside the buffer fails the walk.
  std::size_t pointer(std::size_t at, const PointerFrame& frame);

  // A value's data by its type word, and a null-indicator byte with the
  // data at the next multiple of 4.
  void typed_data(std::size_t at, TypeWord type);
  void typed_value(std::size_t at, TypeWord type) { typed_data(at + 4, type); }

  // Packed trees: an expression holder, a query-tree node, a value node.
  void expr_holder(std::size_t at, const PointerFrame& frame);
  void value_tree(std::size_t pointer_field, const PointerFrame& frame);
  void plan_tree(std::size_t pointer_field, const PointerFrame& frame);
  // A column record of a data-definition request.
  void column_record(std::size_t at);
  // The token text of a statement request, from at to its end token.
  void token_text(std::size_t at);

 private:
  bool first_visit(std::size_t at);
  void inline_holder(std::size_t at, const PointerFrame& frame);
  void plan_node(std::size_t at, const PointerFrame& frame);
  void value_node(std::size_t at, const PointerFrame& frame);

  std::span<std::uint8_t> b_;
  const FieldCodec& codec_;
  bool ok_ = true;
  unsigned depth_ = 0;
  std::unordered_set<std::size_t> visited_;
};

}  // namespace brenvox::wire
