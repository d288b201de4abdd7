// Checks a received dictionary buffer and turns its pointers into offsets.
// Every structure in the pool (record, column, pointer array) is claimed
// once, so no two structures overlap and no pointer field is relocated
// twice; every pointer must land on a structure of the kind its field
// names. Only the same-byte-order path is here: a buffer from a peer of
// the other order is refused until the byte-order layer converts it first.
#include "engine/wire/dictionary_open.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/wire/dictionary_layout.h"

namespace brenvox::wire {
namespace {

using namespace dict;

// A received reply is copied into a private buffer, checked, and handed over with its pointers
// rewritten as offsets, or refused whole. The steps depend on one another: the header fixes the
// bounds, the key array finds the records and their kinds, and the records are claimed before a
// field is relocated, so a link can be judged by the kind of its target. Relocation edits the copy
// in place, and a failure there is remembered in one shared flag. The name array, the column
// targets and the privilege block follow, and the received header state is cleared last.
constexpr std::size_t kPoolStart = kArea + kAreaHeaderSize;

// Good for one buffer: open() moves its results out. The reply is only viewed and must outlive the
// call; the object arrays and the privilege block are read from it, while b_ holds the header and
// pool that are edited.
class DictionaryOpener {
 public:
  explicit DictionaryOpener(std::span<const std::uint8_t> reply) : reply_(reply) {}

  // *out is written after the last check has passed, so a refused reply leaves the caller's
  // dictionary as it was.
  ErrorCode open(OpenedDictionary* out) {
    if (!read_header() || !read_key_array() || !claim_records()) return err::kCannotLoad;
    // The map gives no fixed order, so converting one record must not rely on another having been
    // converted. Column targets do, and therefore wait until this loop is done.
    for (const auto& [record, kind] : kinds_) convert_record(record, kind);
    // Order matters: read_name_array() compares names through fields that are already offsets, and
    // read_privileges() needs the length that clear_received_state() sets to zero.
    if (!ok_ || !read_name_array() || !targets_are_columns() || !read_privileges()) return err::kCannotLoad;
    clear_received_state();
    out->bytes = std::move(b_);
    out->by_name = std::move(by_name_);
    out->by_key = std::move(by_key_);
    out->privileges = std::move(privileges_);
    return err::kOk;
  }

 private:
  // These accessors index b_ unchecked, so an offset has to be claimed or range-checked before it
  // gets here.
  std::uint16_t u16(std::size_t at) const { return load_u16(&b_[at], host_order()); }
  std::uint32_t u32(std::size_t at) const { return load_u32(&b_[at], host_order()); }
  void put32(std::size_t at, std::uint32_t v) { store_u32(&b_[at], v, host_order()); }
  // ok_ is never set back to true, so void helpers can report a failure and a later success cannot
  // hide it.
  bool fail() { return ok_ = false; }

  // Only the fixed header is copied until the used size, the object count and the privilege length
  // are shown to fit in the reply together. The sum is 64-bit, so a huge length cannot wrap. With
  // 3 objects the name array starts at arrays_, the key array at arrays_ + 12 and the privilege
  // block at arrays_ + 24.
  bool read_header() {
    if (reply_.size() < kPoolStart) return false;
    b_.assign(reply_.begin(), reply_.begin() + kPoolStart);
    base_ = u32(kBase);
    used_ = u32(kArea + kPoolUsed);
    n_ = u16(kArea + kObjectCount);
    const std::uint64_t privilege_length = u32(kPrivilegeLength);
    if (used_ < kAreaHeaderSize || used_ % 4 != 0) return false;
    end_ = kArea + std::uint64_t{used_};
    arrays_ = end_;
    if (arrays_ + 8ull * n_ + privilege_length > reply_.size()) return false;
    b_.assign(reply_.begin(), reply_.begin() + static_cast<std::ptrdiff_t>(end_));
    claimed_.assign(end_ / 4, false);
    // The arrays follow the pool: their pointers must say so.
    const std::uint32_t by_name = u32(kArea + kArrayByName), by_key = u32(kArea + kArrayByKey);
    if (n_ == 0) return by_name == 0 && by_key == 0;
    return address_of(arrays_) == by_name && address_of(arrays_ + 4ull * n_) == by_key;
  }

