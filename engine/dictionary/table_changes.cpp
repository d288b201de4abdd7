// The appliers of table requests: create, drop and alter a table, and
// rename any object. Offsets held across a pool allocation stay good;
// texts read from records are copied first, since the pool may move.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/dictionary/dictionary_changes.h"
#include "engine/wire/dictionary_layout.h"

namespace brenvox::dictionary {
namespace {

using namespace wire::dict;
using wire::ErrorWord;
using wire::OK_DOMAIN;
using wire::OK_TABLE;

// Body fields of the requests (offsets from the body start).
constexpr std::size_t kAlterTableAt = 4, kAlterActionAt = 8, kAlterColumnAt = 12;
// Offsets within a column definition, added to kAlterColumnAt: an added column's name is read at
// 12 + 4 = 16 and its second component number at 12 + 48 + 2 = 62.
constexpr std::size_t kDefinitionNumber = 0, kDefinitionName = 4, kDefinitionKind = 36, kDefinitionType = 40;
constexpr std::size_t kDefinitionNulls = 44, kDefinitionComponentCount = 46, kDefinitionComponents = 48;
// Counted from the body start instead: in a rename the name directly follows the two-byte column
// number at 12.
constexpr std::size_t kRenamedColumnNameAt = 14;
constexpr std::size_t kRenameKeyAt = 4, kRenameNameAt = 8;
constexpr std::uint16_t kAlterAdd = 0, kAlterDrop = 1, kAlterRename = 2;
// Composite columns are numbered from 256 up and simple ones below it, so the number alone tells
// them apart.
constexpr std::uint16_t kFirstComposite = 256;

ErrorWord fail(ErrorCode code, ErrorCode context = 0) { return wire::error_word(context, code); }

// One column as a request defines it.
struct ColumnSpec {
  std::string name;
  std::uint16_t number = 0;
  std::uint16_t kind = 0;
  std::uint32_t type_or_domain = 0;
  bool nulls_ok = true;
  std::vector<std::uint32_t> components;  // records of the simple columns it is made of
};

// Writes a column record; 0 after setting *error.
std::uint32_t build_column(DictionaryArea& d, const ColumnSpec& spec, ErrorWord* error) {
  std::uint32_t domain = 0;
  TypeWord type = spec.type_or_domain;
  bool nulls_ok = spec.nulls_ok;
  // A domain-based column takes its type from the domain's first component, and a domain that
  // forbids nulls overrides a definition that allows them. For other kinds type_or_domain is the
  // type itself and the domain offset stays 0.
  if (spec.kind == kComponentDomainBased) {
    const RecordView r = d.find_object(OK_DOMAIN, wire::key_id(spec.type_or_domain));
    if (!r) return *error = fail(err::kUnknownObject), 0;
    domain = r.offset();
    type = r.domain_component(0).type();
    if (!r.domain_component(0).nulls_ok()) nulls_ok = false;
  }
  const std::uint32_t name = d.pool_text(spec.name);
  // When the name could not be stored the record is not tried, so the one test of at covers both
  // allocations. The record grows by four bytes for each component offset.
  const std::uint32_t at = name == 0 ? 0 : d.pool_alloc(kColumnSize + 4 * spec.components.size());
  if (at == 0) return *error = fail(err::kPoolAllocFailed), 0;
  d.store_u32(at + kColumnName, name);
  d.store_u32(at + kColumnComponent + kComponentType, type);
  d.store_u32(at + kColumnComponent + kComponentDomain, domain);
  d.store_u16(at + kColumnComponent + kComponentKind, spec.kind);
  d.store_u16(at + kColumnComponent + kComponentNullsOk, nulls_ok ? 1 : 0);
  d.store_u16(at + kColumnNumber, spec.number);
  d.store_u16(at + kColumnComponentCount, static_cast<std::uint16_t>(spec.components.size()));
  for (std::size_t i = 0; i < spec.components.size(); ++i) d.store_u32(at + kColumnComponents + 4 * i, spec.components[i]);
  return at;
}

// Gives the table body new column arrays (column order and name order).
ErrorWord set_columns(DictionaryArea& d, std::uint32_t body, const std::vector<std::uint32_t>& columns) {
  const std::size_t n = columns.size();
  // Both arrays are allocated before the table body is written, so a failure leaves its old arrays
  // and counts in force. With no columns, an offset of 0 is not taken as a failure.
  const std::uint32_t by_number = d.pool_alloc(4 * n), by_name = d.pool_alloc(4 * n);
  if (n != 0 && (by_number == 0 || by_name == 0)) return fail(err::kPoolAllocFailed);
  std::vector<std::pair<std::string, std::uint32_t>> named;
  std::uint16_t simple = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const ColumnView c(d.bytes(), columns[i]);
    // The counts come from the column numbers: 1, 2, 3 and 256 give three simple columns and one
    // composite.
    if (c.number() < kFirstComposite) ++simple;
    named.emplace_back(c.name(), columns[i]);
    d.store_u32(by_number + 4 * i, columns[i]);
  }
  // Only the name array is sorted. The other keeps the caller's order, which must put simple
  // columns first, because dd_change_table looks for simple column n at position n - 1.
  std::stable_sort(named.begin(), named.end(),
                   [](const auto& a, const auto& b) { return names_differ(a.first.c_str(), b.first.c_str()) < 0; });
  for (std::size_t i = 0; i < n; ++i) d.store_u32(by_name + 4 * i, named[i].second);
  d.store_u16(body + kTableSimpleCount, simple);
  d.store_u16(body + kTableCompositeCount, static_cast<std::uint16_t>(n - simple));
  d.store_u32(body + kTableColumns, by_number);
  d.store_u32(body + kTableColumnsByName, by_name);
  return 0;
}

std::vector<std::uint32_t> column_records(RecordView table) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < table.column_total(); ++i) out.push_back(table.column(i).offset());
  return out;
}

