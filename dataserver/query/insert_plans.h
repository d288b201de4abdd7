// The plans of one-row INSERTs that one connection keeps: per table, its
// stored row layout, and per shape of row (which columns it gives) the SQL
// text written for it in a dialect. They are written from nothing but
// cached catalog facts (columns, types, defaults), so the connection's
// TableCache holds them and forgets them with those facts; every row of a
// known shape then binds its parameters and writes no SQL.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "dataserver/catalog/table_catalog.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "engine/wire/row_layout.h"

namespace dataserver::query {

// A one-row INSERT's column that received no value, and one given NULL
// (any indicator but 0 and this).
constexpr std::uint8_t kNotGiven = 3;

struct InsertShapePlan {
  const SqlDialect* dialect = nullptr;
  std::vector<bool> given;  // per column
  std::string sql;
};

struct InsertTablePlan {
  std::vector<brenvox::ColumnDescriptor> columns;  // the table's stored row layout
  std::uint32_t row_size = 0;
  std::vector<InsertShapePlan> shapes;

  // The plan of the row's shape in the dialect, or null.
  const InsertShapePlan* shape_of(std::span<const std::uint8_t> row, const SqlDialect& dialect) const;
};

class InsertPlans : public catalog::DerivedPlans {
 public:
  // The plans the cache keeps, made on first use.
  static InsertPlans& of(catalog::TableCache& tables);

  // The plan of the table (or view) of that key, its row layout computed
  // on first use.
  InsertTablePlan& table(brenvox::wire::ObjectKey key, const catalog::CatalogTable& table);
  // Keeps the SQL text written for the row's shape in the dialect.
  void keep_shape(InsertTablePlan& plan, std::span<const std::uint8_t> row, const SqlDialect& dialect,
                  const std::string& sql);

 private:
  std::map<brenvox::wire::ObjectKey, InsertTablePlan> tables_;
  std::size_t shape_count_ = 0;
};

}  // namespace dataserver::query
