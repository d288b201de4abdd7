// Built-in functions and system variables: every session declares them as
// global symbols when it is created.
#pragma once

#include "engine/src/client/util.h"

namespace brenvox {

struct ValueRecord;

// A built-in function's handler takes its argument list over (the values in
// source order, null without arguments) and returns its result, or null
// after a raised error or when the function has no result.
using BuiltinHandler = ValueRecord* (*)(ValueListNode* args);

// The libraries of the function families give the handlers of their
// functions before sessions are made; a function without a handler is not
// declared. 1, or 0 for a name that is no built-in function.
int install_builtin(const char* name, BuiltinHandler handler);

// Declares the functions, the system variables and the type constants in
// the current session; 1, or 0 on the first failure.
int register_builtins();

// Argument readers shared by the handlers (errors are raised).
// The bytes of a text (or, with *binary 1 on entry, binary) argument.
const std::uint8_t* builtin_text_arg(ValueListNode* node, std::uint32_t* length, bool pad_blanks, int* binary);
// A 32-bit integer argument: 1, or 0 after an error.
int builtin_int_arg(ValueListNode* node, std::int32_t* out);
// The integer of a 1, 2 or 4 byte integer value, else 0; releases the value.
std::int32_t builtin_value_int(ValueRecord* value);

}  // namespace brenvox
