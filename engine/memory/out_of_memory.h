// Reporting a final allocation failure to the hook the session set.
#pragma once

#include <cstddef>

namespace brenvox {

// Reports err::kOutOfMemory for a request of size bytes.
void report_out_of_memory(std::size_t size);

}  // namespace brenvox
