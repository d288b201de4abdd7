// Lays out a dictionary buffer: records first (so every object has its
// address), then columns, arrays and names, then the two object arrays and
// the privilege block. References by key become pointers in a second pass.
#include "engine/wire/dictionary_writer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/wire/byte_fields.h"

namespace brenvox::wire {
namespace {

using namespace dict;

// Turns a DictionaryModel into one flat byte buffer whose internal references are addresses
// derived from buffer offsets. DictionaryLayout first reserves space for every object and column
// and remembers the offsets in maps, then fills the bodies, where a reference is a map lookup that
// may point forwards or backwards. BufferBuilder owns the growing bytes and hands out offsets
// instead of addresses, since growth can move the storage. An inconsistency found on the way makes
// the write end in kCannotLoad with the caller's vector untouched. The privilege block is built
// separately, with offsets of its own, and appended last.
class BufferBuilder {
 public:
  std::vector<std::uint8_t> bytes;

  // Returns the offset of a zero-filled block at the end. Sizes are rounded up to a multiple of 4,
  // so 5 bytes take 8 and each block starts on a 4-byte boundary. Fields that nobody writes
  // therefore read as zero or null.
  std::uint32_t alloc(std::size_t size) {
    const std::size_t at = bytes.size();
    bytes.resize(at + ((size + 3) & ~std::size_t{3}), 0);
    return static_cast<std::uint32_t>(at);
  }
  void u8(std::size_t at, std::uint8_t v) { bytes[at] = v; }
  void u16(std::size_t at, std::uint16_t v) { store_u16(&bytes[at], v, host_order()); }
  void u32(std::size_t at, std::uint32_t v) { store_u32(&bytes[at], v, host_order()); }
  // A pointer to the thing at buffer offset target; 0 stays null.
  void pointer(std::size_t at, std::uint32_t target) {
    // Offsets are rebased to count from kDatabaseNumber before the base is added. Null is tested
    // first, because a rebased zero would look like a real address.
    u32(at, target == 0 ? 0 : kWriterBase + target - kDatabaseNumber);
  }
  // The extra byte stays zero from alloc and terminates the text: 3 characters fill one 4-byte
  // block, 4 characters need 8 bytes.
  std::uint32_t text(const std::string& s) {
    const std::uint32_t at = alloc(s.size() + 1);
    std::memcpy(&bytes[at], s.data(), s.size());
    return at;
  }
};

// Must reserve at least what the matching fill method writes, because bodies cannot grow once the
// next record is placed. A change to a variable-length part in fill_domain, fill_default, fill_key
// or fill_index needs the same change here.
std::size_t body_size(const DictObject& o) {
  switch (key_kind(o.key)) {
    case OK_TABLE: return kTableBodySize;
    case OK_VIEW: return kViewBodySize;
    case OK_DOMAIN: return kDomainComponents + kComponentSize * o.domain.components.size();
    // The value bytes begin 4 past kDefaultValue, after the null flag, so a 10-byte value needs
    // kDefaultValue + 14 unless the fixed size is already larger.
    case OK_DEFAULT: return std::max(kDefaultBodySize, kDefaultValue + 4 + o.default_value.value.size());
    case OK_RULE: return kRuleBodySize;
    case OK_KEY: return kKeyBodySize + 4 * o.key_body.referenced.size();
    case OK_INDEX: return kIndexBodySize + 2 * o.index.columns.size();
    case OK_VARIABLE: return kVariableBodySize;
    default: return 0;
  }
}

// Serves one write: the maps are filled once and the buffer is moved out at the end.
class DictionaryLayout {
 public:
  explicit DictionaryLayout(const DictionaryModel& model) : model_(model) {}

  ErrorCode write(std::vector<std::uint8_t>* out) {
    // The header stores the object count in 16 bits: 65535 objects fit, 65536 would wrap to 0.
    if (model_.objects.size() > 0xFFFF) return err::kCannotLoad;
    // Taking the header area first also keeps offset 0 from belonging to a record, which lets 0
    // mean null everywhere else.
    b_.alloc(kArea + kAreaHeaderSize);
    // The order matters: fill_records looks up both records and columns, and an object may refer
    // to one that comes later in the model.
    if (!place_records() || !place_columns() || !fill_records()) return err::kCannotLoad;
    // Measured before the arrays are added, so the pool size covers the area header, records,
    // columns and texts, but neither object array nor the privileges.
    const std::uint32_t used = static_cast<std::uint32_t>(b_.bytes.size() - kArea);
    if (!write_arrays()) return err::kCannotLoad;
    // Needs the array offsets that write_arrays has just set.
    write_header(used);
    write_privileges();
    *out = std::move(b_.bytes);
    return err::kOk;
  }

