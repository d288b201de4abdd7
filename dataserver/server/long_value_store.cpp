// The connection's long-value store on a private temporary database.
#include "dataserver/server/long_value_store.h"

#include <algorithm>
#include <limits>

#include "dataserver/store/site/site.h"

namespace dataserver {
namespace {

constexpr const char* kSchema =
    "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
    "CREATE TABLE long_values (entry INTEGER PRIMARY KEY AUTOINCREMENT, database INTEGER NOT NULL,"
    " bytes BLOB NOT NULL)";
constexpr const char* kInsert = "INSERT INTO long_values (database, bytes) VALUES (?1, ?2)";
constexpr const char* kReserve = "INSERT INTO long_values (database, bytes) VALUES (?1, zeroblob(?2))";
constexpr const char* kOwner = "SELECT database FROM long_values WHERE entry = ?1";
constexpr const char* kForget = "DELETE FROM long_values WHERE database = ?1";

const store::ValueCell kCell{"long_values", "bytes", 0};

// Entries are numbered from 1 and must fit the descriptor's 32-bit field.
// A number is never given twice (AUTOINCREMENT), so the descriptor of a
// forgotten entry finds nothing rather than a later value.
std::uint32_t entry_of(const store::Connection& db) {
  const std::int64_t id = db.last_insert_id();
  return id > 0 && id <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(id) : 0;
}

}  // namespace

LongValueStore::LongValueStore() = default;
LongValueStore::~LongValueStore() = default;

store::Connection* LongValueStore::open() {
  if (db_) return db_.get();
  auto db = store::open_scratch(nullptr);
  if (!db || !db->execute(kSchema, nullptr)) return nullptr;
  db_ = std::move(db);
  return db_.get();
}

std::uint32_t LongValueStore::keep(std::uint32_t database, std::span<const std::uint8_t> bytes) {
  store::Connection* db = open();
  if (!db) return 0;
  auto s = db->prepare(kInsert);
  if (!s->ok()) return 0;
  s->bind(1, std::int64_t{database}).bind_blob(2, bytes);
  return s->step() == store::Step::done ? entry_of(*db) : 0;
}

std::uint32_t LongValueStore::reserve(std::uint32_t database, std::uint32_t length) {
  store::Connection* db = open();
  if (!db || length > db->longest_value()) return 0;
  auto s = db->prepare(kReserve);
  if (!s->ok()) return 0;
  s->bind(1, std::int64_t{database}).bind(2, std::int64_t{length});
  return s->step() == store::Step::done ? entry_of(*db) : 0;
}

void LongValueStore::forget_database(std::uint32_t database) {
  if (!db_) return;
  auto s = db_->prepare(kForget);
  if (s->ok()) s->bind(1, std::int64_t{database}).step();
}

std::optional<store::ValueCell> LongValueStore::cell(std::uint32_t entry, std::uint32_t database) {
  store::Connection* db = open();
  if (!db || entry == 0) return std::nullopt;
  auto s = db->prepare(kOwner);
  if (!s->ok()) return std::nullopt;
  s->bind(1, std::int64_t{entry});
  if (s->step() != store::Step::row || s->number(0) != database) return std::nullopt;
  store::ValueCell cell = kCell;
  cell.row = entry;
  return cell;
}

std::optional<std::uint32_t> LongValueStore::length(std::uint32_t entry, std::uint32_t database) {
  const auto at = cell(entry, database);
  const auto size = at ? db_->value_size(*at) : std::nullopt;
  if (!size) return std::nullopt;
  return static_cast<std::uint32_t>(*size);
}

bool LongValueStore::write(std::uint32_t entry, std::uint32_t database, std::uint32_t offset,
                           std::span<const std::uint8_t> bytes) {
  const auto at = cell(entry, database);
  return at && db_->write_value(*at, offset, bytes);
}

std::optional<std::vector<std::uint8_t>> LongValueStore::read(std::uint32_t entry, std::uint32_t database,
                                                              std::uint32_t offset, std::uint32_t length) {
  const auto at = cell(entry, database);
  const auto size = at ? db_->value_size(*at) : std::nullopt;
  if (!size || offset > *size) return std::nullopt;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(std::min<std::uint64_t>(length, *size - offset)));
  if (!out.empty() && !db_->read_value(*at, offset, out)) return std::nullopt;
  return out;
}

}  // namespace dataserver
