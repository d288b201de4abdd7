// Plans and value trees as text.
#include "engine/sql/plan_text.h"

#include <cstring>

#include "engine/sql/planning_state.h"
#include "engine/sql/simplify_nodes.h"
#include "engine/values/litcalc.h"
#include "engine/values/number_image.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/dictionary_layout.h"

namespace brenvox::sql {
namespace {

// Renders plan trees and value trees as text by recursion, without changing them. plan_text walks
// a plan through plan_lines, which writes an indented line for a node and then its children;
// node_text makes the node's own line and calls value_text for conditions and expressions.
// value_text passes a sub-query to plan_line, which puts the whole nested plan on one line, so
// plans and values recurse into each other. Both plan forms show an index leaf that fetches rows
// as a join of two inputs.
struct OperatorName {
  unsigned group;
  unsigned code;
  const char* plain;
  // Repeats plain for operators that have no negated spelling in the table, such as + and AND.
  const char* negated;
};

// Searched by group and code together, since codes repeat between groups. These operators stand
// between their operands; forms of another shape, such as BETWEEN, IS NULL and NOT, are written by
// operator_text before it looks here.
constexpr OperatorName kOperatorNames[] = {
    {kArithmetic, kAddCode, "+", "+"},      {kArithmetic, kSubtractCode, "-", "-"},
    {kArithmetic, kMultiplyCode, "*", "*"}, {kArithmetic, kDivideCode, "/", "/"},
    {kArithmetic, 5, "%", "%"},             {kComparison, kGreaterCode, ">", "<="},
    {kComparison, kLessCode, "<", ">="},    {kComparison, kEqualCode, "=", "<>"},
    {kComparison, kLeftOuterCode, "*=", "*="}, {kComparison, kRightOuterCode, "=*", "=*"},
    {kComparison, kFullOuterCode, "*=*", "*=*"}, {kComparison, kLikeCode, "LIKE", "NOT LIKE"},
    {kLogical, kOrCode, "OR", "OR"},        {kLogical, kAndCode, "AND", "AND"},
    {kBitwise, 1, "|", "|"},                {kBitwise, 2, "&", "&"},
    {kBitwise, 3, "^", "^"},
};

const char* operator_name(OperatorWord op) {
  for (const OperatorName& n : kOperatorNames)
    if (n.group == op_group(op) && n.code == op_code(op)) return op_negated(op) ? n.negated : n.plain;
  return "?";
}

// Booleans and integers of up to four bytes are read straight from the bytes; other types go
// through the value layer's conversion to VARCHAR. The caller must supply at least
// type_length(type) bytes, which value_text checks.
std::string literal_text(TypeWord type, const std::uint8_t* bytes, bool is_null) {
  if (is_null) return "NULL";
  const unsigned s = type_storage(type);
  if (s == SC_BOOLEAN) return bytes[0] == 1 ? "TRUE" : bytes[0] == 0 ? "FALSE" : "UNKNOWN";
  if (is_integer_storage(type) && type_length(type) <= 4)
    return std::to_string(int_image_read(bytes, type_length(type), s == SC_SIGNED));
  ValueRecord* v = value_new(type);
  if (!v) return "?";
  std::memcpy(v->data(), bytes, v->length());
  ValueRecord* text = value_convert(type_word_of(SC_VARCHAR, 0), v);
  if (!text) return "?";
  // The characters start two bytes into the VARCHAR image, after the count that counted_length
  // reads.
  std::string out(reinterpret_cast<const char*>(text->data() + 2), counted_length(text->data()));
  value_release(text);
  // Cuts the text at its first zero byte; the loop after it drops trailing blanks, so a CHAR value
  // 'ab' padded to five characters prints as 'ab'.
  out.resize(std::strlen(out.c_str()));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  const bool quoted = s == SC_CHAR || s == SC_VARCHAR || s == SC_CSTRING;
  return quoted ? "'" + out + "'" : out;
}

std::string plan_line(const ExprNode* node);

std::string operands_text(const OptimizerNode& n, const char* separator) {
  std::string out;
  for (std::size_t i = 0; i < n.operands.size(); ++i)
    out += (i ? separator : "") + (n.operands[i] ? value_text(*n.operands[i]) : std::string("?"));
  return out;
}

std::string operator_text(const OptimizerNode& n) {
  const unsigned group = op_group(n.op), code = op_code(n.op);
  // An absent or null operand gives ?, so the fixed shapes below can ask for operand 1 or 2
  // without checking the count.
  const auto operand = [&](std::size_t i) { return i < n.operands.size() && n.operands[i] ? value_text(*n.operands[i]) : "?"; };
  const std::string neg = op_negated(n.op) ? "NOT " : "";
  if (group == kLogical && code == kNotCode) return "NOT " + operand(0);
  if (group == kArithmetic && code == kNegateCode) return "-" + operand(0);
  if (group == 0) return operand(0);
  // The operand count, not the code, tells the complement from the binary bit operators in the
  // table.
  if (group == kBitwise && n.operands.size() == 1) return "~" + operand(0);
  if (group == kComparison && code == kNullTestCode) return "(" + operand(0) + " IS " + neg + "NULL)";
  if (group == kComparison && code == kBetweenCode)
    return "(" + operand(0) + " " + neg + "BETWEEN " + operand(1) + " AND " + operand(2) + ")";
  // Code 10 is the one in op_word::kExists: 0x50110000 >> 27 is 10.
  if (group == kComparison && (code == 10 || code == kForCode))
    return neg + (code == 10 ? "EXISTS " : "FOR ALL ") + operand(0);
  if (group == kSearchComparison) {
    // IN is "= ANY" (quantifier bit set, not negated) and NOT IN is "<> ALL" (bit clear, negated),
    // so the two flags differ in both. In "= ALL" and "<> ANY" they are equal, and those keep the
    // quantifier form below.
    const bool in = code == kEqualCode && op_quantified_any(n.op) != op_negated(n.op);
    if (in) return "(" + operand(0) + (op_negated(n.op) ? " NOT IN " : " IN ") + operand(1) + ")";
    // The name table lists comparisons only under kComparison, so the group in bits 19 to 22 is
    // replaced while code and negation stay. For "> ANY", 0x092A0000 becomes 0x09120000, which is
    // found as >.
    const OperatorWord plain = (n.op & ~(15u << 19)) | (kComparison << 19);
    return "(" + operand(0) + " " + operator_name(plain) + (op_quantified_any(n.op) ? " ANY " : " ALL ") +
           operand(1) + ")";
  }
  // The parentheses show how operators nest, so the text needs no precedence rules: (t0.c1 =
  // (t1.c2 + 1)).
  return "(" + operands_text(n, (std::string(" ") + operator_name(n.op) + " ").c_str()) + ")";
}

std::string column_text(std::uint16_t table, std::uint16_t column) {
  if (table == kComputedTable) return "v" + std::to_string(column);
  return "t" + std::to_string(table) + ".c" + std::to_string(column);
}

const char* operation_name(PlanOperation op) {
  switch (op) {
    case PlanOperation::table_scan: return "table";
    case PlanOperation::index_access: return "index";
    case PlanOperation::join: return "join";
    case PlanOperation::restriction: return "restriction";
    case PlanOperation::projection: return "projection";
    case PlanOperation::grouping: return "group by";
    case PlanOperation::aggregation: return "aggregation";
    case PlanOperation::group_aggregation: return "group aggregation";
    case PlanOperation::sort: return "sort";
    // Operations without a case above share this one name.
    default: return "set operation";
  }
}

// The node's own line, without its children.
std::string node_text(const ExprNode& node) {
  std::string out = operation_name(node.operation);
  switch (node.operation) {
    case PlanOperation::table_scan:
      out += " t" + std::to_string(node.leaf.table_slot);
      if (node.leaf.access_mode == kFetchByRowIdAccess)
        out += " by row id " + column_text(kComputedTable, node.leaf.result_column);
      if (node.leaf.access_mode == kCountRowsAccess)
        out += " count into " + column_text(kComputedTable, node.leaf.result_column);
      break;
    case PlanOperation::index_access:
      out += " t" + std::to_string(node.index.table_slot) + " index " +
             std::to_string(wire::key_id(node.index.index_number));
      if (node.condition) out += " " + value_text(*node.condition);
      // A rowid_column of 0 means that the leaf gives no row identifiers. An aggregate leaf is not
      // marked "alone"; its max or min is added below.
      if (node.index.rowid_column) out += " row id " + column_text(kComputedTable, node.index.rowid_column);
      else if (!node.index.aggregate_kind) out += " alone";  // a covering index: no row is fetched
      if (node.index.single_row) out += " single row";
      if (node.index.aggregate_kind == kMax) out += " max";
      if (node.index.aggregate_kind == kMin) out += " min";
      break;
    case PlanOperation::join:
      if (node.condition) out += " on " + value_text(*node.condition);
      if (node.post_condition) out += " then " + value_text(*node.post_condition);
      break;
    case PlanOperation::restriction:
      if (node.condition) out += " " + value_text(*node.condition);
      break;
    case PlanOperation::projection:
      // A table's computed join values name the virtual column each fills.
      if (node.properties & access_bit::kComputedColumns) out = "compute";
      if (node.distinct) out += " distinct";
      for (std::size_t i = 0; i < node.projections.size(); ++i) {
        const ProjectionEntry& e = node.projections[i];
        out += i ? ", " : " ";
        if (node.properties & access_bit::kComputedColumns) out += column_text(e.table, e.column) + " = ";
        // An entry without an expression passes a column through, so the column itself is printed.
        out += e.value ? value_text(*e.value) : column_text(e.table, e.column);
      }
      break;
    case PlanOperation::grouping:
      for (std::size_t i = 0; i < node.group_columns.size(); ++i)
        out += (i ? ", " : " ") + column_text(node.group_columns[i].table, node.group_columns[i].column);
      break;
    case PlanOperation::aggregation:
    case PlanOperation::group_aggregation:
      for (std::size_t i = 0; i < node.aggregates.size(); ++i) {
        // Indexed by the function code, so the order must follow the codes and every code up to
        // kSum needs an entry here.
        static constexpr const char* kNames[] = {"carry", "count", "max", "min", "avg", "sum"};
        const AggregateEntry& e = node.aggregates[i];
        out += i ? ", " : " ";
        out += e.function <= kSum ? kNames[e.function] : "?";
        // A null argument prints as *, giving count(*).
        out += "(" + std::string(e.distinct ? "distinct " : "") + (e.argument ? value_text(*e.argument) : "*") + ")";
      }
      break;
    case PlanOperation::sort:
      for (std::size_t i = 0; i < node.order.size(); ++i)
        out += (i ? ", " : " ") + column_text(node.order[i].table, node.order[i].column) +
               (node.order[i].descending ? " desc" : "");
      break;
    default:
      break;
  }
  return out;
}

// An index leaf that fetches its table's rows is shown as the join by row
// identifier it stands for: the index, then the table read by row id.
std::string row_fetch_text(const ExprNode& index) {
  // The index gives row identifiers in one virtual column and the table reads them in the next
  // number down: with rowid_column 500 this prints "join on (v500 = v499)".
  return "join on (" + column_text(kComputedTable, index.index.rowid_column) + " = " +
         column_text(kComputedTable, fetched_row_column(index.index)) + ")";
}
std::string fetched_table_text(const ExprNode& index) {
  return "table t" + std::to_string(index.index.table_slot) + " by row id " +
         column_text(kComputedTable, fetched_row_column(index.index));
}
bool is_row_fetch(const ExprNode& node) {
  return node.operation == PlanOperation::index_access && fetches_rows(node.index);
}

void plan_lines(const ExprNode* node, int indent, std::string& out) {
  if (!node) return;
  const auto line = [&](int depth, const std::string& text) {
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + text + "\n";
  };
  // One leaf becomes three lines, with the index and the table one level deeper, as if they were
  // children of a join node. The leaf's own child pointers are not followed.
  if (is_row_fetch(*node)) {
    line(indent, row_fetch_text(*node));
    line(indent + 1, node_text(*node));
    line(indent + 1, fetched_table_text(*node));
    return;
  }
  line(indent, node_text(*node));
  plan_lines(node->child.get(), indent + 1, out);
  plan_lines(node->second_child.get(), indent + 1, out);
}

// A slash leads to the first child and an ampersand to the second: a restriction over a scan reads
// "restriction (t0.c1 = 5) / table t0". A null plan gives empty text, so value_text prints such a
// sub-query as "()".
std::string plan_line(const ExprNode* node) {
  if (!node) return "";
  if (is_row_fetch(*node)) return row_fetch_text(*node) + " / " + node_text(*node) + " & " + fetched_table_text(*node);
  std::string out = node_text(*node);
  if (node->child) out += " / " + plan_line(node->child.get());
  if (node->second_child) out += " & " + plan_line(node->second_child.get());
  return out;
}

}  // namespace

std::string value_text(const OptimizerNode& n) {
  switch (n.kind) {
    case ValueKind::column:
      return column_text(n.table_slot, n.column);
    case ValueKind::outer_column:
      return "outer" + std::to_string(n.scope_level) + "." + column_text(static_cast<std::uint16_t>(n.outer_slot),
                                                                         static_cast<std::uint16_t>(n.outer_column));
    case ValueKind::literal:
      // The size is tested before literal_text reads the bytes; a value shorter than its type
      // prints as ?.
      return n.value.size() >= type_length(n.type) ? literal_text(n.type, n.value.data(), n.is_null != 0) : "?";
    case ValueKind::array_literal: {
      const std::uint32_t width = type_length(n.type);
      std::string out = "(";
      // Elements lie packed, width bytes each, and only whole ones are printed: a count of 3 with
      // width 4 and 10 stored bytes shows two.
      for (std::uint32_t i = 0; i < n.count && std::size_t{i + 1} * width <= n.value.size(); ++i)
        out += (i ? ", " : "") + literal_text(n.type, n.value.data() + std::size_t{i} * width, false);
      return out + ")";
    }
    case ValueKind::subquery:
      return n.subquery ? "(" + plan_line(n.subquery->plan.get()) + ")" : "()";
    case ValueKind::op:
      return operator_text(n);
    case ValueKind::conversion:
      return "convert(" + operands_text(n, ", ") + ")";
    case ValueKind::list:
      return "{" + operands_text(n, ", ") + "}";
  }
  return "?";
}

// A holder without a plan gives an empty string, because plan_lines returns at once on null.
std::string plan_text(const ExprHolder& query) {
  std::string out;
  plan_lines(query.plan.get(), 0, out);
  return out;
}

}  // namespace brenvox::sql
