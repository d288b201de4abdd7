// Merging column-passing derived tables into their block.
#include "engine/sql/derived_projections.h"

#include "engine/sql/outer_join_simplification.h"

namespace brenvox::sql {
namespace {

// Tables, inner joins and WHERE conditions only.
bool plain_from(const ExprNode* n) {
  if (!n) return false;
  switch (n->operation) {
    case PlanOperation::table_scan: return true;
    case PlanOperation::restriction: return plain_from(n->child.get());
    case PlanOperation::join: return plain_from(n->child.get()) && plain_from(n->second_child.get());
    default: return false;
  }
}

// Each entry is a column of the derived table's own tables under its own
// (table, column) number.
bool passes_columns_only(const ExprNode& p) {
  for (const ProjectionEntry& e : p.projections) {
    const OptimizerNode* v = e.value.get();
    if (!v || v->kind != ValueKind::column || v->table_slot == kComputedTable || v->table_slot != e.table ||
        v->column != e.column)
      return false;
  }
  return !p.projections.empty();
}

}  // namespace

bool merge_derived_projection(std::unique_ptr<ExprNode>& slot, const ExprNode& block_root) {
  ExprNode* p = slot.get();
  // A DISTINCT one removes rows its block would keep.
  if (!p || p->operation != PlanOperation::projection || p->distinct || !passes_columns_only(*p) ||
      !plain_from(p->child.get()))
    return false;
  if (block_has_outer_join(block_root)) return false;
  slot = std::move(p->child);
  return true;
}

}  // namespace brenvox::sql
