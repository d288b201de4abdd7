// Lookups, inserts and removals on a cached dictionary. Both arrays are
// checked before either changes, so a refused insert or removal leaves the
// cache exactly as it was.
#include "engine/dictionary/dictionary_area.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "engine/base/error_codes.h"
#include "engine/base/names.h"
#include "engine/session/engine_state.h"

namespace brenvox::dictionary {

using namespace wire::dict;

// Versions are never reused, across areas too.
void DictionaryArea::touch() { version_ = ++engine().last_dictionary_version; }

// The arrays start out full: capacity_ is the number of objects received, so with 40 objects the
// first insert raises it to 140. It can be taken from by_key_ because the class declares by_key_
// before capacity_, and members are initialised in that order.
DictionaryArea::DictionaryArea(wire::OpenedDictionary opened)
    : bytes_(std::move(opened.bytes)),
      by_name_(std::move(opened.by_name)),
      by_key_(std::move(opened.by_key)),
      capacity_(static_cast<std::uint32_t>(by_key_.size())) {
  touch();
  // The pool holds what was received; growth starts from there.
  store_u32(kArea + kPoolCapacity, static_cast<std::uint32_t>(bytes_.size() - kArea));
}

std::uint32_t DictionaryArea::database_number() const { return bytes().u32(kDatabaseNumber); }

// Marks the area as changed even when the offset lies outside the buffer and the write is dropped.
// The wider stores do the same, and drop a value that would not fit whole.
void DictionaryArea::store_u8(std::size_t at, std::uint8_t v) {
  touch();
  if (at < bytes_.size()) bytes_[at] = v;
}
void DictionaryArea::store_u16(std::size_t at, std::uint16_t v) {
  touch();
  if (at + 2 <= bytes_.size()) wire::store_u16(&bytes_[at], v, wire::host_order());
}
void DictionaryArea::store_u32(std::size_t at, std::uint32_t v) {
  touch();
  if (at + 4 <= bytes_.size()) wire::store_u32(&bytes_[at], v, wire::host_order());
}

void DictionaryArea::sync_header() {
  store_u16(kArea + kObjectCount, object_count());
  store_u32(kArea + kArrayCapacity, capacity_);
}

// Kind decides first and id only breaks ties, so kind 2, id 9 sorts before kind 3, id 1. by_key_
// has to stay in this order for the binary searches.
int DictionaryArea::key_order(std::uint32_t record, std::uint32_t kind, std::uint32_t id) const {
  const RecordView r = this->record(record);
  if (r.kind() != kind) return r.kind() < kind ? -1 : 1;
  if (r.id() != id) return r.id() < id ? -1 : 1;
  return 0;
}

int DictionaryArea::name_order(std::uint32_t record, const char* owner, const char* name) const {
  const RecordView r = this->record(record);
  const int by_owner = names_differ(r.owner(), owner);
  return by_owner != 0 ? by_owner : names_differ(r.name(), name);
}

// The cached offset is compared again before it is used, and a miss stores 0, which means nothing
// is cached. The 0u passed to lower_bound is a dummy: the comparator takes the wanted kind and id
// from its capture.
RecordView DictionaryArea::find_object(std::uint32_t kind, std::uint32_t id) {
  if (key_cache_ != 0 && key_order(key_cache_, kind, id) == 0) return record(key_cache_);
  const auto it = std::lower_bound(by_key_.begin(), by_key_.end(), 0u, [&](std::uint32_t at, unsigned) {
    return key_order(at, kind, id) < 0;
  });
  key_cache_ = it != by_key_.end() && key_order(*it, kind, id) == 0 ? *it : 0;
  return record(key_cache_);
}

RecordView DictionaryArea::find_by_owner_name(const char* owner, const char* name) {
  if (name_cache_ != 0 && name_order(name_cache_, owner, name) == 0) return record(name_cache_);
  const auto it = std::lower_bound(by_name_.begin(), by_name_.end(), 0u, [&](std::uint32_t at, unsigned) {
    return name_order(at, owner, name) < 0;
  });
  name_cache_ = it != by_name_.end() && name_order(*it, owner, name) == 0 ? *it : 0;
  return record(name_cache_);
}

// Halves the range from low up to but excluding high, so column_by_name must deliver names in
// names_differ order. With five columns it tries index 2 first; with none it goes straight to the
// empty answer.
ColumnView DictionaryArea::find_column_by_name(RecordView table, const char* name) {
  std::size_t low = 0, high = table.column_total();
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    const ColumnView c = table.column_by_name(mid);
    const int order = names_differ(c.name(), name);
    if (order == 0) return c;
    if (order < 0)
      low = mid + 1;
    else
      high = mid;
  }
  return ColumnView();
}

