// The appliers of default, rule, view and variable requests: a creation
// builds the object's record in the pool from the request the dataserver
// confirmed and links it with what it belongs to, so the object is usable
// at once; a drop unlinks each listed object and removes it. Offsets held across a pool allocation stay good; texts read from
// records are copied first, since the pool may move.
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/dictionary/dictionary_accessors.h"
#include "engine/dictionary/dictionary_changes.h"
#include "engine/wire/byte_fields.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/packed_statement.h"

namespace brenvox::dictionary {
namespace {

using namespace wire::dict;
using wire::ErrorWord;

// Body fields (offsets from the body start, after the 48-byte header).
constexpr std::size_t kDefaultTypeAt = 72, kDefaultLinkAt = 76, kDefaultKindAt = 78, kDefaultOwnerAt = 80,
                      kDefaultColumnAt = 84, kDefaultFieldsAt = 92, kDefaultValueAt = 96;
constexpr std::size_t kRuleOwnerKindAt = 72, kRuleOwnerAt = 76;
constexpr std::size_t kViewCheckAt = 72, kViewSlotsAt = 88;
constexpr std::size_t kVariableTypeAt = 72, kVariableTagAt = 76;

ErrorWord fail(ErrorCode code) { return wire::error_word(0, code); }

// The last step of the creations: any failure of the insertion is reported as kCannotLoad.
ErrorWord inserted(DictionaryArea& d, std::uint32_t record) {
  return d.insert_object(record) == 0 ? 0 : fail(err::kCannotLoad);
}

// A view's column: typed, or domain-based with the domain's type.
std::uint32_t view_column(DictionaryArea& d, const TableColumnEntry& e, std::uint16_t number, ErrorWord* error) {
  // Stays 0 for a typed column; only a domain-based one links to the record of its domain.
  std::uint32_t domain = 0;
  TypeWord type = e.type_or_domain;
  if (e.kind == kComponentDomainBased) {
    const RecordView r = d.find_object(wire::OK_DOMAIN, wire::key_id(e.type_or_domain));
    // The comma expression sets the error and returns 0, the value the caller takes as failure.
    if (!r) return *error = fail(err::kUnknownObject), 0;
    domain = r.offset();
    type = r.domain_component(0).type();
  }
  // strnlen stops at the end of the field, so a name that fills it without a terminator is read
  // correctly.
  const std::string name(e.name, strnlen(e.name, sizeof e.name));
  const std::uint32_t text = d.pool_text(name);
  // If the text could not be stored, the column is not allocated either, so the one test of at
  // covers both failures.
  const std::uint32_t at = text == 0 ? 0 : d.pool_alloc(kColumnSize);
  if (at == 0) return *error = fail(err::kPoolAllocFailed), 0;
  d.store_u32(at + kColumnName, text);
  d.store_u32(at + kColumnComponent + kComponentType, type);
  d.store_u32(at + kColumnComponent + kComponentDomain, domain);
  d.store_u16(at + kColumnComponent + kComponentKind, e.kind);
  // A view's column is marked as accepting NULLs even when it is based on a domain that does not.
  d.store_u16(at + kColumnComponent + kComponentNullsOk, 1);
  d.store_u16(at + kColumnNumber, number);
  return at;
}

}  // namespace

// The query, the columns and the two arrays are all placed in the pool before the view's body is
// filled, and the insertion comes last, so an error on the way leaves no view to be found.
ErrorWord dd_define_view(DictionaryArea& d, const ChangeRecord& change) {
  const DataDefinitionStatement& s = change.request;
  if (!s.view) return fail(err::kUnknownObject);
  const std::size_t n = s.columns.size();
  const std::uint32_t record = new_created_record(d, change, wire::OK_VIEW, kViewBodySize);
  if (record == 0) return fail(err::kPoolAllocFailed);
  // The query as the dictionary keeps every view's: packed at base 0.
  const std::uint32_t size = wire::pack_holder(*s.view, 0, wire::host_order(), nullptr, 0);
  // The first pack_holder call only gives the size; the second fills the buffer, which is then
  // copied into the pool.
  std::vector<std::uint8_t> packed(size);
  wire::pack_holder(*s.view, 0, wire::host_order(), packed.data(), size);
  const std::uint32_t query = d.pool_alloc(size);
  const std::uint32_t sources = d.pool_alloc(4 * n), by_number = d.pool_alloc(4 * n);
  // A view without columns needs no arrays, so offsets of 0 for them count as a failure only when
  // n is not 0.
  if (query == 0 || (n != 0 && (sources == 0 || by_number == 0))) return fail(err::kPoolAllocFailed);
  d.store_bytes(query, packed);
  ErrorWord error = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Columns are numbered from 1, while the arrays are indexed from 0: the entry at index 0 is
    // column 1.
    const std::uint32_t column = view_column(d, s.columns[i], static_cast<std::uint16_t>(i + 1), &error);
    if (column == 0) return error;
    d.store_u32(by_number + 4 * i, column);
    // view_words may be shorter than the column list; the columns beyond its end get 0 as their
    // source.
    d.store_u32(sources + 4 * i, i < s.view_words.size() ? s.view_words[i] : 0);
  }
  const std::uint32_t body = record + kRecordHeaderSize;
  d.store_u32(body + kViewQuery, query);
  d.store_u16(body + kViewCheckOption, change.body.u32(kViewCheckAt) != 0 ? 1 : 0);
  d.store_u16(body + kViewResultField, change.body.u16(kViewSlotsAt));
  d.store_u16(body + kViewSimpleCount, static_cast<std::uint16_t>(n));
  d.store_u32(body + kViewSources, n ? sources : 0);
  d.store_u32(body + kViewColumns, n ? by_number : 0);
  if (const ErrorWord e = inserted(d, record)) return e;
  // The count is kept in the dictionary area itself and goes up only after the insertion
  // succeeded; dd_drop_views takes it down again.
  d.store_u16(kArea + kViewCount, static_cast<std::uint16_t>(d.bytes().u16(kArea + kViewCount) + 1));
  return 0;
}

