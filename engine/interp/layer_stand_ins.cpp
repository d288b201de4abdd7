/*
 * Idle polls go to the connection manager whatever the mode and answer 0; statements raise an
 * error.
 */
#include "engine/interp/layer_stand_ins.h"

#include "engine/interp/raise.h"
#include "engine/net/connection_manager.h"

namespace brenvox {

std::int16_t cl_idle_poll(int) {
  net::cl_idle_poll(false);
  return 0;
}

std::uintptr_t sql_statement_unavailable() {
  raise_error(err::kNotImplemented);
  return 0;
}

}  // namespace brenvox
