// dd_describe, the accessor family and the DESCRIBE table listing.
#include "engine/dictionary/dictionary_accessors.h"

#include <cstring>
#include <iterator>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/wire/byte_fields.h"

namespace brenvox::dictionary {

using namespace wire::dict;

namespace {

// Answers questions about objects, columns, domains and keys from a user's cached dictionary.
// Lookups go from an object key to a record, from an item number to a column, and from a
// domain-based column through its domain to a type. Records and columns are handed out as views
// over the dictionary's bytes, so they must not be kept past an open that replaces that
// dictionary. The table listing at the end uses the same views to fill rows.
RecordView find(const DatabaseUserEntry& user, ObjectKey key) {
  return user.dictionary->find_object(wire::key_kind(key), wire::key_id(key));
}

// The column index an item addresses, given the simple-column count.
std::size_t column_index(std::uint16_t item, std::size_t simple) {
  // Simple items count from 1 and composite ones from kFirstCompositeColumn, stored after the
  // simple ones. With five simple columns, item 3 gives index 2 and kFirstCompositeColumn + 1
  // gives 6. Item 0 would wrap to a huge index, so callers deal with it first.
  return item < kFirstCompositeColumn ? item - 1u : simple + (item - kFirstCompositeColumn);
}

}  // namespace

ErrorCode dd_describe(const DatabaseUserEntry& user, ObjectKey key, std::uint16_t item, Described* out) {
  *out = Described{};
  const RecordView r = find(user, key);
  if (!r) return err::kUnknownObject;
  // Item 0 asks for the object itself, whatever its kind, and leaves the column empty.
  if (item == 0) {
    out->object = r;
    return err::kOk;
  }
  // Any other item needs a table or view.
  if (r.kind() != wire::OK_TABLE && r.kind() != wire::OK_VIEW) return err::kUnknownObject;
  // A simple column's number never reaches into the composite columns.
  if (item < kFirstCompositeColumn ? item > r.simple_count() : r.kind() == wire::OK_VIEW)
    return err::kColumnNotFound;
  const std::size_t index = column_index(item, r.simple_count());
  // Bounds the composite numbers: with five simple columns and seven in all, kFirstCompositeColumn
  // + 1 is index 6 and accepted, the next is 7 and refused.
  if (index >= r.column_total()) return err::kColumnNotFound;
  out->object = r;
  out->column = r.column(index);
  return err::kOk;
}

// For callers that expect the item to exist: a failed lookup is reported as an assertion, and if
// that returns the caller gets an empty view.
ColumnView dd_describe_item(const DatabaseUserEntry& user, ObjectKey key, std::uint16_t item) {
  Described d;
  if (dd_describe(user, key, item, &d) != err::kOk) {
    assert_report("dd_describe(database, id, &column_desc) == SQL_OK", "ddutil", 94);
    return ColumnView();
  }
  return d.column;
}

const char* dd_column_name(ColumnView column) { return column.name(); }
std::uint16_t dd_column_position(ColumnView column) { return column.number(); }
// Gives an empty record for a column with a plain type, which is how dd_column_type tells the two
// cases apart.
RecordView dd_column_domain(ColumnView column) {
  const wire::TypeComponentView type = column.component_type();
  return type.domain_based() ? RecordView(column.bytes(), type.domain_record()) : RecordView();
}
bool dd_column_is_simple(ColumnView column) { return column.component_count() == 0; }
TypeWord dd_column_type(ColumnView column) {
  const RecordView domain = dd_column_domain(column);
  return domain ? dd_domain_type_word(domain) : column.component_type().type();
}
bool dd_column_nulls_ok(ColumnView column) { return column.component_type().nulls_ok(); }
RecordView dd_column_default(ColumnView column) {
  return RecordView::of_body(column.bytes(), column.default_body());
}
std::uint16_t dd_column_component_count(ColumnView column) { return column.component_count(); }
ColumnView dd_column_component(ColumnView column, std::size_t i) { return column.component(i); }
std::uint16_t dd_column_component_position(ColumnView column, std::size_t i) { return column.component(i).number(); }

RecordView dd_table_rule(RecordView table) { return RecordView::of_body(table.bytes(), table.table_rule_body()); }
// No domain counts as orderable, as it does as calculable and nullable in the next two, so the
// result of dd_column_domain can be passed on untested.
bool dd_domain_orderable(RecordView domain) { return !domain || domain.domain_orderable(); }
bool dd_domain_calculable(RecordView domain) { return !domain || domain.domain_calculable(); }
bool dd_domain_nulls_ok(RecordView domain) { return !domain || domain.domain_component(0).nulls_ok(); }
std::uint16_t dd_domain_component_count(RecordView domain) { return domain.domain_component_count(); }
// Looks at the first component only, also when the domain has several.
TypeWord dd_domain_type_word(RecordView domain) { return domain.domain_component(0).type(); }
RecordView dd_domain_rule(RecordView domain) { return RecordView::of_body(domain.bytes(), domain.domain_rule_body()); }
RecordView dd_domain_default(RecordView domain) {
  return RecordView::of_body(domain.bytes(), domain.domain_default_body());
}
ObjectKey dd_domain_collation(RecordView domain) { return domain.domain_collation(); }
// Test the returned record first: for a domain-based component it is that domain and *type is not
// written; otherwise it is empty and *type holds the type word.
RecordView dd_entry_value(RecordView domain, std::size_t i, TypeWord* type) {
  const wire::TypeComponentView component = domain.domain_component(i);
  if (component.domain_based()) return RecordView(domain.bytes(), component.domain_record());
  *type = component.type();
  return RecordView();
}
ObjectKey dd_object_key(RecordView record) { return record.key(); }
const char* dd_object_name(RecordView record) { return record.name(); }
const char* dd_object_owner(RecordView record) { return record.owner(); }

// The first key marked primary wins; 0 means the table has none.
ObjectKey dd_primary_key(RecordView table) {
  for (std::size_t i = 0; i < table.table_key_count(); ++i)
    if (table.table_key(i).key_kind_byte() == kKeyPrimary) return table.table_key(i).key();
  return 0;
}

// The column has to match along with either of the two words; passing the same word twice searches
// for just one. The first match in the table's key order is returned.
RecordView dd_find_key(RecordView table, std::uint16_t column, std::uint32_t a, std::uint32_t b) {
  for (std::size_t i = 0; i < table.table_key_count(); ++i) {
    const RecordView key = table.table_key(i);
    if (key.key_column() == column && (key.key_first_word() == a || key.key_first_word() == b)) return key;
  }
  return RecordView();
}

std::uint32_t dd_object_owner_id(const DatabaseUserEntry& user, ObjectKey key) { return find(user, key).creator(); }

std::uint16_t dd_table_column_count(const DatabaseUserEntry& user, ObjectKey key) {
  return find(user, key).simple_count();
}

// Both values are read at fixed domain offsets without testing the record's kind, so they have
// their meaning only for a domain's key. For an unknown key *word is 0 and *byte is left as it
// was.
RecordView dd_component_count(const DatabaseUserEntry& user, ObjectKey key, std::uint16_t* word,
                              std::uint8_t* byte) {
  const RecordView r = find(user, key);
  *word = 0;
  if (!r) return r;
  *word = r.bytes().u16(r.offset() + kRecordHeaderSize + kDomainComponentCount);
  if (byte != nullptr) *byte = r.bytes().u8(r.offset() + kRecordHeaderSize + kDomainOrderable);
  return r;
}

ObjectTypeInfo dd_object_type_info(const DatabaseUserEntry& user, ObjectKey key) {
  const RecordView r = find(user, key);
  const wire::DictBytes b = r.bytes();
  // The last value is the byte right after the two-byte class field.
  return {b.u32(r.body() + kVariableType), b.u16(r.body() + kVariableClass), b.u8(r.body() + kVariableClass + 2)};
}

void dd_column_name_copy(char* buffer, const DatabaseUserEntry& user, ObjectKey key, std::uint16_t n) {
  copy_name31(buffer, dd_describe_item(user, key, n).name());
}

// The second value is a type word for a plain column but the domain's key for a domain-based one.
// Use dd_column_name_and_type when the domain should be resolved to its type.
ColumnKindType dd_column_kind_type(const DatabaseUserEntry& user, ObjectKey key, std::uint16_t n) {
  const ColumnView c = dd_describe_item(user, key, n);
  const wire::TypeComponentView type = c.component_type();
  if (!type.domain_based()) return {type.kind(), type.type()};
  return {type.kind(), dd_column_domain(c).key()};
}

ColumnNameType dd_column_name_and_type(const DatabaseUserEntry& user, ObjectKey key, std::uint16_t n) {
  const ColumnView c = dd_describe_item(user, key, n);
  return {c.name(), dd_column_type(c)};
}

// The reference is to the slot's own string, which is cleared when the last user closes the
// database, so copy it to keep it longer.
const std::string& dd_database_name(const DatabaseUserEntry& user) { return user.slot->database_name; }

ColumnView dd_primary_key_of(const DatabaseUserEntry& user, ObjectKey table) {
  const RecordView t = find(user, table);
  if (!t) return ColumnView();
  const ObjectKey primary = dd_primary_key(t);
  if (primary == 0) return ColumnView();
  // The primary key is an object of its own, found by its key; what it holds is an item number in
  // the table, simple or composite.
  const std::uint16_t item = find(user, primary).key_column();
  // Has to come before column_index, which cannot take item 0.
  if (item == 0) return ColumnView();
  const std::size_t index = column_index(item, t.simple_count());
  return index < t.column_total() ? t.column(index) : ColumnView();
}

// Reads input_number from the description and rewrites the other fields. The result is the
// composite column, or empty; a simple column gives an empty view too, so that alone does not mean
// the lookup failed.
ColumnView dd_fill_column_desc(const DatabaseUserEntry& user, ObjectKey table, ColumnDescription* d) {
  Described described;
  // Clears only the low five bits: 0x0123 becomes 0x0120. The rest of the old type remains unless
  // a branch below assigns a new one.
  d->type &= ~TypeWord{0x1F};
  d->effective_number = 0;
  d->domain = RecordView();
  d->composite = ColumnView();
  if (dd_describe(user, table, d->input_number, &described) != err::kOk) return ColumnView();
  const ColumnView c = described.column;
  const wire::TypeComponentView type = c.component_type();
  if (!type.domain_based()) {
    d->effective_number = d->input_number;
    d->type = type.type();
  } else {
    d->domain = dd_column_domain(c);
    // A domain that is not simple leaves effective_number at 0 here; only the single-component
    // case below can still set it.
    if (d->domain.domain_simple()) {
      d->effective_number = d->input_number;
      d->type = dd_domain_type_word(d->domain);
    }
  }
  if (c.component_count() == 0) return ColumnView();
  // A composite of one column stands for that column: if its component is number 4,
  // effective_number becomes 4 and the type is that of column 4, replacing what was set above. The
  // composite is still returned.
  if (c.component_count() == 1) {
    d->effective_number = c.component(0).number();
    d->type = dd_column_type(c.component(0));
  }
  d->composite = c;
  return c;
}

std::vector<ColumnDescriptor> dd_table_columns(const DatabaseUserEntry& user, ObjectKey key, std::uint32_t* row_size) {
  *row_size = 0;
  const RecordView r = find(user, key);
  if (!r || (r.kind() != wire::OK_TABLE && r.kind() != wire::OK_VIEW)) return {};
  std::vector<ColumnDescriptor> columns(r.simple_count());
  // Simple columns come first in the record, so the index here is the item number less one.
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ColumnView c = r.column(i);
    columns[i].type = dd_column_type(c);
    copy_name31(columns[i].name, c.name());
  }
  *row_size = compute_row_layout(static_cast<std::uint16_t>(columns.size()), columns.data());
  return columns;
}

