// Keys and indexes of a DAL database's tables: their catalog rows and
// the backend index that keeps each primary or candidate key unique and
// serves each column index. A domain's index lives in the catalog only.
// Every change runs inside the caller's transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataserver/store/backend.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::catalog {

struct KeyDefinition {
  std::string name;
  std::int64_t owner = 0;
  std::uint32_t table = 0;
  std::uint16_t column = 0;
  std::uint8_t kind = 0;  // 0 primary, 1 candidate, 2 foreign
  std::uint8_t on_delete = 0, on_update = 0;
  std::vector<std::uint32_t> references;  // tables a foreign key refers to
};

struct IndexDefinition {
  std::string name;
  std::int64_t owner = 0;
  std::uint32_t table = 0;   // 0 for a domain's index
  std::uint32_t domain = 0;  // 0 for a column index
  bool suppress_zero = false, suppress_null = false;
  std::vector<std::uint16_t> columns;
};

// Each answers the new id, or nullopt with a message.
std::optional<std::uint32_t> create_key(store::Connection* db, const KeyDefinition& key, std::string* error);
std::optional<std::uint32_t> create_index(store::Connection* db, const IndexDefinition& index, std::string* error);
bool drop_key(store::Connection* db, std::uint32_t id, std::string* error);
bool drop_index(store::Connection* db, std::uint32_t id, std::string* error);
// The backend index that keeps a table's primary key unique where the key
// constraint of CREATE TABLE cannot: on a VARCHAR, compared as queries
// compare it.
bool create_primary_key_index(store::Connection* db, const std::string& name, std::uint32_t table,
                              std::uint16_t column, std::string* error);
// Drops the backend index of that name and makes it again, each column as
// queries compare it now.
bool remake_backend_index(store::Connection* db, const std::string& name, std::uint32_t table,
                          const std::vector<std::uint16_t>& columns, bool unique, std::string* error);
// Renames a key or an index with its backend index.
bool rename_key_or_index(store::Connection* db, brenvox::wire::ObjectKey key, const std::string& name,
                         std::string* error);

}  // namespace dataserver::catalog
