/*
 * Holds the one engine state and switches its current session and symbols together.
 */
#include "engine/api/client/session.h"

namespace brenvox {

EngineState& engine() {
  static EngineState state;
  return state;
}

void set_current_session(SessionRecord* s) {
  engine().current = s;
  set_current_symbols(s ? &s->symbols : nullptr);
}

}  // namespace brenvox
