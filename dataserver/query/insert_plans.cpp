// Kept one-row INSERT plans, found by the row's own indicators.
#include "dataserver/query/insert_plans.h"

namespace dataserver::query {
namespace {

// Most shapes one connection keeps: a table has few in practice.
constexpr std::size_t kMaxShapes = 256;

// NULL counts as given here, so rows that differ only in value or NULL share a shape: indicators
// 0, 3 and 1 match given = true, false, true.
bool has_shape(const InsertShapePlan& shape, const std::vector<brenvox::ColumnDescriptor>& columns,
               std::span<const std::uint8_t> row) {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (shape.given[i] != (row[columns[i].null_offset] != kNotGiven)) return false;
  return true;
}

}  // namespace

const InsertShapePlan* InsertTablePlan::shape_of(std::span<const std::uint8_t> row, const SqlDialect& dialect) const {
  // Dialects are compared by address, so an equal dialect object elsewhere finds nothing.
  for (const InsertShapePlan& shape : shapes)
    if (shape.dialect == &dialect && has_shape(shape, columns, row)) return &shape;
  return nullptr;
}

InsertPlans& InsertPlans::of(catalog::TableCache& tables) {
  std::unique_ptr<catalog::DerivedPlans>& kept = tables.insert_plans();
  if (!kept) kept = std::make_unique<InsertPlans>();
  return static_cast<InsertPlans&>(*kept);
}

InsertTablePlan& InsertPlans::table(brenvox::wire::ObjectKey key, const catalog::CatalogTable& table) {
  // Map nodes stay put, so the returned reference survives later insertions of other tables.
  const auto [at, made] = tables_.try_emplace(key);
  InsertTablePlan& plan = at->second;
  if (made) {
    plan.columns.resize(table.columns.size());
    for (std::size_t i = 0; i < plan.columns.size(); ++i) plan.columns[i].type = table.columns[i].type;
    plan.row_size = brenvox::compute_row_layout(static_cast<std::uint16_t>(plan.columns.size()), plan.columns.data());
  }
  return plan;
}

// Appends without looking for a duplicate, so call shape_of first; pointers it returned earlier
// may dangle afterwards.
void InsertPlans::keep_shape(InsertTablePlan& plan, std::span<const std::uint8_t> row, const SqlDialect& dialect,
                             const std::string& sql) {
  // The limit spans all tables: with 256 shapes kept, the next call empties every table's list,
  // plan's included, and ends with a count of 1. Row layouts stay, so plan remains usable.
  if (shape_count_ >= kMaxShapes) {
    for (auto& [id, kept] : tables_) kept.shapes.clear();
    shape_count_ = 0;
  }
  InsertShapePlan& shape = plan.shapes.emplace_back();
  shape.dialect = &dialect;
  shape.given.resize(plan.columns.size());
  for (std::size_t i = 0; i < plan.columns.size(); ++i) shape.given[i] = row[plan.columns[i].null_offset] != kNotGiven;
  shape.sql = sql;
  ++shape_count_;
}

}  // namespace dataserver::query