 private:
  using ColumnAt = std::pair<ObjectKey, std::uint16_t>;

  // Gives each object its header and body in model order and records the offset. Nothing is filled
  // in yet, apart from the zeros of alloc.
  bool place_records() {
    for (const DictObject& o : model_.objects) {
      if (!is_object_kind(key_kind(o.key)) || o.name.size() > kNameMax || o.owner.size() > kNameMax) return false;
      if (key_kind(o.key) == OK_DOMAIN && o.domain.components.empty()) return false;
      // emplace refuses a key that is already present, so a duplicate key ends the write here.
      if (!records_.emplace(o.key, b_.alloc(kRecordHeaderSize + body_size(o))).second) return false;
    }
    return true;
  }

  // Looks up the record offset for a reference. Key 0 is a legal absent reference and gives 0
  // without an error; an unknown key or one whose kind is outside the mask clears ok. Since ok is
  // never set back to true, a caller can make many lookups and test it once at the end.
  std::uint32_t record(ObjectKey key, std::uint32_t kinds, bool* ok) const {
    if (key == 0) return 0;
    const auto it = records_.find(key);
    if (it == records_.end() || (key_kind(key) & kinds) == 0) {
      *ok = false;
      return 0;
    }
    return it->second;
  }
  std::uint32_t body(ObjectKey key, std::uint32_t kinds, bool* ok) const {
    const std::uint32_t at = record(key, kinds, ok);
    // Zero must stay zero: adding the header size to a null reference would turn it into a pointer
    // into the header area.
    return at == 0 ? 0 : at + kRecordHeaderSize;
  }

  // Column records and both column arrays of every table and view.
  bool place_columns() {
    for (const DictObject& o : model_.objects) {
      const std::vector<DictColumn>* columns = columns_of(o);
      if (columns == nullptr) continue;
      // The offsets go in by model order, and fill_columns and fill_columns_by_name index this
      // list with the position in the model's column vector.
      std::vector<std::uint32_t>& placed = column_records_[o.key];
      for (const DictColumn& c : *columns) {
        if (c.name.size() > kNameMax) return false;
        // The record ends with one 4-byte pointer for each component of a composite column, so the
        // size differs by column.
        const std::uint32_t at = b_.alloc(kColumnSize + 4 * c.components.size());
        placed.push_back(at);
        // Numbers must be unique within their table or view, because defaults and composite
        // columns find a column by number alone.
        if (!columns_by_number_.emplace(ColumnAt{o.key, c.number}, at).second) return false;
      }
    }
    return true;
  }

  static const std::vector<DictColumn>* columns_of(const DictObject& o) {
    if (key_kind(o.key) == OK_TABLE) return &o.table.columns;
    if (key_kind(o.key) == OK_VIEW) return &o.view.columns;
    return nullptr;
  }

  // Unlike record, this has no absent case: a number that the owner does not have clears ok, zero
  // included.
  std::uint32_t column_at(ObjectKey owner, std::uint16_t number, bool* ok) const {
    const auto it = columns_by_number_.find({owner, number});
    if (it == columns_by_number_.end()) {
      *ok = false;
      return 0;
    }
    return it->second;
  }

  // Writes the type part shared by columns and domain components. The domain pointer leads to the
  // start of the domain's record, whereas most other object references here lead to the body
  // behind the header.
  void type_component(std::size_t at, TypeWord type, ObjectKey domain, bool nulls_ok, bool* ok) {
    b_.u32(at + kComponentType, type);
    b_.pointer(at + kComponentDomain, record(domain, OK_DOMAIN, ok));
    b_.u16(at + kComponentKind, domain == 0 ? kComponentTyped : kComponentDomainBased);
    b_.u16(at + kComponentNullsOk, nulls_ok ? 1 : 0);
  }

