// The header fields that every request and reply message of the dataserver
// protocol shares. Offsets count from the start of the buffer, whose first
// 8 bytes are the transport area that a driver may use and that is never
// sent; a receiver sees the message from offset 8 on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace brenvox::wire {

constexpr std::size_t kMessageTransportBytes = 8;

// Requests.
constexpr std::size_t kRequestBaseOffset = 12;      // relocation base of packed pointers
constexpr std::size_t kRequestReservedOffset = 16;  // a 32-bit 0
constexpr std::size_t kRequestLengthOffset = 20;    // bytes sent (total less 8)
constexpr std::size_t kRequestCapacityOffset = 24;  // reply buffer size less 8
// A server statement whose release rides on the request; opaque, in the
// dataserver's own byte order.
constexpr std::size_t kRequestReleaseOffset = 28;
constexpr std::size_t kRequestLockTimeoutOffset = 32, kRequestAbortTimeOffset = 36;
constexpr std::size_t kRequestDatabaseOffset = 40, kRequestRowLockingOffset = 45;
constexpr std::size_t kRequestKindOffset = 46;
constexpr std::size_t kRequestFormOffset = 47;
constexpr std::size_t kRequestBodyOffset = 48;

// Replies.
constexpr std::size_t kReplyOriginOffset = 12;
// A warning the dataserver met while answering (a conversion's), 16 bits,
// on replies of rows, of a count of rows and of done; 0 for none.
constexpr std::size_t kReplyWarningOffset = 14;
constexpr std::size_t kReplyErrorOffset = 16;
constexpr std::size_t kReplyOrderOffset = 21;
constexpr std::size_t kReplyKindOffset = 22;
constexpr std::size_t kReplyAltKindOffset = 23;
constexpr std::size_t kReplyWordsOffset = 24;
constexpr std::size_t kReplyBodyOffset = 40;

// Messages carry a fixed 32-bit base instead of a 64-bit address: a packed
// pointer is this base plus its offset in the message.
constexpr std::uint32_t kMessageBaseAddress = 0x00100000;

enum class ReplyKind : std::uint8_t { use_alternate = 0, error_word = 1, error_detail = 2, done = 21 };

// Where an error of a reply comes from.
enum class ErrorOrigin : std::uint8_t { client = 1, network = 2, server = 3 };

// A reply's byte-order byte: the server's order is the client's.
constexpr std::uint8_t kSameByteOrder = 1;

}  // namespace brenvox::wire
