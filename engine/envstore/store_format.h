// Byte layout of an environment store file. Every field is big-endian and is
// written and read here field by field, never by copying a struct.
//
//   header     32 bytes at 0
//   directory  600 slots of 4 bytes at 32 (item number, first record)
//   records    64 bytes each, record n at (n + 37) * 64, numbered from 1
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox::envstore {

constexpr std::uint16_t kHeaderSlots = 600;
constexpr std::uint32_t kFormatVersion = 3523;
constexpr std::uint32_t kSignature = 0xA9E317EE;
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kSlotBytes = 4;
constexpr std::size_t kPrefixBytes = kHeaderBytes + kHeaderSlots * kSlotBytes;  // 2,432
constexpr std::size_t kRecordBytes = 64;
constexpr std::size_t kRecordData = 58;
constexpr std::uint16_t kMaxRecord = 0xFFFF;
constexpr std::uint32_t kMaxSlots = 0xFFFF;
// Holds the directory slots beyond the 600th; being the smallest item number
// it always sorts into the first slot.
constexpr std::int16_t kOverflowItem = -32768;

constexpr std::uint32_t record_offset(std::uint16_t n) { return (n + 37u) * 64u; }
// Records needed for a value of len bytes (an empty value still takes one).
constexpr std::uint32_t records_for(std::size_t len) {
  return len == 0 ? 1 : static_cast<std::uint32_t>((len + kRecordData - 1) / kRecordData);
}
// In-memory directory room: 600 slots, then 640, 680, ... once more are used.
constexpr std::uint32_t directory_room(std::uint32_t slots) {
  if (slots <= kHeaderSlots) return kHeaderSlots;
  return 640 + (slots > 640 ? (slots - 640 + 39) / 40 * 40 : 0);
}

struct StoreHeader {
  std::uint16_t header_slots = 0;
  std::uint16_t word2 = 0;
  std::uint32_t version = 0;
  std::uint32_t word8 = 0;
  std::uint32_t signature = 0;
  std::uint32_t word16 = 0;
  std::uint32_t word20 = 0;
  std::uint16_t slots_used = 0;
  std::uint16_t free_head = 0;     // first free record, 0 for none
  std::uint16_t record_count = 0;  // highest record number in the file
  std::uint16_t word30 = 0;
};

struct DirectorySlot {
  std::int16_t item = 0;
  std::uint16_t first = 0;  // first record, 0 when the item has no data
};

struct StoreRecord {
  std::int16_t item = 0;  // 0 in a free record
  std::uint16_t next = 0;
  std::uint16_t used = 0;
  std::uint8_t data[kRecordData] = {};
};

// The header of a store that has just been created.
StoreHeader new_store_header();

void encode_header(const StoreHeader& h, std::uint8_t* out);
StoreHeader decode_header(const std::uint8_t* in);
void encode_slot(const DirectorySlot& s, std::uint8_t* out);
DirectorySlot decode_slot(const std::uint8_t* in);
void encode_record(const StoreRecord& r, std::uint8_t* out);
StoreRecord decode_record(const std::uint8_t* in);

}  // namespace brenvox::envstore
