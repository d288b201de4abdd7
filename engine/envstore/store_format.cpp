/*
 * Converts headers, directory slots and records to their file bytes and back with explicit shifts,
 * so the result doesn't depend on the host's byte order. The encode and decode functions come in
 * pairs that use the same offsets; a field moved in one must move in the other. Callers supply
 * buffers of kHeaderBytes, kSlotBytes or kRecordBytes, and StoreImage checks the decoded values.
 */
#include "engine/envstore/store_format.h"

#include <cstring>

namespace brenvox::envstore {

namespace {
// High byte first: 600 is 0x0258 and is stored as 02 58.
void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  put16(p, static_cast<std::uint16_t>(v >> 16));
  put16(p + 2, static_cast<std::uint16_t>(v));
}
std::uint16_t get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
std::uint32_t get32(const std::uint8_t* p) {
  // The cast comes before the shift because a 16-bit value promotes to int, where a set top bit
  // would be shifted into the sign.
  return (static_cast<std::uint32_t>(get16(p)) << 16) | get16(p + 2);
}
}  // namespace

StoreHeader new_store_header() {
  StoreHeader h;
  h.header_slots = kHeaderSlots;
  h.word2 = 0xFFFF;
  h.version = kFormatVersion;
  h.signature = kSignature;
  return h;
}

void encode_header(const StoreHeader& h, std::uint8_t* out) {
  put16(out + 0, h.header_slots);
  put16(out + 2, h.word2);
  put32(out + 4, h.version);
  put32(out + 8, h.word8);
  put32(out + 12, h.signature);
  put32(out + 16, h.word16);
  put32(out + 20, h.word20);
  put16(out + 24, h.slots_used);
  put16(out + 26, h.free_head);
  put16(out + 28, h.record_count);
  put16(out + 30, h.word30);
}

StoreHeader decode_header(const std::uint8_t* in) {
  StoreHeader h;
  h.header_slots = get16(in + 0);
  h.word2 = get16(in + 2);
  h.version = get32(in + 4);
  h.word8 = get32(in + 8);
  h.signature = get32(in + 12);
  h.word16 = get32(in + 16);
  h.word20 = get32(in + 20);
  h.slots_used = get16(in + 24);
  h.free_head = get16(in + 26);
  h.record_count = get16(in + 28);
  h.word30 = get16(in + 30);
  return h;
}

void encode_slot(const DirectorySlot& s, std::uint8_t* out) {
  put16(out, static_cast<std::uint16_t>(s.item));
  put16(out + 2, s.first);
}

DirectorySlot decode_slot(const std::uint8_t* in) {
  // Item numbers are signed: bytes 80 00 come back as -32768, the overflow item.
  return {static_cast<std::int16_t>(get16(in)), get16(in + 2)};
}

void encode_record(const StoreRecord& r, std::uint8_t* out) {
  put16(out, static_cast<std::uint16_t>(r.item));
  put16(out + 2, r.next);
  put16(out + 4, r.used);
  // Three 16-bit fields take 6 bytes, so 58 data bytes fill the record to 64.
  std::memcpy(out + 6, r.data, kRecordData);
}

StoreRecord decode_record(const std::uint8_t* in) {
  StoreRecord r;
  r.item = static_cast<std::int16_t>(get16(in));
  r.next = get16(in + 2);
  r.used = get16(in + 4);
  std::memcpy(r.data, in + 6, kRecordData);
  return r;
}

}  // namespace brenvox::envstore
