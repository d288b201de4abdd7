// The process's open-database registry: every DatabaseDescriptor, at most
// kMaxServers dataservers with their cached dictionaries, and the table of
// user entries bounded by the maximum number of open databases. Opening a
// database fetches its dictionary buffer through a DictionaryFetcher (the
// request exchange in the engine, a test double in tests), checks it and
// shares it with every connection that has it open. One registry per
// process, used under the library's busy flag.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <vector>

#include "engine/dictionary/database_descriptors.h"

namespace brenvox::dictionary {

class DictionaryFetcher {
 public:
  virtual ~DictionaryFetcher() = default;
  // Asks the descriptor's dataserver to open a database; 0 and the reply
  // (a dictionary buffer), or the error the dataserver or transport gave.
  virtual int fetch_dictionary(const DatabaseDescriptor& descriptor, const char* database_name,
                               std::vector<std::uint8_t>* reply) = 0;
};

class DatabaseRegistry {
 public:
  static constexpr std::size_t kMaxServers = 10;
  static constexpr std::uint16_t kDefaultMaxOpenDatabases = 20;
  static constexpr std::size_t kOpenListGrowth = 10;

  // max_open_databases is environment item 322 (0: the default).
  DatabaseRegistry(DictionaryFetcher& fetcher, std::uint16_t max_open_databases);

  // A new descriptor for a DBMS connection, or kPoolAllocFailed when an
  // eleventh dataserver would be needed.
  int register_descriptor(DatabaseDescriptor** out, std::uint32_t connection, const char* server_name,
                          const char* zone_name, std::uint8_t byte_order, const char* user_name,
                          std::uint16_t server_word);
  // Closes every database the descriptor has open and forgets it; a
  // descriptor that is not registered is ignored.
  void close_descriptor(DatabaseDescriptor* descriptor);

  // Fetches a database's dictionary and applies it.
  int open_database(DatabaseDescriptor& descriptor, const char* database_name, DatabaseUserEntry** out);
  // Applies the dataserver's answer to an open: checks and caches the
  // buffer, shares it, and selects or fills the user entry.
  int apply_open(DatabaseDescriptor& descriptor, const char* database_name, std::span<const std::uint8_t> reply,
                 DatabaseUserEntry** out);
  int close_database(DatabaseDescriptor& descriptor, std::uint32_t database_number);
  int find_open_database(const DatabaseDescriptor& descriptor, std::uint32_t database_number,
                         DatabaseUserEntry** out, std::uint16_t* use_count) const;

  std::size_t descriptor_count() const { return descriptors_.size(); }
  std::size_t server_count() const { return servers_.size(); }
  std::uint16_t user_entries_in_use() const { return users_in_use_; }

 private:
  int registry_lookup(const char* server_name, const char* zone_name, RegistryEntry** out);
  void count_object_users(const DictionaryArea* area);
  DatabaseUserEntry* first_free_user_entry();
  void release_dictionary(RegistryEntry& server, DictionarySlot& slot);

  DictionaryFetcher& fetcher_;
  std::uint16_t max_open_;
  std::list<std::unique_ptr<DatabaseDescriptor>> descriptors_;  // newest first
  std::vector<std::unique_ptr<RegistryEntry>> servers_;
  std::vector<DatabaseUserEntry> users_;  // fixed size: entries are pointed at
  std::uint16_t users_in_use_ = 0;
};

}  // namespace brenvox::dictionary
