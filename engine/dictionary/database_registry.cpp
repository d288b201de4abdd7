// Registering descriptors, opening and closing databases. A dictionary is
// cached once per dataserver and database; opening it again from any
// connection replaces the cached copy for every user of it.
#include "engine/dictionary/database_registry.h"

#include <algorithm>
#include <utility>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/wire/dictionary_open.h"

namespace brenvox::dictionary {

namespace {

// Keeps descriptors, per-server dictionary slots and a shared table of user entries in step as
// databases are opened and closed. An open fetches a reply, checks it, puts the resulting area
// into a slot of the descriptor's registry entry, and ties a user entry to that slot and area.
// Three counts decide lifetime: opens per descriptor, descriptors per user entry, and user entries
// per area; a close lowers them in that order and goes on only when one reaches zero. A descriptor
// has to be registered first, since that sizes the user table and finds the registry entry.
std::string name31(const char* text) { return std::string(text, str_length_bounded(text, kNameMax)); }

}  // namespace

DatabaseRegistry::DatabaseRegistry(DictionaryFetcher& fetcher, std::uint16_t max_open_databases)
    : fetcher_(fetcher), max_open_(max_open_databases != 0 ? max_open_databases : kDefaultMaxOpenDatabases) {}

int DatabaseRegistry::register_descriptor(DatabaseDescriptor** out, std::uint32_t connection,
                                          const char* server_name, const char* zone_name, std::uint8_t byte_order,
                                          const char* user_name, std::uint16_t server_word) {
  *out = nullptr;
  // The table is sized only while no descriptor exists; reassigning it later would wipe entries
  // that open lists point at.
  if (descriptors_.empty()) users_.assign(max_open_, DatabaseUserEntry{});
  auto descriptor = std::make_unique<DatabaseDescriptor>();
  descriptor->connection = connection;
  descriptor->byte_order = byte_order;
  descriptor->server_word = server_word;
  descriptor->user_name = name31(user_name);
  // The descriptor joins the list only after this succeeds; on failure the unique_ptr frees it and
  // *out stays null.
  const int error = registry_lookup(server_name, zone_name, &descriptor->registry_entry);
  if (error != err::kOk) return error;
  descriptors_.push_front(std::move(descriptor));
  *out = descriptors_.front().get();
  return err::kOk;
}

int DatabaseRegistry::registry_lookup(const char* server_name, const char* zone_name, RegistryEntry** out) {
  for (const auto& entry : servers_) {
    // Both names have to match, so one server name with two zone names takes two registry entries.
    if (names_differ(entry->server_name.c_str(), server_name) == 0 &&
        names_differ(entry->zone_name.c_str(), zone_name) == 0) {
      *out = entry.get();
      return err::kOk;
    }
  }
  // Tested after the search, so a known server can still be registered when the table is full.
  if (servers_.size() == kMaxServers) return err::kPoolAllocFailed;
  auto entry = std::make_unique<RegistryEntry>();
  entry->server_name = name31(server_name);
  entry->zone_name = name31(zone_name);
  // Sized once and not resized afterwards, because user entries hold pointers to these slots.
  entry->slots.resize(max_open_);
  *out = entry.get();
  servers_.push_back(std::move(entry));
  return err::kOk;
}

void DatabaseRegistry::close_descriptor(DatabaseDescriptor* descriptor) {
  // Only addresses are compared, so an unregistered pointer is not dereferenced.
  const auto it = std::find_if(descriptors_.begin(), descriptors_.end(),
                               [&](const auto& d) { return d.get() == descriptor; });
  if (it == descriptors_.end()) return;
  // Each pass undoes one open: a database this descriptor opened three times takes three passes
  // before it leaves the list.
  while (!descriptor->open_databases.empty())
    close_database(*descriptor, descriptor->open_databases.front().entry->slot->database_number);
  descriptors_.erase(it);
  // The last descriptor takes the server and user tables with it; the next registration sizes the
  // user table afresh.
  if (descriptors_.empty()) {
    servers_.clear();
    users_.clear();
    users_in_use_ = 0;
  }
}

int DatabaseRegistry::open_database(DatabaseDescriptor& descriptor, const char* database_name,
                                    DatabaseUserEntry** out) {
  *out = nullptr;
  std::vector<std::uint8_t> reply;
  const int error = fetcher_.fetch_dictionary(descriptor, database_name, &reply);
  if (error != 0) return error;
  return apply_open(descriptor, database_name, reply, out);
}

DatabaseUserEntry* DatabaseRegistry::first_free_user_entry() {
  // The result points into users_, which is why that vector must keep its size while descriptors
  // exist.
  for (DatabaseUserEntry& e : users_)
    if (!e.in_use()) return &e;
  return nullptr;
}

void DatabaseRegistry::count_object_users(const DictionaryArea* area) {
  for (const auto& d : descriptors_)
    for (const OpenDatabase& open : d->open_databases)
      if (open.entry->dictionary == area) {
        // The break limits this to one increment per descriptor for each replaced dictionary.
        ++d->replacement_counter;
        break;
      }
}

int DatabaseRegistry::apply_open(DatabaseDescriptor& descriptor, const char* database_name,
                                 std::span<const std::uint8_t> reply, DatabaseUserEntry** out) {
  *out = nullptr;
  // A reply from a peer of the other order was converted on receipt.
  wire::OpenedDictionary opened;
  const int checked = wire::open_dictionary_buffer(reply, wire::host_order(), &opened);
  if (checked != err::kOk) return checked;
  // The grants stay with the user entry, apart from the shared area.
  std::vector<std::uint8_t> received_privileges = std::move(opened.privileges);
  auto area = std::make_unique<DictionaryArea>(std::move(opened));

  // Who the dictionary is for: the connecting user, or the system user of
  // a local dictionary, who has every right.
  std::uint32_t user_id = kSystemUserId, privileges = kAllRights;
  std::vector<std::uint8_t> privilege_block;
  if (descriptor.connection != 0) {
    user_id = area->bytes().u32(wire::dict::kUserId);
    privileges = area->bytes().u32(wire::dict::kDatabasePrivileges);
    privilege_block = std::move(received_privileges);
  }
  if (user_id == 0) return err::kCannotLoad;  // 0 marks a free entry
  // Past this test a free user entry exists, so first_free_user_entry cannot return null below.
  if (users_in_use_ == max_open_) return err::kTooManyOpenDatabases;

  RegistryEntry& server = *descriptor.registry_entry;
  const std::uint32_t number = area->database_number();
  DictionarySlot* slot = nullptr;
  DictionarySlot* free_slot = nullptr;
  std::size_t occupied = 0;
  for (DictionarySlot& s : server.slots) {
    // Stops once every occupied slot has been seen and a free one is known. With slots numbered 7,
    // 0, 9, 0 and so on, two in use and 5 wanted, the scan ends at the fourth slot and the second
    // is taken.
    if (occupied == server.slots_in_use && free_slot != nullptr) break;
    if (s.database_number == 0) {
      if (free_slot == nullptr) free_slot = &s;
      continue;
    }
    ++occupied;
    if (s.database_number == number) {
      slot = &s;
      break;
    }
  }
  if (slot == nullptr && free_slot == nullptr) return err::kTooManyOpenDatabases;

  DatabaseUserEntry* entry = nullptr;
  if (slot != nullptr) {
    // Replace the cached dictionary for everyone on it.
    DictionaryArea* old_area = slot->dictionary.get();
    // The same user entries move over to the new area, so their count moves with them.
    area->user_count = old_area->user_count;
    // Has to run before the loop below, since users are recognized by their pointer to the old
    // area.
    count_object_users(old_area);
    for (DatabaseUserEntry& e : users_) {
      if (!e.in_use() || e.dictionary != old_area) continue;
      e.dictionary = area.get();
      if (entry == nullptr && e.user_id == user_id) entry = &e;
    }
    // This destroys the old area, so every entry must have been pointed at the new one by now. The
    // address stored in them stays valid, as only ownership moves.
    slot->dictionary = std::move(area);
    if (entry != nullptr) {
      entry->privilege_block = std::move(privilege_block);
      entry->database_privileges = privileges;
    }
  } else {
    slot = free_slot;
    area->user_count = 0;
    ++server.slots_in_use;
    slot->database_number = number;
    slot->database_name = name31(database_name);
    slot->dictionary = std::move(area);
  }
  // Still null for a newly cached database, or for a user with no entry on this one yet.
  if (entry == nullptr) entry = first_free_user_entry();
  // Read through the slot because area has been moved from.
  const std::vector<std::uint8_t>& header = *slot->dictionary->bytes().bytes();
  entry->creator_name.assign(reinterpret_cast<const char*>(&header[wire::dict::kUserName]),
                             wire::text_field_length(&header[wire::dict::kUserName], wire::dict::kUserNameSize));
  entry->abort_time = slot->dictionary->bytes().u32(wire::dict::kAbortTime);

  for (OpenDatabase& open : descriptor.open_databases) {
    // A repeated open by the same descriptor raises only its own count; the entry's count is of
    // descriptors and stays as it is.
    if (open.entry == entry && entry->in_use()) {
      ++open.use_count;
      *out = entry;
      return err::kOk;
    }
  }
  if (!entry->in_use()) {
    ++users_in_use_;
    entry->user_name = descriptor.user_name;
    entry->user_id = user_id;
    entry->slot = slot;
    entry->use_count = 0;
    entry->dictionary = slot->dictionary.get();
    entry->database_privileges = privileges;
    entry->privilege_block = std::move(privilege_block);
    // Counts user entries on the area, not opens, so an entry adds one however many descriptors
    // share it.
    ++entry->dictionary->user_count;
  }
  if (descriptor.open_databases.size() == descriptor.open_databases.capacity())
    descriptor.open_databases.reserve(descriptor.open_databases.size() + kOpenListGrowth);
  descriptor.open_databases.push_back({1, entry});
  ++entry->use_count;
  *out = entry;
  return err::kOk;
}

int DatabaseRegistry::close_database(DatabaseDescriptor& descriptor, std::uint32_t database_number) {
  auto& open = descriptor.open_databases;
  const auto it = std::find_if(open.begin(), open.end(), [&](const OpenDatabase& o) {
    return o.entry->slot->database_number == database_number;
  });
  if (it == open.end()) return err::kUnknownDatabase;
  // Suppose one descriptor opened a database twice and another once, for the same user. The first
  // close takes 2 to 1 and stops here, the second drops the open and takes the entry from 2 to 1,
  // and the other descriptor's close clears the entry and releases the dictionary.
  if (--it->use_count > 0) return err::kOk;
  DatabaseUserEntry* entry = it->entry;
  open.erase(it);
  if (--entry->use_count > 0) return err::kOk;
  // Area and slot are saved because the entry is reset before they are needed.
  DictionaryArea* area = entry->dictionary;
  DictionarySlot* slot = entry->slot;
  *entry = DatabaseUserEntry{};
  --users_in_use_;
  if (--area->user_count > 0) return err::kOk;
  release_dictionary(*descriptor.registry_entry, *slot);
  return err::kOk;
}

void DatabaseRegistry::release_dictionary(RegistryEntry& server, DictionarySlot& slot) {
  slot.dictionary.reset();
  // Number 0 is what apply_open takes as a free slot; the slot itself stays in the vector.
  slot.database_number = 0;
  slot.database_name.clear();
  --server.slots_in_use;
}

int DatabaseRegistry::find_open_database(const DatabaseDescriptor& descriptor, std::uint32_t database_number,
                                         DatabaseUserEntry** out, std::uint16_t* use_count) const {
  for (const OpenDatabase& open : descriptor.open_databases) {
    if (open.entry->slot->database_number != database_number) continue;
    *out = open.entry;
    // This is the descriptor's own count, not the entry's. Neither output is written when the
    // database is not open.
    if (use_count != nullptr) *use_count = open.use_count;
    return err::kOk;
  }
  return err::kDatabaseNotOpen;
}

}  // namespace brenvox::dictionary
