// The appliers of domain, key and index requests. A table's key and index
// lists are arrays of body offsets; a change gives the table a new array,
// so a list another record still reads is never rewritten under it.
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/base/table_descriptor.h"
#include "engine/dictionary/dictionary_changes.h"
#include "engine/wire/dictionary_layout.h"

namespace brenvox::dictionary {
namespace {

using namespace wire::dict;
using wire::ErrorWord;
using wire::OK_DOMAIN;
using wire::OK_INDEX;
using wire::OK_KEY;
using wire::OK_TABLE;

// CREATE DOMAIN body.
constexpr std::size_t kDomainSimpleAt = 72, kDomainPrimaryAt = 73, kDomainOrderableAt = 74, kDomainNullsAt = 75;
constexpr std::size_t kDomainArithmeticAt = 76, kDomainCountAt = 78, kDomainCollationAt = 80, kDomainComponentsAt = 84;
// Each component of the request has its kind at +0 and its type word, or the key of its domain, at
// +4. Component 2 starts at 84 + 8 * 2 = 100.
constexpr std::size_t kDomainComponentBytes = 8;
// CREATE KEY body.
constexpr std::size_t kKeyTableAt = 72, kKeyColumnAt = 76, kKeyKindAt = 80, kKeyDeleteAt = 82, kKeyUpdateAt = 83;
// The references are table keys of 4 bytes each, so reference 2 is read at 88 + 8 = 96.
constexpr std::size_t kKeyReferenceCountAt = 84, kKeyReferencesAt = 88;
// The place in a create-key request of the table a missing reference is.
constexpr ErrorCode kKeyTablePlace = 1, kFirstReferencePlace = 3;
// CREATE INDEX body.
constexpr std::size_t kIndexFormAt = 72, kIndexSuppressZeroAt = 73, kIndexSuppressNullAt = 74;
constexpr std::size_t kIndexWordAt = 76, kIndexTableAt = 80, kIndexCountAt = 84, kIndexColumnsAt = 86;

// Takes the code first and the context second, the reverse of wire::error_word, so that callers
// without a context can leave it out.
ErrorWord fail(ErrorCode code, ErrorCode context = 0) { return wire::error_word(context, code); }

// Gives the table a new list (keys or indexes) of body offsets.
ErrorWord set_list(DictionaryArea& d, std::uint32_t table_body, std::size_t count_field, std::size_t list_field,
                   const std::vector<std::uint32_t>& bodies) {
  // The array is allocated before the table is touched, so a failed allocation leaves the old
  // count and list in place. An empty list allocates nothing and is stored as offset 0.
  std::uint32_t list = 0;
  if (!bodies.empty() && (list = d.pool_alloc(4 * bodies.size())) == 0) return fail(err::kPoolAllocFailed);
  for (std::size_t i = 0; i < bodies.size(); ++i) d.store_u32(list + 4 * i, bodies[i]);
  // Count and list offset change together, because list_of reads as many entries as the count
  // says.
  d.store_u16(table_body + count_field, static_cast<std::uint16_t>(bodies.size()));
  d.store_u32(table_body + list_field, list);
  return 0;
}

// Copies the body offsets out of the pool, so a caller can add or erase entries and then allocate
// the new array without reading through a view that the allocation may have outdated.
std::vector<std::uint32_t> list_of(RecordView table, bool keys) {
  std::vector<std::uint32_t> out;
  const std::size_t n = keys ? table.table_key_count() : table.table_index_count();
  for (std::size_t i = 0; i < n; ++i) out.push_back(keys ? table.table_key(i).body() : table.table_index(i).body());
  return out;
}

// Goes down through the components of a composite column, at whatever depth they nest; a column
// without components ends the recursion.
void forbid_nulls(DictionaryArea& d, ColumnView column) {
  d.store_u16(column.offset() + kColumnComponent + kComponentNullsOk, 0);
  for (std::size_t i = 0; i < column.component_count(); ++i) forbid_nulls(d, column.component(i));
}

// The table whose key or index list holds the body, or null.
RecordView owning_table(DictionaryArea& d, std::uint32_t body, bool keys) {
  // Scans every table's list and stops at the first that holds the body. The index of a domain is
  // on no table's list, so for it the scan ends with the empty view.
  for (std::uint32_t at : d.by_key()) {
    const RecordView t = d.record(at);
    if (t.kind() != OK_TABLE) continue;
    for (std::uint32_t member : list_of(t, keys))
      if (member == body) return t;
  }
  return RecordView();
}

}  // namespace

// The record is filled completely before insert_object, so an error on the way does not leave a
// half-built domain to be found by its key.
ErrorWord dd_define_domain(DictionaryArea& d, const ChangeRecord& change) {
  const ChangeBody& b = change.body;
  const std::uint16_t count = b.u16(kDomainCountAt);
  // A domain needs at least one component: code that builds on a domain, such as the loop below,
  // reads component 0 of its base without asking for the count.
  if (count == 0) return fail(err::kUnknownObject);
  const std::uint32_t record = new_created_record(d, change, OK_DOMAIN, kDomainComponents + kComponentSize * count);
  if (record == 0) return fail(err::kPoolAllocFailed);
  const std::uint32_t body = record + kRecordHeaderSize;
  d.store_u8(body + kDomainSimple, b.u8(kDomainSimpleAt));
  d.store_u8(body + kDomainPrimary, b.u8(kDomainPrimaryAt));
  d.store_u8(body + kDomainOrderable, b.u8(kDomainOrderableAt));
  d.store_u8(body + kDomainCalculable, b.u8(kDomainArithmeticAt));
  d.store_u32(body + kDomainCollation, b.u32(kDomainCollationAt));
  d.store_u16(body + kDomainComponentCount, count);
  for (std::uint16_t i = 0; i < count; ++i) {
    // The request and the record use different strides, 8 bytes against kComponentSize, so each
    // side has its own offset.
    const std::size_t from = kDomainComponentsAt + kDomainComponentBytes * i;
    const std::uint32_t at = body + kDomainComponents + kComponentSize * i;
    const std::uint16_t kind = b.u16(from);
    TypeWord type = b.u32(from + 4);
    std::uint32_t domain = 0;
    // The request has one null flag for the whole domain. It applies when there is a single
    // component; the parts of a composite domain start out accepting NULLs.
    bool nulls_ok = count == 1 ? b.u8(kDomainNullsAt) != 0 : true;
    // Here the word at +4 is the key of a domain, not a type. Type and null rule are taken from
    // component 0 of that domain, which replaces the request's null flag too.
    if (kind == kComponentDomainBased) {
      const RecordView base = d.find_object(OK_DOMAIN, wire::key_id(type));
      if (!base) return fail(err::kUnknownObject);
      // This link is the offset of the base's record, header included, unlike the key and index
      // lists, which hold body offsets.
      domain = base.offset();
      type = base.domain_component(0).type();
      nulls_ok = base.domain_component(0).nulls_ok();
    }
    d.store_u32(at + kComponentType, type);
    d.store_u32(at + kComponentDomain, domain);
    d.store_u16(at + kComponentKind, kind);
    d.store_u16(at + kComponentNullsOk, nulls_ok ? 1 : 0);
  }
  return d.insert_object(record) == 0 ? 0 : fail(err::kCannotLoad);
}

// A key that is not found is passed over, so a domain that is already gone does not stop the rest
// of the list.
ErrorWord dd_drop_domain(DictionaryArea& d, const ChangeRecord& change) {
  for (ObjectKey key : dropped_objects(change.body)) {
    const RecordView domain = d.find_object(OK_DOMAIN, wire::key_id(key));
    if (!domain) continue;
    // Both links are read before anything is removed, while the view of the domain is still good.
    const std::uint32_t default_body = domain.domain_default_body(), rule_body = domain.domain_rule_body();
    // The domain's default and rule are removed with it; a link that leads to no record is
    // skipped.
    for (std::uint32_t linked : {default_body, rule_body}) {
      const RecordView r = RecordView::of_body(d.bytes(), linked);
      if (r) d.remove_object(r.kind(), r.id());
    }
    d.remove_object(OK_DOMAIN, wire::key_id(key));
  }
  return 0;
}

// The table and all referenced tables are looked up before the record is allocated, so a request
// that names an unknown table is refused with the dictionary unchanged.
ErrorWord dd_define_key(DictionaryArea& d, const ChangeRecord& change) {
  const ChangeBody& b = change.body;
  const ObjectKey table_key = b.u32(kKeyTableAt);
  if (!d.find_object(OK_TABLE, wire::key_id(table_key))) return fail(err::kUnknownTable, kKeyTablePlace);
  const std::uint16_t references = b.u16(kKeyReferenceCountAt);
  std::vector<std::uint32_t> referenced;
  for (std::uint16_t i = 0; i < references; ++i) {
    const RecordView t = d.find_object(OK_TABLE, wire::key_id(b.u32(kKeyReferencesAt + 4 * i)));
    // The context tells which reference is missing: 3 for the first, 4 for the second.
    if (!t) return fail(err::kUnknownTable, static_cast<ErrorCode>(kFirstReferencePlace + i));
    // Kept as a body offset rather than a view, since the allocation below may move the pool while
    // offsets stay good.
    referenced.push_back(t.body());
  }
  // Each reference adds 4 bytes to the body, so three references add 12.
  const std::uint32_t record = new_created_record(d, change, OK_KEY, kKeyBodySize + 4 * references);
  if (record == 0) return fail(err::kPoolAllocFailed);
  const std::uint32_t body = record + kRecordHeaderSize;
  const std::uint8_t kind = b.u8(kKeyKindAt);
  d.store_u8(body + kKeyKind, kind);
  d.store_u8(body + kKeyDeleteAction, b.u8(kKeyDeleteAt));
  d.store_u8(body + kKeyUpdateAction, b.u8(kKeyUpdateAt));
  d.store_u32(body + kKeyTable, table_key);
  d.store_u16(body + kKeyColumn, b.u16(kKeyColumnAt));
  d.store_u16(body + kKeyReferencedCount, references);
  for (std::size_t i = 0; i < referenced.size(); ++i) d.store_u32(body + kKeyReferenced + 4 * i, referenced[i]);
  if (d.insert_object(record) != 0) return fail(err::kCannotLoad);
  // Looked up after the allocation and the insertion, so the view reads the pool where it now is.
  const RecordView table = d.find_object(OK_TABLE, wire::key_id(table_key));
  std::vector<std::uint32_t> keys = list_of(table, true);
  keys.push_back(body);
  // Taken before set_list, which allocates and may outdate the view of the table.
  const std::uint32_t table_body = table.body();
  if (const ErrorWord e = set_list(d, table_body, kTableKeyCount, kTableKeys, keys)) return e;
  // A primary key's column, and each part of a composite one, takes no NULLs.
  if (kind == kKeyPrimary) {
    // A fresh view for the same reason. The record starts kRecordHeaderSize bytes before its body.
    const RecordView t = d.record(table_body - kRecordHeaderSize);
    // Columns are matched by their stored number, not by their place in the list.
    for (std::size_t i = 0; i < t.column_total(); ++i)
      if (t.column(i).number() == b.u16(kKeyColumnAt)) forbid_nulls(d, t.column(i));
  }
  return 0;
}

// Stops at the first key or table that is not found; keys dropped earlier in the list stay
// dropped.
ErrorWord dd_drop_key(DictionaryArea& d, const ChangeRecord& change) {
  for (ObjectKey key : dropped_objects(change.body)) {
    const RecordView k = d.find_object(OK_KEY, wire::key_id(key));
    if (!k) return fail(err::kUnknownObject);
    // The body offset is what the table's list holds, so it is taken while the key's record is
    // still there.
    const std::uint32_t body = k.body();
    const RecordView table = d.find_object(OK_TABLE, wire::key_id(k.key_table()));
    if (!table) return fail(err::kUnknownTable);
    std::vector<std::uint32_t> keys = list_of(table, true);
    std::erase(keys, body);
    // The table gets its shorter list before the key is removed, so the list does not name a
    // record that is gone.
    if (const ErrorWord e = set_list(d, table.body(), kTableKeyCount, kTableKeys, keys)) return e;
    d.remove_object(OK_KEY, wire::key_id(key));
  }
  return 0;
}

ErrorWord dd_define_index(DictionaryArea& d, const ChangeRecord& change) {
  const ChangeBody& b = change.body;
  const bool on_columns = b.u8(kIndexFormAt) == kIndexOnColumns;
  // An index on a domain counts 0 columns whatever the request holds there, so its record gets no
  // room for column numbers.
  const std::uint16_t count = on_columns ? b.u16(kIndexCountAt) : 0;
  RecordView table;
  // The table is looked up inside the condition, and only for an index on columns; for a domain's
  // index the view stays empty.
  if (on_columns && !(table = d.find_object(OK_TABLE, wire::key_id(b.u32(kIndexTableAt)))))
    return fail(err::kUnknownTable);
  // Kept as an offset because the allocation may move the pool. Only the path for an index on
  // columns uses it.
  const std::uint32_t table_at = table.offset();
  const std::uint32_t record = new_created_record(d, change, OK_INDEX, kIndexBodySize + 2 * count);
  if (record == 0) return fail(err::kPoolAllocFailed);
  const std::uint32_t body = record + kRecordHeaderSize;
  d.store_u8(body + kIndexSuppressZero, b.u8(kIndexSuppressZeroAt));
  d.store_u8(body + kIndexSuppressNull, b.u8(kIndexSuppressNullAt));
  d.store_u8(body + kIndexForm, on_columns ? kIndexOnColumns : kIndexOnDomain);
  // A domain's index belongs to no table: it is kept, unlinked, so the
  // cache holds what the server holds.
  if (!on_columns) {
    d.store_u32(body + kIndexDescription, b.u32(kIndexWordAt));
    return d.insert_object(record) == 0 ? 0 : fail(err::kCannotLoad);
  }
  const RecordView owner = d.record(table_at);
  // The position counts from 0, and the count is read before the index joins the list: on a table
  // with two indexes the new one gets 2, its place after push_back.
  d.store_u16(body + kIndexPosition, owner.table_index_count());
  d.store_u32(body + kIndexTable, b.u32(kIndexTableAt));
  d.store_u16(body + kIndexColumnCount, count);
  for (std::uint16_t i = 0; i < count; ++i) d.store_u16(body + kIndexColumns + 2 * i, b.u16(kIndexColumnsAt + 2 * i));
  if (d.insert_object(record) != 0) return fail(err::kCannotLoad);
  std::vector<std::uint32_t> indexes = list_of(d.record(table_at), false);
  indexes.push_back(body);
  // The record views are taken anew from table_at because the insertion above comes after the
  // earlier ones.
  return set_list(d, d.record(table_at).body(), kTableIndexCount, kTableIndexes, indexes);
}

// Unknown keys are skipped, unlike in dd_drop_key, where they end the request with an error.
ErrorWord dd_drop_index(DictionaryArea& d, const ChangeRecord& change) {
  for (ObjectKey key : dropped_objects(change.body)) {
    const RecordView index = d.find_object(OK_INDEX, wire::key_id(key));
    if (!index) continue;
    const std::uint32_t body = index.body();
    // The index of a domain has no owning table, so it goes straight to removal.
    if (const RecordView table = owning_table(d, body, false)) {
      std::vector<std::uint32_t> indexes = list_of(table, false);
      std::erase(indexes, body);
      // Closes the gap so that positions match places in the list: when 1 of 0, 1, 2 is dropped,
      // the old 2 becomes 1. The next dd_define_index, which uses the count as its position, then
      // meets no duplicate.
      for (std::size_t i = 0; i < indexes.size(); ++i) d.store_u16(indexes[i] + kIndexPosition, static_cast<std::uint16_t>(i));
      if (const ErrorWord e = set_list(d, table.body(), kTableIndexCount, kTableIndexes, indexes)) return e;
    }
    d.remove_object(OK_INDEX, wire::key_id(key));
  }
  return 0;
}

}  // namespace brenvox::dictionary
