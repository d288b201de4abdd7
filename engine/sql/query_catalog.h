// What the SQL compilers ask of an open database's dictionary: a table by
// name with its columns, and whether the user may read a column. The
// dictionary layer answers through DictionaryCatalog (dictionary_catalog.h);
// tests may give their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/values/litcalc.h"
#include "engine/values/runtime_hooks.h"
#include "engine/values/value_lifetime.h"
#include "engine/wire/query_tree.h"

namespace brenvox::sql {

struct CatalogColumn {
  std::string name;
  std::uint16_t position = 0;  // 1-based
  TypeWord type = 0;
  std::uint32_t domain = 0;    // 0 when the column has no domain
};

// A composite column: a name for a list of the table's simple columns.
struct CatalogComposite {
  std::string name;
  std::uint32_t domain = 0;  // its composite domain, 0 when it has none
  std::vector<std::uint16_t> components;  // positions of its columns, in order
};

struct CatalogTable {
  std::string name;
  ObjectKey key = 0;
  std::uint32_t database_number = 0;  // the database's number on the dataserver
  std::vector<CatalogColumn> columns;  // the simple columns
  std::vector<std::uint16_t> primary_key;  // positions of the primary key's columns; empty: none
  std::vector<CatalogComposite> composites;
};

// What an expression may do with values of a domain.
struct DomainRules {
  std::string name;
  bool orderable = true;   // compared with ">", "<" and their kin
  bool calculable = true;  // an operand of arithmetic and logic
};

class QueryCatalog {
 public:
  virtual ~QueryCatalog() = default;
  // The table or view named [database "!"] [owner "."] name (empty parts
  // absent). False after raising: unknown database, unknown object, an
  // object of another kind. The right to read is checked per column
  // (may_read_column), so that a grant on some columns reads those.
  virtual bool find_table(const std::string& database, const std::string& owner, const std::string& name,
                          CatalogTable& out) = 0;
  // The target table of UPDATE, DELETE or INSERT: as find_table, but the
  // user needs the given table right (0: none yet) instead of the right
  // to read it.
  virtual bool find_target_table(const std::string& database, const std::string& owner, const std::string& name,
                                 std::uint32_t right, CatalogTable& out) {
    (void)right;
    return find_table(database, owner, name, out);
  }
  // Whether the user may read the column; false after raising the
  // privilege violation.
  virtual bool may_read_column(const CatalogTable& table, std::uint16_t position) = 0;
  // Whether the user may update the column; false after raising.
  virtual bool may_update_column(const CatalogTable& table, std::uint16_t position) = 0;
  // Whether the user may insert into the column (position 0: the whole
  // table); false after raising unless quiet.
  virtual bool may_insert_column(const CatalogTable& table, std::uint16_t position, bool quiet) = 0;
  // The collating sequence (a variable's key) that orders values of the
  // domain, 0 for none.
  // Whether the statement's dataserver has the other byte order, so that
  // rows built here go out converted.
  virtual bool rows_in_other_byte_order() const { return false; }
  virtual ObjectKey domain_collation(std::uint32_t domain) {
    (void)domain;
    return 0;
  }
  // The domain's name and rules; a domain not known allows everything.
  virtual DomainRules domain_rules(std::uint32_t domain) {
    (void)domain;
    return {};
  }
  // Makes the bytes of a long value (its descriptor, changed in place)
  // reachable by the dataserver of the statement's database, uploading
  // them when they are not there yet; false after raising.
  virtual bool place_long_value(std::uint8_t* descriptor) {
    (void)descriptor;
    value_raise(err::kNotImplemented);
    return false;
  }
  // The operand converted to a long target type, a new value; null after
  // raising.
  virtual ValueRecord* convert_to_long(TypeWord target, const ValueRecord* operand) {
    return value_convert(target, value_copy(operand));
  }
};

}  // namespace brenvox::sql
