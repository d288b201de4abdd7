/*
 * Switches the engine to a session together with its symbol space.
 */
#include "engine/session/session.h"

namespace brenvox {

void set_current_session(SessionRecord* s) {
  engine().current = s;
  set_current_symbols(s ? &s->symbols : nullptr);
}

}  // namespace brenvox
