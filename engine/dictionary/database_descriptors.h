// The records through which the rest of the engine holds an open database:
// a DatabaseDescriptor per DBMS connection, a RegistryEntry per dataserver
// with its DictionarySlots (one cached dictionary each), and a
// DatabaseUserEntry per user and dictionary. The registry owns them all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/dictionary/dictionary_area.h"
#include "engine/wire/dictionary_privileges.h"

namespace brenvox::dictionary {

constexpr std::uint32_t kSystemUserId = 1;
constexpr const char* kSystemUserName = "System";
using wire::kAllRights;

struct DictionarySlot {
  std::uint32_t database_number = 0;  // 0: free
  std::string database_name;
  std::unique_ptr<DictionaryArea> dictionary;
};

struct RegistryEntry {
  std::string zone_name;
  std::string server_name;
  std::uint16_t slots_in_use = 0;
  std::vector<DictionarySlot> slots;
};

struct DatabaseUserEntry {
  std::string user_name;
  std::uint32_t user_id = 0;  // 0: free
  DictionarySlot* slot = nullptr;
  std::uint32_t use_count = 0;
  DictionaryArea* dictionary = nullptr;
  // Third byte nonzero: database administrator; fourth byte: RESOURCE.
  std::uint32_t database_privileges = 0;
  std::vector<std::uint8_t> privilege_block;  // empty: none
  // From the latest open reply: the owner name of the user's new objects
  // and the user's abort time in seconds (0: the session's default).
  std::string creator_name;
  std::uint32_t abort_time = 0;

  bool in_use() const { return user_id != 0; }
  bool is_dba() const { return ((database_privileges >> 16) & 0xFF) != 0; }
};

struct OpenDatabase {
  std::uint16_t use_count = 0;
  DatabaseUserEntry* entry = nullptr;
};

// Request states of the descriptor's one outstanding dictionary request.
enum class RequestState : std::uint16_t { idle = 1, sent = 2, arrived = 3, incomplete = 4 };

struct DatabaseDescriptor {
  std::uint32_t connection = 0;  // 0: the local dictionary
  // Counts this descriptor's open databases whose dictionary was replaced.
  std::uint32_t replacement_counter = 0;
  RegistryEntry* registry_entry = nullptr;
  RequestState request_state = RequestState::idle;
  std::uint8_t byte_order = kSameByteOrder;
  std::uint16_t server_word = 0;
  std::string user_name;
  std::vector<OpenDatabase> open_databases;  // in opening order

  static constexpr std::uint8_t kSameByteOrder = 1;
};

}  // namespace brenvox::dictionary
