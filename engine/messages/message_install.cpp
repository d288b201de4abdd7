/*
 * Writes the engine's message texts into the local environment store and sees to the scripts
 * folder. install_message_table runs both steps inside one hold, so that the many writes reach the
 * file together. environment_attach calls it once the store is open.
 */
#include "engine/messages/message_install.h"

#include <string>

#include "engine/base/error_codes.h"
#include "engine/base/wellknown_files.h"
#include "engine/envstore/env_store.h"
#include "engine/messages/message_table.h"

namespace brenvox {

void register_messages() {
  env_put_number(kMessageVersionItem, kMessageTableVersion);
  auto table = message_table();
  // The return inside leaves only the lambda, so a failure in the first run does not stop the
  // second.
  auto write_run = [](std::span<const MessageText> run) {
    for (const MessageText& m : run)
      if (env_put_text(m.code, m.text) != 0) return;
  };
  write_run(table.first(kMessageFirstRun));
  write_run(table.subspan(kMessageFirstRun));
}

ErrorWord create_scripts_folder() {
  std::string dir, name;
  SysError err = 0;
  if (wellknown_file_path(nullptr, kFileScriptsDir, 0, kCreateWindows, nullptr, &dir, &name, &err) != 0)
    return make_error_word(err::kScriptsFolderError, err);
  return 0;
}

ErrorWord install_message_table() {
  if (ErrorWord err = env_hold()) return err;
  register_messages();
  create_scripts_folder();
  return env_release();
}

}  // namespace brenvox
