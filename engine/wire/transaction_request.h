// The short requests of BEGIN, COMMIT and ROLLBACK: token-text statement
// requests whose bodies are fixed, built in the session's inline request
// buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/wire/opcodes.h"

namespace brenvox {

constexpr std::size_t kStatementHeaderSize = 48;
constexpr std::size_t kInlineRequestSize = 80;

// Writes the request of a transaction opcode into out (at least
// kInlineRequestSize bytes): a zeroed header with the total length, the
// statement kind (the opcode), body form 1 (token text) and, for BEGIN, the
// connection's time-out in seconds; then the body. Returns the total
// length, or 0 for another opcode.
std::size_t build_transaction_request(std::uint8_t opcode, std::uint32_t timeout_seconds,
                                      std::uint8_t* out);

}  // namespace brenvox
