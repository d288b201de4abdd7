// Read-only typed views of an opened dictionary buffer (dictionary_open.h).
// A view is a byte vector and an offset; every read is bounds-checked and
// answers 0 (or "") outside the buffer, so a view never reads past it even
// after the cache has added records of its own. Views hold the vector, not
// its data, and stay good when the pool grows.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/wire/byte_fields.h"
#include "engine/wire/dictionary_layout.h"
#include "engine/wire/type_word.h"

namespace brenvox::wire {

// Reads records, columns and grants straight from the stored bytes, without building objects of
// its own. DictBytes does each load and its bounds check; the views hold one by value with an
// offset and add field positions to it. A name or an array takes two steps, first the stored
// offset and then what lies there. Links name either a record's start or its body, so a body
// offset goes through RecordView::of_body(). Many accessors of a kind's body do not test the kind,
// so callers check kind() first. PrivilegeView applies the same reader to the separate grant
// block.
class DictBytes {
 public:
  explicit DictBytes(const std::vector<std::uint8_t>* bytes = nullptr) : bytes_(bytes) {}
  std::uint8_t u8(std::size_t at) const { return fits(at, 1) ? (*bytes_)[at] : 0; }
  std::uint16_t u16(std::size_t at) const { return fits(at, 2) ? load_u16(&(*bytes_)[at], host_order()) : 0; }
  std::uint32_t u32(std::size_t at) const { return fits(at, 4) ? load_u32(&(*bytes_)[at], host_order()) : 0; }
  // The zero-terminated text at an offset; "" when there is none.
  const char* text(std::size_t at) const {
    // Offset 0 counts as no text, and text with no terminator before the end of the vector reads
    // as empty, so the result is a complete C string. A nonempty one points into the vector and
    // goes stale when the vector reallocates.
    if (at == 0 || !fits(at, 1)) return "";
    const void* end = std::memchr(&(*bytes_)[at], 0, bytes_->size() - at);
    return end == nullptr ? "" : reinterpret_cast<const char*>(&(*bytes_)[at]);
  }
  const std::vector<std::uint8_t>* bytes() const { return bytes_; }

 private:
  // Subtracting after the first comparison avoids overflow: in 100 bytes, a read of 4 at offset 98
  // fails because only 2 are left.
  bool fits(std::size_t at, std::size_t size) const {
    return bytes_ != nullptr && at <= bytes_->size() && size <= bytes_->size() - at;
  }
  const std::vector<std::uint8_t>* bytes_;
};

// A type component: in a column at offset 8, in a domain per component.
class TypeComponentView {
 public:
  TypeComponentView(DictBytes b, std::uint32_t at) : b_(b), at_(at) {}
  TypeWord type() const { return b_.u32(at_ + dict::kComponentType); }
  // The offset of the domain's record, ready for RecordView's constructor, whereas a column's
  // default_body() has to go through of_body().
  std::uint32_t domain_record() const { return b_.u32(at_ + dict::kComponentDomain); }
  bool domain_based() const { return b_.u16(at_ + dict::kComponentKind) == dict::kComponentDomainBased; }
  std::uint16_t kind() const { return b_.u16(at_ + dict::kComponentKind); }
  bool nulls_ok() const { return b_.u16(at_ + dict::kComponentNullsOk) != 0; }

 private:
  DictBytes b_;
  std::uint32_t at_;
};

// Offset 0 means no column. A default-made view has no bytes either and its fields read as 0 or
// ""; a view given real bytes and offset 0 would read from the start of the buffer, so test it
// before use.
class ColumnView {
 public:
  ColumnView(DictBytes b = DictBytes(), std::uint32_t at = 0) : b_(b), at_(at) {}
  explicit operator bool() const { return at_ != 0; }
  std::uint32_t offset() const { return at_; }
  const char* name() const { return b_.text(b_.u32(at_ + dict::kColumnName)); }
  std::uint32_t default_body() const { return b_.u32(at_ + dict::kColumnDefault); }
  TypeComponentView component_type() const { return {b_, at_ + static_cast<std::uint32_t>(dict::kColumnComponent)}; }
  std::uint16_t number() const { return b_.u16(at_ + dict::kColumnNumber); }
  std::uint16_t component_count() const { return b_.u16(at_ + dict::kColumnComponentCount); }
  ColumnView component(std::size_t i) const {
    return i < component_count() ? ColumnView(b_, b_.u32(at_ + dict::kColumnComponents + 4 * i)) : ColumnView();
  }
  DictBytes bytes() const { return b_; }

