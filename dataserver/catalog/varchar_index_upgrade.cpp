// Making an earlier dataserver's VARCHAR keys and indexes again on the
// value as queries compare it (see varchar_index_upgrade.h).
#include "dataserver/catalog/varchar_index_upgrade.h"

#include <cstdint>
#include <map>
#include <optional>

#include "dataserver/catalog/key_index_catalog.h"
#include "dataserver/catalog/table_catalog.h"
#include "dataserver/store/column_storage.h"
#include "engine/wire/dictionary_layout.h"

namespace dataserver::catalog {
namespace {

// Rebuilds the catalog's keys and indexes that include a column compared without trailing blanks,
// all in one write transaction. remake_untrimmed_varchar_indexes looks for the setting, takes the
// write lock and looks again; then remake walks the list from stored_indexes and rebuilds what
// qualifies. A unique key whose values would collide keeps its old index and is reported, and the
// setting is then left out so that a later call tries again. That setting is the only record that
// the work is complete.
constexpr std::int64_t kForeignKey = 2;

// An index of the catalog with its backend name and columns.
struct StoredIndex {
  std::string name;
  std::uint32_t table = 0;
  // A key has exactly one column here; an index has its columns in position order, which the
  // rebuilt index must keep.
  std::vector<std::uint16_t> columns;
  // True for keys and false for column indexes; only unique ones are tested for collisions before
  // rebuilding.
  bool unique = false;
};

// Three answers: true, false, or nothing when the query failed, so a read error is not mistaken
// for work still to do.
std::optional<bool> recorded(store::Connection* db, std::string* error) {
  auto s = db->prepare("SELECT 1 FROM catalog_settings WHERE name = ?1");
  switch (s->bind(1, kTrimmedVarcharIndexes).step()) {
    case store::Step::row: return true;
    case store::Step::done: return false;
    default: *error = db->last_error(); return std::nullopt;
  }
}

// Primary and candidate keys (foreign keys have no index of their own),
// then the column indexes (a domain's index has no table).
std::optional<std::vector<StoredIndex>> stored_indexes(store::Connection* db, std::string* error) {
  std::vector<StoredIndex> out;
  auto k = db->prepare(
      "SELECT o.name, k.table_id, k.column_number FROM catalog_keys k"
      " JOIN catalog_objects o ON o.kind = ?1 AND o.id = k.id WHERE k.kind <> ?2 ORDER BY k.id");
  k->bind(1, std::int64_t{brenvox::wire::OK_KEY}).bind(2, kForeignKey);
  store::Step step;
  // The loop also ends on an error, so the last step is checked afterwards; without that, a list
  // cut short would pass for a complete one.
  while ((step = k->step()) == store::Step::row)
    out.push_back({k->text(0), static_cast<std::uint32_t>(k->number(1)), {static_cast<std::uint16_t>(k->number(2))}, true});
  if (step != store::Step::done) return *error = db->last_error(), std::nullopt;
  // Marks where the indexes begin in out: ids[i] belongs to out[keys + i], so with 3 keys the
  // first index is out[3].
  const std::size_t keys = out.size();
  auto x = db->prepare(
      "SELECT o.name, x.id, x.table_id FROM catalog_indexes x"
      " JOIN catalog_objects o ON o.kind = ?1 AND o.id = x.id WHERE x.table_id IS NOT NULL AND x.table_id <> 0"
      " ORDER BY x.id");
  x->bind(1, std::int64_t{brenvox::wire::OK_INDEX});
  std::vector<std::int64_t> ids;
  while ((step = x->step()) == store::Step::row) {
    out.push_back({x->text(0), static_cast<std::uint32_t>(x->number(2)), {}, false});
    ids.push_back(x->number(1));
  }
  if (step != store::Step::done) return *error = db->last_error(), std::nullopt;
  // Columns are fetched once the index list has been read to its end, and fill the empty lists
  // left above.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    auto c = db->prepare("SELECT column_number FROM catalog_index_columns WHERE index_id = ?1 ORDER BY position");
    c->bind(1, ids[i]);
    while ((step = c->step()) == store::Step::row) out[keys + i].columns.push_back(static_cast<std::uint16_t>(c->number(0)));
    if (step != store::Step::done) return *error = db->last_error(), std::nullopt;
  }
  return out;
}

// The pointer leads into the table's own column list, so it is valid only while that table is.
// Null means the table has no column of that number.
const TableColumn* column_of(const CatalogTable& table, std::uint16_t number) {
  for (const TableColumn& c : table.columns)
    if (c.number == number) return &c;
  return nullptr;
}

// One value that two rows of the column share once compared as queries
// compare it; NULLs never collide in a unique index.
std::optional<std::optional<std::string>> colliding_value(store::Connection* db, const CatalogTable& table,
                                                          const TableColumn& column, std::string* error) {
  const std::string name = quoted_backend_name(column.name);
  const std::string compared = compared_value(name, column.type);
  // Grouping by the compared form brings together values that differ in trailing blanks alone:
  // 'ab' and 'ab  ' form one group with a count of 2. One such group is enough to hold the key
  // back.
  auto s = db->prepare("SELECT " + compared + " FROM " + quoted_backend_name(table.name) + " WHERE " + name +
                       " IS NOT NULL GROUP BY " + compared + " HAVING count(*) > 1 LIMIT 1");
  // The outer optional says whether the query worked, the inner one whether it found a collision.
  // The inner type is spelled out because a bare nullopt would mean failure.
  switch (s->step()) {
    case store::Step::row: return std::optional<std::string>(s->text(0));
    case store::Step::done: return std::optional<std::string>();
    default: *error = db->last_error(); return std::nullopt;
  }
}

bool put_setting(store::Connection* db, std::string* error) {
  auto put = db->prepare("INSERT INTO catalog_settings(name, value) VALUES(?1, '1')");
  if (put->bind(1, kTrimmedVarcharIndexes).step() == store::Step::done) return true;
  *error = db->last_error();
  return false;
}

// The remaking itself, inside the transaction; false leaves it to be
// rolled back.
bool remake(store::Connection* db, IndexUpgradeResult& result) {
  const auto indexes = stored_indexes(db, &result.error);
  if (!indexes) return false;
  // Several indexes can share a table, so each table is read once, when its first index comes up.
  std::map<std::uint32_t, std::optional<CatalogTable>> tables;
  for (const StoredIndex& index : *indexes) {
    auto [at, added] = tables.try_emplace(index.table);
    if (added) at->second = read_table(db, index.table);
    if (!at->second) return result.error = "no table " + std::to_string(index.table), false;
    const CatalogTable& table = *at->second;
    bool on_varchar = false;
    for (const std::uint16_t number : index.columns) {
      const TableColumn* column = column_of(table, number);
      // An index that names an unknown column stops the whole run, and the caller rolls back what
      // was already rebuilt.
      if (!column) return result.error = index.name + ": no column " + std::to_string(number), false;
      // One such column is enough, even if the others in a composite index compare exactly as
      // stored.
      on_varchar = on_varchar || compared_without_trailing_blanks(column->type);
    }
    if (!on_varchar) continue;
    if (index.unique) {
      // The first column is the whole key, because stored_indexes gives unique entries a single
      // column. The lookup cannot be null, as the loop above has already found that column.
      const auto collision = colliding_value(db, table, *column_of(table, index.columns[0]), &result.error);
      if (!collision) return false;
      // This has to come before the rebuild: a unique index over equal values cannot be created,
      // and that one error would undo the work on all the others.
      if (*collision) {
        result.collisions.push_back({index.name, table.name, **collision});
        continue;
      }
    }
    if (!remake_backend_index(db, index.name, index.table, index.columns, index.unique, &result.error)) return false;
  }
  // Collisions still count as success, so the rebuilt indexes are committed, but the setting is
  // not written. With one colliding key among five, four are rebuilt and the next call looks at
  // all five again.
  return !result.collisions.empty() || put_setting(db, &result.error);
}

}  // namespace

