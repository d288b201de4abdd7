// Choosing an index that holds every projected column of a table.
#include "engine/sql/covering_index.h"

#include <algorithm>

#include "engine/sql/planning_state.h"

namespace brenvox::sql {
namespace {

// A null node answers false, so the caller can pass a projection's child unchecked. A WHERE or a
// join puts another operation under the projection, and such a block keeps its plan.
bool is_bare_table(const ExprNode* n) {
  return n && n->operation == PlanOperation::table_scan && n->leaf.access_mode == kScanAccess &&
         n->leaf.result_column == 0;
}

// The block's projection, under the sorts of its ORDER BY.
ExprNode* block_projection(ExprNode* root) {
  while (root && root->operation == PlanOperation::sort) root = root->child.get();
  return root && root->operation == PlanOperation::projection ? root : nullptr;
}

// The projected columns, when each is a plain column of the slot that its
// index key may hold.
bool projected_columns(const ExprNode& projection, std::uint16_t slot, const TableAccessFacts& facts,
                       std::vector<std::uint16_t>* columns) {
  for (const ProjectionEntry& e : projection.projections) {
    const OptimizerNode* v = e.value.get();
    if (!v || v->kind != ValueKind::column || v->table_slot != slot) return false;
    // Column numbers start at 1: column 3 has its type at position 2. Refusing 0 here also keeps
    // the subtraction below from wrapping.
    if (v->column == 0 || v->column > facts.column_types.size()) return false;
    const std::size_t at = v->column - 1;
    if (type_storage(facts.column_types[at]) == SC_VARCHAR) return false;
    // The collation list may be shorter than the type list; a column past its end counts as having
    // no collating sequence.
    if (at < facts.collated.size() && facts.collated[at]) return false;
    columns->push_back(v->column);
  }
  return !columns->empty();
}

// For projected columns {1, 3}, an index on (3, 1, 5) qualifies: it is long enough, starts with 3,
// and holds both. One on (5, 1, 3) does not, because 5 is not projected.
bool holds_all(const CatalogIndex& index, const std::vector<std::uint16_t>& columns) {
  const auto projected = [&](std::uint16_t c) { return std::find(columns.begin(), columns.end(), c) != columns.end(); };
  const auto in_key = [&](std::uint16_t c) {
    return std::find(index.columns.begin(), index.columns.end(), c) != index.columns.end();
  };
  return index.columns.size() >= columns.size() && !index.columns.empty() && projected(index.columns[0]) &&
         std::all_of(columns.begin(), columns.end(), in_key);
}

}  // namespace

void use_covering_index(const AccessFacts& facts, ExprHolder& holder) {
  ExprNode* projection = block_projection(holder.plan.get());
  if (!projection || (projection->properties & access_bit::kComputedColumns)) return;
  ExprNode* leaf = projection->child.get();
  if (!is_bare_table(leaf) || leaf->leaf.table_slot >= holder.tables.size()) return;
  const std::uint16_t slot = leaf->leaf.table_slot;
  const SharedTableFacts table = facts.table_facts(holder.tables[slot]);
  std::vector<std::uint16_t> columns;
  if (!table || !projected_columns(*projection, slot, *table, &columns)) return;
  // The first match in the table's index order wins; sizes are not compared.
  const auto index = std::find_if(table->indexes.begin(), table->indexes.end(),
                                  [&](const CatalogIndex& i) { return holds_all(i, columns); });
  if (index == table->indexes.end()) return;
  // Every test has passed by now, so the leaf is never left half changed. The slot was copied out
  // earlier because the last assignment clears the table fields that held it.
  leaf->operation = PlanOperation::index_access;
  leaf->properties = std::uint32_t{slot} << access_bit::kSlotShift;
  leaf->index = {holder.tables[slot].database, index->number, slot, 0, 0, 0, 0, 0};
  leaf->leaf = {};
}

}  // namespace brenvox::sql
