// The built-in functions of this library, in registration order, for the
// session's registration of its global symbols. Argument letters: s text,
// p pattern, n and m integers, h file handle, v any value; [ ] optional.
#pragma once

#include <span>

#include "engine/builtins/arg_readers.h"

namespace brenvox {

struct BuiltinRow {
  const char* name;
  const char* arguments;
  BuiltinFn function;
};

std::span<const BuiltinRow> builtin_rows();
// The row of a name (compared without regard to case), or null.
const BuiltinRow* builtin_find(const char* name);

}  // namespace brenvox
