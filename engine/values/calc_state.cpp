/*
 * Defines each thread's last conversion code, which starts at zero.
 */
#include "engine/values/calc_state.h"

namespace brenvox {

[[gnu::tls_model("initial-exec")]] thread_local constinit ErrorCode tls_last_conversion_code = 0;

}  // namespace brenvox
