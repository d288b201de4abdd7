/*
 * Builds a complete request in the caller's buffer: the opcode picks a fixed body, the header is
 * zeroed and then filled in, and the body is copied in behind it. An opcode without a body returns
 * before anything is written.
 */
#include "engine/wire/transaction_request.h"

#include <cstring>

#include "engine/wire/token_text.h"

namespace brenvox {

namespace {
// Header fields read by the dataserver at fixed offsets (little-endian).
constexpr std::size_t kLengthOffset = 20, kTimeoutOffset = 36, kKindOffset = 46, kFormOffset = 47;

void put_u32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
}  // namespace

std::size_t build_transaction_request(std::uint8_t opcode, std::uint32_t timeout_seconds,
                                      std::uint8_t* out) {
  // COMMIT ; end / ROLLBACK ; end / BEGIN (secondary keyword 8) ; end.
  static constexpr std::uint8_t kCommit[] = {120, 48, 1};
  static constexpr std::uint8_t kRollback[] = {132, 48, 1};
  static constexpr std::uint8_t kBegin[] = {4, 8, 48, 1};
  const std::uint8_t* body = nullptr;
  std::size_t n = 0;
  switch (opcode) {
    case op::kCommit: body = kCommit; n = sizeof kCommit; break;
    case op::kRollback: body = kRollback; n = sizeof kRollback; break;
    case op::kBegin: body = kBegin; n = sizeof kBegin; break;
    default: return 0;
  }
  // At most 48 + 4 = 52 bytes, within the inline buffer's 80.
  const std::size_t total = kStatementHeaderSize + n;
  // Must come before the field writes, which it would erase; it also leaves the time-out at 0 for
  // COMMIT and ROLLBACK.
  std::memset(out, 0, kStatementHeaderSize);
  put_u32(out + kLengthOffset, static_cast<std::uint32_t>(total));
  if (opcode == op::kBegin) put_u32(out + kTimeoutOffset, timeout_seconds);
  out[kKindOffset] = opcode;
  out[kFormOffset] = wire::kTokenTextForm;
  std::memcpy(out + kStatementHeaderSize, body, n);
  return total;
}

}  // namespace brenvox