  // Fills the columns of one table or view; returns the column-ordered array.
  std::uint32_t fill_columns(const DictObject& o, const std::vector<DictColumn>& columns, bool* ok) {
    const std::vector<std::uint32_t>& placed = column_records_[o.key];
    // Reserved before the names, and filled as the loop goes. The entries follow the model's
    // column order; nothing is sorted here.
    const std::uint32_t by_number = b_.alloc(4 * columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const DictColumn& c = columns[i];
      const std::uint32_t at = placed[i];
      b_.pointer(at + kColumnName, b_.text(c.name));
      b_.pointer(at + kColumnDefault, body(c.default_key, OK_DEFAULT, ok));
      type_component(at + kColumnComponent, c.type, c.domain, c.nulls_ok, ok);
      b_.u16(at + kColumnNumber, c.number);
      b_.u16(at + kColumnComponentCount, static_cast<std::uint16_t>(c.components.size()));
      for (std::size_t k = 0; k < c.components.size(); ++k)
        b_.pointer(at + kColumnComponents + 4 * k, column_at(o.key, c.components[k], ok));
      b_.pointer(by_number + 4 * i, at);
    }
    return by_number;
  }

  // Sorts positions, not columns, so the records stay where they are and both arrays point to the
  // same ones. Names b, A, c at positions 0, 1, 2 give the order 1, 0, 2; names that compare equal
  // keep their model order.
  std::uint32_t fill_columns_by_name(const DictObject& o, const std::vector<DictColumn>& columns) {
    std::vector<std::size_t> order(columns.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return compare_nocase(columns[a].name.c_str(), columns[b].name.c_str()) < 0;
    });
    const std::uint32_t by_name = b_.alloc(4 * columns.size());
    for (std::size_t i = 0; i < order.size(); ++i) b_.pointer(by_name + 4 * i, column_records_[o.key][order[i]]);
    return by_name;
  }

  // Columns numbered below kFirstCompositeColumn are simple and fill_table counts the rest as
  // composite: five columns with two at or above the limit give 3 and 2.
  static std::uint16_t simple_count(const std::vector<DictColumn>& columns) {
    return static_cast<std::uint16_t>(std::count_if(columns.begin(), columns.end(), [](const DictColumn& c) {
      return c.number < kFirstCompositeColumn;
    }));
  }

  // Keys and indexes name their table, not the reverse, so each table scans the whole model to
  // collect its own. They are listed in model order.
  void fill_table(const DictObject& o, std::uint32_t at, bool* ok) {
    std::vector<std::uint32_t> keys, indexes;
    for (const DictObject& other : model_.objects) {
      if (key_kind(other.key) == OK_KEY && other.key_body.table == o.key) keys.push_back(records_.at(other.key));
      if (key_kind(other.key) == OK_INDEX && other.index.table == o.key) indexes.push_back(records_.at(other.key));
    }
    b_.pointer(at + kTableRule, body(o.table.rule, OK_RULE, ok));
    b_.u16(at + kTableKeyCount, static_cast<std::uint16_t>(keys.size()));
    b_.u16(at + kTableIndexCount, static_cast<std::uint16_t>(indexes.size()));
    b_.pointer(at + kTableKeys, body_array(keys));
    b_.pointer(at + kTableIndexes, body_array(indexes));
    // The position is stored in the index's own body, and fill_index leaves that field alone, so
    // it does not matter which of the two is filled first. A table's third index gets 2.
    for (std::size_t i = 0; i < indexes.size(); ++i)
      b_.u16(indexes[i] + kRecordHeaderSize + kIndexPosition, static_cast<std::uint16_t>(i));
    const std::vector<DictColumn>& columns = o.table.columns;
    const std::uint16_t simple = simple_count(columns);
    b_.u16(at + kTableSimpleCount, simple);
    b_.u16(at + kTableCompositeCount, static_cast<std::uint16_t>(columns.size() - simple));
    b_.pointer(at + kTableColumns, fill_columns(o, columns, ok));
    b_.pointer(at + kTableColumnsByName, fill_columns_by_name(o, columns));
  }

  // The input holds record offsets, while the array points to the bodies behind the headers. An
  // empty list takes no space and becomes a null pointer.
  std::uint32_t body_array(const std::vector<std::uint32_t>& records) {
    if (records.empty()) return 0;
    const std::uint32_t at = b_.alloc(4 * records.size());
    for (std::size_t i = 0; i < records.size(); ++i) b_.pointer(at + 4 * i, records[i] + kRecordHeaderSize);
    return at;
  }

