// Token sizes and the checked reading of token text.
#include "engine/wire/token_text.h"

#include <cstring>

#include "engine/wire/byte_fields.h"

namespace brenvox::wire {
namespace {

constexpr std::size_t kCountBytes = 2;

}  // namespace

// A nonzero result also tells token_size that the kind has a count, so a counted kind missing here
// would be sized by the fixed-size switch.
std::size_t counted_token_overhead(std::uint8_t kind) {
  switch (kind) {
    case token::kMoney:
    case token::kDecimal: return 5;  // kind, count, scale, a spare byte
    case token::kText: return 4;     // kind, count, the terminating zero
    case token::kBinary:
    case token::kLongChar:
    case token::kLongBinary: return 3;
    default: return 0;
  }
}

std::size_t token_size(const std::uint8_t* p, std::size_t available) {
  if (available == 0) return 0;
  if (const std::size_t overhead = counted_token_overhead(p[0])) {
    // The kind and both count bytes must have arrived before the count is read.
    if (available < 1 + kCountBytes) return 0;
    const std::size_t n = overhead + load_u16(p + 1, ByteOrder::little);
    return n <= available ? n : 0;
  }
  // A kind without a case below is a single byte.
  std::size_t n = 1;
  switch (p[0]) {
    case 2: n = 3; break;
    case 3:
    case 5:
    case 7: {
      const void* end = std::memchr(p + 1, 0, available - 1);
      if (!end) return 0;
      // The 2 covers the kind byte and the terminating zero: 3, 'a', 'b', 0 takes 2 + 2 = 4 bytes.
      // The search stays within the available bytes, so an unended name gives 0.
      n = 2 + static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - (p + 1));
      break;
    }
    case 4:
    case 11:
    case 29:
    case 30: n = 2; break;
    case 12:
    case 31: n = 3; break;
    case 13:
    case 14:
    case 16:
    case 17:
    case 32: n = 5; break;
    case 15:
    case 18: n = 9; break;
    case 33: n = 11; break;
    case 34: n = 13; break;
    default: break;
  }
  return n <= available ? n : 0;
}

// The tokens hold views into body, not copies, so the body's bytes must outlive them.
std::optional<std::vector<TextToken>> read_token_text(std::span<const std::uint8_t> body) {
  std::vector<TextToken> tokens;
  bool null_next = false;
  for (std::size_t at = 0; at < body.size();) {
    const std::uint8_t* p = body.data() + at;
    const std::size_t n = token_size(p, body.size() - at);
    if (n == 0) return std::nullopt;
    at += n;
    // Bytes after the end token are not looked at.
    if (p[0] == token::kEnd) return tokens;
    if (p[0] == token::kLine) continue;
    // The flag waits for the next token that is kept, so a line marker in between does not clear
    // it.
    if (p[0] == token::kNullPrefix) {
      null_next = true;
      continue;
    }
    TextToken t;
    t.kind = p[0];
    // For a counted token the payload still begins with the two count bytes.
    t.payload = {p + 1, n - 1};
    t.null = null_next;
    null_next = false;
    switch (p[0]) {
      case token::kName:
      case token::kObjectName:
      case token::kColumnName:
        t.text = {reinterpret_cast<const char*>(p + 1), n - 2};
        break;
      case token::kSecondary:
        t.sub = p[1];
        break;
      case token::kText:
        // Skips the kind and count and drops the final byte: a count of 5 gives n = 9 and a text
        // of 5.
        t.text = {reinterpret_cast<const char*>(p + 3), n - 4};
        break;
      case token::kTinyInt:
        // The signed cast comes before widening, so the byte 0xFF becomes -1, not 255.
        t.number = static_cast<std::int8_t>(p[1]);
        break;
      case token::kSmallInt:
        t.number = static_cast<std::int16_t>(load_u16(p + 1, ByteOrder::little));
        break;
      case token::kInteger:
        t.number = static_cast<std::int32_t>(load_u32(p + 1, ByteOrder::little));
        break;
      default:
        break;
    }
    tokens.push_back(t);
  }
  // Reached when the bytes run out before an end token, as with an empty body.
  return std::nullopt;
}

}  // namespace brenvox::wire
