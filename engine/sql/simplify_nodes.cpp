// Node tests and literal builders of the simplification rules.
#include "engine/sql/simplify_nodes.h"

#include <cstring>

#include "engine/sql/constant_tests.h"
#include "engine/sql/statement_parameters.h"
#include "engine/values/number_image.h"

namespace brenvox::sql {

bool is_literal(const OptimizerNode* n) { return n && n->kind == ValueKind::literal; }
bool is_null_literal(const OptimizerNode* n) { return is_literal(n) && n->is_null != 0; }

// The group has to match as well as the code, because the groups reuse code numbers: 1 is kAddCode
// in arithmetic but kOrCode in logic.
bool is_operator(const OptimizerNode* n, unsigned group, unsigned code) {
  return n && n->kind == ValueKind::op && op_group(n->op) == group && op_code(n->op) == code;
}

// A range test, so it relies on the storage codes from SC_UNSIGNED to SC_DECIMAL being contiguous.
bool is_numeric_storage(TypeWord t) { return type_storage(t) >= SC_UNSIGNED && type_storage(t) <= SC_DECIMAL; }
bool is_integer_storage(TypeWord t) { return type_storage(t) == SC_UNSIGNED || type_storage(t) == SC_SIGNED; }

bool provably_not_null(const OptimizerNode& n) {
  switch (n.kind) {
    case ValueKind::literal:
      return n.is_null == 0;
    case ValueKind::conversion:
      // A conversion is as non-NULL as its operand; one without an operand proves nothing.
      return !n.operands.empty() && n.operands[0] && provably_not_null(*n.operands[0]);
    case ValueKind::op:
      // False means "not proven", not "may be NULL": comparisons and logic land here whatever
      // their operands are.
      if (op_group(n.op) != kArithmetic) return false;
      for (const auto& operand : n.operands)
        if (!operand || !provably_not_null(*operand)) return false;
      return true;
    default:
      return false;
  }
}

ValueNode boolean_literal(bool value) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::literal;
  n->type = kBooleanResult;
  n->value.assign(1, value ? kTrueValue : kFalseValue);
  return n;
}

ValueNode unknown_literal() {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::literal;
  n->type = kBooleanResult;
  // is_null is what is_null_literal tests; the value byte repeats the indicator.
  n->is_null = kNullIndicator;
  n->value.assign(1, kNullIndicator);
  return n;
}

ValueNode operator_of(TypeWord type, OperatorWord op, ValueNode a, ValueNode b) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::op;
  n->type = type;
  n->op = op;
  n->operands.push_back(std::move(a));
  // A null b makes a unary node with one operand, not two with an empty second.
  // simplify_expression counts on this for NOT, which it rewrites only when there is exactly one
  // operand.
  if (b) n->operands.push_back(std::move(b));
  return n;
}

std::optional<std::int64_t> integer_literal_value(const OptimizerNode& n) {
  const std::uint32_t width = type_length(n.type);
  if (!is_literal(&n) || n.is_null || !is_integer_storage(n.type) || (width != 1 && width != 2 && width != 4))
    return std::nullopt;
  note_plan_read(n);
  // A value shorter than its type's width would be read past its end.
  if (n.value.size() < width) return std::nullopt;
  return int_image_read(n.value.data(), width, type_storage(n.type) == SC_SIGNED);
}

ValueNode integer_literal(TypeWord type, std::int64_t value) {
  const std::uint32_t width = type_length(type);
  if (!is_integer_storage(type) || (width != 1 && width != 2 && width != 4)) return nullptr;
  const bool is_signed = type_storage(type) == SC_SIGNED;
  const int bits = static_cast<int>(width * 8);
  // One signed byte gives bits = 8 and the range -128 to 127; four unsigned bytes give 0 to
  // 4294967295. The shifts are done in 64 bits because 1 << 32 would overflow an int.
  const std::int64_t low = is_signed ? -(std::int64_t{1} << (bits - 1)) : 0;
  const std::int64_t high = is_signed ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
  if (value < low || value > high) return nullptr;
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::literal;
  n->type = type;
  n->value.assign(width, 0);
  if (width == 1) {
    n->value[0] = static_cast<std::uint8_t>(value);
  } else if (width == 2) {
    // The cast keeps the low 16 bits, so -1 is stored as 0xFFFF, in the machine's byte order.
    const auto image = static_cast<std::uint16_t>(value);
    std::memcpy(n->value.data(), &image, 2);
  } else {
    const auto image = static_cast<std::uint32_t>(value);
    std::memcpy(n->value.data(), &image, 4);
  }
  return n;
}

OperatorWord mirror_comparison(OperatorWord op) {
  const unsigned code = op_code(op);
  unsigned mirrored = code;
  // Each test reads the original code, not mirrored; otherwise the next line would turn a swapped
  // `>` back again.
  if (code == kGreaterCode) mirrored = kLessCode;
  if (code == kLessCode) mirrored = kGreaterCode;
  if (code == kLeftOuterCode) mirrored = kRightOuterCode;
  if (code == kRightOuterCode) mirrored = kLeftOuterCode;
  // The code fills the top five bits, 27 to 31. Only they are replaced, so group, quantifier and
  // negation carry over.
  return (op & ~(31u << 27)) | (mirrored << 27);
}

}  // namespace brenvox::sql
