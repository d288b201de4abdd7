// The connection's long-value store on a private temporary database.
#include "dataserver/server/long_value_store.h"

#include <algorithm>
#include <limits>

#include "dataserver/store/sqlite/sqlite_statement.h"

namespace dataserver {
namespace {

constexpr const char* kSchema =
    "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
    "CREATE TABLE long_values (entry INTEGER PRIMARY KEY, database INTEGER NOT NULL, bytes BLOB NOT NULL)";
constexpr const char* kInsert = "INSERT INTO long_values (database, bytes) VALUES (?1, ?2)";
constexpr const char* kReserve = "INSERT INTO long_values (database, bytes) VALUES (?1, zeroblob(?2))";
constexpr const char* kOwner = "SELECT database FROM long_values WHERE entry = ?1";

// Entries are numbered from 1 and must fit the descriptor's 32-bit field.
std::uint32_t entry_of(sqlite3* db) {
  const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
  return id > 0 && id <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(id) : 0;
}

}  // namespace

LongValueStore::~LongValueStore() {
  if (db_) sqlite3_close_v2(db_);
}

sqlite3* LongValueStore::open() {
  if (db_) return db_;
  sqlite3* db = nullptr;
  // An empty name is a private on-disk database removed when it closes.
  if (sqlite3_open_v2("", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db_ = db;
}

std::uint32_t LongValueStore::keep(std::uint32_t database, std::span<const std::uint8_t> bytes) {
  sqlite3* db = open();
  if (!db) return 0;
  sqlite::Statement s(db, kInsert);
  if (!s.ok()) return 0;
  s.bind(1, std::int64_t{database}).bind_blob(2, bytes);
  return s.step() == SQLITE_DONE ? entry_of(db) : 0;
}

std::uint32_t LongValueStore::reserve(std::uint32_t database, std::uint32_t length) {
  sqlite3* db = open();
  if (!db || length > static_cast<std::uint32_t>(sqlite3_limit(db, SQLITE_LIMIT_LENGTH, -1))) return 0;
  sqlite::Statement s(db, kReserve);
  if (!s.ok()) return 0;
  s.bind(1, std::int64_t{database}).bind(2, std::int64_t{length});
  return s.step() == SQLITE_DONE ? entry_of(db) : 0;
}

sqlite3_blob* LongValueStore::open_blob(std::uint32_t entry, std::uint32_t database, bool writing) {
  sqlite3* db = open();
  if (!db || entry == 0) return nullptr;
  sqlite::Statement s(db, kOwner);
  if (!s.ok()) return nullptr;
  s.bind(1, std::int64_t{entry});
  if (s.step() != SQLITE_ROW || s.number(0) != database) return nullptr;
  sqlite3_blob* blob = nullptr;
  if (sqlite3_blob_open(db, "main", "long_values", "bytes", entry, writing ? 1 : 0, &blob) != SQLITE_OK) {
    sqlite3_blob_close(blob);
    return nullptr;
  }
  return blob;
}

std::optional<std::uint32_t> LongValueStore::length(std::uint32_t entry, std::uint32_t database) {
  sqlite3_blob* blob = open_blob(entry, database, false);
  if (!blob) return std::nullopt;
  const int n = sqlite3_blob_bytes(blob);
  sqlite3_blob_close(blob);
  return static_cast<std::uint32_t>(n);
}

bool LongValueStore::write(std::uint32_t entry, std::uint32_t database, std::uint32_t offset,
                           std::span<const std::uint8_t> bytes) {
  sqlite3_blob* blob = open_blob(entry, database, true);
  if (!blob) return false;
  const auto size = static_cast<std::uint64_t>(sqlite3_blob_bytes(blob));
  const bool fits = std::uint64_t{offset} + bytes.size() <= size;
  const bool written =
      fits && sqlite3_blob_write(blob, bytes.data(), static_cast<int>(bytes.size()), static_cast<int>(offset)) == SQLITE_OK;
  sqlite3_blob_close(blob);
  return written;
}

std::optional<std::vector<std::uint8_t>> LongValueStore::read(std::uint32_t entry, std::uint32_t database,
                                                              std::uint32_t offset, std::uint32_t length) {
  sqlite3_blob* blob = open_blob(entry, database, false);
  if (!blob) return std::nullopt;
  const auto size = static_cast<std::uint32_t>(sqlite3_blob_bytes(blob));
  std::optional<std::vector<std::uint8_t>> out;
  if (offset <= size) {
    out.emplace(std::min(length, size - offset));
    if (!out->empty() &&
        sqlite3_blob_read(blob, out->data(), static_cast<int>(out->size()), static_cast<int>(offset)) != SQLITE_OK)
      out.reset();
  }
  sqlite3_blob_close(blob);
  return out;
}

}  // namespace dataserver
