/*
 * Keeps a store's header and sorted directory in memory and works on the linked records directly
 * in the file. A lookup finds the item's slot, whose first record starts a chain; a write returns
 * the old chain to the free list and then takes records from that list or from beyond the highest
 * number. Record writes reach the file at once, but header and directory changes stay in memory,
 * marked by modified, until flush. load or start_new must therefore come before any item
 * operation, and flush after the changes.
 */
#include "engine/envstore/store_image.h"

#include <cstring>
#include <vector>

#include "engine/base/error_codes.h"

namespace brenvox::envstore {

namespace {
// Detail number for writes refused here because of read_only, where StoreIo was not called and
// gave none.
constexpr int kErrWriteProtected = 19;

ErrorWord corrupted() { return make_error_word(err::kStoreCorrupted, 0); }
}  // namespace

// The image is the sole owner of the array, which must go back through the release function paired
// with its allocator.
StoreImage::~StoreImage() {
  if (slots_) release_(slots_);
}

// Makes room for count slots, in steps from directory_room: 601 slots get 640, 641 get 680. A
// first call allocates even for count 0, so slots_ is set after any success. When allocation
// fails, the old array and its contents stay in place.
bool StoreImage::ensure_room(std::uint32_t count) {
  if (slots_ && count <= room_) return true;
  std::uint32_t room = directory_room(count);
  auto* grown = static_cast<DirectorySlot*>(alloc_(room * sizeof(DirectorySlot)));
  if (!grown) return false;
  for (std::uint32_t i = 0; i < room; ++i) grown[i] = DirectorySlot{};
  if (slots_) {
    // Only the slots in use are carried over, so slots_used must still describe the old array
    // here.
    std::memcpy(grown, slots_, header_.slots_used * sizeof(DirectorySlot));
    release_(slots_);
  }
  slots_ = grown;
  room_ = room;
  return true;
}

// Binary search, which relies on item numbers rising strictly; check_directory and insert_slot
// keep that order. Answers -1 when the item has no slot.
long StoreImage::find(std::int16_t item) const {
  long lo = 0, hi = static_cast<long>(header_.slots_used) - 1;
  while (lo <= hi) {
    long mid = (lo + hi) / 2;
    if (slots_[mid].item == item) return mid;
    if (slots_[mid].item < item) lo = mid + 1; else hi = mid - 1;
  }
  return -1;
}

// Adds an empty slot at its sorted place. The caller must have found the item absent, since a
// duplicate is not detected here. Slots from that place on move up by one, so indexes obtained
// earlier may no longer fit.
ErrorWord StoreImage::insert_slot(std::int16_t item, std::uint32_t* index) {
  std::uint32_t used = header_.slots_used;
  if (used >= kMaxSlots) return make_error_word(err::kStoreNoMoreSlots, 0);
  if (!ensure_room(used + 1)) return make_error_word(err::kStoreNoMemory, 0);
  std::uint32_t at = 0;
  while (at < used && slots_[at].item < item) ++at;
  std::memmove(slots_ + at + 1, slots_ + at, (used - at) * sizeof(DirectorySlot));
  slots_[at] = DirectorySlot{item, 0};
  header_.slots_used = static_cast<std::uint16_t>(used + 1);
  modified = true;
  if (index) *index = at;
  return 0;
}

ErrorWord StoreImage::start_new() {
  header_ = new_store_header();
  // Zero slots still allocate the initial 600.
  if (!ensure_room(0)) return make_error_word(err::kStoreNoMemory, 0);
  modified = true;
  return 0;
}

// Record number 0 passes, as it means none. Strictly rising item numbers rule out duplicates as
// well as disorder.
ErrorWord StoreImage::check_directory() const {
  const std::uint32_t used = header_.slots_used;
  if (header_.free_head > header_.record_count) return corrupted();
  for (std::uint32_t i = 0; i < used; ++i) {
    if (slots_[i].first > header_.record_count) return corrupted();
    if (i > 0 && slots_[i - 1].item >= slots_[i].item) return corrupted();
  }
  return 0;
}

ErrorWord StoreImage::load(StoreIo& io) {
  modified = false;
  std::uint8_t prefix[kPrefixBytes];
  if (int err = io.seek(0)) return make_error_word(err::kStoreSeekFailed, err);
  if (int err = io.read(prefix, sizeof prefix)) return make_error_word(err::kStoreCannotRead, err);
  StoreHeader h = decode_header(prefix);
  if (h.signature != kSignature) return make_error_word(err::kStoreUnrecognizable, 0);

  const std::uint32_t used = h.slots_used;
  header_.slots_used = 0;  // nothing valid in the room while it grows
  if (!ensure_room(used)) return make_error_word(err::kStoreNoMemory, 0);
  // The header goes in before the overflow chain is read, because read_record checks record
  // numbers against header_.record_count.
  header_ = h;
  const std::uint32_t in_header = used < kHeaderSlots ? used : kHeaderSlots;
  for (std::uint32_t i = 0; i < in_header; ++i)
    slots_[i] = decode_slot(prefix + kHeaderBytes + i * kSlotBytes);
  if (used > kHeaderSlots) {
    if (slots_[0].item != kOverflowItem) {
      header_.slots_used = 0;
      return corrupted();
    }
    // With 615 slots, 15 lie beyond the header's 600, so the overflow item must supply 60 bytes,
    // spread over two records.
    const std::size_t want = (used - kHeaderSlots) * kSlotBytes;
    std::vector<std::uint8_t> bytes(want);
    std::size_t got = 0;
    ErrorWord err = read_chain(io, slots_[0].first, kOverflowItem, bytes.data(), want, &got);
    if (!err && got < want) err = corrupted();
    if (err) {
      header_.slots_used = 0;
      return err;
    }
    for (std::uint32_t i = kHeaderSlots; i < used; ++i)
      slots_[i] = decode_slot(bytes.data() + (i - kHeaderSlots) * kSlotBytes);
  }
  // Checked once both parts are in place, so the order is also verified across the boundary
  // between slots 600 and 601.
  if (ErrorWord err = check_directory()) {
    header_.slots_used = 0;
    return err;
  }
  // Inserting the missing slot sets modified, so a freshly loaded image may already need a flush.
  if (find(kOverflowItem) < 0) return insert_slot(kOverflowItem, nullptr);
  return 0;
}

ErrorWord StoreImage::flush(StoreIo& io) {
  if (read_only) return make_error_word(err::kStoreCannotWrite, kErrWriteProtected);
  const std::uint32_t used = header_.slots_used;
  if (used > kHeaderSlots) {
    // Being the smallest number, the overflow item sits in the first slot.
    std::vector<std::uint8_t> bytes((used - kHeaderSlots) * kSlotBytes);
    for (std::uint32_t i = kHeaderSlots; i < used; ++i)
      encode_slot(slots_[i], bytes.data() + (i - kHeaderSlots) * kSlotBytes);
    // write_value changes the first slot, the free list and possibly the record count, so it must
    // run before the header and slots are encoded below.
    if (ErrorWord err = write_value(io, 0, bytes.data(), bytes.size())) return err;
  } else if (find(kOverflowItem) < 0) {
    if (ErrorWord err = insert_slot(kOverflowItem, nullptr)) return err;
  }
  std::uint8_t prefix[kPrefixBytes] = {};
  encode_header(header_, prefix);
  const std::uint32_t in_header = header_.slots_used < kHeaderSlots ? header_.slots_used : kHeaderSlots;
  for (std::uint32_t i = 0; i < in_header; ++i)
    encode_slot(slots_[i], prefix + kHeaderBytes + i * kSlotBytes);
  if (int err = io.seek(0)) return make_error_word(err::kStoreSeekFailed, err);
  if (int err = io.write(prefix, sizeof prefix)) return make_error_word(err::kStoreCannotWrite, err);
  modified = false;
  return 0;
}

// Reads record n and checks its number, used length and next link, so callers can copy used bytes
// and follow next. The item number is left to them, because it must be 0 in a free record and
// match the owner elsewhere.
ErrorWord StoreImage::read_record(StoreIo& io, std::uint16_t n, StoreRecord* rec) {
  if (n == 0 || n > header_.record_count) return corrupted();
  std::uint8_t bytes[kRecordBytes];
  if (int err = io.seek(record_offset(n))) return make_error_word(err::kStoreSeekFailed, err);
  if (int err = io.read(bytes, sizeof bytes)) return make_error_word(err::kStoreCannotRead, err);
  *rec = decode_record(bytes);
  if (rec->used > kRecordData || rec->next > header_.record_count) return corrupted();
  return 0;
}

ErrorWord StoreImage::write_record(StoreIo& io, std::uint16_t n, const StoreRecord& rec) {
  if (read_only) return make_error_word(err::kStoreCannotWrite, kErrWriteProtected);
  std::uint8_t bytes[kRecordBytes];
  encode_record(rec, bytes);
  // Record 1 lands at (1 + 37) * 64 = 2432, right behind the header and directory.
  if (int err = io.seek(record_offset(n))) return make_error_word(err::kStoreSeekFailed, err);
  if (int err = io.write(bytes, sizeof bytes)) return make_error_word(err::kStoreCannotWrite, err);
  return 0;
}

// Collects up to cap bytes of an item's chain. Once the buffer is full it copies nothing more but
// still walks to the end, so damage in later records is reported even to a caller with a short
// buffer.
ErrorWord StoreImage::read_chain(StoreIo& io, std::uint16_t first, std::int16_t item,
                                 std::uint8_t* out, std::size_t cap, std::size_t* got) {
  *got = 0;
  std::uint32_t steps = 0;
  for (std::uint16_t n = first; n != 0;) {
    // A chain longer than the file has records runs in a circle.
    if (++steps > header_.record_count) return corrupted();
    StoreRecord rec;
    if (ErrorWord err = read_record(io, n, &rec)) return err;
    if (rec.item != item) return corrupted();
    std::size_t take = rec.used < cap - *got ? rec.used : cap - *got;
    std::memcpy(out + *got, rec.data, take);
    *got += take;
    n = rec.next;
  }
  return 0;
}

ErrorWord StoreImage::read_item(StoreIo& io, std::int16_t item, char* buf, std::size_t size) {
  long i = find(item);
  if (i < 0) return make_error_word(err::kStoreItemNotFound, 0);
  std::size_t got = 0;
  ErrorWord err = read_chain(io, slots_[i].first, item, reinterpret_cast<std::uint8_t*>(buf),
                             size, &got);
  // Runs on errors too, so a nonempty buffer is terminated even when the chain breaks off. With
  // "Jan+Feb" and size 5, five bytes are read and the fifth is overwritten, leaving "Jan+".
  if (size > 0) buf[got < size ? got : size - 1] = '\0';
  return err;
}

// Counts records only up to limit, so a long free list costs no more reads than the caller needs.
// Reaching record_count with a link still to follow means the chain is circular.
ErrorWord StoreImage::chain_length(StoreIo& io, std::uint16_t first, std::uint32_t limit,
                                   std::uint32_t* count) {
  *count = 0;
  for (std::uint16_t n = first; n != 0 && *count < limit;) {
    if (*count >= header_.record_count) return corrupted();
    StoreRecord rec;
    if (ErrorWord err = read_record(io, n, &rec)) return err;
    ++*count;
    n = rec.next;
  }
  return 0;
}

// Record numbers are 16 bits: a write that would need a record past 65535 is
// refused before anything changes, instead of wrapping round onto record 0.
ErrorWord StoreImage::check_record_room(StoreIo& io, std::uint32_t slot_index, std::size_t len,
                                        std::uint32_t slots_after) {
  const bool is_overflow = slot_index < header_.slots_used && slots_[slot_index].item == kOverflowItem;
  std::uint32_t need = records_for(len);
  // The directory itself may need records at the next flush: 614 slots put 56 bytes into the
  // overflow item and take one record, 615 put 60 and take two.
  if (!is_overflow && slots_after > kHeaderSlots)
    need += records_for((slots_after - kHeaderSlots) * kSlotBytes);
  std::uint32_t avail = kMaxRecord - header_.record_count;
  // Enough unused numbers settle the matter without reading the file; chains are counted only near
  // the limit.
  if (avail >= need) return 0;

  std::uint32_t count = 0;
  if (ErrorWord err = chain_length(io, header_.free_head, need, &count)) return err;
  avail += count;
  // The item's present chain counts as available because write_value frees it before taking
  // records.
  if (slot_index < header_.slots_used) {
    if (ErrorWord err = chain_length(io, slots_[slot_index].first, need, &count)) return err;
    avail += count;
  }
  // The old overflow chain is likewise freed when flush rewrites the directory.
  if (!is_overflow && header_.slots_used > kHeaderSlots && slots_after > kHeaderSlots) {
    if (ErrorWord err = chain_length(io, slots_[0].first, need, &count)) return err;
    avail += count;
  }
  return avail >= need ? 0 : make_error_word(err::kStoreNoMoreSlots, 0);
}

// Moves a chain onto the free list one record at a time, each becoming the new head. Records 1, 2,
// 3 end up listed as 3, 2, 1 and are reused in that order.
ErrorWord StoreImage::free_chain(StoreIo& io, std::int16_t item, std::uint16_t first) {
  std::uint32_t steps = 0;
  for (std::uint16_t n = first; n != 0;) {
    if (++steps > header_.record_count) return corrupted();
    StoreRecord rec;
    if (ErrorWord err = read_record(io, n, &rec)) return err;
    if (rec.item != item) return corrupted();
    // Saved first, since the same field is about to link the free list.
    std::uint16_t next = rec.next;
    rec.item = 0;
    rec.used = 0;
    rec.next = header_.free_head;
    if (ErrorWord err = write_record(io, n, rec)) return err;
    header_.free_head = n;
    modified = true;
    n = next;
  }
  return 0;
}

// Hands out a record number, preferring the free list over growing the file. The record's content
// is not touched; the caller has to write it.
ErrorWord StoreImage::take_record(StoreIo& io, std::uint16_t* n) {
  if (header_.free_head != 0) {
    StoreRecord rec;
    if (ErrorWord err = read_record(io, header_.free_head, &rec)) return err;
    // A free-list entry that still belongs to an item would be overwritten.
    if (rec.item != 0) return corrupted();
    *n = header_.free_head;
    header_.free_head = rec.next;
  } else {
    if (header_.record_count >= kMaxRecord) return make_error_word(err::kStoreNoMoreSlots, 0);
    *n = ++header_.record_count;
  }
  modified = true;
  return 0;
}

ErrorWord StoreImage::write_value(StoreIo& io, std::uint32_t slot_index, const std::uint8_t* data,
                                  std::size_t len) {
  DirectorySlot& slot = slots_[slot_index];
  if (read_only) return make_error_word(err::kStoreCannotWrite, kErrWriteProtected);
  if (ErrorWord err = check_record_room(io, slot_index, len, header_.slots_used)) return err;
  if (ErrorWord err = free_chain(io, slot.item, slot.first)) return err;
  // The old records are now on the free list, so the slot must not keep pointing at them if taking
  // a new one fails.
  slot.first = 0;
  std::uint16_t cur = 0;
  if (ErrorWord err = take_record(io, &cur)) return err;
  slot.first = cur;
  for (std::size_t off = 0;;) {
    StoreRecord rec;
    rec.item = slot.item;
    std::size_t rest = len - off;
    rec.used = static_cast<std::uint16_t>(rest <= kRecordData ? rest : kRecordData);
    std::memcpy(rec.data, data + off, rec.used);
    if (rest > kRecordData) {
      // The next number is taken before the current record is written, because it is stored in
      // that record. 100 bytes give a record of 58 linked to one of 42, whose next stays 0 and
      // ends the chain.
      if (ErrorWord err = take_record(io, &rec.next)) return err;
    }
    if (ErrorWord err = write_record(io, cur, rec)) return err;
    // Tested after the write, so an empty value still gets one record, and exactly 58 bytes don't
    // start a second.
    if (rest <= kRecordData) return 0;
    off += kRecordData;
    cur = rec.next;
  }
}

ErrorWord StoreImage::put_text(StoreIo& io, std::int16_t item, const char* text) {
  long found = find(item);
  if (found >= 0) {
    if (!text) return 0;
    return write_value(io, static_cast<std::uint32_t>(found),
                       reinterpret_cast<const std::uint8_t*>(text), std::strlen(text) + 1);
  }
  if (header_.slots_used >= kMaxSlots) return make_error_word(err::kStoreNoMoreSlots, 0);
  if (text) {
    std::uint32_t after = header_.slots_used + 1u;
    // Room is checked before the slot is inserted, so a refused text leaves no empty item behind.
    // kMaxSlots is never below slots_used and thus stands for an item without a slot or old chain.
    if (ErrorWord err = check_record_room(io, kMaxSlots, std::strlen(text) + 1, after)) return err;
  }
  std::uint32_t index = 0;
  if (ErrorWord err = insert_slot(item, &index)) return err;
  if (!text) return 0;
  return write_value(io, index, reinterpret_cast<const std::uint8_t*>(text), std::strlen(text) + 1);
}

}  // namespace brenvox::envstore