  // The inverse of offset_of(): base_ is the sender's address for the byte at kDatabaseNumber. The
  // 64-bit result lets an address beyond 32 bits compare unequal instead of wrapping to a match.
  std::uint64_t address_of(std::uint64_t offset) const { return std::uint64_t{base_} + offset - kDatabaseNumber; }

  // The buffer offset a received pointer names, or 0 for null; -1 when it
  // lies outside the record pool.
  std::int64_t offset_of(std::uint32_t pointer) const {
    if (pointer == 0) return 0;
    const std::int64_t at = std::int64_t{pointer} - base_ + static_cast<std::int64_t>(kDatabaseNumber);
    return at >= static_cast<std::int64_t>(kPoolStart) && at < static_cast<std::int64_t>(end_) ? at : -1;
  }

  // Marks a structure's words as taken; false when it leaves the pool, is
  // not aligned or overlaps one already claimed.
  bool claim(std::uint64_t at, std::uint64_t size) {
    if (at < kPoolStart || at % 4 != 0 || at + size > end_) return fail();
    // Rounds up so that a partly used last word counts as taken: 6 bytes at offset 1000 take words
    // 250 and 251.
    for (std::uint64_t w = at / 4; w < (at + size + 3) / 4; ++w) {
      if (claimed_[w]) return fail();
      claimed_[w] = true;
    }
    return true;
  }

  // Walks the key array, which must rise strictly by kind and then id. That refuses a duplicate
  // key and also a record listed twice, so kinds_ ends up with exactly n_ entries, which
  // read_name_array() relies on.
  bool read_key_array() {
    std::uint32_t previous_kind = 0, previous_id = 0;
    for (std::uint32_t i = 0; i < n_; ++i) {
      const std::int64_t at = offset_of(load_u32(&reply_[arrays_ + 4ull * n_ + 4 * i], host_order()));
      if (at <= 0 || at % 4 != 0 || static_cast<std::uint64_t>(at) + kRecordHeaderSize > end_) return false;
      const ObjectKey key = u32(static_cast<std::size_t>(at) + kRecordKey);
      const std::uint32_t kind = key_kind(key), id = key_id(key);
      if (!is_object_kind(kind)) return false;
      if (i > 0 && std::pair(kind, id) <= std::pair(previous_kind, previous_id)) return false;
      previous_kind = kind;
      previous_id = id;
      const auto record = static_cast<std::uint32_t>(at);
      kinds_.emplace(record, kind);
      by_key_.push_back(record);
      if (kind == OK_TABLE) ++tables_;
      if (kind == OK_VIEW) ++views_;
    }
    return tables_ == u16(kArea + kTableCount) && views_ == u16(kArea + kViewCount);
  }

  // Claims each record with the body its counts give.
  bool claim_records() {
    for (const auto& [record, kind] : kinds_) {
      const std::uint64_t body = record + kRecordHeaderSize;
      std::uint64_t size = 0;
      switch (kind) {
        case OK_TABLE: size = kTableBodySize; break;
        case OK_VIEW: size = kViewBodySize; break;
        case OK_DOMAIN:
          // The count sits inside the body, so the fixed part has to be in the pool before it is
          // read. A domain without components is refused.
          if (body + kDomainComponents > end_ || u16(body + kDomainComponentCount) == 0) return false;
          size = kDomainComponents + kComponentSize * std::uint64_t{u16(body + kDomainComponentCount)};
          break;
        case OK_DEFAULT: size = kDefaultBodySize; break;
        case OK_RULE: size = kRuleBodySize; break;
        case OK_KEY:
          if (body + kKeyBodySize > end_) return false;
          size = kKeyBodySize + 4 * std::uint64_t{u16(body + kKeyReferencedCount)};
          break;
        case OK_INDEX:
          if (body + kIndexBodySize > end_) return false;
          size = kIndexBodySize + 2 * std::uint64_t{u16(body + kIndexColumnCount)};
          break;
        case OK_VARIABLE: size = kVariableBodySize; break;
      }
      if (!claim(record, kRecordHeaderSize + size)) return false;
    }
    return true;
  }

