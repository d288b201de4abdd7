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
//
// An upload takes space only as its segments arrive, in order, and the
// store holds no more than its caps: the longest value, and the bytes of
// all its values together.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dataserver/store/backend.h"

namespace dataserver {

struct LongValueCaps {
  std::uint64_t longest_value = 0;
  std::uint64_t most_bytes = 0;
};

class LongValueStore {
 public:
  explicit LongValueStore(LongValueCaps caps);
  ~LongValueStore();
  LongValueStore(const LongValueStore&) = delete;
  LongValueStore& operator=(const LongValueStore&) = delete;

  // Why a value or a segment was not taken.
  enum class Outcome { taken, too_long, store_full, misplaced, failed };

  // A new entry of the database holding bytes; 0 when the store fails or
  // the bytes would pass a cap.
  std::uint32_t keep(std::uint32_t database, std::span<const std::uint8_t> bytes);
  // A new entry of that announced length whose bytes an upload brings;
  // it takes no space yet. 0, with the reason, when the length passes the
  // longest value or the store fails.
  std::uint32_t begin_upload(std::uint32_t database, std::uint32_t length, Outcome* why);
  // The announced length of an entry of that database; nullopt for any
  // other entry.
  std::optional<std::uint32_t> length(std::uint32_t entry, std::uint32_t database);
  // The bytes an entry holds so far: all of them once its upload is done.
  std::optional<std::uint32_t> received(std::uint32_t entry, std::uint32_t database);
  // Adds the next segment of an upload, which starts where the bytes
  // received end and stays inside the announced length (misplaced
  // otherwise).
  Outcome append(std::uint32_t entry, std::uint32_t database, std::uint32_t offset, std::span<const std::uint8_t> bytes);
  // Reads up to length bytes from offset (fewer at the end of the bytes
  // received); nullopt when the entry is another's or offset is past its
  // announced end.
  std::optional<std::vector<std::uint8_t>> read(std::uint32_t entry, std::uint32_t database, std::uint32_t offset,
                                                std::uint32_t length);
  // All the bytes of an entry of that database, as one string; nullopt
  // for any other entry or one whose upload is not done.
  std::optional<std::string> read_whole(std::uint32_t entry, std::uint32_t database);
  // Drops every entry of the database: the client closed it, so no
  // descriptor of it can be asked for again.
  void forget_database(std::uint32_t database);
  // The bytes the store holds for the connection.
  std::uint64_t bytes_held() const { return held_; }

 private:
  store::Connection* open();
  // Whether the entry is one of that database's.
  bool owned(std::uint32_t entry, std::uint32_t database);
  bool add_segment(std::uint32_t entry, std::uint32_t at, std::span<const std::uint8_t> bytes);
  // Appends the bytes received from offset up to end to out.
  template <class Bytes>
  bool read_range(std::uint32_t entry, std::uint32_t offset, std::uint64_t end, Bytes& out);

  LongValueCaps caps_;
  std::uint64_t held_ = 0;
  std::unique_ptr<store::Connection> db_;
};

}  // namespace dataserver