void add_table_count(DictionaryArea& d, int delta) {
  d.store_u16(kArea + kTableCount, static_cast<std::uint16_t>(d.bytes().u16(kArea + kTableCount) + delta));
}

// Removes a record whose body is given, when there is one.
void remove_by_body(DictionaryArea& d, std::uint32_t body) {
  const RecordView r = RecordView::of_body(d.bytes(), body);
  if (r) d.remove_object(r.kind(), r.id());
}

// The table's keys and indexes name later simple columns one lower.
void renumber_after_drop(DictionaryArea& d, RecordView table, std::uint16_t dropped) {
  // With column 2 dropped, a key on column 4 now names 3, while one on column 1 or on composite
  // column 256 is unchanged.
  const auto later = [dropped](std::uint16_t n) { return n > dropped && n < kFirstComposite; };
  for (std::size_t i = 0; i < table.table_key_count(); ++i) {
    const RecordView key = table.table_key(i);
    if (later(key.key_column())) d.store_u16(key.body() + kKeyColumn, static_cast<std::uint16_t>(key.key_column() - 1));
  }
  for (std::size_t i = 0; i < table.table_index_count(); ++i) {
    const RecordView index = table.table_index(i);
    for (std::size_t c = 0; c < index.index_column_count(); ++c)
      if (later(index.index_column(c)))
        d.store_u16(index.body() + kIndexColumns + 2 * c, static_cast<std::uint16_t>(index.index_column(c) - 1));
  }
}

// Leaves components empty: the entry lists them as positions, which dd_define_table turns into
// record offsets. strnlen bounds the name, so it may fill its buffer without a terminating null.
ColumnSpec spec_of(const TableColumnEntry& e) {
  ColumnSpec s;
  s.name.assign(e.name, strnlen(e.name, sizeof e.name));
  s.number = e.number;
  s.kind = e.kind;
  s.type_or_domain = e.type_or_domain;
  s.nulls_ok = e.nulls_allowed != 0;
  return s;
}

}  // namespace