  // Relocates one pointer field in place and answers the offset (0: null).
  std::uint32_t relocate(std::size_t field) {
    const std::int64_t at = offset_of(u32(field));
    if (at < 0) {
      fail();
      put32(field, 0);
      return 0;
    }
    put32(field, static_cast<std::uint32_t>(at));
    return static_cast<std::uint32_t>(at);
  }

  // A name is required, and its terminator has to come within kNameBuffer bytes and before the
  // pool ends, because later comparisons read it as a C string.
  void text(std::size_t field) {
    const std::uint32_t at = relocate(field);
    if (at == 0) {
      fail();
      return;
    }
    const std::size_t limit = std::min<std::size_t>(kNameBuffer, end_ - at);
    if (std::memchr(&b_[at], 0, limit) == nullptr) fail();
  }

  // A pointer to the body of a record of one of the given kinds.
  void body_of(std::size_t field, std::uint32_t kinds, bool required = false) {
    const std::uint32_t at = relocate(field);
    if (at == 0) {
      if (required) fail();
      return;
    }
    // The field points just past the record header, so stepping back by its size must hit the
    // start of a known record. Kinds are tested as bits, which lets a caller accept several, as
    // with OK_TABLE | OK_DOMAIN.
    const auto it = kinds_.find(at - static_cast<std::uint32_t>(kRecordHeaderSize));
    if (it == kinds_.end() || (it->second & kinds) == 0) fail();
  }

  // Unlike body_of(), this expects the start of the record itself. Null is refused as well, since
  // no record has offset 0.
  void record_of(std::size_t field, std::uint32_t kind) {
    const std::uint32_t at = relocate(field);
    const auto it = kinds_.find(at);
    if (it == kinds_.end() || it->second != kind) fail();
  }

  void type_component(std::size_t at) {
    const std::uint16_t kind = u16(at + kComponentKind);
    if (kind == kComponentDomainBased) {
      record_of(at + kComponentDomain, OK_DOMAIN);
    } else if (kind != kComponentTyped || u32(at + kComponentDomain) != 0) {
      fail();
    }
  }

  // A pointer that must name a column; checked once every column is known.
  void column_target(std::size_t field) {
    const std::uint32_t at = relocate(field);
    if (at != 0) column_targets_.push_back(at);
  }

  void column(std::uint32_t at) {
    // The fixed part is claimed first, as the component count is read from it; the component
    // pointers follow it directly. A column reached a second time fails here, before its fields
    // could be relocated again.
    if (!claim(at, kColumnSize) || !claim(at + kColumnSize, 4ull * u16(at + kColumnComponentCount))) return;
    columns_.insert(at);
    text(at + kColumnName);
    body_of(at + kColumnDefault, OK_DEFAULT);
    type_component(at + kColumnComponent);
    for (std::size_t i = 0; i < u16(at + kColumnComponentCount); ++i) column_target(at + kColumnComponents + 4 * i);
  }

  // A pointer array of count entries; answers its offset or 0.
  std::uint32_t pointer_array(std::size_t field, std::size_t count) {
    const std::uint32_t at = relocate(field);
    if (count == 0) return at;
    if (at == 0 || !claim(at, 4ull * count)) {
      fail();
      return 0;
    }
    return at;
  }

  // The column-ordered array: column n at index n - 1, composite ones from s.
  void column_array(std::uint32_t at, std::size_t simple, std::size_t total) {
    for (std::size_t i = 0; at != 0 && ok_ && i < total; ++i) {
      const std::uint32_t c = relocate(at + 4 * i);
      if (c == 0) {
        fail();
        return;
      }
      column(c);
      if (!ok_) return;
      // With 3 simple columns and 5 in all, indexes 0 to 2 must hold numbers 1 to 3, and indexes 3
      // and 4 kFirstCompositeColumn and the number after it.
      const std::size_t expected = i < simple ? i + 1 : kFirstCompositeColumn + (i - simple);
      if (u16(c + kColumnNumber) != expected) fail();
    }
  }