ErrorCode DictionaryArea::insert_object(std::uint32_t at) {
  const RecordView r = record(at);
  const auto key_place = std::lower_bound(by_key_.begin(), by_key_.end(), 0u, [&](std::uint32_t e, unsigned) {
    return key_order(e, r.kind(), r.id()) < 0;
  });
  if (key_place != by_key_.end() && key_order(*key_place, r.kind(), r.id()) == 0) return err::kCannotLoad;
  // A record whose name offset is 0 goes into by_key_ only, so by_name_ can be the shorter array.
  const bool named = bytes().u32(at + kRecordName) != 0;
  auto name_place = by_name_.end();
  if (named) {
    name_place = std::lower_bound(by_name_.begin(), by_name_.end(), 0u, [&](std::uint32_t e, unsigned) {
      return name_order(e, r.owner(), r.name()) < 0;
    });
    if (name_place != by_name_.end() && name_order(*name_place, r.owner(), r.name()) == 0) return err::kCannotLoad;
  }
  // Positions are kept as indexes because the reserve calls below may move the arrays and
  // invalidate the iterators.
  const std::size_t key_index = key_place - by_key_.begin(), name_index = name_place - by_name_.begin();
  if (by_key_.size() + 1 > capacity_) {
    try {
      by_key_.reserve(capacity_ + kArrayGrowth);
      by_name_.reserve(capacity_ + kArrayGrowth);
    } catch (const std::bad_alloc&) {
      return err::kArrayAllocFailed;
    }
    // Raised only once both reservations have succeeded, so a failed one leaves the recorded
    // capacity as it was.
    capacity_ += kArrayGrowth;
  }
  by_key_.insert(by_key_.begin() + static_cast<std::ptrdiff_t>(key_index), at);
  if (named) by_name_.insert(by_name_.begin() + static_cast<std::ptrdiff_t>(name_index), at);
  sync_header();
  return err::kOk;
}

ErrorCode DictionaryArea::remove_object(std::uint32_t kind, std::uint32_t id) {
  const auto matches = [&](std::uint32_t at) { return key_order(at, kind, id) == 0; };
  // Both searches are linear over the same key test, since by_name_ is not ordered by key. Neither
  // array is erased from until both positions are known.
  const auto in_key = std::find_if(by_key_.begin(), by_key_.end(), matches);
  const auto in_name = std::find_if(by_name_.begin(), by_name_.end(), matches);
  if (in_key == by_key_.end() || in_name == by_name_.end()) return err::kUnknownObject;
  by_name_.erase(in_name);
  by_key_.erase(in_key);
  store_u32(kArea + kRemovalCounter, bytes().u32(kArea + kRemovalCounter) + 1);
  // The removed record's bytes stay in the pool and would still compare equal, so a cached offset
  // left here would keep finding the object.
  name_cache_ = key_cache_ = 0;
  sync_header();
  return err::kOk;
}

std::uint32_t DictionaryArea::pool_alloc(std::size_t size) {
  touch();
  // Rounds up to a multiple of 4: 10 bytes take 12.
  const std::size_t rounded = (size + 3) & ~std::size_t{3};
  const std::uint32_t used = bytes().u32(kArea + kPoolUsed);
  std::uint32_t capacity = bytes().u32(kArea + kPoolCapacity);
  if (std::size_t{used} + rounded > 0xFFFFFFFFu - kPoolSlack) return 0;
  if (used + rounded > capacity) {
    // With 100 bytes used of 104, a request for 12 gives a capacity of 104 + 12 + 8192 = 8308. The
    // resize may move the buffer, so offsets stay valid but raw pointers into it do not.
    capacity += static_cast<std::uint32_t>(rounded) + kPoolSlack;
    try {
      bytes_.resize(kArea + std::size_t{capacity}, 0);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    store_u32(kArea + kMoveCounter, bytes().u32(kArea + kMoveCounter) + 1);
    store_u32(kArea + kPoolCapacity, capacity);
  }
  const std::uint32_t at = static_cast<std::uint32_t>(kArea) + used;
  // Resizing zeroes only the bytes it adds; space that was already there past the used mark may
  // hold old content.
  std::memset(&bytes_[at], 0, rounded);
  store_u32(kArea + kPoolUsed, used + static_cast<std::uint32_t>(rounded));
  return at;
}

// Allocates the space and then puts the used mark back, so the pool keeps its growth while the
// bytes are free again. The reservation is at least 16 bytes above size, which covers the rounding
// of up to five separate pieces; size 10 reserves 28.
ErrorCode DictionaryArea::pool_reserve(std::size_t size) {
  const std::size_t reserved = (size + 19) & ~std::size_t{3};
  const std::uint32_t used = bytes().u32(kArea + kPoolUsed);
  if (pool_alloc(reserved) == 0) return err::kPoolAllocFailed;
  store_u32(kArea + kPoolUsed, used);
  return err::kOk;
}

std::uint32_t DictionaryArea::pool_text(const std::string& text) {
  // The extra byte is already zero from pool_alloc and serves as the terminator, so only the text
  // itself is copied.
  const std::uint32_t at = pool_alloc(text.size() + 1);
  if (at != 0) std::memcpy(&bytes_[at], text.data(), text.size());
  return at;
}

void DictionaryArea::store_bytes(std::size_t at, const std::vector<std::uint8_t>& bytes) {
  touch();
  // Compares against the room left instead of adding to the offset, so the sum cannot wrap. Bytes
  // that do not fit whole are not copied at all.
  if (at <= bytes_.size() && bytes.size() <= bytes_.size() - at) std::memcpy(&bytes_[at], bytes.data(), bytes.size());
}

// Neither argument may point into this pool, because an allocation can move the buffer before the
// copies are made. Both allocations come before the header is written, so on failure the record
// keeps its old names, though space taken for the owner stays used.
ErrorCode DictionaryArea::set_record_names(std::uint32_t record, const char* owner, const char* name) {
  const std::size_t owner_size = std::strlen(owner) + 1, name_size = std::strlen(name) + 1;
  const std::uint32_t owner_at = pool_alloc(owner_size);
  const std::uint32_t name_at = owner_at == 0 ? 0 : pool_alloc(name_size);
  if (name_at == 0) return err::kPoolAllocFailed;
  std::memcpy(&bytes_[owner_at], owner, owner_size);
  std::memcpy(&bytes_[name_at], name, name_size);
  store_u32(record + kRecordOwner, owner_at);
  store_u32(record + kRecordName, name_at);
  return err::kOk;
}

}  // namespace brenvox::dictionary
