#include "engine/messages/attach.h"

#include <cstdlib>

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
  if (opened == make_error_word(env_error::kCreated, 0) ||
      env_get_number(kMessageVersionItem, 0) < kMessageTableVersion) {
    if (ErrorWord err = install_message_table()) {
      env_close();
      return err;
    }
  }
  return 0;
}

void environment_detach() { env_close(); }

ErrorWord library_entry(void* module, int reason) {
  AttachState& state = attach_state();
  if (reason == kAttachProcess) {
    if (state.attached) return 0;
    state.module = module;
    ErrorWord err = environment_attach();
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
