// The canonical order of value trees: first by a precedence of kinds, then
// by type word, then by the kind's own fields.
#include "engine/sql/node_compare.h"

#include <cstring>

#include "engine/sql/operator_words.h"
#include "engine/sql/statement_parameters.h"
#include "engine/values/calculation.h"

namespace brenvox::sql {
namespace {

// Precedence by kind number 0..8.
constexpr int kKindPrecedence[kLastValueKind + 1] = {2, 3, 8, 4, 5, 7, 6, 1, 0};
// The answer for trees that cannot be matched, such as those with an empty operand place. Callers
// read it as "not equal"; it says nothing about how far apart the trees are.
constexpr int kNeverEqual = 1;

int precedence(ValueKind kind) {
  const auto k = static_cast<std::uint16_t>(kind);
  // A kind beyond the table gets -1 and so sorts before every known kind. Kind 8 has precedence 0
  // and kind 0 has 2, so comparing 8 with 0 gives -2.
  return k <= kLastValueKind ? kKindPrecedence[k] : -1;
}

int compare_operands(const OptimizerNode& a, const OptimizerNode& b) {
  const std::size_t n = std::min(a.operands.size(), b.operands.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!a.operands[i] || !b.operands[i]) return kNeverEqual;
    // The first differing pair decides. The lengths count only when all common operands are equal,
    // so one operand against two with the same first one gives -1.
    if (const int d = expr_node_compare(*a.operands[i], *b.operands[i])) return d;
  }
  return static_cast<int>(a.operands.size()) - static_cast<int>(b.operands.size());
}

int compare_operators(const OptimizerNode& a, const OptimizerNode& b) {
  const OperatorWord x = a.op, y = b.op;
  const int fields[][2] = {
      {static_cast<int>(op_group(x)), static_cast<int>(op_group(y))},
      {static_cast<int>(op_code(x)), static_cast<int>(op_code(y))},
      {op_negated(x), op_negated(y)},
      {op_quantified_any(x), op_quantified_any(y)},
      {static_cast<int>(op_count(x)), static_cast<int>(op_count(y))},
  };
  for (const auto& f : fields) {
    if (f[0] != f[1]) return f[0] - f[1];
  }
  return compare_operands(a, b);
}

int compare_literals(const OptimizerNode& a, const OptimizerNode& b) {
  if (a.is_null != b.is_null) return a.is_null - b.is_null;
  // Two nulls are equal here because expr_node_compare has already found their types equal.
  if (a.is_null) return 0;
  note_plan_read(a);
  note_plan_read(b);
  // A value shorter than its type's length is never handed to value_compare, which gets only
  // pointers and no sizes.
  if (a.value.size() < type_length(a.type) || b.value.size() < type_length(b.type)) return kNeverEqual;
  return value_compare(a.type, a.value.data(), b.type, b.value.data(), nullptr);
}

int compare_arrays(const OptimizerNode& a, const OptimizerNode& b) {
  if (a.count != b.count) return a.count < b.count ? -1 : 1;
  note_plan_read(a);
  note_plan_read(b);
  return a.value == b.value ? 0 : kNeverEqual;
}

}  // namespace

int expr_node_compare(const OptimizerNode& a, const OptimizerNode& b) {
  if (const int d = precedence(a.kind) - precedence(b.kind)) return d;
  const auto ta = static_cast<std::int32_t>(a.type), tb = static_cast<std::int32_t>(b.type);
  // Compared with < because the difference of two 32-bit type words could overflow an int.
  if (ta != tb) return ta < tb ? -1 : 1;
  switch (a.kind) {
    case ValueKind::column:
      if (a.table_slot != b.table_slot) return a.table_slot - b.table_slot;
      return a.column - b.column;
    case ValueKind::outer_column:
      if (a.outer_slot != b.outer_slot) return a.outer_slot - b.outer_slot;
      return a.outer_column - b.outer_column;
    case ValueKind::literal: return compare_literals(a, b);
    case ValueKind::array_literal: return compare_arrays(a, b);
    case ValueKind::op: return compare_operators(a, b);
    case ValueKind::conversion:
    case ValueKind::list:
      // Lists are ordered by length before any element is looked at, so a list of two precedes a
      // list of three whatever they hold. Conversions go straight to their operands.
      if (a.kind == ValueKind::list && a.operands.size() != b.operands.size()) {
        return a.operands.size() < b.operands.size() ? -1 : 1;
      }
      return compare_operands(a, b);
    default: return kNeverEqual;
  }
}

}  // namespace brenvox::sql