ErrorWord dd_define_table(DictionaryArea& d, const ChangeRecord& change) {
  const std::vector<TableColumnEntry>& entries = change.request.columns;
  const std::uint32_t record = new_created_record(d, change, OK_TABLE, kTableBodySize);
  if (record == 0) return fail(err::kPoolAllocFailed);
  // Simple columns first, then the composite ones made of them.
  std::vector<std::uint32_t> placed(entries.size(), 0), columns;
  ErrorWord error = 0;
  // placed maps a request position to its column record, 0 while unbuilt. For a request of a, c
  // (made of a and b), b, the first pass places a and b and the second builds c, giving the column
  // order a, b, c.
  for (int composite = 0; composite < 2; ++composite) {
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].components.empty() == (composite != 0)) continue;
      ColumnSpec spec = spec_of(entries[i]);
      for (std::uint16_t position : entries[i].components) {
        // Positions count from 0; one outside the request or not built yet is refused.
        if (position >= entries.size() || placed[position] == 0) return fail(err::kUnknownObject);
        spec.components.push_back(placed[position]);
      }
      placed[i] = build_column(d, spec, &error);
      if (placed[i] == 0) return error;
      columns.push_back(placed[i]);
    }
  }
  if ((error = set_columns(d, record + kRecordHeaderSize, columns)) != 0) return error;
  // The table joins the object arrays only when its columns are complete, so an error above
  // returns before it is inserted or counted.
  if (d.insert_object(record) != 0) return fail(err::kCannotLoad);
  add_table_count(d, 1);
  return 0;
}

// Takes out what hangs on the table first, while it can still be reached through the table's
// lists, and the table itself last.
ErrorWord dd_drop_table(DictionaryArea& d, const ChangeRecord& change) {
  for (ObjectKey key : dropped_objects(change.body)) {
    const RecordView table = d.find_object(OK_TABLE, wire::key_id(key));
    if (!table) return fail(err::kUnknownObject);
    const std::uint32_t at = table.offset();
    for (std::size_t i = 0; i < table.column_total(); ++i) remove_by_body(d, table.column(i).default_body());
    // Views are made afresh from the offset here and for each removal below, since a removal
    // changes the area they read.
    const RecordView t = d.record(at);
    // Counting down keeps the positions still to come valid even if a removal shortens the list.
    for (std::size_t i = t.table_index_count(); i-- > 0;) remove_by_body(d, d.record(at).table_index(i).body());
    for (std::size_t i = t.table_key_count(); i-- > 0;) remove_by_body(d, d.record(at).table_key(i).body());
    remove_by_body(d, d.record(at).table_rule_body());
    if (d.remove_object(OK_TABLE, wire::key_id(key)) != 0) return fail(err::kUnknownObject);
    add_table_count(d, -1);
  }
  return 0;
}