  void fill_view(const DictObject& o, std::uint32_t at, bool* ok) {
    const DictView& v = o.view;
    // Sources and columns run in parallel, one source per column. Filling goes on after a
    // mismatch, as the result is dropped once fill_records returns false.
    if (v.sources.size() != v.columns.size()) *ok = false;
    std::uint32_t query = 0;
    if (!v.query.empty()) {
      // The query is copied as raw bytes without a terminator of its own.
      query = b_.alloc(v.query.size());
      std::memcpy(&b_.bytes[query], v.query.data(), v.query.size());
    }
    b_.pointer(at + kViewQuery, query);
    b_.u16(at + kViewCheckOption, v.check_option ? 1 : 0);
    b_.u16(at + kViewResultField, v.result_field);
    b_.u16(at + kViewSimpleCount, static_cast<std::uint16_t>(v.columns.size()));
    const std::uint32_t sources = b_.alloc(4 * v.sources.size());
    for (std::size_t i = 0; i < v.sources.size(); ++i) b_.u32(sources + 4 * i, v.sources[i]);
    b_.pointer(at + kViewSources, v.sources.empty() ? 0 : sources);
    b_.pointer(at + kViewColumns, fill_columns(o, v.columns, ok));
  }

  void fill_domain(const DictObject& o, std::uint32_t at, bool* ok) {
    const DictDomain& d = o.domain;
    b_.u8(at + kDomainSimple, d.components.size() == 1 ? 1 : 0);
    b_.u8(at + kDomainPrimary, d.primary ? 1 : 0);
    b_.u8(at + kDomainOrderable, d.orderable ? 1 : 0);
    b_.u8(at + kDomainCalculable, d.calculable ? 1 : 0);
    b_.pointer(at + kDomainRule, body(d.rule, OK_RULE, ok));
    b_.pointer(at + kDomainDefault, body(d.default_key, OK_DEFAULT, ok));
    b_.u32(at + kDomainCollation, d.collation);
    b_.u16(at + kDomainComponentCount, static_cast<std::uint16_t>(d.components.size()));
    for (std::size_t i = 0; i < d.components.size(); ++i)
      type_component(at + kDomainComponents + kComponentSize * i, d.components[i].type, d.components[i].domain,
                     d.components[i].nulls_ok, ok);
  }

  // A default belongs either to a column, reached by owner and number and pointed to at its
  // record, or, with column 0, to a domain, pointed to at its body. The link field tells a reader
  // which of the two it is.
  void fill_default(const DictObject& o, std::uint32_t at, bool* ok) {
    const DictDefault& d = o.default_value;
    b_.u16(at + kDefaultLink, d.column != 0 ? 1 : 0);
    b_.u16(at + kDefaultKind, d.kind);
    b_.pointer(at + kDefaultTarget,
               d.column != 0 ? column_at(d.owner, d.column, ok) : body(d.owner, OK_DOMAIN, ok));
    // The value area has two forms: a counter word, or a null flag with the bytes starting 4
    // further on. With another kind it stays zero.
    if (d.kind == kDefaultCounter) {
      b_.u32(at + kDefaultValue, d.counter);
    } else if (d.kind == kDefaultValueKind) {
      b_.u8(at + kDefaultValue, d.value_null ? 1 : 0);
      std::memcpy(&b_.bytes[at + kDefaultValue + 4], d.value.data(), d.value.size());
    }
  }

  void fill_key(const DictObject& o, std::uint32_t at, bool* ok) {
    const DictKey& k = o.key_body;
    b_.u8(at + kKeyKind, k.kind);
    b_.u8(at + kKeyDeleteAction, k.delete_action);
    b_.u8(at + kKeyUpdateAction, k.update_action);
    // Called only for its check: the result is dropped because the table is stored as a key, not
    // as a pointer. The referenced tables below are pointers to bodies.
    record(k.table, OK_TABLE, ok);
    b_.u32(at + kKeyTable, k.table);
    b_.u16(at + kKeyColumn, k.column);
    b_.u16(at + kKeyReferencedCount, static_cast<std::uint16_t>(k.referenced.size()));
    for (std::size_t i = 0; i < k.referenced.size(); ++i)
      b_.pointer(at + kKeyReferenced + 4 * i, body(k.referenced[i], OK_TABLE, ok));
  }