// The default and its owner point at each other: the record keeps the target's offset, and the
// target's default field gets the body of the record.
ErrorWord dd_define_default(DictionaryArea& d, const ChangeRecord& change) {
  const ChangeBody& b = change.body;
  const std::uint16_t kind = b.u16(kDefaultKindAt);
  const TypeWord type = b.u32(kDefaultTypeAt);
  // A counter takes 4 bytes. A value takes 4 for its leading byte and the gap after it, plus the
  // length of its type, so a 10-byte type needs 14. Other kinds store no value.
  const std::size_t value_bytes = kind == kDefaultCounter ? 4 : kind == kDefaultValueKind ? 4 + type_length(type) : 0;
  const std::uint32_t record = new_created_record(d, change, wire::OK_DEFAULT, kDefaultBodySize + value_bytes);
  if (record == 0) return fail(err::kPoolAllocFailed);
  // The default hangs from its column, or from its domain's body.
  const bool for_column = b.u16(kDefaultLinkAt) != 0;
  std::uint32_t target = 0;
  if (for_column) {
    const RecordView table = d.find_object(wire::OK_TABLE, wire::key_id(b.u32(kDefaultOwnerAt)));
    const std::uint16_t number = b.u16(kDefaultColumnAt);
    // Column numbers start at 1, so 0 is refused along with numbers past the last column; number 3
    // then reads column(2).
    if (!table || number == 0 || number > table.column_total()) return fail(err::kUnknownObject);
    target = table.column(number - 1u).offset();
  } else {
    const RecordView domain = d.find_object(wire::OK_DOMAIN, wire::key_id(b.u32(kDefaultOwnerAt)));
    if (!domain) return fail(err::kUnknownObject);
    // The target is a record body for a domain but the column's own offset for a column.
    // kDefaultLink tells the two apart, and dd_drop_defaults needs it to clear the right field.
    target = domain.body();
  }
  const std::uint32_t body = record + kRecordHeaderSize;
  d.store_u16(body + kDefaultLink, for_column ? 1 : 0);
  d.store_u16(body + kDefaultKind, kind);
  d.store_u32(body + kDefaultTarget, target);
  if (kind == kDefaultCounter) {
    d.store_u32(body + kDefaultValue, b.u32(kDefaultFieldsAt));
  } else if (kind == kDefaultValueKind) {
    // Only the first of the four leading bytes is written; the value itself starts 4 bytes in, at
    // the same distance as in the request.
    d.store_bytes(body + kDefaultValue, std::vector<std::uint8_t>{b.u8(kDefaultFieldsAt)});
    std::vector<std::uint8_t> value(type_length(type));
    for (std::size_t i = 0; i < value.size(); ++i) value[i] = b.u8(kDefaultValueAt + i);
    d.store_bytes(body + kDefaultValue + 4, value);
  }
  if (const ErrorWord e = inserted(d, record)) return e;
  // Linked only after the insertion, so a failed one leaves the column or domain with the default
  // it had.
  d.store_u32(target + (for_column ? kColumnDefault : kDomainDefault), body);
  return 0;
}

