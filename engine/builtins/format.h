// $format: a text built from a printf-like format and the values after it.
// The PRINTF statement formats its values with the same routine, the first
// value being the format.
#pragma once

#include "engine/builtins/arg_readers.h"

namespace brenvox {

ValueRecord* builtin_format(ValueListNode* args);

}  // namespace brenvox
