// Making and converting the value-tree nodes of search conditions (see
// condition_nodes.h).
#include "engine/sql/condition_nodes.h"

#include <algorithm>
#include <cstring>

#include "engine/base/error_codes.h"
#include "engine/sql/statement_parameters.h"
#include "engine/values/conversion.h"
#include "engine/values/litcalc.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"

namespace brenvox::sql {

ValueRecord* node_value(const OptimizerNode& n) {
  note_value_read(n);
  return literal_record(n);
}

ValueRecord* literal_record(const OptimizerNode& n) {
  ValueRecord* v = n.is_null ? value_new_null(n.type) : value_new(n.type);
  if (!v) return nullptr;
  note_plan_read(n);
  if (!n.is_null) std::memcpy(v->data(), n.value.data(), std::min<std::size_t>(n.value.size(), v->length()));
  return v;
}

ValueNode literal_from_owned(ValueRecord* v) {
  if (!v) return nullptr;
  ValueNode n = literal_node(*v);
  value_release(v);
  return n;
}

ValueNode operator_node(TypeWord type, OperatorWord op, ValueNode a, ValueNode b, ValueNode c) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::op;
  n->type = type;
  n->op = op;
  for (ValueNode* operand : {&a, &b, &c})
    if (*operand) n->operands.push_back(std::move(*operand));
  return n;
}

ValueNode fold_binary(OperatorWord w, const OptimizerNode& left, const OptimizerNode& right) {
  ValueRecord* a = node_value(left);
  ValueRecord* b = a ? node_value(right) : nullptr;
  if (!b) {
    value_release(a);
    return nullptr;
  }
  return literal_from_owned(literal_binary_op(w, a, b));
}

ValueNode literal_node(const ValueRecord& value) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::literal;
  n->type = value.type;
  n->is_null = value.is_null() ? kNullIndicator : 0;
  if (value.is_null())
    n->value.assign(value.length(), kNullIndicator);
  else
    n->value.assign(value.data(), value.data() + value.length());
  return n;
}

ValueNode column_node(TypeWord type, std::uint16_t table, std::uint16_t column, std::uint32_t domain) {
  auto n = std::make_unique<OptimizerNode>();
  n->kind = ValueKind::column;
  n->type = type;
  n->table_slot = table;
  n->column = column;
  n->domain = domain;
  return n;
}

namespace {

bool sized_code(unsigned code) {
  return code == SC_CHAR || code == SC_VARCHAR || code == SC_BINARY || code == SC_VARBINARY || code == SC_UNICODE;
}

ValueNode conversion_node(TypeWord target, ValueNode operand) {
  auto conversion = std::make_unique<OptimizerNode>();
  conversion->kind = ValueKind::conversion;
  conversion->type = target;
  conversion->operands.push_back(std::move(operand));
  return conversion;
}

// Checks common to every conversion; false after raising.
bool convertible(TypeWord target, OptimizerNode& node) {
  if (type_storage(node.type) == SC_NONE) {
    value_raise(err::kConvertComposite);
    return false;
  }
  if (!allowed_value_storage(type_storage(target))) {
    value_raise(err::kIllegalSearchType);
    return false;
  }
  if (is_column_ref(node)) node.domain = 0;
  return true;
}

}  // namespace

bool shortens(TypeWord from, TypeWord to) {
  const unsigned code = type_storage(to);
  return sized_code(code) && type_storage(from) == code && type_length(to) != 0 && type_length(from) != 0 &&
         type_length(to) < type_length(from);
}

ValueNode expr_convert(TypeWord target, ValueNode node) {
  if (!node) return nullptr;
  if (!convertible(target, *node)) return nullptr;
  // A literal made long here would be a local value the dataserver cannot
  // reach: the conversion travels with the literal instead.
  const unsigned to = type_storage(target);
  if (node->kind == ValueKind::literal && to != SC_LONGBIN && to != SC_LONGCHAR) {
    ValueRecord* v = literal_record(*node);
    ValueNode converted = v ? literal_from_owned(value_convert(target, v)) : nullptr;
    if (converted) tag_converted(*converted, *node, target);
    return converted;
  }
  // A node of the target's storage is relabelled, but a text or a binary
  // made longer keeps its own type under a conversion: its type may stand
  // for a shorter conversion already applied (an UPDATE's SET value
  // varchar[1](c) put into its column), whose cut would be lost.
  const bool sized_bytes = to == SC_CHAR || to == SC_VARCHAR || to == SC_BINARY || to == SC_VARBINARY;
  if (type_storage(node->type) == to && type_length(target) != 0 &&
      !(sized_bytes && type_length(target) > type_length(node->type))) {
    node->type = target;
    return node;
  }
  return conversion_node(target, std::move(node));
}

ValueNode written_convert(TypeWord target, ValueNode node) {
  if (!node) return nullptr;
  // Relabelled, a value read from the rows would look unconverted where
  // it is stored, and one too long for its column would be refused
  // instead of cut.
  if (node->kind != ValueKind::literal && shortens(node->type, target)) {
    if (!convertible(target, *node)) return nullptr;
    return conversion_node(target, std::move(node));
  }
  return expr_convert(target, std::move(node));
}

}  // namespace brenvox::sql
