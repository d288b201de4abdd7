// The list of kept INSERT shapes, each with the text it was compiled from,
// the open database and dictionary version it was compiled against, and
// the lookup of its table's trigger procedure.
#include "engine/sql/kept_inserts.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "engine/compiler/codestream.h"
#include "engine/session/engine_state.h"
#include "engine/sql/change_statements.h"
#include "engine/sql/trigger_program.h"
#include "engine/wire/opcodes.h"

namespace brenvox {

// Entries of closed databases or changed dictionaries are never found
// again; they go when the list is full.
struct KeptInserts {
  struct Entry {
    std::vector<std::uint8_t> text;  // the statement's tokens up to its end token
    std::uint32_t database_id = 0;
    std::uint64_t dictionary_version = 0;
    sql::InsertShape shape;
    mutable TriggerLookup trigger;  // of the shape's table, looked up on every execution
  };
  std::vector<std::shared_ptr<const Entry>> entries;
};

}  // namespace brenvox

namespace brenvox::sql {
namespace {

constexpr std::size_t kKeptInsertsLimit = 32;

// The open database the statement names (its alias, or the current one)
// with the version of the dictionary it was opened with; null when there
// is none to compile against.
OpenDatabaseEntry* named_database(const std::string& alias) {
  OpenDatabaseEntry* entry = alias.empty() ? current_database() : find_database_by_alias(alias.c_str());
  return entry && entry->dictionary && entry->dictionary->dictionary ? entry : nullptr;
}

std::uint64_t dictionary_version(const OpenDatabaseEntry& entry) { return entry.dictionary->dictionary->version(); }

KeptInserts& kept_inserts() {
  KeptInserts*& kept = engine().kept_inserts;
  if (!kept) kept = new KeptInserts;
  return *kept;
}

// Whether the statement at start has the entry's text. Compared byte by
// byte up to the first difference: while the bytes agree the statement's
// tokens are the entry's, so nothing past its end token is read.
bool has_text(const KeptInserts::Entry& entry, const std::uint8_t* start) {
  return std::mismatch(entry.text.begin(), entry.text.end(), start).first == entry.text.end();
}

// The kept entry of the statement at start that still holds, with its
// database.
std::shared_ptr<const KeptInserts::Entry> find_kept(const std::uint8_t* start, OpenDatabaseEntry** database) {
  for (const auto& entry : kept_inserts().entries) {
    if (!has_text(*entry, start)) continue;
    OpenDatabaseEntry* named = named_database(entry->shape.database);
    if (!named || named->id != entry->database_id || dictionary_version(*named) != entry->dictionary_version) continue;
    *database = named;
    return entry;
  }
  return nullptr;
}

// Keeps the shape of a statement that compiled, unless a name in it came
// from an operand (the next execution may name another table).
void keep(std::span<const std::uint8_t> text, const DictionaryCatalog& catalog, InsertShape shape) {
  const OpenDatabaseEntry* database = catalog.statement_database();
  if (shape.values.size() != shape.operand_count || !database || named_database(shape.database) != database) return;
  auto entry = std::make_shared<KeptInserts::Entry>();
  entry->text.assign(text.begin(), text.end());
  entry->database_id = database->id;
  entry->dictionary_version = dictionary_version(*database);
  entry->shape = std::move(shape);
  if (entry->shape.table) entry->trigger = trigger_lookup(op::kInsert, *entry->shape.table);
  auto& entries = kept_inserts().entries;
  if (entries.size() >= kKeptInsertsLimit) entries.clear();
  entries.push_back(std::move(entry));
}

}  // namespace

bool compile_insert_kept(SqlCompiler& c, DictionaryCatalog& catalog, StatementRecord& out) {
  const std::uint8_t* start = c.tokens.position().token;
  OpenDatabaseEntry* database = nullptr;
  // Held here: filling in a long value exchanges with the dataserver.
  if (const auto kept = find_kept(start, &database)) {
    catalog.set_statement_database(database);
    if (!insert_from_shape(c, kept->shape, out)) return false;
    c.trigger_lookup = std::shared_ptr<TriggerLookup>(kept, &kept->trigger);
    return true;
  }
  InsertShape shape;
  if (!compile_insert_statement(c, out, &shape)) return false;
  if (std::holds_alternative<InsertRowStatement>(out)) keep(codestream_statement(start), catalog, std::move(shape));
  return true;
}

void forget_kept_inserts() {
  delete engine().kept_inserts;
  engine().kept_inserts = nullptr;
}

}  // namespace brenvox::sql
