// The token text of a statement request: the byte tokens of a statement
// (one kind byte, then a payload whose size the kind gives) as the engine's
// code streams hold them and as a dataserver receives them. token_size is
// the one rule for a token's size; read_token_text checks every token of a
// received body against the bytes that arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace brenvox::wire {

// The form byte of a request whose body is token text.
constexpr std::uint8_t kTokenTextForm = 1;

// Token kinds that carry a payload a server reads or a byte-order
// conversion turns.
namespace token {
constexpr std::uint8_t kEnd = 1, kLine = 2, kName = 3, kSecondary = 4, kObjectName = 5, kColumnName = 7;
constexpr std::uint8_t kSmallInt = 12, kInteger = 13, kTinyInt = 29, kText = 22, kNullPrefix = 39;
constexpr std::uint8_t kFloat = 14, kDouble = 15, kDate = 16, kTimestamp = 18;
constexpr std::uint8_t kMoney = 20, kDecimal = 21, kBinary = 23, kLongChar = 24, kLongBinary = 25;
constexpr std::uint8_t kUnsignedSmall = 31, kUnsigned = 32;
constexpr std::uint8_t kLParen = 41, kRParen = 42, kSemicolon = 48, kComma = 49, kMinus = 53;
constexpr std::uint8_t kExecute = 117, kDatabase = 182;
}  // namespace token

// Bytes of a token of this kind besides the payload its 16-bit count (the
// two bytes after the kind byte) gives; 0 for a kind without a count.
std::size_t counted_token_overhead(std::uint8_t kind);

// Bytes taken by the token at p, kind byte included, or 0 when it does not
// fit in the available bytes (a name must end within them).
std::size_t token_size(const std::uint8_t* p, std::size_t available);

struct TextToken {
  std::uint8_t kind = 0;
  std::uint8_t sub = 0;        // secondary keywords
  std::string_view text;       // names and text literals
  std::int64_t number = 0;     // integer literals
  bool null = false;           // a literal after the NULL prefix
  std::span<const std::uint8_t> payload;
};

// The tokens of a body up to its end token, line markers left out; nullopt
// when a token overruns the body or no end token comes.
std::optional<std::vector<TextToken>> read_token_text(std::span<const std::uint8_t> body);

}  // namespace brenvox::wire
