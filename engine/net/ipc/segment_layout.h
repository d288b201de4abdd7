// The byte layout of the shared segment, which other programs of the same
// family share: the mapping header, the segment's regions, the directory
// entry and buffer records, and typed access to their fields. Every field is
// reached by offset; nothing is a C++ struct laid over the memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox::net::ipc {

// Mapping header, in front of the segment data.
constexpr std::uint32_t kIpcVersion = 101;
constexpr std::size_t kHeaderVersion = 0;
constexpr std::size_t kHeaderUsers = 4;
constexpr std::size_t kHeaderBytes = 8;

// Layout versions and their data sizes.
constexpr int kLayoutVersion1 = 1;
constexpr int kLayoutVersion2 = 2;
constexpr std::size_t kDataBytesV1 = 612340;
constexpr std::size_t kDataBytesV2 = 646004;

// Regions, as offsets from the start of the data.
constexpr std::size_t kMutexAddressOffset = 0;
constexpr std::size_t kMutexAddressBytes = 32;
constexpr std::size_t kDirectoryOffset = 32;
constexpr std::size_t kLargeBuffersOffset = 7232;
constexpr std::size_t kSmallBuffersOffset = 89552;
constexpr std::size_t kQueueAreaOffset = 100192;
constexpr std::size_t kQueueAreaBytes = 20488;
constexpr std::size_t kBlockAreaOffset = 120680;

// Buffer pools: small buffers are numbers 1..20, large ones 21..40.
constexpr int kBufferCount = 20;
constexpr std::size_t kSmallBufferBytes = 532;
constexpr std::size_t kLargeBufferBytes = 4116;
constexpr int kFirstSmallBuffer = 1;
constexpr int kFirstLargeBuffer = 21;
constexpr std::size_t kBufferInUse = 0;     // u8
constexpr std::size_t kBufferCapacity = 6;  // u16
constexpr std::uint16_t kSmallBufferCapacity = 512;
constexpr std::uint16_t kLargeBufferCapacity = 4096;

// Directory of published servers: entries 1..50.
constexpr int kDirectoryEntries = 50;
constexpr std::size_t kEntryBytes = 144;
constexpr std::size_t kEntryNumber = 0;       // u32, 0 = free
constexpr std::size_t kEntryPid = 4;          // u32
constexpr std::size_t kEntryReserved = 8;     // u32, all ones at publication
constexpr std::size_t kEntryQueueSlot = 12;   // u32, all ones until recorded
constexpr std::size_t kEntryKind = 16;        // u8, the protocol number
constexpr std::size_t kEntryName = 17;        // char[32]
constexpr std::size_t kEntryNameBytes = 32;
constexpr std::size_t kEntryType = 49;        // char[35]
constexpr std::size_t kEntryTypeBytes = 35;
constexpr std::size_t kEntryReserved2 = 84;   // u32
constexpr std::size_t kEntrySmallBuffer = 88; // u32
constexpr std::size_t kEntryLargeBuffer = 92; // u32
constexpr std::uint32_t kNoQueueSlot = 0xFFFFFFFF;

constexpr std::size_t data_bytes(int layout_version) {
  return layout_version == kLayoutVersion1 ? kDataBytesV1 : kDataBytesV2;
}
constexpr std::size_t small_buffer_offset(int n) { return 89020 + kSmallBufferBytes * static_cast<std::size_t>(n); }
constexpr std::size_t large_buffer_offset(int n) { return kLargeBufferBytes * static_cast<std::size_t>(n) - 79204; }
constexpr std::size_t entry_offset(int n) { return kDirectoryOffset + kEntryBytes * static_cast<std::size_t>(n - 1); }

static_assert(small_buffer_offset(kFirstSmallBuffer) == kSmallBuffersOffset);
static_assert(large_buffer_offset(kFirstLargeBuffer) == kLargeBuffersOffset);
static_assert(kDirectoryOffset + kDirectoryEntries * kEntryBytes == kLargeBuffersOffset);
static_assert(kQueueAreaOffset + kQueueAreaBytes == kBlockAreaOffset);

// Field access. Fields are naturally aligned in the mapping; they are read
// and written atomically because some are read without a lock.
inline std::uint32_t load32(const std::uint8_t* p) {
  return __atomic_load_n(reinterpret_cast<const std::uint32_t*>(p), __ATOMIC_ACQUIRE);
}
inline void store32(std::uint8_t* p, std::uint32_t v) {
  __atomic_store_n(reinterpret_cast<std::uint32_t*>(p), v, __ATOMIC_RELEASE);
}
inline std::uint16_t load16(const std::uint8_t* p) {
  return __atomic_load_n(reinterpret_cast<const std::uint16_t*>(p), __ATOMIC_ACQUIRE);
}
inline void store16(std::uint8_t* p, std::uint16_t v) {
  __atomic_store_n(reinterpret_cast<std::uint16_t*>(p), v, __ATOMIC_RELEASE);
}
inline std::uint16_t exchange16(std::uint8_t* p, std::uint16_t v) {
  return __atomic_exchange_n(reinterpret_cast<std::uint16_t*>(p), v, __ATOMIC_ACQ_REL);
}

}  // namespace brenvox::net::ipc
