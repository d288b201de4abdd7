// Tables of a DAL database: creating one (its backend table and its
// catalog entries: the object, its columns with their type words and its
// primary key) and reading one back by id for the statements that use it.
// A table keeps its DAL name in the backend, in lower case, as do its
// columns; only identifiers become backend names.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataserver/catalog/default_catalog.h"
#include "dataserver/store/backend.h"
#include "dataserver/store/dialect/sql_dialect.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/type_word.h"

namespace dataserver::catalog {

struct TableColumn {
  std::uint16_t number = 0;  // 1-based
  std::string name;          // as given; the backend column is its lower case
  brenvox::TypeWord type = 0;  // of a domain-based column, its domain's
  bool nulls_ok = true;
  std::uint32_t domain = 0;  // the domain's id, 0 for a typed column
  // A composite column (numbered from 256): the numbers of its simple
  // columns, in order. It has no backend column of its own.
  std::vector<std::uint16_t> components;
};

struct TableDefinition {
  std::string name;
  std::string owner;  // a user of the database; empty for its first administrator
  std::vector<TableColumn> columns;
  std::string primary_key;  // a column name, or empty
};

// Creates the table inside the caller's transaction and returns its id;
// nullopt with a message for a bad name or type, an unknown owner, or a
// backend failure.
std::optional<std::uint32_t> create_table(store::Connection* db, const TableDefinition& table, std::string* error);

// The CREATE TABLE text of the table in the dialect, from validated
// identifiers and the dialect's type words (no value ever enters it);
// nullopt with a message for a bad column name or type.
std::optional<std::string> backend_create_text(const TableDefinition& table, const SqlDialect& dialect,
                                               std::string* error);
// A simple column as CREATE TABLE and ADD COLUMN define it: its quoted
// backend name and the dialect's type, NOT NULL unless it allows NULLs
// and is no primary key, and a primary key's constraint; nullopt with a
// message for a bad name or a type the backend does not keep.
std::optional<std::string> backend_column_definition(const TableColumn& column, bool primary_key,
                                                     const SqlDialect& dialect, std::string* error);

struct CatalogTable {
  std::uint32_t id = 0;
  std::string name;
  std::string backend_name;
  std::vector<TableColumn> columns;  // the simple ones, in number order
};

// The changes of an existing table, each inside the caller's transaction:
// its backend table and its catalog entries change together. False with a
// message on failure.
//
// Drops the table with its columns, keys, indexes, column defaults, rule,
// grants and remarks.
bool drop_table(store::Connection* db, std::uint32_t id, std::string* error);
// Renames the backend table and the catalog object.
bool rename_table(store::Connection* db, std::uint32_t id, const std::string& name, std::string* error);
// Appends a simple column (one that allows NULLs) after the others; its
// number comes back in column.number.
bool add_column(store::Connection* db, std::uint32_t id, TableColumn& column, std::string* error);
// Appends a composite column over the table's simple columns its
// components number; its number (after the other composite ones) comes
// back in column.number.
bool add_composite_column(store::Connection* db, std::uint32_t id, TableColumn& column, std::string* error);
// Whether a key, an index or a composite column uses the column.
bool column_in_use(store::Connection* db, std::uint32_t id, std::uint16_t number);
// Drops a simple column that no key, index or composite column uses; the
// later columns move down one number, as the client's cache does.
bool drop_column(store::Connection* db, std::uint32_t id, std::uint16_t number, std::string* error);
bool rename_column(store::Connection* db, std::uint32_t id, std::uint16_t number, const std::string& name,
                   std::string* error);

// The table with this id, or nullopt.
std::optional<CatalogTable> read_table(store::Connection* db, std::uint32_t id);
// A table or a view by its key: both are read as rows of named columns
// (a view is a backend view of the same name); nullopt for another kind.
std::optional<CatalogTable> read_relation(store::Connection* db, brenvox::wire::ObjectKey key);

// Plans a translator derives from nothing but cached catalog facts; the
// translator that keeps them defines what they hold.
class DerivedPlans {
 public:
  virtual ~DerivedPlans() = default;
};

// The tables one connection has read, and their columns' defaults, kept
// while the catalog is unchanged: whoever changes the catalog through the
// same handle clears it, and changes by other connections are seen through
// the handle's data version.
class TableCache {
 public:
  // Forgets everything when the database changed since the last call.
  void revalidate(store::Connection* db);
  // The table with this id, read once; null when there is none.
  const CatalogTable* find(store::Connection* db, std::uint32_t id);
  // A table or view by its key, read once; null when there is none.
  const CatalogTable* find_relation(store::Connection* db, brenvox::wire::ObjectKey key);
  // The defaults of the table's columns, read once: every inserted row
  // needs them.
  const std::map<std::uint16_t, ColumnDefault>& defaults(store::Connection* db, std::uint32_t table_id);
  // The column that names the user each of the table's rows belongs to
  // (empty for none), read once; null when the catalog cannot be read.
  const std::string* row_owner_column(store::Connection* db, std::uint32_t table_id);
  // The one-row INSERT plans written from the cached facts, kept as long
  // as those facts.
  std::unique_ptr<DerivedPlans>& insert_plans() { return insert_plans_; }
  // The statements' translations kept by their tree's shape, as long as
  // the same facts.
  std::unique_ptr<DerivedPlans>& kept_translations() { return kept_translations_; }
  void clear();
  bool changed() const { return changed_; }

 private:
  std::int64_t data_version_ = -1;
  bool changed_ = true;
  std::map<brenvox::wire::ObjectKey, CatalogTable> tables_;
  std::map<std::uint32_t, std::map<std::uint16_t, ColumnDefault>> defaults_;
  std::map<std::uint32_t, std::string> row_owner_columns_;
  std::unique_ptr<DerivedPlans> insert_plans_;
  std::unique_ptr<DerivedPlans> kept_translations_;
};

// The lower-case backend form of an identifier, and the same quoted for
// SQL text.
std::string backend_name(const std::string& name);
std::string quoted_backend_name(const std::string& name);

}  // namespace dataserver::catalog