 private:
  DictBytes b_;
  std::uint32_t at_;
};

// Any record: the header, and the body of each kind by its own accessors.
class RecordView {
 public:
  RecordView(DictBytes b = DictBytes(), std::uint32_t at = 0) : b_(b), at_(at) {}
  // Steps back over the header from a body offset. Null has to stay 0, since the subtraction would
  // wrap it to a huge offset that counts as a record.
  static RecordView of_body(DictBytes b, std::uint32_t body) {
    return RecordView(b, body == 0 ? 0 : body - static_cast<std::uint32_t>(dict::kRecordHeaderSize));
  }
  explicit operator bool() const { return at_ != 0; }
  std::uint32_t offset() const { return at_; }
  std::uint32_t body() const { return at_ + static_cast<std::uint32_t>(dict::kRecordHeaderSize); }
  ObjectKey key() const { return b_.u32(at_ + dict::kRecordKey); }
  std::uint32_t kind() const { return key_kind(key()); }
  std::uint32_t id() const { return key_id(key()); }
  const char* owner() const { return b_.text(b_.u32(at_ + dict::kRecordOwner)); }
  std::uint32_t creator() const { return b_.u32(at_ + dict::kRecordCreator); }
  const char* name() const { return b_.text(b_.u32(at_ + dict::kRecordName)); }

  // Table.
  std::uint32_t table_rule_body() const { return b_.u32(body() + dict::kTableRule); }
  // The kind test keeps other bodies from being read as a table's counts, and a count of 0 makes
  // table_key() return an empty view.
  std::uint16_t table_key_count() const { return kind() == OK_TABLE ? b_.u16(body() + dict::kTableKeyCount) : 0; }
  std::uint16_t table_index_count() const {
    return kind() == OK_TABLE ? b_.u16(body() + dict::kTableIndexCount) : 0;
  }
  RecordView table_key(std::size_t i) const { return body_entry(dict::kTableKeys, table_key_count(), i); }
  RecordView table_index(std::size_t i) const { return body_entry(dict::kTableIndexes, table_index_count(), i); }
  // Columns belong to tables and views only; other kinds have none.
  std::uint16_t simple_count() const {
    // A view's body has its own layout, so the kind picks the field.
    if (kind() == OK_VIEW) return b_.u16(body() + dict::kViewSimpleCount);
    return kind() == OK_TABLE ? b_.u16(body() + dict::kTableSimpleCount) : 0;
  }
  std::uint16_t composite_count() const {
    return kind() == OK_TABLE ? b_.u16(body() + dict::kTableCompositeCount) : 0;
  }
  // Columns in column order (a table's simple then composite columns, a
  // view's columns) and a table's columns ordered by name.
  std::size_t column_total() const { return std::size_t{simple_count()} + composite_count(); }
  // Two loads: the body gives the array's offset, the array the column's. With 3 simple and 2
  // composite columns, column(3) is the first composite one and column(5) is empty.
  ColumnView column(std::size_t i) const {
    const std::size_t array = kind() == OK_VIEW ? dict::kViewColumns : dict::kTableColumns;
    return i < column_total() ? ColumnView(b_, b_.u32(b_.u32(body() + array) + 4 * i)) : ColumnView();
  }
  ColumnView column_by_name(std::size_t i) const {
    return kind() == OK_TABLE && i < column_total()
               ? ColumnView(b_, b_.u32(b_.u32(body() + dict::kTableColumnsByName) + 4 * i))
               : ColumnView();
  }

  // View.
  std::uint32_t view_query() const { return b_.u32(body() + dict::kViewQuery); }
  bool view_check_option() const { return b_.u16(body() + dict::kViewCheckOption) != 0; }
  // Source words run parallel to column(i); 0 also answers an index past the end.
  std::uint32_t view_source(std::size_t i) const {
    return i < simple_count() ? b_.u32(b_.u32(body() + dict::kViewSources) + 4 * i) : 0;
  }

  // Domain.
  bool domain_simple() const { return b_.u8(body() + dict::kDomainSimple) != 0; }
  bool domain_orderable() const { return b_.u8(body() + dict::kDomainOrderable) != 0; }
  bool domain_calculable() const { return b_.u8(body() + dict::kDomainCalculable) != 0; }
  std::uint32_t domain_rule_body() const { return b_.u32(body() + dict::kDomainRule); }
  std::uint32_t domain_default_body() const { return b_.u32(body() + dict::kDomainDefault); }
  ObjectKey domain_collation() const { return b_.u32(body() + dict::kDomainCollation); }
  std::uint16_t domain_component_count() const { return b_.u16(body() + dict::kDomainComponentCount); }
  // Components lie in the body itself, one after another. The index is not compared with the
  // count, so keep it below domain_component_count(); beyond it the following bytes would be read
  // as a component.
  TypeComponentView domain_component(std::size_t i) const {
    return {b_, body() + static_cast<std::uint32_t>(dict::kDomainComponents + dict::kComponentSize * i)};
  }

