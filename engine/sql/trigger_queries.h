// The queries a row trigger runs around its statement: every column of the
// target table over the rows a condition picks, and the condition that
// finds rows again by their primary key values.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/sql/query_catalog.h"
#include "engine/sql/search_condition.h"
#include "engine/sql/select_statement.h"

namespace brenvox::sql {

// A SELECT of every column of the table in column order, as a scrolling
// cursor reads it, over the rows condition picks (every row when it is
// null), sorted by the primary key when the table has one, so that the
// images before and after a change list their rows in the same order.
CompiledSelect select_table_rows(const CatalogTable& table, ValueNode condition);

// The primary key's values of a row laid out by columns (the table's
// columns in order); empty when the table has no key or one of the row's
// key values is NULL or not given.
using KeyValues = std::vector<ValueNode>;
KeyValues row_key_values(const CatalogTable& table, const std::vector<ColumnDescriptor>& columns,
                         const std::uint8_t* row);

// Most rows the rows after a change are read back for by their keys; the
// condition (and its bound values) grows with each one.
constexpr std::size_t kMaxRowsReadByKey = 1000;

// "key = values" for each row's values, joined with OR; null for no rows.
ValueNode key_match_condition(const CatalogTable& table, std::vector<KeyValues> rows);

}  // namespace brenvox::sql
