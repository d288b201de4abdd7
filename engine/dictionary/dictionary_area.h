// The cached dictionary of one database: the opened buffer (header and
// record pool, pointers held as offsets), the two object arrays kept sorted
// for binary search, and the one-entry lookup caches. Shared by every
// connection and session that opened the database on one dataserver; owned
// by its registry slot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/dictionary/dictionary_errors.h"
#include "engine/wire/dictionary_open.h"
#include "engine/wire/dictionary_views.h"

namespace brenvox::dictionary {

using wire::ColumnView;
using wire::ObjectKey;
using wire::RecordView;

class DictionaryArea {
 public:
  // The arrays grow by this many entries when an insert finds them full.
  static constexpr std::uint32_t kArrayGrowth = 100;
  // Slack added to every growth of the record pool.
  static constexpr std::uint32_t kPoolSlack = 8192;

  explicit DictionaryArea(wire::OpenedDictionary opened);

  wire::DictBytes bytes() const { return wire::DictBytes(&bytes_); }
  RecordView record(std::uint32_t at) const { return RecordView(bytes(), at); }
  std::uint32_t database_number() const;
  std::uint16_t object_count() const { return static_cast<std::uint16_t>(by_key_.size()); }
  std::uint32_t array_capacity() const { return capacity_; }
  // Records in array A order (owner, then name) and array B order (kind, id).
  const std::vector<std::uint32_t>& by_name() const { return by_name_; }
  const std::vector<std::uint32_t>& by_key() const { return by_key_; }

  RecordView find_object(std::uint32_t kind, std::uint32_t id);
  RecordView find_by_owner_name(const char* owner, const char* name);
  // A table's column by name, through its name-ordered column array.
  static ColumnView find_column_by_name(RecordView table, const char* name);

  // Adds a record already in the pool to both arrays. kCannotLoad when its
  // key or its (owner, name) is taken, kArrayAllocFailed when the arrays
  // cannot grow; in both cases neither array changes.
  ErrorCode insert_object(std::uint32_t record);
  // kUnknownObject when no record has the key; the storage stays in the pool.
  ErrorCode remove_object(std::uint32_t kind, std::uint32_t id);

  // Pool space of size bytes (rounded to 4, zeroed): its offset, or 0.
  std::uint32_t pool_alloc(std::size_t size);
  // Makes sure that about size bytes can later be allocated without the
  // pool growing: 0 or kPoolAllocFailed.
  ErrorCode pool_reserve(std::size_t size);
  // Copies both names into the pool and points the record's header at them.
  ErrorCode set_record_names(std::uint32_t record, const char* owner, const char* name);
  // A copy of the text in the pool: its offset, or 0.
  std::uint32_t pool_text(const std::string& text);
  // Copies bytes into the pool at that offset (inside an allocation).
  void store_bytes(std::size_t at, const std::vector<std::uint8_t>& bytes);

  // Writes into the pool (records the cache builds itself).
  void store_u8(std::size_t at, std::uint8_t v);
  void store_u16(std::size_t at, std::uint16_t v);
  void store_u32(std::size_t at, std::uint32_t v);

  // Number of user entries on this dictionary (kept by the registry).
  std::uint16_t user_count = 0;

  // Changes with every write to the area and differs between areas, so
  // that what a reader derives from a record can be kept until it changes.
  std::uint64_t version() const { return version_; }

 private:
  int key_order(std::uint32_t record, std::uint32_t kind, std::uint32_t id) const;
  int name_order(std::uint32_t record, const char* owner, const char* name) const;
  void sync_header();
  void touch();

  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint32_t> by_name_, by_key_;
  std::uint32_t capacity_;
  std::uint32_t name_cache_ = 0, key_cache_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace brenvox::dictionary
