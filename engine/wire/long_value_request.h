// The long-value request (kind 0, form 4) that moves the bytes of LONGBIN
// and LONGCHAR values between a client and a dataserver in segments, its
// replies, and the fields of the 64-byte long-value descriptor that name a
// value the dataserver holds. Descriptor numbers are big-endian whatever
// the peers' order; the request's own header words are in the client's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/wire/opcodes.h"

namespace brenvox::wire {

constexpr std::uint8_t kLongValueRequestForm = 4;

// Operations (byte 48).
namespace long_op {
constexpr std::uint8_t kUploadFirst = 0, kRead = 1, kUploadNext = 2;
}  // namespace long_op

// Request layout (message offsets, transport area included).
constexpr std::size_t kLongOperationOffset = 48;
constexpr std::size_t kLongSegmentOffsetOffset = 56;
constexpr std::size_t kLongSegmentLengthOffset = 60;
constexpr std::size_t kLongDescriptorOffset = 64;
constexpr std::size_t kLongSegmentDataOffset = 128;
constexpr std::size_t kLongRequestBytes = kLongSegmentDataOffset;

// Replies (kind 7): byte 24 tells a segment read (1) from an upload (0).
constexpr std::uint8_t kLongReplyKind = 7;
constexpr std::size_t kLongReplyIsReadOffset = 24;
constexpr std::size_t kLongReplyCountOffset = 32;
constexpr std::size_t kLongReplyDataOffset = 36;
constexpr std::size_t kLongReplyDescriptorOffset = 32;
constexpr std::uint32_t kLongReadReplyExtra = 36;  // reply buffer = segment + this
constexpr std::uint32_t kLongUploadReplyBytes = 100;

// Segment sizes.
constexpr std::uint32_t kLongSegmentMax = 40000;
// A local value longer than this is sent ahead of its INSERT or UPDATE,
// one segment per run of the statement.
constexpr std::uint32_t kLongStepwiseAbove = 32000;

// The descriptor's fields past the local ones (first word, flags, length,
// local handle).
constexpr std::size_t kLongDescriptorBytes = 64;
constexpr std::size_t kLongFlagsAt = 2;
constexpr std::size_t kLongLengthAt = 4;
constexpr std::size_t kLongDatabaseIdAt = 8;       // the client's open-database id
constexpr std::size_t kLongServerDatabaseAt = 12;  // the database's server number
constexpr std::size_t kLongStoreEntryAt = 16;      // the server's long-value store entry
constexpr std::size_t kLongInStoreAt = 20;         // 1: the server keeps the value in its store
constexpr std::size_t kLongHandleAt = 24;
constexpr std::size_t kLongProgressAt = 28;        // bytes moved so far while in transfer
constexpr std::uint16_t kLongInStore = 1;

// Flag bits.
constexpr std::uint16_t kLongFlagLocal = 0x0001;
constexpr std::uint16_t kLongFlagRemote = 0x0002;
constexpr std::uint16_t kLongFlagInTransfer = 0x0004;

inline std::uint16_t long_field16(const std::uint8_t* d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] << 8 | d[at + 1]);
}
inline std::uint32_t long_field32(const std::uint8_t* d, std::size_t at) {
  return static_cast<std::uint32_t>(d[at]) << 24 | static_cast<std::uint32_t>(d[at + 1]) << 16 |
         static_cast<std::uint32_t>(d[at + 2]) << 8 | d[at + 3];
}
inline void set_long_field16(std::uint8_t* d, std::size_t at, std::uint16_t v) {
  d[at] = static_cast<std::uint8_t>(v >> 8);
  d[at + 1] = static_cast<std::uint8_t>(v);
}
inline void set_long_field32(std::uint8_t* d, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

}  // namespace brenvox::wire
