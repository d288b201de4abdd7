// Built-ins for the current time and a few session services.
#pragma once

#include "engine/builtins/arg_readers.h"

namespace brenvox {

ValueRecord* builtin_now(ValueListNode* args);
ValueRecord* builtin_yield(ValueListNode* args);
ValueRecord* builtin_exists(ValueListNode* args);

}  // namespace brenvox
