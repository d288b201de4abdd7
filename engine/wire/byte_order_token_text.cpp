// Token text across the byte orders: each token's numbers by its kind.
// Leading line markers stay as they are (the receiver skips them); a
// counted token is stepped over by its count read in this host's terms,
// before the count is turned when sending and after when receiving.
#include "engine/wire/byte_order_walk.h"
#include "engine/wire/token_text.h"

namespace brenvox::wire {
namespace {

constexpr std::size_t kLineTokenBytes = 3;
constexpr std::size_t kPayloadAt = 1;

}  // namespace

void ByteOrderWalk::token_text(std::size_t at) {
  while (has(at, kLineTokenBytes) && b_[at] == token::kLine) at += kLineTokenBytes;
  for (;;) {
    const std::uint8_t kind = byte(at);
    if (!ok_ || kind == token::kEnd) return;
    std::size_t size = 0;
    if (const std::size_t overhead = counted_token_overhead(kind)) {
      size = overhead + u16(at + kPayloadAt);
    } else {
      size = token_size(&b_[at], b_.size() - at);
      switch (kind) {
        case token::kLine:
        case token::kSmallInt:
        case token::kUnsignedSmall:
        case token::kDate:       // its day number alone
        case token::kTimestamp:  // likewise
          u16(at + kPayloadAt);
          break;
        case token::kInteger:
        case token::kUnsigned:
        case token::kFloat:
          u32(at + kPayloadAt);
          break;
        case token::kDouble:
          f64(at + kPayloadAt);
          break;
        default:
          break;  // names, keywords and bytes read as bytes
      }
    }
    if (!ok_ || size == 0 || !has(at, size)) return void(fail());
    at += size;
  }
}

}  // namespace brenvox::wire