  void table(std::size_t body) {
    body_of(body + kTableRule, OK_RULE);
    const std::size_t keys = u16(body + kTableKeyCount), indexes = u16(body + kTableIndexCount);
    const std::uint32_t key_array = pointer_array(body + kTableKeys, keys);
    for (std::size_t i = 0; key_array != 0 && i < keys; ++i) body_of(key_array + 4 * i, OK_KEY, true);
    const std::uint32_t index_array = pointer_array(body + kTableIndexes, indexes);
    for (std::size_t i = 0; index_array != 0 && i < indexes; ++i) body_of(index_array + 4 * i, OK_INDEX, true);
    const std::size_t simple = u16(body + kTableSimpleCount);
    const std::size_t total = simple + u16(body + kTableCompositeCount);
    const std::uint32_t by_number = pointer_array(body + kTableColumns, total);
    column_array(by_number, simple, total);
    const std::uint32_t by_name = pointer_array(body + kTableColumnsByName, total);
    // The by-number entries are offsets by now, so relocated by-name entries can be looked up
    // among them. The second array has to point at this table's own columns, which were converted
    // through the first and are not converted again.
    std::unordered_set<std::uint32_t> own;
    for (std::size_t i = 0; by_number != 0 && i < total; ++i) own.insert(u32(by_number + 4 * i));
    const char* previous = nullptr;
    for (std::size_t i = 0; ok_ && by_name != 0 && i < total; ++i) {
      const std::uint32_t c = relocate(by_name + 4 * i);
      if (own.count(c) == 0) {
        fail();
        return;
      }
      const char* name = reinterpret_cast<const char*>(&b_[u32(c + kColumnName)]);
      if (previous != nullptr && compare_nocase(previous, name) > 0) fail();
      previous = name;
    }
    put32(body + kTableLocalLayout, 0);
  }

  void view(std::size_t body) {
    relocate(body + kViewQuery);  // the packed tree carries its own base
    const std::size_t simple = u16(body + kViewSimpleCount);
    // The source words are claimed but left as received: they are values, not pointers.
    pointer_array(body + kViewSources, simple);
    column_array(pointer_array(body + kViewColumns, simple), simple, simple);
    put32(body + kViewLocalField, 0);
  }

  void domain(std::size_t body) {
    body_of(body + kDomainRule, OK_RULE);
    body_of(body + kDomainDefault, OK_DEFAULT);
    for (std::size_t i = 0; i < u16(body + kDomainComponentCount); ++i)
      type_component(body + kDomainComponents + kComponentSize * i);
  }

  void default_value(std::size_t body) {
    // The link field selects what the target is: nonzero for a column, whose check has to wait,
    // zero for a domain body. Null passes in both cases.
    if (u16(body + kDefaultLink) != 0)
      column_target(body + kDefaultTarget);
    else
      body_of(body + kDefaultTarget, OK_DOMAIN);
  }

  void convert_record(std::uint32_t record, std::uint32_t kind) {
    if (!ok_) return;
    text(record + kRecordOwner);
    text(record + kRecordName);
    const std::size_t body = record + kRecordHeaderSize;
    switch (kind) {
      case OK_TABLE: table(body); break;
      case OK_VIEW: view(body); break;
      case OK_DOMAIN: domain(body); break;
      case OK_DEFAULT: default_value(body); break;
      case OK_RULE:
        body_of(body + kRuleOwner, OK_TABLE | OK_DOMAIN, true);
        // A remote dictionary carries no check expressions: the server checks.
        put32(body + kRuleExpression, 0);
        break;
      case OK_KEY:
        for (std::size_t i = 0; i < u16(body + kKeyReferencedCount); ++i) body_of(body + kKeyReferenced + 4 * i, OK_TABLE);
        break;
      case OK_INDEX: break;
      case OK_VARIABLE: put32(body + kVariableCollation, 0); break;
    }
  }

  bool targets_are_columns() const {
    return std::all_of(column_targets_.begin(), column_targets_.end(),
                       [&](std::uint32_t at) { return columns_.count(at) != 0; });
  }

