// The value-tree nodes that search conditions are made of: literals,
// column references, operators and conversions, and an operation on two
// literals folded into one. The parser (search_condition.cpp) and operand
// typing (operand_typing.h) build with them; the statement compilers use
// the public ones too.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/values/value.h"
#include "engine/wire/query_tree.h"

namespace brenvox::sql {

using ValueNode = std::unique_ptr<OptimizerNode>;

// The null-indicator value that marks a NULL.
constexpr std::uint8_t kNullIndicator = 1;

// The node converted to target (literals at once); null after raising.
ValueNode expr_convert(TypeWord target, ValueNode node);
// A conversion the statement wrote (char[3](w)): like expr_convert, but a
// value it can cut keeps its conversion node, so the cut is done wherever
// the value goes.
ValueNode written_convert(TypeWord target, ValueNode node);
// Whether a value of type from converted to type to can be cut: a shorter
// text, binary or unicode of the same storage.
bool shortens(TypeWord from, TypeWord to);
// A literal node holding a copy of the value.
ValueNode literal_node(const ValueRecord& value);
// A kind-0 column reference.
ValueNode column_node(TypeWord type, std::uint16_t table, std::uint16_t column, std::uint32_t domain);

// A storage that a value of a condition may have: a simple one but object
// names and C strings, or a long value.
inline bool allowed_value_storage(unsigned s) {
  return (s >= 1 && s <= 16 && s != SC_OBJNAME && s != SC_CSTRING) || s == SC_LONGBIN || s == SC_LONGCHAR;
}

inline bool is_column_ref(const OptimizerNode& n) {
  return n.kind == ValueKind::column || n.kind == ValueKind::outer_column;
}

// A new value record holding a literal node's value; null when memory runs
// out.
ValueRecord* node_value(const OptimizerNode& n);
// The same, for a step that a kept compile repeats with each execution's
// value (a conversion): it does not count as the compile reading it.
ValueRecord* literal_record(const OptimizerNode& n);
// A literal node of v, which it releases; null for a null v.
ValueNode literal_from_owned(ValueRecord* v);
// An operator node over up to three operands, taken over.
ValueNode operator_node(TypeWord type, OperatorWord op, ValueNode a, ValueNode b = nullptr, ValueNode c = nullptr);
// An operation on two literals, computed now.
ValueNode fold_binary(OperatorWord w, const OptimizerNode& left, const OptimizerNode& right);

}  // namespace brenvox::sql
