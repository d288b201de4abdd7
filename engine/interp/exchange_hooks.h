// Fills the request exchange's hook table with the interpreter's services;
// called once when the dispatch tables are set up.
#pragma once

namespace brenvox {

void install_exchange_hooks();

}  // namespace brenvox
