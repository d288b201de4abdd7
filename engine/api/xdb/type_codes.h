// The xDB family's four-character type codes and result codes.
#pragma once

#include <cstdint>

namespace brenvox {

// The DAL type number that a code stands for: 0 for "none", 65535 for
// "disc", 64 (any type) for 0 and every code outside the table.
std::uint16_t xdb_type_number(std::uint32_t code);
// The code of a type number: the table's for 0 to 27, "disc" for 65535,
// 0 for any other number (among them 64, "any").
std::uint32_t xdb_type_code(std::uint16_t number);

// The result of a worker in the xDB family's codes: map A for every
// function but xDBState and xDBGetItem, which use map B. A result outside
// the maps counts as an error.
std::int16_t xdb_result_a(std::int16_t worker_result);
std::int16_t xdb_result_b(std::int16_t worker_result);

}  // namespace brenvox
