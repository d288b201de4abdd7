// $map (path [, v]): a LONGBIN value that stands for a file. With a long
// value as the second argument, that value's bytes are first written into
// the file, which then holds exactly them.
#pragma once

#include "engine/builtins/arg_readers.h"

namespace brenvox {

// Bytes of a long value go into the file in pieces of this size.
constexpr std::uint32_t kMapPiece = 32768;

ValueRecord* builtin_map(ValueListNode* args);

}  // namespace brenvox
