// What the SQL compilers, the optimizer, the data-definition handlers and
// DESCRIBE read of the dictionary: dd_describe finds an object or one of
// its columns, and the small accessors below read the answer. Nothing
// outside this layer walks dictionary records itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/error_codes.h"
#include "engine/dictionary/database_descriptors.h"
#include "engine/dictionary/describe_rows.h"
#include "engine/wire/row_layout.h"

namespace brenvox::dictionary {

struct Described {
  RecordView object;
  ColumnView column;  // set for items 1 and up
};

// Item 0: the object itself. Items 1-255 address simple column item,
// items 256 and up the composite columns. kUnknownObject for a missing
// object (or a column asked of anything but a table or view),
// kColumnNotFound for an item past the columns.
ErrorCode dd_describe(const DatabaseUserEntry& user, ObjectKey key, std::uint16_t item, Described* out);

// dd_describe for callers that only ask for what exists: a failure is
// reported as an internal assertion and answers no column.
ColumnView dd_describe_item(const DatabaseUserEntry& user, ObjectKey key, std::uint16_t item);

// Column accessors.
const char* dd_column_name(ColumnView column);
std::uint16_t dd_column_position(ColumnView column);
RecordView dd_column_domain(ColumnView column);  // a domain-based column's domain
bool dd_column_is_simple(ColumnView column);
TypeWord dd_column_type(ColumnView column);      // the domain's first type word when domain-based
bool dd_column_nulls_ok(ColumnView column);
RecordView dd_column_default(ColumnView column);
std::uint16_t dd_column_component_count(ColumnView column);
ColumnView dd_column_component(ColumnView column, std::size_t i);
std::uint16_t dd_column_component_position(ColumnView column, std::size_t i);

// Record accessors; a domain that is absent (a typed column's) answers 1
// for its flags.
RecordView dd_table_rule(RecordView table);
bool dd_domain_orderable(RecordView domain);
bool dd_domain_calculable(RecordView domain);
bool dd_domain_nulls_ok(RecordView domain);
std::uint16_t dd_domain_component_count(RecordView domain);
TypeWord dd_domain_type_word(RecordView domain);
RecordView dd_domain_rule(RecordView domain);
RecordView dd_domain_default(RecordView domain);
ObjectKey dd_domain_collation(RecordView domain);
// The i-th component's domain when it is domain-based; otherwise no record
// and its type word in *type.
RecordView dd_entry_value(RecordView domain, std::size_t i, TypeWord* type);
ObjectKey dd_object_key(RecordView record);
const char* dd_object_name(RecordView record);
const char* dd_object_owner(RecordView record);
ObjectKey dd_primary_key(RecordView table);  // the first primary key's key, or 0
// The first key of the table on this column whose first body word is a or b.
RecordView dd_find_key(RecordView table, std::uint16_t column, std::uint32_t a, std::uint32_t b);

// Accessors by database and key.
std::uint32_t dd_object_owner_id(const DatabaseUserEntry& user, ObjectKey key);
std::uint16_t dd_table_column_count(const DatabaseUserEntry& user, ObjectKey key);
// A domain's component count or a table's simple-column count, and a
// domain's orderable flag: the 16-bit word at record offset 32 and the
// byte at 18.
RecordView dd_component_count(const DatabaseUserEntry& user, ObjectKey key, std::uint16_t* word,
                              std::uint8_t* byte);
// A variable's type word and the characters of its class tag (the first
// two as one 16-bit word, the third as a byte).
struct ObjectTypeInfo {
  TypeWord type = 0;
  std::uint16_t tag_start = 0;
  std::uint8_t tag_end = 0;
};
ObjectTypeInfo dd_object_type_info(const DatabaseUserEntry& user, ObjectKey key);
// Column n's name, at most 31 characters, into a kNameBuffer-byte buffer.
void dd_column_name_copy(char* buffer, const DatabaseUserEntry& user, ObjectKey key, std::uint16_t n);
// Column n's kind and, for a typed column, its type word; for a
// domain-based one, its domain's key.
struct ColumnKindType {
  std::uint16_t kind = 0;
  std::uint32_t word = 0;
};
ColumnKindType dd_column_kind_type(const DatabaseUserEntry& user, ObjectKey key, std::uint16_t n);
struct ColumnNameType {
  const char* name = "";
  TypeWord type = 0;
};
ColumnNameType dd_column_name_and_type(const DatabaseUserEntry& user, ObjectKey key, std::uint16_t n);
// The name the user entry's database was opened under.
const std::string& dd_database_name(const DatabaseUserEntry& user);
ColumnView dd_primary_key_of(const DatabaseUserEntry& user, ObjectKey table);

struct ColumnDescription {
  std::uint16_t input_number = 0;
  std::uint16_t effective_number = 0;
  TypeWord type = 0;
  RecordView domain;
  ColumnView composite;
};
// Fills the description of the column numbered input_number; answers the
// column when it has components.
ColumnView dd_fill_column_desc(const DatabaseUserEntry& user, ObjectKey table, ColumnDescription* description);

// The column descriptors of a table's simple columns or a view's columns,
// with their row layout; empty when the object is not a table or view.
std::vector<ColumnDescriptor> dd_table_columns(const DatabaseUserEntry& user, ObjectKey key,
                                               std::uint32_t* row_size);

// The result of DESCRIBE over a database's tables and views: ten columns
// and one fixed-layout row per object, in owner-then-name order.
using TableDescription = DescribeResult;
// kOk with the rows (none at all when there is nothing to list);
// include_system lists the objects owned by "system" as well.
ErrorCode dd_describe_tables(const DatabaseUserEntry& user, bool include_system, TableDescription* out);

}  // namespace brenvox::dictionary
