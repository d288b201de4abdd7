// Fills the SQL layer's statement hook table with the interpreter's
// services; called once when the dispatch tables are set up.
#pragma once

namespace brenvox {

void install_sql_hooks();

}  // namespace brenvox
