// Column lookup through the scopes of the blocks being compiled.
#include "engine/sql/query_scope.h"

#include <strings.h>

#include "engine/base/error_codes.h"
#include "engine/values/runtime_hooks.h"

namespace brenvox::sql {

// The count moves only when the bit was clear, so adding a table twice counts it once. Index 37 is
// bit 5 of word 1; the four words hold indexes below 128.
bool TableBitset::add(std::uint16_t index) {
  if (has(index)) return false;
  words_[index / 32] |= 1u << (index % 32);
  ++count_;
  return true;
}

// Replaces the whole set with indexes 0 to n - 1, so the count is n whatever was in it before.
void TableBitset::fill(std::uint16_t n) {
  words_ = {};
  for (std::uint16_t i = 0; i < n; ++i) words_[i / 32] |= 1u << (i % 32);
  count_ = n;
}

bool names_equal(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

namespace {

// The pointer leads into the entry's own column list and holds only while that list is unchanged.
// Null means no such column.
const CatalogColumn* find_column(const ScopeTable& entry, const std::string& name) {
  for (const CatalogColumn& c : entry.table.columns)
    if (names_equal(c.name, name)) return &c;
  return nullptr;
}

const CatalogComposite* find_composite(const ScopeTable& entry, const std::string& name) {
  for (const CatalogComposite& c : entry.table.composites)
    if (names_equal(c.name, name)) return &c;
  return nullptr;
}

// Reading a composite column reads each of its columns.
bool may_read_components(QueryCatalog& catalog, const CatalogTable& table, const CatalogComposite& composite) {
  // The first refused column ends the check, and the ones after it are not asked about.
  for (std::uint16_t position : composite.components)
    if (!catalog.may_read_column(table, position)) return false;
  return true;
}

}  // namespace

bool resolve_column(QueryScope& innermost, QueryCatalog& catalog, const std::string& qualifier,
                    const std::string& name, ResolvedColumn& out) {
  // Holds the first failure while the search goes on: 0 for none, -1 for one already raised, or
  // the unknown alias code, raised only if no scope answers.
  ErrorCode first_error = 0;
  for (QueryScope* scope = &innermost; scope; scope = scope->parent) {
    for (ScopeTable& entry : scope->tables) {
      if (!qualifier.empty() && !names_equal(entry.alias, qualifier)) continue;
      const CatalogColumn* column = find_column(entry, name);
      // Positions count from 1, so column 3 of a derived table takes its table and column numbers
      // from sources[2]. The type and domain still come from the derived column.
      if (column && entry.derived) {
        // A derived table's column is the column or slot it was made from.
        const ColumnSource& source = entry.derived->result->sources[column->position - 1];
        out = {source.table, source.column, scope->level, column->type, column->domain, &entry, nullptr};
        return true;
      }
      if (column && catalog.may_read_column(entry.table, column->position)) {
        out = {entry.base_number, column->position, scope->level, column->type, column->domain, &entry, nullptr};
        return true;
      }
      // A composite is tried only in a base table without a plain column of that name, so a plain
      // column hides it even when it may not be read.
      const CatalogComposite* composite = column || entry.derived ? nullptr : find_composite(entry, name);
      if (composite && may_read_components(catalog, entry.table, *composite)) {
        out = {entry.base_number, 0, scope->level, 0, composite->domain, &entry, composite};
        return true;
      }
      if (composite && !first_error) first_error = -1;
      // A column the user may not read: the violation has been raised;
      // a later entry with the column may still answer.
      if (column && !first_error) first_error = -1;
      // A qualified name looks no further than the first entry with its alias in this scope; the
      // enclosing scopes are still searched.
      if (!qualifier.empty()) break;
    }
    // An alias missing here is only noted, since an enclosing block may define it.
    if (!qualifier.empty() && !first_error) {
      bool alias_found = false;
      for (const ScopeTable& entry : scope->tables) alias_found |= names_equal(entry.alias, qualifier);
      if (!alias_found) first_error = err::kUnknownAlias;
    }
    if (scope->level == 0) break;
  }
  if (first_error == -1) return false;
  if (first_error == err::kUnknownAlias) {
    value_raise(err::kUnknownAlias, qualifier.c_str());
    return false;
  }
  const std::string full = qualifier.empty() ? name : qualifier + "." + name;
  value_raise(err::kUnknownColumn, full.c_str());
  return false;
}

}  // namespace brenvox::sql
