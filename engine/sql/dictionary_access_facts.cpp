// Reads a table's columns, unique keys and column indexes out of its
// dictionary record, and keeps what it read for the next statements.
#include "engine/sql/dictionary_access_facts.h"

#include <algorithm>

#include "engine/base/table_descriptor.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/session/engine_state.h"

namespace brenvox::sql {
namespace {

// The simple columns a key stands on: its column, or a composite's parts.
std::vector<std::uint16_t> key_columns(wire::RecordView table, std::uint16_t number) {
  std::vector<std::uint16_t> out;
  for (std::size_t i = 0; i < table.column_total(); ++i) {
    const dictionary::ColumnView c = table.column(i);
    if (c.number() != number) continue;
    if (dictionary::dd_column_is_simple(c))
      out.push_back(dictionary::dd_column_position(c));
    else
      for (std::size_t k = 0; k < dictionary::dd_column_component_count(c); ++k)
        out.push_back(dictionary::dd_column_component_position(c, k));
  }
  return out;
}

TableAccessFacts read_table_facts(wire::RecordView table) {
  TableAccessFacts out;
  for (std::size_t i = 0; i < table.simple_count(); ++i) {
    const dictionary::ColumnView c = table.column(i);
    out.column_types.push_back(dictionary::dd_column_type(c));
    out.nulls_ok.push_back(dictionary::dd_column_nulls_ok(c));
    const wire::RecordView domain = dictionary::dd_column_domain(c);
    out.collated.push_back(domain && wire::key_id(dictionary::dd_domain_collation(domain)) != 0);
  }
  for (std::size_t i = 0; i < table.table_key_count(); ++i) {
    const wire::RecordView key = table.table_key(i);
    if (key.key_kind_byte() != kKeyPrimary && key.key_kind_byte() != kKeyUnique) continue;
    std::vector<std::uint16_t> columns = key_columns(table, key.key_column());
    if (!columns.empty()) out.unique_keys.push_back(std::move(columns));
  }
  for (std::size_t i = 0; i < table.table_index_count(); ++i) {
    const wire::RecordView index = table.table_index(i);
    if (index.index_form() != wire::dict::kIndexOnColumns) continue;
    CatalogIndex entry{index.key(), {}};
    for (std::size_t c = 0; c < index.index_column_count(); ++c) entry.columns.push_back(index.index_column(c));
    out.indexes.push_back(std::move(entry));
  }
  return out;
}

constexpr std::size_t kKeptFactsLimit = 64;

}  // namespace
}  // namespace brenvox::sql

namespace brenvox {

// The facts read lately, each for one table of one version of a
// dictionary; a dictionary's version changes with every write to it and
// is never reused, so an entry can only be found while it holds. The engine
// state holds the list from its first use to library shutdown.
struct KeptTableFacts {
  struct Entry {
    std::uint64_t dictionary_version = 0;
    ObjectKey table = 0;
    sql::SharedTableFacts facts;
  };
  std::vector<Entry> entries;
  struct Shape {
    std::uint64_t dictionary_version = 0;
    ObjectKey table = 0;
    sql::CatalogTable shape;
  };
  std::vector<Shape> shapes;
};

}  // namespace brenvox

namespace brenvox::sql {
namespace {

KeptTableFacts& kept_table_facts() {
  KeptTableFacts*& kept = engine().kept_table_facts;
  if (!kept) kept = new KeptTableFacts;
  return *kept;
}

}  // namespace

SharedTableFacts DictionaryAccessFacts::table_facts(const TableReference& reference) const {
  if (!database_ || !database_->dictionary || reference.database != database_->database_number) return nullptr;
  dictionary::DictionaryArea& area = *database_->dictionary->dictionary;
  const std::uint64_t version = area.version();
  std::vector<KeptTableFacts::Entry>& kept_list = kept_table_facts().entries;
  const auto kept = std::find_if(kept_list.begin(), kept_list.end(), [&](const KeptTableFacts::Entry& k) {
    return k.dictionary_version == version && k.table == reference.table;
  });
  if (kept != kept_list.end()) return kept->facts;
  const wire::RecordView table = area.find_object(wire::key_kind(reference.table), wire::key_id(reference.table));
  if (!table || table.kind() != wire::OK_TABLE) return nullptr;
  // Entries of changed dictionaries are never found again; they go when
  // the list is full.
  if (kept_list.size() >= kKeptFactsLimit) kept_list.clear();
  auto facts = std::make_shared<const TableAccessFacts>(read_table_facts(table));
  kept_list.push_back({version, reference.table, facts});
  return facts;
}

CatalogTable kept_table_shape(const dictionary::DictionaryArea& area, ObjectKey table,
                              const std::function<CatalogTable()>& build) {
  std::vector<KeptTableFacts::Shape>& shapes = kept_table_facts().shapes;
  const std::uint64_t version = area.version();
  const auto kept = std::find_if(shapes.begin(), shapes.end(), [&](const KeptTableFacts::Shape& k) {
    return k.dictionary_version == version && k.table == table;
  });
  if (kept != shapes.end()) return kept->shape;
  if (shapes.size() >= kKeptFactsLimit) shapes.clear();
  shapes.push_back({version, table, build()});
  return shapes.back().shape;
}

void forget_kept_table_facts() {
  delete engine().kept_table_facts;
  engine().kept_table_facts = nullptr;
}

}  // namespace brenvox::sql
