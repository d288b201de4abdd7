// A stable text form of compiled programs and code streams, for the dalc
// tool and the compiler's golden tests.
#pragma once

#include <cstdint>
#include <string>

namespace brenvox {

struct StatementNode;

// One line per node: "#index Lline kind[/opcode] operands", with code
// streams as their tokens.
std::string dump_program(const StatementNode* first);
// The tokens of a code stream up to its end token, blank-separated.
std::string dump_stream(const std::uint8_t* stream);

}  // namespace brenvox
