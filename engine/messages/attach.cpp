/*
 * Turns process attach and detach into opening and closing the local environment store.
 * library_entry guards the one AttachState, while environment_attach opens the store, decides
 * whether the message table has to be written and closes the store again on failure. Through
 * library_entry, a detach closes something only after an attach that succeeded.
 */
#include "engine/messages/attach.h"

#include <cstdlib>

#include "engine/base/error_codes.h"
#include "engine/envstore/env_store.h"
#include "engine/messages/message_install.h"
#include "engine/messages/message_table.h"

namespace brenvox {

AttachState& attach_state() {
  static AttachState state;
  return state;
}

void attach_state_reset() {
  env_stores_reset();
  attach_state() = AttachState{};
}

ErrorWord environment_attach() {
  ErrorWord opened = env_open(nullptr, kEnvCreateSystem, std::malloc, std::free);
  if (error_code_of(opened) < 0) return opened;
  // The version check and the install read and write one loaded store: the
  // file is opened once for both, and written once at the release.
  const bool held = env_hold() == 0;
  ErrorWord err = 0;
  // A store without item 157 reads as version 0, which is below the table's, so it gets the texts
  // too.
  if (opened == make_error_word(err::kStoreCreated, 0) ||
      env_get_number(kMessageVersionItem, 0) < kMessageTableVersion)
    err = install_message_table();
  if (held) {
    const ErrorWord released = env_release();
    // An installation error outranks the release's.
    if (!err) err = released;
  }
  if (err) env_close();
  return err;
}

void environment_detach() { env_close(); }

ErrorWord library_entry(void* module, int reason) {
  AttachState& state = attach_state();
  if (reason == kAttachProcess) {
    if (state.attached) return 0;
    state.module = module;
    ErrorWord err = environment_attach();
    // A failed attach leaves this false, so the next attach tries again.
    state.attached = err == 0;
    return err;
  }
  if (reason == kDetachProcess && state.attached) {
    environment_detach();
    state.attached = false;
  }
  return 0;
}

}  // namespace brenvox