namespace {

// The ten columns of the table listing.
using namespace describe_type;
constexpr DescribeColumn kListingColumns[] = {
    {"name", kVarchar31},   {"type", kVarchar1},    {"ordered", kBoolean}, {"colcnt", kSmallint},
    {"rowcnt", kInteger},   {"parentcnt", kSmallint}, {"childcnt", kSmallint}, {"title", kVarchar1},
    {"remarks", kVarchar1}, {"owner", kVarchar31},
};
// Positions in kListingColumns; the two have to keep the same order.
enum ListingColumnIndex { L_NAME, L_TYPE, L_ORDERED, L_COLCNT, L_ROWCNT, L_PARENTCNT, L_CHILDCNT, L_TITLE, L_REMARKS, L_OWNER };

}  // namespace

ErrorCode dd_describe_tables(const DatabaseUserEntry& user, bool include_system, TableDescription* out) {
  *out = TableDescription{};
  out->set_columns(kListingColumns, std::size(kListingColumns));
  const DictionaryArea& area = *user.dictionary;
  // The block is sized by counting what will be listed.
  std::vector<RecordView> listed;
  for (std::uint32_t at : area.by_name()) {
    const RecordView r = area.record(at);
    if (r.kind() != wire::OK_TABLE && r.kind() != wire::OK_VIEW) continue;
    // System tables are recognized by their owner's name, not by their own.
    if (!include_system && is_system_name(r.owner())) continue;
    listed.push_back(r);
  }
  out->row_count = static_cast<std::uint32_t>(listed.size());
  // All rows are allocated at once, so unlike with add_row their addresses do not move while they
  // are filled.
  out->rows.assign(std::size_t{out->row_size} * listed.size(), 0);
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const RecordView r = listed[i];
    RowWriter row(&out->rows[i * out->row_size], out->columns);
    row.text(L_NAME, r.name());
    row.text(L_TYPE, r.kind() == wire::OK_TABLE ? "T" : "V");
    // This field, the row count and the parent count are written as a constant 0, not looked up.
    row.number(L_ORDERED, 0);
    row.number(L_COLCNT, r.simple_count());
    row.number(L_ROWCNT, 0);
    row.number(L_PARENTCNT, 0);
    row.number(L_CHILDCNT, r.simple_count());
    // Only the null indicator is set; the zeroed data beneath it reads as a VARCHAR of length 0.
    row.null(L_TITLE);
    row.null(L_REMARKS);
    row.text(L_OWNER, r.owner());
  }
  return err::kOk;
}

}  // namespace brenvox::dictionary