  void fill_index(const DictObject& o, std::uint32_t at, bool* ok) {
    const DictIndex& x = o.index;
    record(x.table, OK_TABLE, ok);
    b_.u8(at + kIndexSuppressZero, x.suppress_zero ? 1 : 0);
    b_.u8(at + kIndexSuppressNull, x.suppress_null ? 1 : 0);
    b_.u8(at + kIndexForm, x.domain != 0 ? kIndexOnDomain : kIndexOnColumns);
    if (x.domain != 0) {
      b_.u32(at + kIndexDescription, x.domain);
      // An index on a domain carries the domain's key as its description and skips the table key
      // and column list.
      return;
    }
    b_.u32(at + kIndexTable, x.table);
    b_.u16(at + kIndexColumnCount, static_cast<std::uint16_t>(x.columns.size()));
    for (std::size_t i = 0; i < x.columns.size(); ++i) b_.u16(at + kIndexColumns + 2 * i, x.columns[i]);
  }

  // The second pass. Every record has its offset by now, so at() cannot miss. Texts and arrays are
  // appended as they come up, and offsets stay valid while the buffer grows.
  bool fill_records() {
    bool ok = true;
    for (const DictObject& o : model_.objects) {
      const std::uint32_t rec = records_.at(o.key);
      b_.u32(rec + kRecordKey, o.key);
      b_.pointer(rec + kRecordOwner, b_.text(o.owner));
      b_.u32(rec + kRecordCreator, o.creator);
      b_.pointer(rec + kRecordName, b_.text(o.name));
      const std::uint32_t at = rec + kRecordHeaderSize;
      switch (key_kind(o.key)) {
        case OK_TABLE: fill_table(o, at, &ok); break;
        case OK_VIEW: fill_view(o, at, &ok); break;
        case OK_DOMAIN: fill_domain(o, at, &ok); break;
        case OK_DEFAULT: fill_default(o, at, &ok); break;
        case OK_RULE:
          b_.pointer(at + kRuleOwner, body(o.rule.owner, OK_TABLE | OK_DOMAIN, &ok));
          b_.u16(at + kRuleOwnerKind, key_kind(o.rule.owner) == OK_TABLE ? kRuleOwnedByTable : 0);
          // record accepts key 0 as an absent reference, so the rule that a rule must have an
          // owner needs a test of its own.
          if (o.rule.owner == 0) ok = false;
          break;
        case OK_KEY: fill_key(o, at, &ok); break;
        case OK_INDEX: fill_index(o, at, &ok); break;
        case OK_VARIABLE:
          // The tag is four bytes copied as they are, not a number in host order.
          std::memcpy(&b_.bytes[at + kVariableClass], o.variable.class_tag, 4);
          b_.u32(at + kVariableType, o.variable.type);
          break;
      }
    }
    return ok;
  }

  bool write_arrays() {
    std::vector<const DictObject*> by_name, by_key;
    for (const DictObject& o : model_.objects) by_name.push_back(&o);
    by_key = by_name;
    // Kind comes before id, so the objects of one kind lie together and ascend by id. Keys are
    // unique since place_records.
    std::sort(by_key.begin(), by_key.end(), [](const DictObject* a, const DictObject* b) {
      return std::pair(key_kind(a->key), key_id(a->key)) < std::pair(key_kind(b->key), key_id(b->key));
    });
    // A three-way result, used both for sorting and for finding equals: owner first, then name
    // within one owner.
    const auto name_order = [](const DictObject* a, const DictObject* b) {
      const int owner = compare_nocase(a->owner.c_str(), b->owner.c_str());
      return owner != 0 ? owner : compare_nocase(a->name.c_str(), b->name.c_str());
    };
    std::sort(by_name.begin(), by_name.end(),
              [&](const DictObject* a, const DictObject* b) { return name_order(a, b) < 0; });
    // After sorting, equal entries are neighbours, so one pass finds them. Two names under one
    // owner that differ only in case count as duplicates.
    for (std::size_t i = 1; i < by_name.size(); ++i)
      if (name_order(by_name[i - 1], by_name[i]) == 0) return false;
    array_by_name_ = b_.alloc(4 * by_name.size());
    array_by_key_ = b_.alloc(4 * by_key.size());
    for (std::size_t i = 0; i < by_name.size(); ++i) {
      b_.pointer(array_by_name_ + 4 * i, records_.at(by_name[i]->key));
      b_.pointer(array_by_key_ + 4 * i, records_.at(by_key[i]->key));
    }
    return true;
  }