  // Default.
  bool default_of_column() const { return b_.u16(body() + dict::kDefaultLink) != 0; }
  std::uint16_t default_kind() const { return b_.u16(body() + dict::kDefaultKind); }
  // A column's offset when default_of_column() is true, else the body offset of a domain; it may
  // be 0.
  std::uint32_t default_target() const { return b_.u32(body() + dict::kDefaultTarget); }
  // Answers where the value starts, not the value.
  std::uint32_t default_value() const { return body() + static_cast<std::uint32_t>(dict::kDefaultValue); }

  // Rule.
  std::uint32_t rule_owner_body() const { return b_.u32(body() + dict::kRuleOwner); }

  // Key.
  std::uint8_t key_kind_byte() const { return b_.u8(body() + dict::kKeyKind); }
  ObjectKey key_table() const { return b_.u32(body() + dict::kKeyTable); }
  std::uint16_t key_column() const { return b_.u16(body() + dict::kKeyColumn); }
  std::uint32_t key_first_word() const { return b_.u32(body()); }
  std::uint16_t key_referenced_count() const { return b_.u16(body() + dict::kKeyReferencedCount); }
  // A stored 0 gives an empty view even for a valid index, so test the result and not just the
  // count.
  RecordView key_referenced(std::size_t i) const {
    return i < key_referenced_count() ? of_body(b_, b_.u32(body() + dict::kKeyReferenced + 4 * i)) : RecordView();
  }

  // Index.
  std::uint8_t index_form() const { return b_.u8(body() + dict::kIndexForm); }
  std::uint16_t index_column_count() const { return b_.u16(body() + dict::kIndexColumnCount); }
  // Column numbers start at 1, so 0 can mark an index past the end.
  std::uint16_t index_column(std::size_t i) const {
    return i < index_column_count() ? b_.u16(body() + dict::kIndexColumns + 2 * i) : 0;
  }

  // Variable.
  TypeWord variable_type() const { return b_.u32(body() + dict::kVariableType); }

  DictBytes bytes() const { return b_; }

 private:
  RecordView body_entry(std::size_t array_field, std::size_t count, std::size_t i) const {
    return i < count ? of_body(b_, b_.u32(b_.u32(body() + array_field) + 4 * i)) : RecordView();
  }
  DictBytes b_;
  std::uint32_t at_;
};

// The connecting user's grants (offsets from the block's start).
class PrivilegeView {
 public:
  explicit PrivilegeView(const std::vector<std::uint8_t>* block) : b_(block) {}
  bool empty() const { return b_.bytes() == nullptr || b_.bytes()->empty(); }
  std::uint16_t grant_count() const { return b_.u16(dict::kGrantCount); }
  ObjectKey grant_object(std::size_t i) const { return b_.u32(grant(i) + dict::kGrantKey); }
  std::uint32_t grant_word(std::size_t i) const { return b_.u32(grant(i) + dict::kGrantWord); }
  // The zero test is needed: without it a grant with no column list would take its count from the
  // start of the block.
  std::uint16_t column_grant_count(std::size_t i) const {
    const std::uint32_t list = column_list(i);
    return list == 0 ? 0 : b_.u16(list + dict::kColumnGrantCount);
  }
  // j has to be below column_grant_count(i), which also rules out a missing list.
  std::uint16_t column_grant_number(std::size_t i, std::size_t j) const {
    return b_.u16(column_list(i) + dict::kColumnGrants + dict::kColumnGrantSize * j + dict::kColumnGrantNumber);
  }
  std::uint32_t column_grant_word(std::size_t i, std::size_t j) const {
    return b_.u32(column_list(i) + dict::kColumnGrants + dict::kColumnGrantSize * j + dict::kColumnGrantWord);
  }

 private:
  std::size_t grant(std::size_t i) const { return dict::kGrants + dict::kGrantSize * i; }
  // Counted from the start of the privilege block, not of the dictionary buffer.
  std::uint32_t column_list(std::size_t i) const { return b_.u32(grant(i) + dict::kGrantColumns); }
  DictBytes b_;
};

}  // namespace brenvox::wire
