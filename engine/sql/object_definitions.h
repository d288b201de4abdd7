// The run time of the data-definition statements of defaults, rules,
// views and system variables (one opcode each; CREATE VARIABLE, COUNTER
// and COLLATING SEQUENCE share one), and SET VARIABLE. Each answers 0, or the connection to
// which a database without a client-side dictionary takes the statement
// as text.
#pragma once

#include <cstdint>

namespace brenvox {

std::uintptr_t exec_create_default();
std::uintptr_t exec_create_rule();
std::uintptr_t exec_create_view();
std::uintptr_t exec_create_variable();
std::uintptr_t exec_set_variable();

}  // namespace brenvox
