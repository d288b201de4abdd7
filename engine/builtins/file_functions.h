// Built-ins over the session's open local files: open, close, lines, bytes
// at positions, size.
#pragma once

#include "engine/builtins/arg_readers.h"

namespace brenvox {

constexpr std::int32_t kReadMax = 65535;

ValueRecord* builtin_open(ValueListNode* args);
ValueRecord* builtin_openreadonly(ValueListNode* args);
ValueRecord* builtin_close(ValueListNode* args);
ValueRecord* builtin_readline(ValueListNode* args);
ValueRecord* builtin_writeline(ValueListNode* args);
ValueRecord* builtin_write(ValueListNode* args);
ValueRecord* builtin_read(ValueListNode* args);
ValueRecord* builtin_geteof(ValueListNode* args);
ValueRecord* builtin_seteof(ValueListNode* args);

}  // namespace brenvox
