// The session scripts of an installation of the main program: the engine
// runs "initialize.dal" (every stored procedure of app/database/procedures)
// once when it starts and "startup.dal" in every session. They are built
// into the programs (embed_scripts.cmake writes the texts), which install
// them into the engine's scripts folder of the user who runs them.
#pragma once

#include <string>
#include <string_view>

namespace tavrel::session {

std::string_view initialize_script();
std::string_view startup_script();

// Puts both scripts into the engine's scripts folder below its system
// folder (BRENVOX_SYSTEM_DIR, else the user's data folder): a missing one,
// or one that an older version of the program installed, is written; one
// of this version or a newer one is kept. False with *error when a file
// cannot be read or written.
bool install_session_scripts(std::string* error);

}  // namespace tavrel::session
