// Output statements (PRINT, PRINTF, PRINTALL, PRINTINFO) and the statements
// that set session behaviour from a numbered parameter list (ERRORCTL,
// PRINTCTL, VARDUNECTL), with the defaults that session creation applies.
#pragma once

#include <cstdint>

namespace brenvox {

struct SessionRecord;

std::uintptr_t exec_print();
std::uintptr_t exec_printf();
std::uintptr_t exec_print_all();
std::uintptr_t exec_print_info();
std::uintptr_t exec_errorctl();
std::uintptr_t exec_printctl();
std::uintptr_t exec_control_parameters();

// Setters: 1 accepted, -1 number out of range, -2 value refused.
int set_control_parameter(SessionRecord* s, int n, std::int32_t value);
int set_error_control(SessionRecord* s, int n, std::int32_t value);
// Raises its own errors and answers 1.
int set_output_conversion(SessionRecord* s, int type, std::int32_t value);

void control_params_defaults(SessionRecord* s);
void error_control_defaults(SessionRecord* s);
void output_conversion_defaults(SessionRecord* s);

}  // namespace brenvox
