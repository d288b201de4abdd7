#include "dataserver/query/text_cuts.h"

#include <cstdint>
#include <string>

#include "dataserver/store/value_functions.h"

namespace dataserver::query {
namespace {

using namespace brenvox;

bool is_text_code(unsigned code) { return code == SC_CHAR || code == SC_VARCHAR; }
bool is_bytes_code(unsigned code) { return code == SC_BINARY || code == SC_VARBINARY; }

// The characters or bytes a type holds; a counted one's count takes two.
std::uint32_t room(TypeWord type) {
  const std::uint32_t length = type_length(type);
  const unsigned code = type_storage(type);
  if (code == SC_VARCHAR || code == SC_VARBINARY) return length > 2 ? length - 2 : 0;
  return length;
}

bool cuts(TypeWord own, TypeWord read) {
  const unsigned from = type_storage(own), code = type_storage(read);
  const bool kinds = (is_text_code(from) && is_text_code(code)) || (is_bytes_code(from) && is_bytes_code(code));
  return kinds && type_length(read) != 0 && (type_length(own) == 0 || room(read) < room(own));
}

void column_reads(const OptimizerNode* n, std::uint16_t table, std::uint16_t column, std::vector<TypeWord>& types) {
  if (!n) return;
  if (n->kind == ValueKind::column && n->table_slot == table && n->column == column) types.push_back(n->type);
  for (const auto& operand : n->operands) column_reads(operand.get(), table, column, types);
}

// Whether grouping lies below node; the reads of the nodes above it are added.
bool reads_above(const ExprNode& node, const ExprNode& grouping, std::uint16_t table, std::uint16_t column,
                 std::vector<TypeWord>& types) {
  if (&node == &grouping) return true;
  const bool below = (node.child && reads_above(*node.child, grouping, table, column, types)) ||
                     (node.second_child && reads_above(*node.second_child, grouping, table, column, types));
  if (!below) return false;
  for (const ProjectionEntry& e : node.projections) column_reads(e.value.get(), table, column, types);
  for (const AggregateEntry& a : node.aggregates) column_reads(a.argument.get(), table, column, types);
  column_reads(node.condition.get(), table, column, types);
  column_reads(node.post_condition.get(), table, column, types);
  return true;
}

}  // namespace

TypeWord grouped_read_type(const ExprNode& root, const ExprNode& grouping, std::uint16_t table, std::uint16_t column,
                           TypeWord own) {
  std::vector<TypeWord> types;
  reads_above(root, grouping, table, column, types);
  TypeWord longest = 0;
  for (const TypeWord t : types) {
    if (t == 0 || !cuts(own, t)) return 0;
    if (!longest || room(t) > room(longest)) longest = t;
  }
  return longest;
}

std::optional<SqlValue> text_cut(const SqlDialect& d, const SqlValue& v, TypeWord to) {
  const unsigned from = type_storage(v.type), code = type_storage(to);
  const bool text = is_text_code(from) && is_text_code(code);
  if (!text && !(is_bytes_code(from) && is_bytes_code(code))) return std::nullopt;
  // An unsized target takes the whole value; an unsized counted source
  // may hold anything, so only its values can tell.
  if (type_length(to) == 0) return std::nullopt;
  const std::uint32_t keep = room(to);
  const bool fixed = from == SC_CHAR || from == SC_BINARY;
  if (type_length(v.type) != 0 && room(v.type) <= keep) return std::nullopt;
  std::string sql = v.sql;
  // A fixed source is converted whole, its padding too, so that every
  // value of it warns when its type is longer than the target, as the
  // client's does. The store keeps it without its padding.
  if (fixed && type_length(v.type) != 0) {
    sql = text ? d.padded(sql, type_length(v.type))
               : d.joined_bytes(sql, d.blob_literal(std::string(type_length(v.type), '\0')));
  }
  const std::string cut = d.unicode_conversion(text ? store::kCutTextFunction : store::kCutBytesFunction,
                                               sql + ", " + std::to_string(keep));
  // A CHAR is kept without its padding; its row pads it again.
  if (code == SC_CHAR) return SqlValue{"rtrim(" + cut + ")", to};
  return SqlValue{cut, to};
}

}  // namespace dataserver::query
