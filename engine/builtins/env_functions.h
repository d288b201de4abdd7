// Built-ins over the items of environment stores: the loaded local and
// global stores by their names, any other store file by its name.
#pragma once

#include "engine/builtins/arg_readers.h"

namespace brenvox {

constexpr std::size_t kEnvTextMax = 256;

ValueRecord* builtin_getenv(ValueListNode* args);
ValueRecord* builtin_putenv(ValueListNode* args);

}  // namespace brenvox
