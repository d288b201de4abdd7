// Writing the message table into the local environment store.
#pragma once

#include "engine/envstore/store_errors.h"

namespace brenvox {

// Holds the local store, registers the messages, makes sure the scripts
// folder exists and releases the store (one flush). Returns the hold's error
// or the release's result; the registration and the folder do not count.
ErrorWord install_message_table();

// Item 157 first, so that an installation cut short is not repeated; then the
// table in two runs, a failed write skipping the rest of its run only.
void register_messages();

// Finds the scripts folder (the folder that item 155 names, then the system
// directory's candidates) or creates it in the system directory's setup
// folder.
ErrorWord create_scripts_folder();

}  // namespace brenvox
