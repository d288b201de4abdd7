// The connection's long-value store on a private temporary database: one
// row per value with its announced length, and its bytes as the segments
// that brought them.
#include "dataserver/server/long_value_store.h"

#include <algorithm>
#include <limits>

#include "dataserver/store/site/site.h"

namespace dataserver {
namespace {

// Stores values as runs of pieces without gaps and hands back any range of them. begin_upload
// records the announced length, append accepts bytes only where the received ones end, and
// add_segment cuts them into pieces; keep does both steps for a value already at hand. No flag
// marks a finished upload: a value is whole when its bytes add up to its length. held_ follows the
// stored bytes for the cap and drops when a database is forgotten. Journaling is off, so a failed
// write is undone by hand, not by a rollback.
constexpr const char* kSchema =
    "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
    "CREATE TABLE long_values (entry INTEGER PRIMARY KEY AUTOINCREMENT, database INTEGER NOT NULL,"
    " length INTEGER NOT NULL);"
    "CREATE TABLE segments (entry INTEGER NOT NULL, at INTEGER NOT NULL, size INTEGER NOT NULL,"
    " bytes BLOB NOT NULL, PRIMARY KEY (entry, at))";
constexpr const char* kNewEntry = "INSERT INTO long_values (database, length) VALUES (?1, ?2)";
constexpr const char* kNewSegment = "INSERT INTO segments (entry, at, size, bytes) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* kEntry = "SELECT database, length FROM long_values WHERE entry = ?1";
// Both seek on the primary key's index, so that a segment's cost does not
// grow with the segments before it.
constexpr const char* kReceived = "SELECT at + size FROM segments WHERE entry = ?1 ORDER BY at DESC LIMIT 1";
// The inner query finds the piece that covers the range's start, the last one at or before ?2; ?3
// is the end, exclusive. With pieces at 0, 65536 and 131072, the range 70000 to 140000 yields the
// last two.
constexpr const char* kSegmentsOfRange =
    "SELECT at, bytes FROM segments WHERE entry = ?1 AND at < ?3 AND at >= coalesce("
    "(SELECT at FROM segments WHERE entry = ?1 AND at <= ?2 ORDER BY at DESC LIMIT 1), 0) ORDER BY at";
// A value is kept in pieces of at most this many bytes: a read loads only
// the pieces it needs, where one row of a whole value would be loaded in
// full for each segment the client asks for.
constexpr std::size_t kPieceBytes = 64 * 1024;
constexpr const char* kBytesOfDatabase =
    "SELECT coalesce(sum(size), 0) FROM segments WHERE entry IN (SELECT entry FROM long_values WHERE database = ?1)";
// Finds the pieces through long_values, so it has to run before kForgetEntries.
constexpr const char* kForgetSegments =
    "DELETE FROM segments WHERE entry IN (SELECT entry FROM long_values WHERE database = ?1)";
constexpr const char* kForgetPiecesFrom = "DELETE FROM segments WHERE entry = ?1 AND at >= ?2";
constexpr const char* kForgetEntries = "DELETE FROM long_values WHERE database = ?1";

// Entries are numbered from 1 and must fit the descriptor's 32-bit field.
// A number is never given twice (AUTOINCREMENT), so the descriptor of a
// forgotten entry finds nothing rather than a later value.
std::uint32_t entry_of(const store::Connection& db) {
  const std::int64_t id = db.last_insert_id();
  // 0 stands for no entry throughout, so a number too large for the field is reported as a
  // failure, not cut short.
  return id > 0 && id <= std::numeric_limits<std::uint32_t>::max() ? static_cast<std::uint32_t>(id) : 0;
}

}  // namespace

LongValueStore::LongValueStore(LongValueCaps caps) : caps_(caps) {}
LongValueStore::~LongValueStore() = default;

// Opens the database at first use. db_ is set only once the schema is in, so a failed attempt is
// tried again by the next call.
store::Connection* LongValueStore::open() {
  if (db_) return db_.get();
  auto db = store::open_scratch(nullptr);
  if (!db || !db->execute(kSchema, nullptr)) return nullptr;
  // The cap may shrink here to what the backend can hold, which is why begin_upload opens the
  // store before it compares lengths.
  caps_.longest_value = std::min(caps_.longest_value, db->longest_value());
  db_ = std::move(db);
  return db_.get();
}

bool LongValueStore::add_segment(std::uint32_t entry, std::uint32_t at, std::span<const std::uint8_t> bytes) {
  // 150000 bytes at 0 become pieces at 0, 65536 and 131072, the last of 18928 bytes.
  for (std::size_t from = 0; from < bytes.size(); from += kPieceBytes) {
    const std::span<const std::uint8_t> piece = bytes.subspan(from, std::min(kPieceBytes, bytes.size() - from));
    auto s = db_->prepare(kNewSegment);
    bool stored = s->ok();
    if (stored) {
      s->bind(1, std::int64_t{entry}).bind(2, static_cast<std::int64_t>(at + from));
      s->bind(3, static_cast<std::int64_t>(piece.size())).bind_blob(4, piece);
      stored = s->step() == store::Step::done;
    }
    if (!stored) {
      // The pieces already in go, so that the bytes received end where
      // they did before this segment.
      auto undo = db_->prepare(kForgetPiecesFrom);
      // Earlier segments lie wholly below at, since append lets a segment start only where they
      // end; this removes nothing of theirs.
      if (undo->ok()) undo->bind(1, std::int64_t{entry}).bind(2, std::int64_t{at}).step();
      return false;
    }
  }
  // Counted only when the whole segment is in, so the undo above need not correct it.
  held_ += bytes.size();
  return true;
}

std::uint32_t LongValueStore::keep(std::uint32_t database, std::span<const std::uint8_t> bytes) {
  // The announced length has 32 bits; a larger size would be truncated by the cast below.
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return 0;
  Outcome why;
  const std::uint32_t entry = begin_upload(database, static_cast<std::uint32_t>(bytes.size()), &why);
  // An empty value is kept too: append takes it without a piece, and its entry is still valid.
  return entry != 0 && append(entry, database, 0, bytes) == Outcome::taken ? entry : 0;
}

std::uint32_t LongValueStore::begin_upload(std::uint32_t database, std::uint32_t length, Outcome* why) {
  store::Connection* db = open();
  *why = Outcome::failed;
  if (!db) return 0;
  if (length > caps_.longest_value) {
    *why = Outcome::too_long;
    return 0;
  }
  auto s = db->prepare(kNewEntry);
  if (!s->ok()) return 0;
  s->bind(1, std::int64_t{database}).bind(2, std::int64_t{length});
  const std::uint32_t entry = s->step() == store::Step::done ? entry_of(*db) : 0;
  if (entry != 0) *why = Outcome::taken;
  return entry;
}

void LongValueStore::forget_database(std::uint32_t database) {
  // A store never opened holds nothing, so it is not opened just to be emptied.
  if (!db_) return;
  // The sum must be read before the deletes remove the rows it counts.
  auto sum = db_->prepare(kBytesOfDatabase);
  if (sum->ok() && sum->bind(1, std::int64_t{database}).step() == store::Step::row)
    held_ -= std::min<std::uint64_t>(held_, static_cast<std::uint64_t>(sum->number(0)));
  for (const char* sql : {kForgetSegments, kForgetEntries}) {
    auto s = db_->prepare(sql);
    if (s->ok()) s->bind(1, std::int64_t{database}).step();
  }
}

bool LongValueStore::owned(std::uint32_t entry, std::uint32_t database) {
  return length(entry, database).has_value();
}

std::optional<std::uint32_t> LongValueStore::length(std::uint32_t entry, std::uint32_t database) {
  store::Connection* db = open();
  if (!db || entry == 0) return std::nullopt;
  auto s = db->prepare(kEntry);
  if (!s->ok()) return std::nullopt;
  s->bind(1, std::int64_t{entry});
  // An entry of another database looks the same to the caller as one that does not exist.
  if (s->step() != store::Step::row || s->number(0) != database) return std::nullopt;
  return static_cast<std::uint32_t>(s->number(1));
}

std::optional<std::uint32_t> LongValueStore::received(std::uint32_t entry, std::uint32_t database) {
  // This check also opens the store, so db_ can be used directly afterwards.
  if (!owned(entry, database)) return std::nullopt;
  auto s = db_->prepare(kReceived);
  if (!s->ok()) return std::nullopt;
  s->bind(1, std::int64_t{entry});
  switch (s->step()) {
    case store::Step::row: return static_cast<std::uint32_t>(s->number(0));
    // No piece yet means 0 bytes received, which append needs to tell apart from a failed lookup.
    case store::Step::done: return 0;
    default: return std::nullopt;
  }
}

LongValueStore::Outcome LongValueStore::append(std::uint32_t entry, std::uint32_t database, std::uint32_t offset,
                                               std::span<const std::uint8_t> bytes) {
  const auto total = length(entry, database);
  const auto have = total ? received(entry, database) : std::nullopt;
  if (!have) return Outcome::misplaced;
  // With 60 of 100 bytes received, 40 bytes at 60 are taken; 41 bytes there, or a segment sent
  // again at 0, are misplaced. The sum is made in 64 bits so that it cannot wrap.
  if (offset != *have || std::uint64_t{offset} + bytes.size() > *total) return Outcome::misplaced;
  // The cap covers the connection's databases together and counts bytes stored, not lengths
  // announced.
  if (held_ + bytes.size() > caps_.most_bytes) return Outcome::store_full;
  if (bytes.empty()) return Outcome::taken;
  return add_segment(entry, offset, bytes) ? Outcome::taken : Outcome::failed;
}

// Needs an open store and an end not below offset; both callers get these from length() and their
// own bounds. Finding fewer bytes than asked is no failure here, so a caller that needs them all
// must check the size.
template <class Bytes>
bool LongValueStore::read_range(std::uint32_t entry, std::uint32_t offset, std::uint64_t end, Bytes& out) {
  auto s = db_->prepare(kSegmentsOfRange);
  if (!s->ok()) return false;
  s->bind(1, std::int64_t{entry}).bind(2, std::int64_t{offset}).bind(3, static_cast<std::int64_t>(end));
  out.reserve(static_cast<std::size_t>(end - offset));
  std::uint64_t next = offset;
  store::Step step;
  while ((step = s->step()) == store::Step::row) {
    const auto at = static_cast<std::uint64_t>(s->number(0));
    const auto bytes = s->blob_view(1);
    if (at > next) break;  // the bytes received end before the range does
    // Cannot go below zero, as a piece starting past next has ended the loop. For 70000 to 140000,
    // the piece at 65536 gives its bytes from 4464 on, and the piece at 131072 its first 8928.
    const std::uint64_t from = next - at;
    const std::uint64_t to = std::min<std::uint64_t>(bytes.size(), end - at);
    // Happens when the bytes received end at or before the offset: the covering piece then has
    // nothing to add.
    if (to <= from) continue;
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(to));
    next = at + to;
  }
  return step != store::Step::error;
}

std::optional<std::vector<std::uint8_t>> LongValueStore::read(std::uint32_t entry, std::uint32_t database,
                                                              std::uint32_t offset, std::uint32_t length) {
  const auto total = this->length(entry, database);
  if (!total || offset > *total) return std::nullopt;
  std::vector<std::uint8_t> out;
  // Cut at the announced length: 4000 bytes from 149000 of 150000 gives at most 1000, and an
  // offset right at the end gives an empty result.
  if (!read_range(entry, offset, std::min<std::uint64_t>(std::uint64_t{offset} + length, *total), out))
    return std::nullopt;
  return out;
}

std::optional<std::string> LongValueStore::read_whole(std::uint32_t entry, std::uint32_t database) {
  const auto total = length(entry, database);
  std::string out;
  // The size comparison is what rejects an upload still under way.
  if (!total || !read_range(entry, 0, *total, out) || out.size() != *total) return std::nullopt;
  return out;
}

}  // namespace dataserver
