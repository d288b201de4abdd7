#include "engine/runtime/values/calc_state.h"

namespace brenvox {

namespace {
// Written by every calculation: initial-exec keeps the access a plain load.
[[gnu::tls_model("initial-exec")]] thread_local ErrorCode tls_last_code = 0;
}

ErrorCode last_conversion_code() { return tls_last_code; }
void set_last_conversion_code(ErrorCode code) { tls_last_code = code; }

}  // namespace brenvox