ErrorWord dd_change_table(DictionaryArea& d, const ChangeRecord& change) {
  const ObjectKey key = change.body.u32(kAlterTableAt);
  const RecordView table = d.find_object(OK_TABLE, wire::key_id(key));
  if (!table) return fail(err::kUnknownTable, static_cast<ErrorCode>(wire::key_id(key) & 0xFFFF));
  const std::uint32_t body = table.body();
  std::vector<std::uint32_t> columns = column_records(table);
  const std::uint16_t simple = table.simple_count();
  switch (change.body.u16(kAlterActionAt)) {
    case kAlterAdd: {
      const ChangeBody& b = change.body;
      ColumnSpec spec;
      spec.name = b.text(kAlterColumnAt + kDefinitionName);
      spec.kind = b.u16(kAlterColumnAt + kDefinitionKind);
      spec.type_or_domain = b.u32(kAlterColumnAt + kDefinitionType);
      spec.nulls_ok = b.u16(kAlterColumnAt + kDefinitionNulls) != 0;
      const std::uint16_t members = b.u16(kAlterColumnAt + kDefinitionComponentCount);
      for (std::uint16_t i = 0; i < members; ++i) {
        const std::uint16_t number = b.u16(kAlterColumnAt + kDefinitionComponents + 2 * i);
        // Component numbers here count from 1 and may name simple columns only, unlike the
        // positions from 0 in dd_define_table.
        if (number == 0 || number > simple) return fail(err::kUnknownObject);
        spec.components.push_back(columns[number - 1]);
      }
      // With three simple and two composite columns, a new simple column becomes number 4 and a
      // new composite one 256 + 2 = 258. kAlterDrop refuses composite columns, so their count
      // keeps giving the next free number.
      spec.number = members == 0 ? static_cast<std::uint16_t>(simple + 1)
                                 : static_cast<std::uint16_t>(kFirstComposite + table.composite_count());
      ErrorWord error = 0;
      const std::uint32_t at = build_column(d, spec, &error);
      // build_column reports an unknown object only for a missing domain; that case alone gets
      // context 4.
      if (at == 0) return error == wire::error_word(0, err::kUnknownObject) ? fail(err::kUnknownObject, 4) : error;
      // A simple column goes in ahead of the composite ones, which keeps its position equal to its
      // number - 1.
      columns.insert(members == 0 ? columns.begin() + simple : columns.end(), at);
      return set_columns(d, body, columns);
    }
    case kAlterDrop: {
      // The server numbers the later simple columns down by one; the cache
      // follows, so a dropped column leaves no gap.
      const std::uint16_t number = change.body.u16(kAlterColumnAt + kDefinitionNumber);
      if (number == 0 || number > simple) return fail(err::kUnknownObject);
      columns.erase(columns.begin() + (number - 1));
      // simple is still the count from before the drop. Dropping column 2 of 4 visits indexes 1
      // and 2, which get the numbers 2 and 3; the composite columns after them keep theirs.
      for (std::size_t i = number - 1; i + 1 < simple; ++i)
        d.store_u16(columns[i] + kColumnNumber, static_cast<std::uint16_t>(i + 1));
      renumber_after_drop(d, table, number);
      return set_columns(d, body, columns);
    }
    case kAlterRename: {
      const std::uint16_t number = change.body.u16(kAlterColumnAt + kDefinitionNumber);
      // Searched by number, since a composite column's number, from 256 up, is not its position.
      const auto it = std::find_if(columns.begin(), columns.end(),
                                   [&](std::uint32_t c) { return ColumnView(d.bytes(), c).number() == number; });
      if (it == columns.end()) return fail(err::kUnknownObject);
      const std::uint32_t name = d.pool_text(change.body.text(kRenamedColumnNameAt));
      if (name == 0) return fail(err::kPoolAllocFailed);
      d.store_u32(*it + kColumnName, name);
      // A new name can move the column in the name order, so the arrays are built again.
      return set_columns(d, body, columns);
    }
    default:
      return 0;
  }
}

ErrorWord dd_rename_object(DictionaryArea& d, const ChangeRecord& change) {
  const ObjectKey key = change.body.u32(kRenameKeyAt);
  const RecordView r = d.find_object(wire::key_kind(key), wire::key_id(key));
  if (!r) return fail(err::kUnknownObject, static_cast<ErrorCode>(wire::key_id(key) & 0xFFFF));
  const std::uint32_t at = r.offset();
  // The owner is written back unchanged; the old name is kept for the way back below.
  const std::string owner = r.owner(), old_name = r.name(), name = change.body.text(kRenameNameAt);
  // Out of both arrays and in again, so the name order stays right.
  if (d.remove_object(r.kind(), r.id()) != 0) return fail(err::kUnknownObject);
  if (d.set_record_names(at, owner.c_str(), name.c_str()) != 0) return fail(err::kPoolAllocFailed);
  if (d.insert_object(at) == 0) return 0;
  // The record was refused under its new name: the old one is put back for another insert, and the
  // caller still gets an error.
  d.set_record_names(at, owner.c_str(), old_name.c_str());
  d.insert_object(at);
  return fail(err::kCannotLoad);
}

}  // namespace brenvox::dictionary
