// Output statements (PRINT, PRINTF, PRINTROW, PRINTALL, PRINTINFO) and the statements
// that set session behaviour from a numbered parameter list (ERRORCTL,
// PRINTCTL, VARDUNECTL), with the defaults that session creation applies.
#pragma once

#include <cstdint>

namespace brenvox {

struct SessionRecord;
struct SymbolRecord;

std::uintptr_t exec_print();
std::uintptr_t exec_printf();
std::uintptr_t exec_print_row();
std::uintptr_t exec_print_all();
std::uintptr_t exec_print_info();
std::uintptr_t exec_errorctl();
std::uintptr_t exec_printctl();
std::uintptr_t exec_control_parameters();

// Setters: 1 accepted, -1 number out of range, -2 value refused.
int set_control_parameter(SessionRecord* s, int n, std::int32_t value);
int set_error_control(SessionRecord* s, int n, std::int32_t value);
// Raises its own errors and answers 1. With a procedure, values of the type
// are handed to that DAL procedure and its result is delivered.
int set_output_conversion(SessionRecord* s, int type, std::int32_t value, SymbolRecord* procedure = nullptr);
// Clears the entries that hand values to a procedure that goes away.
void output_conversion_forget(SessionRecord* s, const SymbolRecord* procedure);

void control_params_defaults(SessionRecord* s);
void error_control_defaults(SessionRecord* s);
void output_conversion_defaults(SessionRecord* s);

}  // namespace brenvox
