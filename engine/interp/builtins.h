// Built-in functions and system variables: every session declares them as
// global symbols when it is created.
#pragma once

#include "engine/values/value_lifetime.h"

namespace brenvox {

struct ValueRecord;

// A built-in function's handler takes its argument list over (the values in
// source order, null without arguments) and returns its result, or null
// after a raised error or when the function has no result.
using BuiltinHandler = ValueRecord* (*)(ValueListNode* args);

// Declares the functions, the system variables and the type constants in
// the current session; 1, or 0 on the first failure.
int register_builtins();

}  // namespace brenvox