ErrorWord dd_define_rule(DictionaryArea& d, const ChangeRecord& change) {
  const ChangeBody& b = change.body;
  const std::uint16_t owner_kind = b.u16(kRuleOwnerKindAt);
  const bool for_table = owner_kind == kRuleOwnedByTable;
  // Any owner kind other than kRuleOwnedByTable is looked up as a domain.
  const RecordView owner =
      d.find_object(for_table ? wire::OK_TABLE : wire::OK_DOMAIN, wire::key_id(b.u32(kRuleOwnerAt)));
  if (!owner) return fail(err::kUnknownObject);
  // Taken as an offset before the record is allocated, since the allocation may move the pool
  // under the view.
  const std::uint32_t owner_body = owner.body();
  const std::uint32_t record = new_created_record(d, change, wire::OK_RULE, kRuleBodySize);
  if (record == 0) return fail(err::kPoolAllocFailed);
  // A remote database keeps no expression: the dataserver enforces the rule.
  const std::uint32_t body = record + kRecordHeaderSize;
  d.store_u32(body + kRuleOwner, owner_body);
  // The kind is stored with the owner because dd_drop_rules chooses between the table's and the
  // domain's rule field by it.
  d.store_u16(body + kRuleOwnerKind, owner_kind);
  if (const ErrorWord e = inserted(d, record)) return e;
  // The owner has a single rule field, so the new rule takes the place of an earlier link.
  d.store_u32(owner_body + (for_table ? kTableRule : kDomainRule), body);
  return 0;
}

ErrorWord dd_define_variable(DictionaryArea& d, const ChangeRecord& change) {
  const std::uint32_t record = new_created_record(d, change, wire::OK_VARIABLE, kVariableBodySize);
  if (record == 0) return fail(err::kPoolAllocFailed);
  const std::uint32_t body = record + kRecordHeaderSize;
  // Three bytes come from the request; the fourth stays 0.
  std::vector<std::uint8_t> tag(4, 0);
  for (std::size_t i = 0; i < 3; ++i) tag[i] = change.body.u8(kVariableTagAt + i);
  d.store_bytes(body + kVariableClass, tag);
  d.store_u32(body + kVariableType, change.body.u32(kVariableTypeAt));
  return inserted(d, record);
}

// Ends at the first key that is not found, with the defaults before it already removed.
ErrorWord dd_drop_defaults(DictionaryArea& d, const ChangeRecord& change) {
  for (ObjectKey key : dropped_objects(change.body)) {
    const RecordView r = d.find_object(wire::OK_DEFAULT, wire::key_id(key));
    if (!r) return fail(err::kUnknownObject);
    // Unlinked from its column or domain first: the column stays.
    const std::uint32_t target = d.bytes().u32(r.body() + kDefaultTarget);
    // The owner's link is cleared while the record can still tell where it is; a target of 0 means
    // there is nothing to clear.
    if (target != 0)
      d.store_u32(target + (d.bytes().u16(r.body() + kDefaultLink) != 0 ? kColumnDefault : kDomainDefault), 0);
    if (d.remove_object(wire::OK_DEFAULT, wire::key_id(key)) != 0) return fail(err::kUnknownObject);
  }
  return 0;
}

ErrorWord dd_drop_rules(DictionaryArea& d, const ChangeRecord& change) {
  for (ObjectKey key : dropped_objects(change.body)) {
    const RecordView r = d.find_object(wire::OK_RULE, wire::key_id(key));
    if (!r) return fail(err::kUnknownObject);
    const std::uint32_t owner = d.bytes().u32(r.body() + kRuleOwner);
    // The same order as for defaults: the table or domain lets go of the rule before its record is
    // removed.
    if (owner != 0)
      d.store_u32(owner + (d.bytes().u16(r.body() + kRuleOwnerKind) == kRuleOwnedByTable ? kTableRule : kDomainRule), 0);
    if (d.remove_object(wire::OK_RULE, wire::key_id(key)) != 0) return fail(err::kUnknownObject);
  }
  return 0;
}

ErrorWord dd_drop_views(DictionaryArea& d, const ChangeRecord& change) {
  for (ObjectKey key : dropped_objects(change.body)) {
    if (d.remove_object(wire::OK_VIEW, wire::key_id(key)) != 0) return fail(err::kUnknownObject);
    // Lowered once per removed view, so the count stays right when a later key fails: with five
    // views and a second key that is unknown, it ends at 4.
    d.store_u16(kArea + kViewCount, static_cast<std::uint16_t>(d.bytes().u16(kArea + kViewCount) - 1));
  }
  return 0;
}

// Variables are linked from nothing that dd_define_variable writes, so removing the record is
// enough.
ErrorWord dd_drop_variables(DictionaryArea& d, const ChangeRecord& change) {
  for (ObjectKey key : dropped_objects(change.body))
    if (d.remove_object(wire::OK_VARIABLE, wire::key_id(key)) != 0) return fail(err::kUnknownObject);
  return 0;
}

}  // namespace brenvox::dictionary
