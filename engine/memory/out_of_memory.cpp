/*
 * Holds a single hook for failed allocations; a later set replaces it, and with null a report does
 * nothing.
 */
#include "engine/memory/out_of_memory.h"

#include "engine/base/error_codes.h"
#include "engine/memory/memory.h"

namespace brenvox {
namespace {
OutOfMemoryHook out_of_memory_hook = nullptr;
}

void set_out_of_memory_hook(OutOfMemoryHook hook) { out_of_memory_hook = hook; }

void report_out_of_memory(std::size_t size) {
  if (out_of_memory_hook) out_of_memory_hook(err::kOutOfMemory, size);
}

}  // namespace brenvox
