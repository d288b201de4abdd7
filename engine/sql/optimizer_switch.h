// Whether the optimizer's passes run. BRENVOX_OPTIMIZER=off (or 0, no)
// turns them off so that every query can be checked both ways; the local
// answers to table-less and constant-false selects stay either way.
#pragma once

namespace brenvox::sql {

// Read from the environment on every call, so a test may change it.
bool optimizer_enabled();

}  // namespace brenvox::sql
