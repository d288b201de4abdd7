// Identities of integer and float arithmetic: literals combined, zeros
// and ones dropped, signs moved. Constants are combined only for integers
// (floats would round differently), and x * 0 becomes 0 only where x has
// a value.
#include "engine/sql/constant_tests.h"
#include "engine/sql/expression_simplifier.h"

namespace brenvox::sql {
namespace {

OperatorWord arithmetic(unsigned code) { return make_operator(code == kNegateCode ? 1 : 2, kArithmetic, code); }

// c1 op c2 of two integer literals, as a literal of the type; null when it
// does not fit.
ValueNode combine_constants(TypeWord type, unsigned code, const OptimizerNode& c1, const OptimizerNode& c2) {
  const auto a = integer_literal_value(c1), b = integer_literal_value(c2);
  if (!a || !b || c1.type != type || c2.type != type) return nullptr;
  const std::int64_t r = code == kAddCode ? *a + *b : code == kSubtractCode ? *a - *b : *a * *b;
  return integer_literal(type, r);
}

// The node replaced by one of its operands, when that has the node's type.
bool keep_operand(ValueNode& node, std::size_t i) {
  if (node->operands[i]->type != node->type) return false;
  node = std::move(node->operands[i]);
  return true;
}

bool negate(ValueNode& node) {
  OptimizerNode& operand = *node->operands[0];
  // -(a - b) is b - a; -(-a) is a.
  if (is_operator(&operand, kArithmetic, kSubtractCode) && operand.type == node->type) {
    std::swap(operand.operands[0], operand.operands[1]);
    node = std::move(node->operands[0]);
    return true;
  }
  if (is_operator(&operand, kArithmetic, kNegateCode) && operand.operands[0]->type == node->type) {
    node = std::move(operand.operands[0]);
    return true;
  }
  if (const auto v = integer_literal_value(operand)) {
    if (ValueNode folded = integer_literal(node->type, -*v)) {
      node = std::move(folded);
      return true;
    }
  }
  return false;
}

bool add(ValueNode& node) {
  OptimizerNode& n = *node;
  OptimizerNode& a = *n.operands[0];
  const OptimizerNode& c2 = *n.operands[1];
  // (a + c1) + c2 is a + (c1 + c2); (a - c1) + c2 is a + (c2 - c1).
  if ((is_operator(&a, kArithmetic, kAddCode) || is_operator(&a, kArithmetic, kSubtractCode)) && a.type == n.type &&
      is_literal(a.operands[1].get()) && is_literal(&c2)) {
    const bool plus = op_code(a.op) == kAddCode;
    ValueNode c = plus ? combine_constants(n.type, kAddCode, *a.operands[1], c2)
                       : combine_constants(n.type, kSubtractCode, c2, *a.operands[1]);
    if (c) {
      n.operands[1] = std::move(c);
      n.operands[0] = std::move(a.operands[0]);
      return true;
    }
  }
  if (is_const_zero(*n.operands[1])) return keep_operand(node, 0);
  if (is_const_zero(*n.operands[0])) return keep_operand(node, 1);
  return false;
}

bool subtract(ValueNode& node) {
  OptimizerNode& n = *node;
  OptimizerNode& a = *n.operands[0];
  if (is_const_zero(a) && n.operands[1]->type == n.type) {
    node = operator_of(n.type, arithmetic(kNegateCode), std::move(n.operands[1]));
    return true;
  }
  const OptimizerNode& c2 = *n.operands[1];
  // (a + c) - c2 is a + (c - c2); (a - c) - c2 is a - (c + c2).
  if ((is_operator(&a, kArithmetic, kAddCode) || is_operator(&a, kArithmetic, kSubtractCode)) && a.type == n.type &&
      is_literal(a.operands[1].get()) && is_literal(&c2)) {
    const bool plus = op_code(a.op) == kAddCode;
    ValueNode c = combine_constants(n.type, plus ? kSubtractCode : kAddCode, *a.operands[1], c2);
    if (c) {
      n.op = arithmetic(plus ? kAddCode : kSubtractCode);
      n.operands[1] = std::move(c);
      n.operands[0] = std::move(a.operands[0]);
      return true;
    }
  }
  if (is_const_zero(c2)) return keep_operand(node, 0);
  return false;
}

bool multiply(ValueNode& node) {
  OptimizerNode& n = *node;
  OptimizerNode& a = *n.operands[0];
  OptimizerNode& b = *n.operands[1];
  // (a * c) * c2 is a * (c * c2).
  if (is_operator(&a, kArithmetic, kMultiplyCode) && a.type == n.type && is_literal(a.operands[1].get()) &&
      is_literal(&b)) {
    if (ValueNode c = combine_constants(n.type, kMultiplyCode, *a.operands[1], b)) {
      n.operands[1] = std::move(c);
      n.operands[0] = std::move(a.operands[0]);
      return true;
    }
  }
  // (-a) * (-b) is a * b.
  if (is_operator(&a, kArithmetic, kNegateCode) && is_operator(&b, kArithmetic, kNegateCode) &&
      a.operands[0]->type == a.type && b.operands[0]->type == b.type) {
    n.operands[0] = std::move(a.operands[0]);
    n.operands[1] = std::move(b.operands[0]);
    return true;
  }
  for (std::size_t i = 0; i < 2; ++i) {
    const OptimizerNode& constant = *n.operands[i];
    ValueNode& other = n.operands[1 - i];
    // x * 0 is 0 only when x is not NULL.
    if (is_const_zero(constant) && provably_not_null(*other) && constant.type == n.type)
      return keep_operand(node, i);
    if (is_const_one(constant)) return keep_operand(node, 1 - i);
    if (is_const_minus_one(constant) && other->type == n.type) {
      node = operator_of(n.type, arithmetic(kNegateCode), std::move(other));
      return true;
    }
  }
  return false;
}

}  // namespace

ErrorCode simplify_arithmetic(ValueNode& node, bool& changed) {
  OptimizerNode& n = *node;
  for (const ValueNode& operand : n.operands)
    if (!operand) return 0;
  bool rewrote = false;
  if (n.operands.size() == 1 && op_code(n.op) == kNegateCode) rewrote = negate(node);
  else if (n.operands.size() == 2) {
    switch (op_code(n.op)) {
      case kAddCode: rewrote = add(node); break;
      case kSubtractCode: rewrote = subtract(node); break;
      case kMultiplyCode: rewrote = multiply(node); break;
      default: break;
    }
  }
  changed |= rewrote;
  return 0;
}

}  // namespace brenvox::sql
