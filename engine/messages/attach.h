// What the library does when a process attaches it and detaches it: the
// local environment store stays open from attach to detach, holding the
// message texts that every error report reads.
#pragma once

#include "engine/envstore/store_errors.h"

namespace brenvox {

// Process-wide attach state; tests reset it between cases.
struct AttachState {
  void* module = nullptr;
  bool attached = false;
};
AttachState& attach_state();
// Closes the stores and forgets the attach.
void attach_state_reset();

// Opens the local store (created in the system directory's setup folder
// when missing) and installs the message table when the store is new or its
// item 157 is older than this library's table. A failed installation closes
// the store again. 0, or the failure's ErrorWord.
ErrorWord environment_attach();
// Closes the local store.
void environment_detach();

// Reasons of library_entry.
constexpr int kDetachProcess = 0;
constexpr int kAttachProcess = 1;

// Attach keeps the module and opens the environment; a non-zero result
// refuses the attach, and a process already attached answers 0. Detach
// closes the environment again. Any other reason succeeds.
ErrorWord library_entry(void* module, int reason);

}  // namespace brenvox