  void write_header(std::uint32_t used) {
    const auto count_kind = [&](std::uint32_t kind) {
      return static_cast<std::uint16_t>(std::count_if(model_.objects.begin(), model_.objects.end(),
                                                      [&](const DictObject& o) { return key_kind(o.key) == kind; }));
    };
    b_.u32(kDatabaseNumber, model_.database_number);
    store_text_field(&b_.bytes[kUserName], kUserNameSize, model_.user_name.c_str());
    b_.u32(kAbortTime, model_.abort_time);
    b_.u32(kUserId, model_.user_id);
    b_.u32(kDatabasePrivileges, model_.database_privileges);
    b_.u32(kBase, kWriterBase);
    const std::size_t area = kArea;
    b_.u16(area + kObjectCount, static_cast<std::uint16_t>(model_.objects.size()));
    b_.u16(area + kTableCount, count_kind(OK_TABLE));
    b_.u16(area + kViewCount, count_kind(OK_VIEW));
    // Used and capacity are the same, so the pool is described as exactly full.
    b_.u32(area + kPoolUsed, used);
    b_.u32(area + kPoolCapacity, used);
    // Without objects the arrays have no entries, and their offsets would only name the end of the
    // buffer, so null is written instead.
    b_.pointer(area + kArrayByName, model_.objects.empty() ? 0 : array_by_name_);
    b_.pointer(area + kArrayByKey, model_.objects.empty() ? 0 : array_by_key_);
    b_.u32(area + kArrayCapacity, static_cast<std::uint32_t>(model_.objects.size()));
  }

  // The user's grants, after the arrays.
  void write_privileges() {
    const std::vector<std::uint8_t> block = write_privilege_block(model_.grants);
    // Every earlier block was padded to 4 bytes, so this one starts aligned. With no grants
    // nothing is added and the length is 0.
    b_.bytes.insert(b_.bytes.end(), block.begin(), block.end());
    b_.u32(kPrivilegeLength, static_cast<std::uint32_t>(block.size()));
  }

  // Held by reference, so the model must outlive the layout.
  const DictionaryModel& model_;
  BufferBuilder b_;
  // Offsets of record starts; body adds the header size.
  std::map<ObjectKey, std::uint32_t> records_;
  std::map<ObjectKey, std::vector<std::uint32_t>> column_records_;
  // The same records as column_records_, reachable by owner and number.
  std::map<ColumnAt, std::uint32_t> columns_by_number_;
  std::uint32_t array_by_name_ = 0;
  std::uint32_t array_by_key_ = 0;
};

}  // namespace

std::vector<std::uint8_t> write_privilege_block(const std::vector<DictGrant>& grants) {
  BufferBuilder b;
  if (grants.empty()) return {};
  // All entries are reserved together, so the entry for grant i is found by multiplication and the
  // column lists follow behind the last one.
  b.alloc(kGrants + kGrantSize * grants.size());
  b.u16(kGrantCount, static_cast<std::uint16_t>(grants.size()));
  for (std::size_t i = 0; i < grants.size(); ++i) {
    const DictGrant& g = grants[i];
    const std::size_t entry = kGrants + kGrantSize * i;
    b.u32(entry + kGrantKey, g.object);
    b.u32(entry + kGrantWord, g.word);
    // The list offset stays 0, which cannot be a real list because the entries occupy the start of
    // the block.
    if (g.columns.empty()) continue;
    const std::uint32_t list = b.alloc(kColumnGrants + kColumnGrantSize * g.columns.size());
    // A plain offset, not a pointer: this builder starts at 0, so the value counts from the
    // block's start and survives being appended elsewhere.
    b.u32(entry + kGrantColumns, list);
    b.u16(list + kColumnGrantCount, static_cast<std::uint16_t>(g.columns.size()));
    for (std::size_t j = 0; j < g.columns.size(); ++j) {
      b.u16(list + kColumnGrants + kColumnGrantSize * j + kColumnGrantNumber, g.columns[j].column);
      b.u32(list + kColumnGrants + kColumnGrantSize * j + kColumnGrantWord, g.columns[j].word);
    }
  }
  return std::move(b.bytes);
}

ErrorCode write_dictionary(const DictionaryModel& model, std::vector<std::uint8_t>* out) {
  return DictionaryLayout(model).write(out);
}

}  // namespace brenvox::wire