  // Each entry must be a known record, seen once; with n_ entries and n_ records the array
  // therefore covers them all. Names must rise strictly, so two records with the same owner and
  // name, case ignored, are refused.
  bool read_name_array() {
    std::unordered_set<std::uint32_t> seen;
    for (std::uint32_t i = 0; i < n_; ++i) {
      const std::int64_t at = offset_of(load_u32(&reply_[arrays_ + 4 * i], host_order()));
      if (at <= 0 || kinds_.count(static_cast<std::uint32_t>(at)) == 0) return false;
      const auto record = static_cast<std::uint32_t>(at);
      if (!seen.insert(record).second) return false;
      if (i > 0 && name_order(by_name_.back(), record) >= 0) return false;
      by_name_.push_back(record);
    }
    return true;
  }

  int name_order(std::uint32_t a, std::uint32_t b) const {
    const auto str = [&](std::uint32_t record, std::size_t field) {
      return reinterpret_cast<const char*>(&b_[u32(record + field)]);
    };
    const int owner = compare_nocase(str(a, kRecordOwner), str(b, kRecordOwner));
    return owner != 0 ? owner : compare_nocase(str(a, kRecordName), str(b, kRecordName));
  }

  // List offsets count from the start of the block, so it is copied without relocation. A list's
  // header is checked before its count is read, and then the full list against the length. A zero
  // offset means no column grants.
  bool read_privileges() {
    const std::size_t length = u32(kPrivilegeLength);
    if (length == 0) return true;
    const auto block = reply_.subspan(arrays_ + 8ull * n_, length);
    if (length < kGrants) return false;
    const std::size_t grants = load_u16(&block[kGrantCount], host_order());
    if (kGrants + kGrantSize * grants > length) return false;
    for (std::size_t i = 0; i < grants; ++i) {
      const std::size_t list = load_u32(&block[kGrants + kGrantSize * i + kGrantColumns], host_order());
      if (list == 0) continue;
      if (list % 4 != 0 || list + kColumnGrants > length) return false;
      const std::size_t count = load_u16(&block[list + kColumnGrantCount], host_order());
      if (list + kColumnGrants + kColumnGrantSize * count > length) return false;
    }
    privileges_.assign(block.begin(), block.end());
    return true;
  }

  void clear_received_state() {
    put32(kResult, 0);
    put32(kBase, kRelocatedBase);
    put32(kPrivilegeLength, 0);
    for (std::size_t field : {kLayoutPointer1, kLayoutPointer2, kLayoutPool, kLayoutPoolUsed, kLayoutPoolCapacity,
                              kNameCache, kKeyCache, kArrayByName, kArrayByKey})
      put32(kArea + field, 0);
    store_u16(&b_[kArea + kUserCount], 0, host_order());
    // The capacity is set to the number of objects although both array pointers are now null; the
    // record offsets live in by_name_ and by_key_ instead.
    put32(kArea + kArrayCapacity, n_);
  }

  std::span<const std::uint8_t> reply_;
  std::vector<std::uint8_t> b_;
  std::uint32_t base_ = 0, used_ = 0, n_ = 0;
  std::uint64_t end_ = 0, arrays_ = 0;
  std::uint16_t tables_ = 0, views_ = 0;
  bool ok_ = true;
  std::vector<bool> claimed_;
  std::unordered_map<std::uint32_t, std::uint32_t> kinds_;  // record offset -> kind
  std::unordered_set<std::uint32_t> columns_;
  std::vector<std::uint32_t> column_targets_;
  std::vector<std::uint32_t> by_name_, by_key_;
  std::vector<std::uint8_t> privileges_;
};

}  // namespace

ErrorCode open_dictionary_buffer(std::span<const std::uint8_t> reply, ByteOrder sender,
                                       OpenedDictionary* out) {
  // The byte-order layer converts a reply of the other order before it gets
  // here; one that did not pass through it is refused.
  if (sender != host_order()) return err::kNotImplemented;
  return DictionaryOpener(reply).open(out);
}

}  // namespace brenvox::wire
