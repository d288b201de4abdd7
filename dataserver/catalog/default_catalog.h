// Column defaults: the value an INSERT stores in a column it does not
// give, set on the column or on the simple domain the column is based on. The catalog keeps the default's kind (the inserting user's
// name, the time of the insert, a counter's next value, or a constant),
// the counter or the constant's stored bytes, and its source text.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dataserver/store/backend.h"

namespace dataserver::catalog {

enum DefaultKind : std::uint16_t { kDefaultUser = 1, kDefaultNow = 2, kDefaultCounter = 3, kDefaultValue = 4 };

struct DefaultDefinition {
  std::string name;
  std::string owner;  // a user of the database; empty for its first administrator
  std::uint32_t table_id = 0;
  std::uint16_t column = 0;  // from 1
  std::uint16_t kind = 0;
  std::uint32_t counter_id = 0;     // kDefaultCounter
  std::vector<std::uint8_t> value;  // kDefaultValue: the stored bytes of the column's type
  bool value_null = false;
  std::string text;  // the CREATE DEFAULT statement
  std::uint32_t domain_id = 0;  // when not 0, a simple domain's default, for all its columns
};

// Creates the default inside the caller's transaction and returns its id;
// nullopt with a message for an unknown table, column, domain, counter or
// owner, a domain that is not simple, a column or domain that has a
// default already, or an unknown kind.
std::optional<std::uint32_t> create_default(store::Connection* db, const DefaultDefinition& d, std::string* error);

struct ColumnDefault {
  std::uint16_t kind = 0;
  std::uint32_t counter_id = 0;
  std::vector<std::uint8_t> value;
  bool value_null = false;
};

// The defaults of a table's columns, by column number: a column's own, or
// else the nearest of its domain and the domains that one is built on.
std::map<std::uint16_t, ColumnDefault> column_defaults(store::Connection* db, std::uint32_t table_id);

// Drops the default: the column it belonged to is no longer filled.
bool drop_default(store::Connection* db, std::uint32_t id, std::string* error);

}  // namespace dataserver::catalog
