// Library load and unload. A shared object cannot refuse to load, so the
// engine attaches on the first exported call (under the busy flag) and
// detaches when the library is unloaded.
#pragma once

#include <cstdint>

namespace brenvox {

// 0 once the engine is attached; otherwise -1 with the failure in the
// fallback error record.
std::int16_t engine_attach_lazily();
// Ends every session and detaches (unload, tests).
void engine_detach();

}  // namespace brenvox