IndexUpgradeResult remake_untrimmed_varchar_indexes(store::Connection* db) {
  // The outcome starts as failed, so the early error returns need to set only the message.
  IndexUpgradeResult result;
  const auto done = recorded(db, &result.error);
  if (!done) return result;
  // The usual path once the work is recorded, taken without asking for the write lock.
  if (*done) return result.outcome = IndexUpgrade::not_needed, result;
  // The commit or rollback below would otherwise end the caller's transaction along with its
  // unrelated changes.
  if (db->in_transaction()) return result.error = "the connection is inside a transaction", result;
  if (!db->begin_write(&result.error)) return result;
  // Another connection may have done it while this one waited for the lock.
  const auto done_meanwhile = recorded(db, &result.error);
  if (done_meanwhile && *done_meanwhile) {
    db->rollback(nullptr);
    return result.outcome = IndexUpgrade::not_needed, result;
  }
  // The steps run left to right and stop at the first failure. The rollback gets no message
  // pointer, so the original error survives, and the collisions are cleared because nothing they
  // describe was kept.
  if (!done_meanwhile || !remake(db, result) || !db->commit(&result.error)) {
    db->rollback(nullptr);
    result.collisions.clear();
    return result;
  }
  result.outcome = result.collisions.empty() ? IndexUpgrade::remade : IndexUpgrade::collisions;
  return result;
}

bool record_trimmed_varchar_indexes(store::Connection* db, std::string* error) { return put_setting(db, error); }

}  // namespace dataserver::catalog
