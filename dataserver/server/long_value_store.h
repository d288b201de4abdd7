// A connection's long-value store: the bytes of the LONGBIN and LONGCHAR
// values it uploaded and of those its result rows carried, each an entry
// of one database, read and written in segments. LONGCHAR bytes are kept
// in the client's character set, so segment offsets are the client's. The
// store is a private temporary backend database of its own, outside the
// client's transactions, so a rollback cannot take a value the client
// still holds; it goes with the connection. Only the connection's own
// handlers reach it, so an entry is readable only by the client that was
// already allowed to read or write its bytes. The client may keep a
// descriptor for as long as the value's database stays open, so the
// entries of a database go when the client closes it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dataserver/store/backend.h"

namespace dataserver {

class LongValueStore {
 public:
  LongValueStore();
  ~LongValueStore();
  LongValueStore(const LongValueStore&) = delete;
  LongValueStore& operator=(const LongValueStore&) = delete;

  // A new entry of the database holding bytes; 0 when the store fails.
  std::uint32_t keep(std::uint32_t database, std::span<const std::uint8_t> bytes);
  // A new entry of length zero bytes, for an upload to fill; 0 when the
  // store fails or the length is beyond what it keeps.
  std::uint32_t reserve(std::uint32_t database, std::uint32_t length);
  // The length of an entry of that database; nullopt for any other entry.
  std::optional<std::uint32_t> length(std::uint32_t entry, std::uint32_t database);
  // Writes bytes at offset of an entry of that database; false when the
  // entry is another's or the range passes its end.
  bool write(std::uint32_t entry, std::uint32_t database, std::uint32_t offset, std::span<const std::uint8_t> bytes);
  // Reads up to length bytes from offset (fewer at the end); nullopt when
  // the entry is another's or offset is past its end.
  std::optional<std::vector<std::uint8_t>> read(std::uint32_t entry, std::uint32_t database, std::uint32_t offset,
                                                std::uint32_t length);
  // Drops every entry of the database: the client closed it, so no
  // descriptor of it can be asked for again.
  void forget_database(std::uint32_t database);

 private:
  store::Connection* open();
  // Where the bytes of an entry of that database lie; nullopt for any
  // other entry.
  std::optional<store::ValueCell> cell(std::uint32_t entry, std::uint32_t database);

  std::unique_ptr<store::Connection> db_;
};

}  // namespace dataserver
