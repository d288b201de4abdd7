// The query catalog over the session's open databases: tables and columns
// come from the dictionary of the database a name designates (its alias,
// or the session's current database), with the user's read rights. The
// first table fixes the statement's database; every further one must lie
// on the same DBMS connection.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/dictionary/session_databases.h"
#include "engine/sql/query_catalog.h"
#include "engine/values/long_descriptor.h"

namespace brenvox::sql {

class DictionaryCatalog : public QueryCatalog {
 public:
  bool find_table(const std::string& database, const std::string& owner, const std::string& name,
                  CatalogTable& out) override;
  bool find_target_table(const std::string& database, const std::string& owner, const std::string& name,
                         std::uint32_t right, CatalogTable& out) override;
  bool may_read_column(const CatalogTable& table, std::uint16_t position) override;
  bool may_update_column(const CatalogTable& table, std::uint16_t position) override;
  bool may_insert_column(const CatalogTable& table, std::uint16_t position, bool quiet) override;
  bool rows_in_other_byte_order() const override;
  ObjectKey domain_collation(std::uint32_t domain) override;
  DomainRules domain_rules(std::uint32_t domain) override;
  bool place_long_value(std::uint8_t* descriptor) override;
  ValueRecord* convert_to_long(TypeWord target, const ValueRecord* operand) override;

  // The database of the statement's first table; null before one.
  OpenDatabaseEntry* statement_database() const { return statement_database_; }
  // Fixes the statement's database where no table names it (a domain's
  // rule reads its domain's rules from there).
  void set_statement_database(OpenDatabaseEntry* entry);
  // Set when a table lies on a connection whose dataserver keeps no
  // client-side dictionary: the statement goes there as text, uncompiled,
  // and find_table failed without raising.
  DbmsConnection* pass_through() const { return pass_through_; }

  // A compile that only looks: long values that would have to go up are
  // left where they are and counted instead, for the statement to send
  // them one segment per run before it compiles for good.
  void defer_long_values() { defer_long_values_ = true; }
  bool long_values_deferred() const { return long_values_deferred_; }
  // Whether the statement takes the long value of that descriptor as it
  // is, among those left to send: an operand it only converts is not sent.
  bool takes_deferred(const std::uint8_t* descriptor) const;
  // The compiles of a change that sends its converted long values by
  // segments: they find the values their earlier runs made.
  void use_kept_conversions() { kept_conversions_ = true; }

 private:
  // A lookup for reading also finds views; a change's target is a table.
  enum class Use { read, change };
  bool find(const std::string& database, const std::string& owner, const std::string& name, Use use,
            std::uint32_t right, CatalogTable& out);
  bool column_right(const CatalogTable& table, std::uint16_t position, std::uint32_t right, bool quiet = false);

  struct FoundTable {
    std::uint32_t database_number;
    ObjectKey key;
    const dictionary::DatabaseUserEntry* user;
    std::string shown_name;  // database!owner.name, as refusals name it
  };
  OpenDatabaseEntry* statement_database_ = nullptr;
  DbmsConnection* pass_through_ = nullptr;
  bool defer_long_values_ = false;
  bool long_values_deferred_ = false;
  std::vector<std::array<std::uint8_t, kLongDescriptorBytes>> deferred_;
  bool kept_conversions_ = false;
  std::size_t long_conversions_ = 0;  // made by this compile, in order
  std::vector<FoundTable> found_;  // whose dictionary answers for each table
};

}  // namespace brenvox::sql
